#pragma once
// Helpers of the drawing-object tests: stored forms as hex text, and recorded calls.
#include "afxarchive.h"
#include "backends.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace drawtest {

inline std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// "01000000 ff" -> the bytes; blanks are ignored.
inline std::string unhex(const char* text)
{
    std::string out, pair;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ')
            continue;
        pair += *p;
        if (pair.size() == 2) {
            out += char(std::strtol(pair.c_str(), nullptr, 16));
            pair.clear();
        }
    }
    return out;
}

inline std::string compact(const char* text) { return hex(unhex(text)); }

template <class F>
std::string storeWith(F&& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    const size_t n = size_t(file.GetLength());
    BYTE* buf = file.Detach();
    std::string bytes(reinterpret_cast<const char*>(buf), n);
    std::free(buf);
    return bytes;
}

template <class T>
std::string store(T& obj)
{
    return storeWith([&](CArchive& ar) { obj.Serialize(ar); });
}

template <class T>
void load(T& obj, std::string bytes)
{
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    obj.Serialize(ar);
}

// The recorded entries whose call is one of the names, in order.
inline std::vector<std::string> calls(const CRecordDC& dc, std::initializer_list<const char*> names)
{
    return dc.RecordsOf(names);
}

} // namespace drawtest
