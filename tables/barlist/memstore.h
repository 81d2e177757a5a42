#pragma once
// Stored forms made in memory without copies: at their exact size (a counting pass learns the
// size, so the buffer is taken once and never grows; a growing buffer is copied as it grows, and
// for a moment holds its old and new bytes both), or in pieces that may share bytes held
// elsewhere. Also the bytes of a stored form, to tell whether a change changed it.
#include "afxarchive.h"
#include "afxfile.h"

#include <QByteArray>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

// Asks the system to back a buffer of `size` bytes at `p` with large pages where it can. Filling a
// buffer of tens of megabytes page by page takes a fault every 4 KB, which costs more than writing
// the bytes. Only buffers the allocator maps on their own (above its largest threshold) are asked
// for, so nothing else shares the mapping; growing or cutting it keeps the request.
inline void askForLargePages(void* p, size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr size_t kOwnMapping = size_t(64) << 20;
    constexpr uintptr_t kPage = 4096;
    if (!p || size < kOwnMapping)
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + size) & ~(kPage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // a hint: failure changes nothing
#else
    (void)p;
    (void)size;
#endif
}

// A memory file whose buffer is taken at the given size up front, read in place.
class SizedMemFile : public CMemFile
{
public:
    explicit SizedMemFile(size_t size) : CMemFile(4096)
    {
        if (size)
            GrowFile(size);
        askForLargePages(m_lpBuffer, size);
    }
    const BYTE* data() const { return m_lpBuffer; }
    size_t size() const { return m_nFileSize; }
    // Hands over the buffer (to be freed with std::free) cut to the bytes written: a buffer taken
    // larger than it came to be needed gives the rest back.
    BYTE* detachFitted()
    {
        const size_t used = m_nFileSize;
        BYTE* p = Detach();
        if (p && used > 0) {
            if (void* fitted = std::realloc(p, used))
                p = static_cast<BYTE*>(fitted);
        }
        return p;
    }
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

// A stored form held in memory as pieces: the bytes written to it, kept in blocks of its own, and
// runs of bytes it shares with a holder that outlives it (share), such as the lines of an undo
// snapshot that a table stores unchanged. Nothing shared is copied; a run shared again right after
// itself is counted, not repeated. Written first, then read (Read, Seek, equalAt, copyRange).
class PieceFile : public CFile
{
public:
    // Own bytes.
    void Write(const void* lpBuf, UINT nCount) override
    {
        if (nCount == 0)
            return;
        const BYTE* in = static_cast<const BYTE*>(lpBuf);
        if (m_blockSize - m_blockUsed < nCount) {
            m_blockSize = nCount > kBlock ? nCount : kBlock;
            m_blocks.emplace_back(new BYTE[m_blockSize]);
            m_blockUsed = 0;
            m_lastOwned = false;
        }
        BYTE* at = m_blocks.back().get() + m_blockUsed;
        std::memcpy(at, in, nCount);
        m_blockUsed += nCount;
        m_length += nCount;
        if (m_lastOwned && m_pieces.back().data + m_pieces.back().size == at) {
            m_pieces.back().size += nCount;
            return;
        }
        m_pieces.push_back({at, nCount, 1});
        m_lastOwned = true;
    }
    // Bytes of another holder, taken by reference.
    void share(const BYTE* data, UINT size)
    {
        if (size == 0)
            return;
        m_length += size;
        if (!m_lastOwned && !m_pieces.empty()) {
            Piece& last = m_pieces.back();
            if (last.data == data && last.size == size && last.repeat < UINT_MAX) {
                ++last.repeat;
                return;
            }
            if (last.repeat == 1 && last.data + last.size == data && last.size <= UINT_MAX - size) {
                last.size += size;
                return;
            }
        }
        m_pieces.push_back({data, size, 1});
        m_lastOwned = false;
    }

    UINT Read(void* lpBuf, UINT nCount) override
    {
        BYTE* out = static_cast<BYTE*>(lpBuf);
        UINT done = 0;
        visit(m_read, nCount, [&](const BYTE* p, size_t n) {
            std::memcpy(out + done, p, n);
            done += UINT(n);
            return true;
        });
        return done;
    }
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override
    {
        const LONGLONG base = nFrom == begin ? 0 : nFrom == current ? LONGLONG(m_read.pos) : LONGLONG(m_length);
        if (nFrom > end || base + lOff < 0 || ULONGLONG(base + lOff) > m_length)
            throw CFileException(CFileException::badSeek);
        moveTo(m_read, ULONGLONG(base + lOff));
        return m_read.pos;
    }
    ULONGLONG GetLength() const override { return m_length; }
    ULONGLONG GetPosition() const override { return m_read.pos; }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

    // True when the `size` bytes from `pos` on equal those at `data`.
    bool equalAt(ULONGLONG pos, const BYTE* data, size_t size)
    {
        if (pos > m_length || m_length - pos < size)
            return false;
        moveTo(m_compare, pos);
        Cursor c = m_compare;
        size_t done = 0;
        return visit(c, size, [&](const BYTE* p, size_t n) {
            const bool same = std::memcmp(p, data + done, n) == 0;
            done += n;
            return same;
        });
    }
    // Hands the bytes from `from` up to `to` to `out`, piece by piece.
    void copyRange(ULONGLONG from, ULONGLONG to, const std::function<void(const BYTE*, size_t)>& out)
    {
        if (to > m_length || from >= to)
            return;
        Cursor c;
        moveTo(c, from);
        visit(c, to - from, [&](const BYTE* p, size_t n) {
            out(p, n);
            return true;
        });
    }
    // How many pieces hold the bytes (for measuring).
    size_t pieceCount() const { return m_pieces.size(); }

private:
    // Below the size the allocator maps on its own: freeing mapped blocks moves its thresholds, and
    // the large buffers taken after the save (undo snapshots) then came slower.
    static constexpr size_t kBlock = 1 << 16;
    struct Piece
    {
        const BYTE* data;
        UINT size;
        UINT repeat;
    };
    // A place in the bytes: the piece, and how far into its repeated run.
    struct Cursor
    {
        size_t piece = 0;
        ULONGLONG within = 0;
        ULONGLONG pos = 0;
    };
    static ULONGLONG span(const Piece& p) { return ULONGLONG(p.size) * p.repeat; }
    void moveTo(Cursor& c, ULONGLONG pos) const
    {
        if (pos < c.pos)
            c = Cursor();
        ULONGLONG left = pos - c.pos;
        while (left > 0 && c.piece < m_pieces.size()) {
            const ULONGLONG rest = span(m_pieces[c.piece]) - c.within;
            if (left < rest) {
                c.within += left;
                c.pos += left;
                return;
            }
            left -= rest;
            c.pos += rest;
            ++c.piece;
            c.within = 0;
        }
    }
    // Walks `count` bytes from the cursor (fewer at the end) in runs of contiguous bytes, while
    // `each` answers true; answers false when it did not.
    template <class F>
    bool visit(Cursor& c, ULONGLONG count, F&& each) const
    {
        while (count > 0 && c.piece < m_pieces.size()) {
            const Piece& p = m_pieces[c.piece];
            const ULONGLONG inRun = c.within % p.size;
            const ULONGLONG n = std::min<ULONGLONG>(p.size - inRun, count);
            if (!each(p.data + inRun, size_t(n)))
                return false;
            count -= n;
            c.pos += n;
            c.within += n;
            if (c.within == span(p)) {
                ++c.piece;
                c.within = 0;
            }
        }
        return true;
    }

    std::vector<Piece> m_pieces;
    std::vector<std::unique_ptr<BYTE[]>> m_blocks;
    size_t m_blockUsed = 0;
    size_t m_blockSize = 0;
    bool m_lastOwned = false;
    ULONGLONG m_length = 0;
    Cursor m_read;
    Cursor m_compare;
};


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
