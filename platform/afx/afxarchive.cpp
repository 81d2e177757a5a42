/*
 * Implements a buffered little-endian binary archive over an open file, in either direction. The
 * number operators and raw reads and writes work directly on the buffer while it suffices;
 * otherwise they fall to the slow routines here, which check the direction, then refill or empty
 * the buffer. The cursor pair m_cur and m_max is shared by all of this: when loading, the gap
 * between them is unread data, when storing it is free room. Strings and counts are built on those
 * operators, with escape values announcing longer lengths. Close must succeed before stored data
 * can be taken as handed to the file.
 */
#include "afxarchive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Both bounds are inclusive. With the default oldest of 1, a stored 0 is refused just like a
// version newer than the reader. The throw is a plain int, so a handler for CArchiveException does
// not catch it.
void Vor_CheckVersion(int stored, int newest, int oldest)
{
    if (stored > newest || stored < oldest)
        throw int(VOR_ERR_VERSION);
}

namespace {
constexpr UINT kMinBuffer = 128;

// Shifting the value instead of copying its memory makes the stored order independent of the host:
// 0x1234 with n = 2 becomes the bytes 34 12.
inline void putLE(BYTE* p, ULONGLONG v, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = BYTE(v >> (8 * i));
}

inline ULONGLONG getLE(const BYTE* p, int n)
{
    ULONGLONG v = 0;
    // The cast must come before the shift: a BYTE would promote to int, and shifts of 32 or more,
    // needed for 8-byte values, would be undefined.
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
    // A caller's buffer is used only if it holds at least kMinBuffer bytes. A smaller one is
    // ignored and a buffer is allocated, since m_nBufSize has already been raised to the minimum.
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
        // An empty window makes the first read go through the slow path, which fills the buffer.
        m_cur = m_max = m_buf;
        m_filePos = m_pFile->GetPosition();
        m_fileLength = m_pFile->GetLength();
    } else {
        m_cur = m_buf;
        m_max = m_buf + m_nBufSize;
    }
}

// Closing matters for loading too, as it moves the file back over bytes read ahead. Exceptions
// stop here because one leaving a destructor would end the program.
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
    // The comparison keeps the unsigned subtraction from wrapping when the position lies beyond
    // the recorded length.
    const ULONGLONG inFile = m_fileLength > m_filePos ? m_fileLength - m_filePos : 0;
    return inFile + ULONGLONG(m_max - m_cur);
}

void CArchive::CheckCount(ULONGLONG count, ULONGLONG minElementBytes) const
{
    if (minElementBytes == 0)
        minElementBytes = 1;
    const ULONGLONG left = GetBytesLeft();
    // Dividing avoids the overflow that count * minElementBytes could have. With 10 bytes left and
    // 4 per element, 10 / 4 = 2, so a count of 3 fails.
    if (count > left / minElementBytes)
        Fail(CArchiveException::badSchema);
}

void CArchive::FillBuffer(UINT nBytesNeeded)
{
    CheckLoading();
    const size_t have = size_t(m_max - m_cur);
    if (have >= nBytesNeeded)
        return;
    // The unread tail moves to the front so that a number split across two fills becomes
    // contiguous.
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

UINT CArchive::ReadSlow(void* lpBuf, UINT nMax)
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
    // The buffer is drained by now, so reading past it keeps the bytes in order. With a 4096-byte
    // buffer and 10000 bytes to go, 8192 go directly and 1808 through the buffer.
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

void CArchive::WriteSlow(const void* lpBuf, UINT nMax)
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
        // An empty buffer is required, or these bytes would reach the file ahead of earlier ones
        // still waiting in it.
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
            // Moving m_filePos back with the file keeps GetBytesLeft unchanged once the window is
            // emptied below.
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
        // Detaching on failure too keeps the destructor from attempting the same flush again.
        m_pFile = nullptr;
        throw;
    }
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    // Without a file the inline fast paths no longer apply, so later reads and writes reach the
    // checks and throw genericException.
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
    // 0xFFFF itself needs the long form because it is the marker: 65534 takes 2 bytes, 65535 takes
    // 6.
    if (dwCount < 0xFFFF) {
        *this << WORD(dwCount);
    } else {
        *this << WORD(0xFFFF);
        *this << dwCount;
    }
}

// ---- numbers ---------------------------------------------------------------------------------

CArchive& CArchive::putSlow(ULONGLONG value, int n)
{
    CheckStoring();
    // After the flush the number always fits: the buffer has at least 128 bytes and n is at most
    // 8.
    if (m_cur + n > m_max)
        Flush();
    putLE(m_cur, value, n);
    m_cur += n;
    return *this;
}

ULONGLONG CArchive::getSlow(int n)
{
    // Throws unless n contiguous bytes are available, so the decoding below stays inside the
    // buffer.
    FillBuffer(UINT(n));
    const ULONGLONG v = getLE(m_cur, n);
    m_cur += n;
    return v;
}

// ---- strings ---------------------------------------------------------------------------------

CArchive& CArchive::operator<<(const CString& s)
{
    const ULONGLONG len = ULONGLONG(s.GetLength());
    // Prefix sizes by example: length 254 takes 1 byte, 255 takes 3, and 65534 takes 7 because
    // 0xFFFE is reserved as a marker.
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
    if (len <= ULONGLONG(m_max - m_cur)) {
        // The whole text is in the buffer (the common case): taken from there.
        s.str().assign(reinterpret_cast<const char*>(m_cur), size_t(len));
        m_cur += len;
        return *this;
    }
    // The check precedes the allocation so a corrupt length cannot demand up to 4 GB. Reading into
    // a local string leaves s untouched if the read throws.
    CheckCount(len, 1);
    std::string bytes(size_t(len), '\0');
    if (len)
        ReadExact(&bytes[0], UINT(len));
    s = CString(std::move(bytes));
    return *this;
}
