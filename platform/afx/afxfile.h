#pragma once
// Files of the framework: CFile over a file of the system, CMemFile over growable memory, and the
// exceptions that file and archive operations raise.
//
// Errors are C++ exceptions thrown BY VALUE and caught by reference:
//
//     try { ... }
//     catch (CArchiveException& e) { ... e.m_cause ... }
//     catch (CFileException& e)    { ... }
//     catch (CException& e)        { CString text = e.GetErrorMessage(); }
//
// Every exception derives from CException (itself a std::exception whose what() gives the message in
// code page 936). Delete() exists and does nothing, so handlers that end in e.Delete() still read the
// way the framework's do; nothing has to be freed.
//
// Paths are CString in code page 936; the separator is '/'.
#include "CString.h"

#include <cstddef>
#include <exception>

class CException : public std::exception
{
public:
    ~CException() override;

    // Kept for handlers written in the framework's style; the exception lives on the stack.
    void Delete() {}

    // The message as text, and copied into a caller's buffer (always terminated; FALSE when
    // nMaxError is 0).
    CString GetErrorMessage() const { return Message(); }
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
    // The message through the prompts seam; answers the button pressed.
    int ReportError(UINT nType = 0x30 /* MB_ICONEXCLAMATION */, UINT nMessageID = 0) const;

    const char* what() const noexcept override;

protected:
    virtual CString Message() const = 0;

private:
    mutable CString m_what;
};

class CFileException : public CException
{
public:
    enum
    {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, const CString& fileName = CString());

    // The cause that matches an errno value of the system.
    static int ErrnoToException(int nErrno);
    [[noreturn]] static void ThrowErrno(int nErrno, const CString& fileName = CString());

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;

protected:
    CString Message() const override;
};

class CArchiveException : public CException
{
public:
    enum
    {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema
    };

    explicit CArchiveException(int cause = none, const CString& fileName = CString());

    int m_cause;
    CString m_strFileName;

protected:
    CString Message() const override;
};

// The framework's throwing helpers.
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, const char* lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* lpszArchiveName = nullptr);

// A file of the system, unbuffered (CArchive buffers). Share modes are accepted and ignored: files
// on this system are not locked against each other.
class CFile
{
public:
    enum OpenFlags : UINT
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000
    };
    enum SeekPosition
    {
        begin = 0,
        current = 1,
        end = 2
    };

    CFile();
    // Opens the file; throws CFileException when it cannot.
    CFile(const char* lpszFileName, UINT nOpenFlags);
    virtual ~CFile(); // closes without throwing

    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE when the file cannot be opened; the reason goes into *pError when given.
    virtual BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // Reads up to nCount bytes; answers the number read (0 at the end of the file). Throws on an
    // error of the system.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes every byte or throws (diskFull, accessDenied, hardIO).
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    virtual void SetLength(ULONGLONG dwNewLen);
    // Pushes the written bytes to the disk (fsync).
    virtual void Flush();
    // Closes; throws when the system reports an error on closing.
    virtual void Close();
    // Closes and ignores every error.
    virtual void Abort();

    BOOL IsOpen() const { return m_fd >= 0; }
    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;  // the part after the last '/'
    CString GetFileTitle() const; // the file name without its extension
    virtual void SetFilePath(const char* lpszNewName) { m_strFileName = lpszNewName; }

    // Throw CFileException on failure. Rename refuses to replace an existing file, as the
    // framework's does.
    static void Remove(const char* lpszFileName);
    static void Rename(const char* lpszOldName, const char* lpszNewName);

    BOOL m_bCloseOnDelete = TRUE;

protected:
    // Takes over an open descriptor of the system (used by the safe-save file).
    void AttachDescriptor(int fd, const CString& path);

    int m_fd = -1;
    CString m_strFileName;
};

// A file in memory. Created with a growth step, it owns a buffer that grows in steps of that size
// (allocated with malloc). Attached to a caller's buffer with growth 0 it reads and writes inside
// that buffer only, whose whole size is the file's content (writing past it throws diskFull);
// with a growth step the buffer starts empty, and when the file outgrows it the content moves to
// a buffer of the file's own: the caller's buffer is never reallocated or freed.
class CMemFile : public CFile
{
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // Hands the buffer to the caller (free() it when this file allocated it) and empties the file.
    BYTE* Detach();

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override { return m_nFileSize; }
    ULONGLONG GetPosition() const override { return m_nPosition; }
    void SetLength(ULONGLONG dwNewLen) override;
    void Flush() override {}
    void Close() override;
    void Abort() override;

    BOOL Open(const char*, UINT, CFileException* pError = nullptr) override;

protected:
    void GrowFile(size_t dwNewLen);

    UINT m_nGrowBytes;
    size_t m_nPosition = 0;
    size_t m_nBufferSize = 0;
    size_t m_nFileSize = 0;
    BYTE* m_lpBuffer = nullptr;
    BOOL m_bAutoDelete = TRUE;
};
