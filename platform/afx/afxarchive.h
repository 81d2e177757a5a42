#pragma once
// CArchive: the binary stream every stored form of the program is written in. One archive over the
// whole file, a 4096-byte buffer, little-endian numbers:
//   BYTE, char 1 byte; WORD, short 2 bytes; int, UINT, LONG, DWORD, BOOL 4 bytes; long long and
//   unsigned long long 8 bytes; float 4 and double 8 bytes (IEEE 754);
//   CString: its length below 255 in one byte; else 0xFF and a 16-bit length below 0xFFFE; else
//   0xFF, 0xFFFF and a 32-bit length; then the code page 936 bytes;
//   counts (WriteCount/ReadCount): below 0xFFFF in 16 bits; else 0xFFFF and 32 bits.
//
// Loading never trusts the file: every string length and count is checked against the bytes that
// remain before anything is allocated, and reading past the end throws
// CArchiveException(endOfFile). A length or count larger than what remains throws
// CArchiveException(badSchema). Writing to a loading archive throws readOnly, reading from a
// storing one writeOnly.
//
// Versions: every stored class writes an int version first; a reader that meets a version it does
// not know throws the int VOR_ERR_VERSION (-100), which the documents report to the user.
#include "CString.h"
#include "afxfile.h"

#include <cstddef>
#include <cstring>

// Thrown (as an int) by readers given a stored version they do not know.
constexpr int VOR_ERR_VERSION = -100;

// Throws the int -100 when `stored` lies outside oldest..newest, the versions a reader knows.
void Vor_CheckVersion(int stored, int newest, int oldest = 1);

class CArchive
{
public:
    enum Mode : UINT
    {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2,
        bNoByteSwap = 4,
        // Loading bytes this process stored from an object it still holds (an undo snapshot):
        // readers give back what was stored and complete or convert nothing, as they would for
        // a file written by another version.
        exactCopy = 8
    };

    // The file must stay open while the archive lives. A loading archive expects nobody else to
    // move the file's position until it is closed.
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Closes a storing archive (unless bNoFlushOnDelete) and swallows errors: call Close() to learn
    // whether the last bytes reached the file.
    ~CArchive();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    bool IsExactCopy() const { return (m_nMode & exactCopy) != 0; }
    BOOL IsBufferEmpty() const { return m_cur == m_max; }
    CFile* GetFile() const { return m_pFile; }

    // Raw bytes. Read answers how many it read (fewer only at the end of the file).
    UINT Read(void* lpBuf, UINT nMax)
    {
        if (nMax > 0 && m_pFile && (m_nMode & load) && size_t(m_max - m_cur) >= nMax) {
            std::memcpy(lpBuf, m_cur, nMax);
            m_cur += nMax;
            return nMax;
        }
        return ReadSlow(lpBuf, nMax);
    }
    void Write(const void* lpBuf, UINT nMax)
    {
        if (nMax > 0 && m_pFile && !(m_nMode & load) && size_t(m_max - m_cur) >= nMax) {
            std::memcpy(m_cur, lpBuf, nMax);
            m_cur += nMax;
            return;
        }
        WriteSlow(lpBuf, nMax);
    }

    // Storing: writes the buffer to the file. Loading: gives back to the file what was read ahead.
    void Flush();
    // Flush, then detach from the file (the file stays open).
    void Close();
    // Detach without writing anything further.
    void Abort();

    DWORD ReadCount();
    void WriteCount(DWORD dwCount);

    // Bytes that remain to be read (loading archives).
    ULONGLONG GetBytesLeft() const;
    // Throws CArchiveException(badSchema) unless `count` elements of at least `minElementBytes`
    // bytes each can still be in the file. Readers call it before allocating for a count.
    void CheckCount(ULONGLONG count, ULONGLONG minElementBytes = 1) const;

    // Numbers go straight into the buffer while it has room; the rest (a full or empty buffer, an
    // archive of the other direction or closed) takes the checked way out of line.
    CArchive& operator<<(BYTE by) { return put<1>(by); }
    CArchive& operator<<(char ch) { return *this << BYTE(ch); }
    CArchive& operator<<(WORD w) { return put<2>(w); }
    CArchive& operator<<(short w) { return *this << WORD(w); }
    CArchive& operator<<(int i) { return *this << DWORD(i); }
    CArchive& operator<<(DWORD dw) { return put<4>(dw); }
    CArchive& operator<<(long long ll) { return *this << static_cast<unsigned long long>(ll); }
    CArchive& operator<<(unsigned long long ull) { return put<8>(ull); }
    CArchive& operator<<(float f)
    {
        static_assert(sizeof(DWORD) == sizeof(float), "float is 32-bit");
        DWORD bits;
        std::memcpy(&bits, &f, 4);
        return put<4>(bits);
    }
    CArchive& operator<<(double d)
    {
        static_assert(sizeof(unsigned long long) == sizeof(double), "double is 64-bit");
        unsigned long long bits;
        std::memcpy(&bits, &d, 8);
        return put<8>(bits);
    }
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const char* s) { return *this << CString(s); }
    // A bool has no size of its own in the stored forms: write BOOL (int) or BYTE explicitly.
    CArchive& operator<<(bool) = delete;
    // long is 4 bytes in the stored forms but 8 here (so are LONGLONG and size_t): write an int or
    // a DWORD, or a long long for 8 bytes.
    CArchive& operator<<(long) = delete;
    CArchive& operator<<(unsigned long) = delete;

    CArchive& operator>>(BYTE& by) { by = BYTE(get<1>()); return *this; }
    CArchive& operator>>(char& ch) { ch = char(get<1>()); return *this; }
    CArchive& operator>>(WORD& w) { w = WORD(get<2>()); return *this; }
    CArchive& operator>>(short& w) { w = short(WORD(get<2>())); return *this; }
    CArchive& operator>>(int& i) { i = int(DWORD(get<4>())); return *this; }
    CArchive& operator>>(DWORD& dw) { dw = DWORD(get<4>()); return *this; }
    CArchive& operator>>(long long& ll) { ll = static_cast<long long>(get<8>()); return *this; }
    CArchive& operator>>(unsigned long long& ull) { ull = get<8>(); return *this; }
    CArchive& operator>>(float& f)
    {
        const DWORD bits = DWORD(get<4>());
        std::memcpy(&f, &bits, 4);
        return *this;
    }
    CArchive& operator>>(double& d)
    {
        const ULONGLONG bits = get<8>();
        std::memcpy(&d, &bits, 8);
        return *this;
    }
    CArchive& operator>>(CString& s);
    CArchive& operator>>(bool&) = delete;
    CArchive& operator>>(long&) = delete;
    CArchive& operator>>(unsigned long&) = delete;

    // The file name reported in exceptions.
    CString m_strFileName;

private:
    template <int N>
    CArchive& put(ULONGLONG v)
    {
        if (m_pFile && !(m_nMode & load) && m_max - m_cur >= N) {
            for (int i = 0; i < N; ++i)
                m_cur[i] = BYTE(v >> (8 * i));
            m_cur += N;
            return *this;
        }
        return putSlow(v, N);
    }
    template <int N>
    ULONGLONG get()
    {
        if (m_pFile && (m_nMode & load) && m_max - m_cur >= N) {
            ULONGLONG v = 0;
            for (int i = 0; i < N; ++i)
                v |= ULONGLONG(m_cur[i]) << (8 * i);
            m_cur += N;
            return v;
        }
        return getSlow(N);
    }
    CArchive& putSlow(ULONGLONG v, int n);
    ULONGLONG getSlow(int n);
    UINT ReadSlow(void* lpBuf, UINT nMax);
    void WriteSlow(const void* lpBuf, UINT nMax);
    void FillBuffer(UINT nBytesNeeded);
    void ReadExact(void* p, UINT n);
    void CheckStoring() const;
    void CheckLoading() const;
    [[noreturn]] void Fail(int cause) const;

    CFile* m_pFile;
    UINT m_nMode;
    UINT m_nBufSize;
    BYTE* m_buf;
    bool m_ownBuf;
    BYTE* m_cur;
    BYTE* m_max;
    ULONGLONG m_fileLength = 0; // loading: the file's length when the archive was made
    ULONGLONG m_filePos = 0;    // loading: the file position just after the buffer's bytes
};
