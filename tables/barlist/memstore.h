#pragma once
// Stored forms made in memory at their exact size: a counting pass learns the size, so the buffer
// is taken once and never grows (a growing buffer is copied as it grows, and for a moment holds
// its old and new bytes both). Also the bytes of a stored form, to tell whether a change changed it.
#include "afxarchive.h"
#include "afxfile.h"

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <utility>

namespace korvo_store {

// Counts the bytes written to it and keeps none.
class CountingFile : public CFile
{
public:
    void Write(const void*, UINT nCount) override { m_count += nCount; }
    ULONGLONG GetLength() const override { return m_count; }
    ULONGLONG GetPosition() const override { return m_count; }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

private:
    ULONGLONG m_count = 0;
};

// A memory file whose buffer is taken at the given size up front, read in place.
class SizedMemFile : public CMemFile
{
public:
    explicit SizedMemFile(size_t size) : CMemFile(4096)
    {
        if (size)
            GrowFile(size);
    }
    const BYTE* data() const { return m_lpBuffer; }
    size_t size() const { return m_nFileSize; }
    // Empties the file and keeps its buffer.
    void clear()
    {
        m_nFileSize = 0;
        m_nPosition = 0;
    }
};

// The size of what `write` stores through a storing archive.
inline size_t storedSize(const std::function<void(CArchive&)>& write)
{
    CountingFile count;
    CArchive ar(&count, CArchive::store, 4096);
    write(ar);
    ar.Close();
    return size_t(count.GetLength());
}

// Keeps the bytes written to it.
class CollectingFile : public CountingFile
{
public:
    void Write(const void* data, UINT nCount) override
    {
        m_bytes.append(static_cast<const char*>(data), qsizetype(nCount));
        CountingFile::Write(data, nCount);
    }
    QByteArray m_bytes;
};

// The bytes `write` stores through a storing archive: to compare what something stores before and
// after a change.
inline QByteArray storedBytes(const std::function<void(CArchive&)>& write)
{
    CollectingFile file;
    CArchive ar(&file, CArchive::store, 4096);
    write(ar);
    ar.Close();
    return std::move(file.m_bytes);
}

} // namespace korvo_store
