/*
 * Keeps a string as bytes in m_s and treats a lead byte followed by a valid trail byte as one
 * two-byte character. Positions, counts and returned indexes are in bytes. Searching, trimming,
 * case changes and tokenizing step through the text from its first byte with charLen, because a
 * byte seen alone cannot tell whether it is a character or the second half of one. Out-of-range
 * positions are mostly clamped, while GetAt, SetAt and ReleaseBuffer throw. Formatting measures
 * its output first and then writes straight into m_s.
 */
#include "CString.h"

#include "numtext.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

bool isLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// The trail range overlaps ASCII from 0x40 up, letters and the backslash (0x5C) included. That is
// why a plain byte search could match half of a character.
bool isTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE; }

// Byte length of the character at i.
int charLen(const std::string& s, size_t i)
{
    // The cast matters because plain char may be signed, and 0x81 would then compare as negative.
    // The bytes 81 40 give 2, while 81 20, or 81 as the last byte, give 1, so a scan advances and
    // never steps past the end.
    return (isLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()
            && isTrail(static_cast<unsigned char>(s[i + 1])))
               ? 2
               : 1;
}

int charLen(const char* s, size_t n, size_t i)
{
    return (isLead(static_cast<unsigned char>(s[i])) && i + 1 < n && isTrail(static_cast<unsigned char>(s[i + 1])))
               ? 2
               : 1;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Whether the character of length len at s is one of the characters of set (read the same way).
bool inSet(const char* s, int len, const char* set)
{
    // A null set matches nothing, so SpanIncluding then returns an empty string and SpanExcluding
    // the whole one.
    if (!set)
        return false;
    const size_t n = std::strlen(set);
    for (size_t i = 0; i < n;) {
        const int l = charLen(set, n, i);
        // Lengths must agree before the bytes are compared, so a single byte never matches half of
        // a two-byte character in the set.
        if (l == len && std::memcmp(set + i, s, size_t(len)) == 0)
            return true;
        i += size_t(l);
    }
    return false;
}

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Reduces a result of any magnitude to -1, 0 or 1.
int sign(int v) { return (v > 0) - (v < 0); }

} // namespace

int CString::CharLength(const char* s, int n, int i)
{
    // i must lie in 0 to n - 1, since s[i] is read unchecked. n only guards the look at the
    // following byte.
    return charLen(s, size_t(n), size_t(i));
}

char CString::GetAt(int i) const
{
    if (i < 0 || i >= GetLength())
        throw std::out_of_range("CString::GetAt: index outside the string");
    return m_s[size_t(i)];
}

void CString::SetAt(int i, char ch)
{
    if (i < 0 || i >= GetLength())
        throw std::out_of_range("CString::SetAt: index outside the string");
    m_s[size_t(i)] = ch;
}

CString CString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_s.substr(0, size_t(count)));
}

CString CString::Mid(int first) const
{
    // The full length is more than can remain after first, and the other overload cuts it down.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    // first has to be clamped before this line, so that the upper bound cannot be negative. With
    // length 5, Mid(3, 10) gives the last 2 bytes; Mid(-2, 3) gives the first 3, as count is not
    // reduced for the negative part.
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(size_t(first), size_t(count)));
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_s.substr(m_s.size() - size_t(count)));
}

CString CString::SpanIncluding(const char* charSet) const
{
    size_t i = 0;
    while (i < m_s.size()) {
        const int l = charLen(m_s, i);
        if (!inSet(m_s.data() + i, l, charSet))
            break;
        i += size_t(l);
    }
    return CString(m_s.substr(0, i));
}

CString CString::SpanExcluding(const char* charSet) const
{
    size_t i = 0;
    while (i < m_s.size()) {
        const int l = charLen(m_s, i);
        if (inSet(m_s.data() + i, l, charSet))
            break;
        i += size_t(l);
    }
    return CString(m_s.substr(0, i));
}

int CString::Find(char ch, int start) const
{
    start = std::max(start, 0);
    // Starts at 0 rather than at start, because start itself may fall on a trail byte.
    for (size_t i = 0; i < m_s.size();) {
        const int l = charLen(m_s, i);
        if (l == 1 && int(i) >= start && m_s[i] == ch)
            return int(i);
        i += size_t(l);
    }
    return -1;
}

int CString::Find(const char* sub, int start) const
{
    start = std::max(start, 0);
    if (start > GetLength())
        return -1;
    const size_t n = sub ? std::strlen(sub) : 0;
    // Empty or null text is found at start, which may equal the length; past that the result is
    // -1.
    if (n == 0)
        return start;
    // Only at character boundaries: a match may not begin on a trail byte.
    for (size_t i = 0; i + n <= m_s.size();) {
        if (int(i) >= start && m_s.compare(i, n, sub, n) == 0)
            return int(i);
        i += size_t(charLen(m_s, i));
    }
    return -1;
}

int CString::ReverseFind(char ch) const
{
    // Scans forward and remembers the last hit, since character boundaries cannot be read reliably
    // from the end.
    int found = -1;
    for (size_t i = 0; i < m_s.size();) {
        const int l = charLen(m_s, i);
        if (l == 1 && m_s[i] == ch)
            found = int(i);
        i += size_t(l);
    }
    return found;
}

int CString::FindOneOf(const char* charSet) const
{
    for (size_t i = 0; i < m_s.size();) {
        const int l = charLen(m_s, i);
        if (inSet(m_s.data() + i, l, charSet))
            return int(i);
        i += size_t(l);
    }
    return -1;
}

int CString::Replace(char oldCh, char newCh)
{
    int count = 0;
    for (size_t i = 0; i < m_s.size();) {
        const int l = charLen(m_s, i);
        if (l == 1 && m_s[i] == oldCh) {
            m_s[i] = newCh;
            ++count;
        }
        i += size_t(l);
    }
    return count;
}

int CString::Replace(const char* oldText, const char* newText)
{
    const size_t n = oldText ? std::strlen(oldText) : 0;
    if (n == 0)
        return 0;
    const char* repl = newText ? newText : "";
    std::string out;
    int count = 0;
    size_t i = 0;
    while (i < m_s.size()) {
        if (i + n <= m_s.size() && m_s.compare(i, n, oldText, n) == 0) {
            out += repl;
            // Continues after the matched text and never looks at the replacement again, so
            // replacing "a" with "aa" ends. Matches do not overlap: "aaa" with "aa" replaced by
            // "b" becomes "ba".
            i += n;
            ++count;
        } else {
            const int l = charLen(m_s, i);
            out.append(m_s, i, size_t(l));
            i += size_t(l);
        }
    }
    if (count)
        m_s.swap(out);
    return count;
}

int CString::Remove(char ch)
{
    std::string out;
    out.reserve(m_s.size());
    int count = 0;
    for (size_t i = 0; i < m_s.size();) {
        const int l = charLen(m_s, i);
        if (l == 1 && m_s[i] == ch)
            ++count;
        else
            out.append(m_s, i, size_t(l));
        i += size_t(l);
    }
    m_s.swap(out);
    return count;
}

int CString::Insert(int index, char ch)
{
    index = std::clamp(index, 0, GetLength());
    m_s.insert(size_t(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* s)
{
    index = std::clamp(index, 0, GetLength());
    if (s)
        m_s.insert(size_t(index), s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    index = std::max(index, 0);
    if (count > 0 && index < GetLength()) {
        // Limiting count by subtraction avoids index + count, which could overflow for a very
        // large count.
        count = std::min(count, GetLength() - index);
        m_s.erase(size_t(index), size_t(count));
    }
    return GetLength();
}

namespace {

template <typename Pred>
void trimLeft(std::string& s, Pred trims)
{
    size_t i = 0;
    while (i < s.size()) {
        const int l = charLen(s, i);
        if (!trims(s.data() + i, l))
            break;
        i += size_t(l);
    }
    s.erase(0, i);
}

template <typename Pred>
void trimRight(std::string& s, Pred trims)
{
    // Walk forward so that a trail byte is never read as a character of its own.
    size_t keep = 0;
    for (size_t i = 0; i < s.size();) {
        const int l = charLen(s, i);
        i += size_t(l);
        // i has already moved past the character, so the test steps back by l. keep becomes the
        // end of the last character to stay: "ab  " leaves 2, and a string made up only of trimmed
        // characters leaves 0.
        if (!trims(s.data() + i - size_t(l), l))
            keep = i;
    }
    s.resize(keep);
}

auto spaceOf() { return [](const char* c, int l) { return l == 1 && isSpace(*c); }; }
auto charOf(char t) { return [t](const char* c, int l) { return l == 1 && *c == t; }; }
// The lambda holds the pointer, not a copy of the set, so it must not outlive the call that
// receives it.
auto setOf(const char* set) { return [set](const char* c, int l) { return inSet(c, l, set); }; }

} // namespace

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char target) { return TrimRight(target).TrimLeft(target); }
CString& CString::Trim(const char* targets) { return TrimRight(targets).TrimLeft(targets); }
CString& CString::TrimLeft() { trimLeft(m_s, spaceOf()); return *this; }
CString& CString::TrimLeft(char target) { trimLeft(m_s, charOf(target)); return *this; }
CString& CString::TrimLeft(const char* targets) { trimLeft(m_s, setOf(targets)); return *this; }
CString& CString::TrimRight() { trimRight(m_s, spaceOf()); return *this; }
CString& CString::TrimRight(char target) { trimRight(m_s, charOf(target)); return *this; }
CString& CString::TrimRight(const char* targets) { trimRight(m_s, setOf(targets)); return *this; }

CString& CString::MakeUpper()
{
    for (size_t i = 0; i < m_s.size();) {
        const int l = charLen(m_s, i);
        if (l == 1)
            m_s[i] = asciiUpper(m_s[i]);
        i += size_t(l);
    }
    return *this;
}

CString& CString::MakeLower()
{
    for (size_t i = 0; i < m_s.size();) {
        const int l = charLen(m_s, i);
        if (l == 1)
            m_s[i] = asciiLower(m_s[i]);
        i += size_t(l);
    }
    return *this;
}

CString& CString::MakeReverse()
{
    std::string out(m_s.size(), '\0');
    size_t end = m_s.size();
    for (size_t i = 0; i < m_s.size();) {
        const size_t l = size_t(charLen(m_s, i));
        // Fills out from the back one whole character at a time, which keeps lead before trail: 41
        // 81 40 becomes 81 40 41.
        end -= l;
        out.replace(end, l, m_s, i, l);
        i += l;
    }
    m_s.swap(out);
    return *this;
}

int CString::Compare(const char* s) const
{
    // strcmp stops at the first zero byte, so anything after one embedded in m_s is ignored. Null
    // compares as an empty string.
    return sign(std::strcmp(m_s.c_str(), s ? s : ""));
}

int CString::CompareNoCase(const char* s) const
{
    const std::string& a = m_s;
    const size_t n = s ? std::strlen(s) : 0;
    size_t i = 0, j = 0;
    while (i < a.size() && j < n) {
        const int la = charLen(a, i);
        const int lb = charLen(s, n, j);
        // Folding to lower case also decides the order against punctuation: '_' (0x5F) sorts
        // before 'A', which is compared as 0x61.
        unsigned char ca = static_cast<unsigned char>(la == 1 ? asciiLower(a[i]) : a[i]);
        unsigned char cb = static_cast<unsigned char>(lb == 1 ? asciiLower(s[j]) : s[j]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (la == 2 && lb == 2 && a[i + 1] != s[j + 1])
            return static_cast<unsigned char>(a[i + 1]) < static_cast<unsigned char>(s[j + 1]) ? -1 : 1;
        if (la != lb) { // same first byte, one read as a lone byte: order by the byte that follows
            const unsigned char na = i + 1 < a.size() ? static_cast<unsigned char>(a[i + 1]) : 0;
            const unsigned char nb = j + 1 < n ? static_cast<unsigned char>(s[j + 1]) : 0;
            return na < nb ? -1 : 1;
        }
        i += size_t(la);
        j += size_t(lb);
    }
    // One side ran out with no difference found, so the shorter string sorts first.
    if (i < a.size())
        return 1;
    if (j < n)
        return -1;
    return 0;
}

CString CString::Tokenize(const char* tokens, int& iStart) const
{
    // iStart carries the position between calls, and -1 signals the end. For "a,b" split at ",",
    // the calls return "a" with iStart 2, then "b" with iStart 4, then an empty string with -1.
    if (iStart < 0 || iStart >= GetLength()) {
        iStart = -1;
        return CString();
    }
    if (!tokens || !*tokens) {
        // The rest is one token; the next call ends.
        CString rest = Mid(iStart);
        iStart = GetLength();
        return rest;
    }
    // Find character boundaries from the start, so a trail byte never counts as a delimiter.
    size_t i = 0;
    while (i < size_t(iStart))
        i += size_t(charLen(m_s, i));
    // Skips leading delimiters, so a run of them yields no empty tokens.
    while (i < m_s.size()) {
        const int l = charLen(m_s, i);
        if (!inSet(m_s.data() + i, l, tokens))
            break;
        i += size_t(l);
    }
    if (i >= m_s.size()) {
        iStart = -1;
        return CString();
    }
    const size_t from = i;
    while (i < m_s.size()) {
        const int l = charLen(m_s, i);
        if (inSet(m_s.data() + i, l, tokens))
            break;
        i += size_t(l);
    }
    const size_t until = i;
    if (i < m_s.size())
        i += size_t(charLen(m_s, i)); // past the delimiter, both bytes of a double-byte one
    else
        i = m_s.size() + 1; // as the framework: one past the end, the next call ends
    iStart = int(i);
    return CString(m_s.substr(from, until - from));
}

char* CString::GetBuffer(int minLength)
{
    // Grows but never shrinks. The added bytes are zero, which lets ReleaseBuffer with a negative
    // length find the end of shorter text. The pointer holds only until m_s is next resized or
    // reassigned.
    if (minLength > GetLength())
        m_s.resize(size_t(minLength));
    return &m_s[0];
}

char* CString::GetBufferSetLength(int length)
{
    m_s.resize(size_t(std::max(length, 0)));
    return &m_s[0];
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0) {
        // The search is bounded by the current size; if there is no zero byte, the length stays as
        // it is.
        const void* nul = std::memchr(m_s.data(), 0, m_s.size());
        if (nul)
            m_s.resize(size_t(static_cast<const char*>(nul) - m_s.data()));
    } else if (size_t(newLength) <= m_s.size()) {
        m_s.resize(size_t(newLength));
    } else {
        throw std::out_of_range("CString::ReleaseBuffer: length beyond the buffer");
    }
}

void CString::FormatV(const char* format, va_list args)
{
    // Clearing comes first, so a null format leaves an empty string here, while AppendFormatV
    // alone leaves the text unchanged.
    m_s.clear();
    AppendFormatV(format, args);
}

void CString::AppendFormatV(const char* format, va_list args)
{
    if (!format)
        return;
    va_list probe;
    // A va_list cannot be walked twice, so the measuring and writing passes each use their own
    // copy of args.
    va_copy(probe, args);
    const int n = Vor_vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (n <= 0)
        return;
    const size_t old = m_s.size();
    m_s.resize(old + size_t(n));
    va_list again;
    va_copy(again, args);
    // The extra 1 is for the terminating zero, which lands on the terminator std::string already
    // keeps after its last byte.
    Vor_vsnprintf(&m_s[old], size_t(n) + 1, format, again);
    va_end(again);
}

void CString::appendFormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}
