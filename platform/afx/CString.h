#pragma once
// CString: a string of code page 936 bytes with the members of the framework string the program
// is written against. Lengths and positions count bytes.
//
// Searching, trimming, case mapping and the single-character edits see characters: a lead byte
// 0x81-0xFE followed by a trail byte 0x40-0xFE is one double-byte character, and its trail byte
// is never taken for the ASCII character of the same value ('\' 0x5C, '|' 0x7C, 'a' 0x61...).
// Left, Mid, Right, Insert, Delete, GetAt and SetAt work on bytes, as the framework's do.
//
// Format and AppendFormat write numbers as the C locale does, whatever the user's locale says.
// A CString passed to them is taken as its text (%s), so `s.Format("%s", other)` is safe.
#include "afxtypes.h"

#include <cstdarg>
#include <string>
#include <type_traits>

class CString
{
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int len) : m_s(s ? std::string(s, size_t(len < 0 ? 0 : len)) : std::string()) {}
    CString(char ch, int repeat = 1) : m_s(size_t(repeat < 0 ? 0 : repeat), ch) {}
    explicit CString(const std::string& s) : m_s(s) {}

    int GetLength() const { return int(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    const char* GetString() const { return m_s.c_str(); }
    operator const char*() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string& str() { return m_s; }

    CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
    CString& operator=(char ch) { m_s.assign(1, ch); return *this; }
    CString& operator+=(const CString& o) { m_s += o.m_s; return *this; }
    CString& operator+=(const char* s) { if (s) m_s += s; return *this; }
    CString& operator+=(char ch) { m_s += ch; return *this; }
    void Append(const char* s) { *this += s; }
    void Append(const char* s, int len) { if (s && len > 0) m_s.append(s, size_t(len)); }
    void AppendChar(char ch) { m_s += ch; }
    void SetString(const char* s) { *this = s; }
    void SetString(const char* s, int len) { *this = CString(s, len); }

    // Bytes; an index outside the string throws std::out_of_range.
    char GetAt(int i) const;
    void SetAt(int i, char ch);
    char operator[](int i) const { return GetAt(i); }

    // Parts (bytes). Out-of-range starts and counts are clamped, never an error.
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* charSet) const;
    CString SpanExcluding(const char* charSet) const;

    // Searching: -1 when not found. A start beyond the end finds nothing.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* charSet) const;

    // Editing. Replace and Remove return the number of replacements or removals; Insert and Delete
    // the new length.
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    // Trimming: no argument trims white space; a character or a set of characters trims those.
    CString& Trim();
    CString& Trim(char target);
    CString& Trim(const char* targets);
    CString& TrimLeft();
    CString& TrimLeft(char target);
    CString& TrimLeft(const char* targets);
    CString& TrimRight();
    CString& TrimRight(char target);
    CString& TrimRight(const char* targets);

    // Case maps ASCII letters only; double-byte characters stay as they are. MakeReverse keeps
    // the two bytes of a double-byte character in order.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // <0, 0, >0 as strcmp, bytes unsigned. NoCase folds ASCII letters only. Collate orders as
    // Compare: code page 936 byte order.
    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    int Collate(const char* s) const { return Compare(s); }
    int CollateNoCase(const char* s) const { return CompareNoCase(s); }

    // The next token after the delimiters at iStart; iStart moves past it. At the end: an empty
    // string and iStart = -1.
    CString Tokenize(const char* tokens, int& iStart) const;

    // Direct access for C-style writers: GetBuffer(n) gives room for n bytes (and the terminator),
    // ReleaseBuffer(-1) takes the length up to the first NUL, ReleaseBuffer(n) sets it to n.
    char* GetBuffer() { return &m_s[0]; }
    char* GetBuffer(int minLength);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }

    template <typename... Args>
    void Format(const char* format, const Args&... args)
    {
        static_assert((std::is_trivially_copyable<std::decay_t<decltype(vararg(args))>>::value && ...),
                      "Format takes numbers, pointers, characters and CString only");
        m_s.clear();
        appendFormatC(format, vararg(args)...);
    }
    template <typename... Args>
    void AppendFormat(const char* format, const Args&... args)
    {
        static_assert((std::is_trivially_copyable<std::decay_t<decltype(vararg(args))>>::value && ...),
                      "AppendFormat takes numbers, pointers, characters and CString only");
        appendFormatC(format, vararg(args)...);
    }
    void FormatV(const char* format, va_list args);
    void AppendFormatV(const char* format, va_list args);

    // The byte length (1 or 2) of the character starting at byte i of s (of length n).
    static int CharLength(const char* s, int n, int i);

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_s); }
    friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
    friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.m_s); }

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }
    friend bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
    friend bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CString& a, const CString& b) { return b < a; }
    friend bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
    friend bool operator>(const char* a, const CString& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CString& a, const CString& b) { return !(b < a); }
    friend bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const char* a, const CString& b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return !(a < b); }
    friend bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const char* a, const CString& b) { return b.Compare(a) <= 0; }

private:
    template <typename T>
    static const T& vararg(const T& v) { return v; }
    static const char* vararg(const CString& v) { return v.GetString(); }
    void appendFormatC(const char* format, ...);

    std::string m_s;
};
