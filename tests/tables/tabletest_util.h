/*
 * Turns objects into byte strings and back through an in-memory archive, and reads or writes whole
 * files, so that tests can compare stored forms exactly. Hex text makes differences between binary
 * strings readable.
 */
#pragma once
// Stored forms in memory and as hex text for the table tests.
#include "afx.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace tabletest {

inline std::string store(const std::function<void(CArchive&)>& write)
{
    CMemFile mf;
    {
        CArchive ar(&mf, CArchive::store);
        write(ar);
        // Closing flushes the archive's buffer; the length taken afterwards would otherwise be
        // short.
        ar.Close();
    }
    const size_t n = size_t(mf.GetLength());
    // Detach passes the buffer to this function, so it is copied and then freed here.
    BYTE* p = mf.Detach();
    std::string out(reinterpret_cast<const char*>(p), n);
    std::free(p);
    return out;
}

inline void load(const std::string& bytes, const std::function<void(CArchive&)>& read)
{
    // The memory file needs a writable buffer that outlives the archive.
    std::string copy = bytes;
    CMemFile mf(reinterpret_cast<BYTE*>(copy.data()), UINT(copy.size()));
    CArchive ar(&mf, CArchive::load);
    read(ar);
}

inline std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned, since a negative char would index before the digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// "01000000 ff" -> hex without blanks.
inline std::string compact(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p)
        if (*p != ' ' && *p != '\n')
            out += *p;
    return out;
}

inline std::string readFile(const CString& path)
{
    CFile f;
    // A file that cannot be opened looks like an empty one.
    if (!f.Open(path, CFile::modeRead))
        return std::string();
    std::string out(size_t(f.GetLength()), '\0');
    if (!out.empty())
        f.Read(out.data(), UINT(out.size()));
    return out;
}

inline void writeFile(const CString& path, const std::string& bytes)
{
    CFile f(path, CFile::modeCreate | CFile::modeWrite);
    f.Write(bytes.data(), UINT(bytes.size()));
    f.Close();
}

} // namespace tabletest
