#include "afxarchive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void Vor_CheckVersion(int stored, int newest, int oldest)
{
    if (stored > newest || stored < oldest)
        throw int(VOR_ERR_VERSION);
}

namespace {
constexpr UINT kMinBuffer = 128;

inline void putLE(BYTE* p, ULONGLONG v, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = BYTE(v >> (8 * i));
}

inline ULONGLONG getLE(const BYTE* p, int n)
{
    ULONGLONG v = 0;
    for (int i = 0; i < n; ++i)
        v |= ULONGLONG(p[i]) << (8 * i);
    return v;
}
}

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pFile(pFile), m_nMode(nMode), m_nBufSize(UINT(std::max(nBufSize, int(kMinBuffer))))
{
    if (!m_pFile)
        throw CArchiveException(CArchiveException::genericException);
    m_strFileName = m_pFile->GetFilePath();
    if (lpBuf && nBufSize >= int(kMinBuffer)) {
        m_buf = static_cast<BYTE*>(lpBuf);
        m_ownBuf = false;
    } else {
        m_buf = static_cast<BYTE*>(std::malloc(m_nBufSize));
        if (!m_buf)
            throw CArchiveException(CArchiveException::genericException, m_strFileName);
        m_ownBuf = true;
    }
    if (IsLoading()) {
        m_cur = m_max = m_buf;
        m_filePos = m_pFile->GetPosition();
        m_fileLength = m_pFile->GetLength();
    } else {
        m_cur = m_buf;
        m_max = m_buf + m_nBufSize;
    }
}

CArchive::~CArchive()
{
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (...) {
            m_pFile = nullptr;
        }
    }
    if (m_ownBuf)
        std::free(m_buf);
}

void CArchive::Fail(int cause) const
{
    throw CArchiveException(cause, m_strFileName);
}

void CArchive::CheckStoring() const
{
    if (!m_pFile)
        Fail(CArchiveException::genericException);
    if (IsLoading())
        Fail(CArchiveException::readOnly);
}

void CArchive::CheckLoading() const
{
    if (!m_pFile)
        Fail(CArchiveException::genericException);
    if (IsStoring())
        Fail(CArchiveException::writeOnly);
}

ULONGLONG CArchive::GetBytesLeft() const
{
    if (!IsLoading())
        return 0;
    const ULONGLONG inFile = m_fileLength > m_filePos ? m_fileLength - m_filePos : 0;
    return inFile + ULONGLONG(m_max - m_cur);
}

void CArchive::CheckCount(ULONGLONG count, ULONGLONG minElementBytes) const
{
    if (minElementBytes == 0)
        minElementBytes = 1;
    const ULONGLONG left = GetBytesLeft();
    if (count > left / minElementBytes)
        Fail(CArchiveException::badSchema);
}

void CArchive::FillBuffer(UINT nBytesNeeded)
{
    CheckLoading();
    const size_t have = size_t(m_max - m_cur);
    if (have >= nBytesNeeded)
        return;
    if (have && m_cur != m_buf)
        std::memmove(m_buf, m_cur, have);
    m_cur = m_buf;
    m_max = m_buf + have;
    // Read what the buffer takes, but never past the length the file had when we started.
    const ULONGLONG inFile = m_fileLength > m_filePos ? m_fileLength - m_filePos : 0;
    UINT want = UINT(std::min<ULONGLONG>(m_nBufSize - have, inFile));
    while (want > 0) {
        const UINT got = m_pFile->Read(m_max, want);
        if (got == 0)
            break;
        m_max += got;
        m_filePos += got;
        want -= got;
    }
    if (size_t(m_max - m_cur) < nBytesNeeded) {
        // Whatever is left belongs to nobody now; the read failed.
        m_cur = m_max;
        Fail(CArchiveException::endOfFile);
    }
}

void CArchive::ReadExact(void* p, UINT n)
{
    if (Read(p, n) != n)
        Fail(CArchiveException::endOfFile);
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckLoading();
    if (nMax == 0)
        return 0;
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    // First what is in the buffer.
    const UINT fromBuf = UINT(std::min<size_t>(nMax, size_t(m_max - m_cur)));
    std::memcpy(out, m_cur, fromBuf);
    m_cur += fromBuf;
    done += fromBuf;
    if (done == nMax)
        return done;
    // Large reads go to the file directly; a small rest through the buffer.
    const UINT rest = nMax - done;
    if (rest >= m_nBufSize) {
        const ULONGLONG inFile = m_fileLength > m_filePos ? m_fileLength - m_filePos : 0;
        const UINT direct = UINT(std::min<ULONGLONG>(rest - rest % m_nBufSize, inFile));
        UINT got = 0;
        while (got < direct) {
            const UINT n = m_pFile->Read(out + done + got, direct - got);
            if (n == 0)
                break;
            got += n;
        }
        m_filePos += got;
        done += got;
        if (got < direct)
            return done;
    }
    if (done < nMax) {
        const ULONGLONG inFile = m_fileLength > m_filePos ? m_fileLength - m_filePos : 0;
        const UINT rest2 = UINT(std::min<ULONGLONG>(nMax - done, inFile));
        if (rest2 > 0) {
            try {
                FillBuffer(rest2);
            } catch (const CArchiveException&) {
                // The file was shorter than it claimed; hand over what arrived.
            }
            const UINT n = UINT(std::min<size_t>(nMax - done, size_t(m_max - m_cur)));
            std::memcpy(out + done, m_cur, n);
            m_cur += n;
            done += n;
        }
    }
    return done;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    while (nMax > 0) {
        const UINT room = UINT(m_max - m_cur);
        if (room == 0) {
            m_pFile->Write(m_buf, UINT(m_cur - m_buf));
            m_cur = m_buf;
            continue;
        }
        if (m_cur == m_buf && nMax >= m_nBufSize) {
            // The buffer is empty and the block is large: straight to the file.
            const UINT direct = nMax - nMax % m_nBufSize;
            m_pFile->Write(in, direct);
            in += direct;
            nMax -= direct;
            continue;
        }
        const UINT n = std::min(room, nMax);
        std::memcpy(m_cur, in, n);
        m_cur += n;
        in += n;
        nMax -= n;
    }
}

void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsLoading()) {
        // Give back what was read ahead, so the file stands just after what was consumed.
        const size_t ahead = size_t(m_max - m_cur);
        if (ahead) {
            m_pFile->Seek(-LONGLONG(ahead), CFile::current);
            m_filePos -= ahead;
        }
        m_cur = m_max = m_buf;
    } else {
        if (m_cur != m_buf)
            m_pFile->Write(m_buf, UINT(m_cur - m_buf));
        m_cur = m_buf;
    }
}

void CArchive::Close()
{
    if (!m_pFile)
        return;
    try {
        Flush();
    } catch (...) {
        m_pFile = nullptr;
        throw;
    }
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
    m_cur = m_max = m_buf;
}

DWORD CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    DWORD n = w;
    if (w == 0xFFFF)
        *this >> n;
    // Every element takes at least one byte.
    CheckCount(n, 1);
    return n;
}

void CArchive::WriteCount(DWORD dwCount)
{
    if (dwCount < 0xFFFF) {
        *this << WORD(dwCount);
    } else {
        *this << WORD(0xFFFF);
        *this << dwCount;
    }
}

// ---- numbers ---------------------------------------------------------------------------------

#define KORVO_AR_PUT(value, n)                                                                     \
    do {                                                                                           \
        CheckStoring();                                                                            \
        if (m_cur + (n) > m_max)                                                                   \
            Flush();                                                                               \
        putLE(m_cur, ULONGLONG(value), n);                                                         \
        m_cur += (n);                                                                              \
    } while (0)

CArchive& CArchive::operator<<(BYTE by)
{
    KORVO_AR_PUT(by, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD w)
{
    KORVO_AR_PUT(w, 2);
    return *this;
}

CArchive& CArchive::operator<<(DWORD dw)
{
    KORVO_AR_PUT(dw, 4);
    return *this;
}

CArchive& CArchive::operator<<(unsigned long long ull)
{
    KORVO_AR_PUT(ull, 8);
    return *this;
}

CArchive& CArchive::operator<<(float f)
{
    DWORD bits;
    static_assert(sizeof(bits) == sizeof(f), "float is 32-bit");
    std::memcpy(&bits, &f, 4);
    KORVO_AR_PUT(bits, 4);
    return *this;
}

CArchive& CArchive::operator<<(double d)
{
    unsigned long long bits;
    static_assert(sizeof(bits) == sizeof(d), "double is 64-bit");
    std::memcpy(&bits, &d, 8);
    KORVO_AR_PUT(bits, 8);
    return *this;
}

#undef KORVO_AR_PUT

#define KORVO_AR_GET(type, n)                                                                      \
    FillBuffer(n);                                                                                 \
    const type v = type(getLE(m_cur, n));                                                          \
    m_cur += (n)

CArchive& CArchive::operator>>(BYTE& by)
{
    KORVO_AR_GET(BYTE, 1);
    by = v;
    return *this;
}

CArchive& CArchive::operator>>(char& ch)
{
    KORVO_AR_GET(BYTE, 1);
    ch = char(v);
    return *this;
}

CArchive& CArchive::operator>>(WORD& w)
{
    KORVO_AR_GET(WORD, 2);
    w = v;
    return *this;
}

CArchive& CArchive::operator>>(short& w)
{
    KORVO_AR_GET(WORD, 2);
    w = short(v);
    return *this;
}

CArchive& CArchive::operator>>(DWORD& dw)
{
    KORVO_AR_GET(DWORD, 4);
    dw = v;
    return *this;
}

CArchive& CArchive::operator>>(int& i)
{
    KORVO_AR_GET(DWORD, 4);
    i = int(v);
    return *this;
}

CArchive& CArchive::operator>>(unsigned long long& ull)
{
    KORVO_AR_GET(ULONGLONG, 8);
    ull = v;
    return *this;
}

CArchive& CArchive::operator>>(long long& ll)
{
    KORVO_AR_GET(ULONGLONG, 8);
    ll = static_cast<long long>(v);
    return *this;
}

CArchive& CArchive::operator>>(float& f)
{
    KORVO_AR_GET(DWORD, 4);
    std::memcpy(&f, &v, 4);
    return *this;
}

CArchive& CArchive::operator>>(double& d)
{
    KORVO_AR_GET(ULONGLONG, 8);
    std::memcpy(&d, &v, 8);
    return *this;
}

#undef KORVO_AR_GET

// ---- strings ---------------------------------------------------------------------------------

CArchive& CArchive::operator<<(const CString& s)
{
    const ULONGLONG len = ULONGLONG(s.GetLength());
    if (len < 0xFF) {
        *this << BYTE(len);
    } else if (len < 0xFFFE) {
        *this << BYTE(0xFF) << WORD(len);
    } else {
        if (len > 0xFFFFFFFFull)
            Fail(CArchiveException::genericException);
        *this << BYTE(0xFF) << WORD(0xFFFF) << DWORD(len);
    }
    Write(s.GetString(), UINT(len));
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    BYTE b;
    *this >> b;
    ULONGLONG len = b;
    if (b == 0xFF) {
        WORD w;
        *this >> w;
        len = w;
        if (w == 0xFFFE) {
            // The marker of a UTF-16 string: never written by this program.
            Fail(CArchiveException::badSchema);
        } else if (w == 0xFFFF) {
            DWORD dw;
            *this >> dw;
            len = dw;
        }
    }
    CheckCount(len, 1);
    std::string bytes(size_t(len), '\0');
    if (len)
        ReadExact(&bytes[0], UINT(len));
    s = CString(std::move(bytes));
    return *this;
}
