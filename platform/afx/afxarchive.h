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
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);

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

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(char ch) { return *this << BYTE(ch); }
    CArchive& operator<<(WORD w);
    CArchive& operator<<(short w) { return *this << WORD(w); }
    CArchive& operator<<(int i) { return *this << DWORD(i); }
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(long long ll) { return *this << static_cast<unsigned long long>(ll); }
    CArchive& operator<<(unsigned long long ull);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const char* s) { return *this << CString(s); }
    // A bool has no size of its own in the stored forms: write BOOL (int) or BYTE explicitly.
    CArchive& operator<<(bool) = delete;
    // long is 4 bytes in the stored forms but 8 here (so are LONGLONG and size_t): write an int or
    // a DWORD, or a long long for 8 bytes.
    CArchive& operator<<(long) = delete;
    CArchive& operator<<(unsigned long) = delete;

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(char& ch);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(short& w);
    CArchive& operator>>(int& i);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(long long& ll);
    CArchive& operator>>(unsigned long long& ull);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(CString& s);
    CArchive& operator>>(bool&) = delete;
    CArchive& operator>>(long&) = delete;
    CArchive& operator>>(unsigned long&) = delete;

    // The file name reported in exceptions.
    CString m_strFileName;

private:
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
