// CString: double-byte characters (lead 0x81-0xFE, trail 0x40-0xFE) are never split or read as
// ASCII by searching, trimming, case mapping and the single-character edits; the byte-based parts
// clamp their arguments as the framework's do.
#include "CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

// Byte sequences below are written with hex escapes; "\x95\x5C" "a" is split so the escape ends.
// 95 5C and 81 7C are double-byte characters whose trail bytes equal '\' and '|'.

TEST(CString, FindNeverMatchesATrailByte)
{
    // The start and the result are byte offsets, not character counts; -1 means not found.
    struct Case { const char* text; char ch; int start; int found; };
    // In the fourth case the bar is at byte 3, after one single byte and one pair, while the equal
    // byte at 2 is a trail byte. A negative start counts as 0, and a start past the end finds
    // nothing.
    const Case cases[] = {
        {"\x95\x5C", '\\', 0, -1},
        {"\x95\x5C" "\\", '\\', 0, 2},
        {"\x81\x7C", '|', 0, -1},
        {"a\x81\x7C|", '|', 0, 3},
        {"\x81\x7C" "a\x81\x7C" "b|", '|', 0, 6},
        {"a.b.c", '.', 2, 3},
        {"a.b.c", '.', 4, -1},
        {"a.b.c", '.', 99, -1},
        {"a.b.c", '.', -5, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.text).Find(c.ch, c.start), c.found) << c.text << " start " << c.start;
}

TEST(CString, SubstringAndSetSearchesStayOnCharacterBoundaries)
{
    struct Case { const char* text; const char* sub; int start; int found; };
    // In the first case a plain byte search would match at byte 1, half of a character. An empty
    // search text is found at the start offset itself, and a start beyond the length gives -1. In
    // the last case start 3 lies inside the second character, and the match comes at byte 6.
    const Case cases[] = {
        {"\x95\x5C" "a\\a", "\\a", 0, 3},  // not at byte 1, the trail byte
        {"\x95\x5C" "a", "\x5C" "a", 0, -1},
        {"abcabc", "bc", 2, 4},
        {"abc", "", 1, 1},
        {"abc", "c", 4, -1},
        {"钢筋钢筋", "筋", 3, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.text).Find(c.sub, c.start), c.found) << c.text << " / " << c.sub;

    // The last byte equals a backslash too but belongs to a pair, so the real one at byte 1 is the
    // answer. Searching backwards by single bytes could not tell them apart.
    EXPECT_EQ(CString("a\\\x95\x5C").ReverseFind('\\'), 1);
    EXPECT_EQ(CString("\x95\x5C").ReverseFind('\\'), -1);
    EXPECT_EQ(CString("a/b/c").ReverseFind('/'), 3);
    // Two pairs fill bytes 0 to 3, x is byte 4, and the bar at 5 is the first real member of the
    // set.
    EXPECT_EQ(CString("\x95\x5C\x81\x7C" "x|").FindOneOf("\\|"), 5);
    EXPECT_EQ(CString("ab钢c").FindOneOf("c筋钢"), 2); // a set may hold double-byte characters
    EXPECT_EQ(CString("abc").FindOneOf("xyz"), -1);
}

TEST(CString, CaseMappingLeavesDoubleByteCharactersAlone)
{
    struct Case { const char* text; const char* upper; const char* lower; };
    // The trail byte 0x61 equals 'a' and 0x41 equals 'A'. Mapping either would turn the pair into
    // another character. After 0xFF, which starts no pair, the letter is mapped as usual.
    const Case cases[] = {
        {"abc\x81\x61xyz", "ABC\x81\x61XYZ", "abc\x81\x61xyz"},
        {"\x81\x41" "B", "\x81\x41" "B", "\x81\x41" "b"},
        {"钢筋 hrb400", "钢筋 HRB400", "钢筋 hrb400"},
        {"\xFF" "a", "\xFF" "A", "\xFF" "a"}, // 0xFF is no lead byte
    };
    for (const Case& c : cases) {
        CString u(c.text), l(c.text);
        EXPECT_EQ(u.MakeUpper(), c.upper);
        EXPECT_EQ(l.MakeLower(), c.lower);
    }
    // The order of characters is reversed, but the two bytes of each pair keep theirs.
    CString r("ab钢\x95\x5C");
    EXPECT_EQ(r.MakeReverse(), "\x95\x5C钢ba");
}

TEST(CString, TrimNeverEatsATrailByte)
{
    struct Case { const char* text; const char* targets; const char* both; };
    // The targets form a set of whole characters. In the first case the text ends in a byte equal
    // to 'a', but it completes a pair and has to stay. A double-byte target is removed as a unit,
    // any number of times.
    const Case cases[] = {
        {"x\x81\x61", "a", "x\x81\x61"},
        {"aa\x81\x61" "aa", "a", "\x81\x61"},
        {"|\x81\x7C", "|", "\x81\x7C"},
        {"钢x钢钢", "钢", "x"},
        {"--ab--", "-", "ab"},
    };
    for (const Case& c : cases) {
        CString t(c.text);
        EXPECT_EQ(t.Trim(c.targets), c.both) << c.text;
    }
    CString one("aa\x81\x61" "a");
    // Trimming changes the string in place, so TrimLeft below starts from this result and not from
    // the original text.
    EXPECT_EQ(one.TrimRight('a'), "aa\x81\x61");
    EXPECT_EQ(one.TrimLeft('a'), "\x81\x61");
    CString ws(" \t钢筋 \r\n");
    // Without an argument spaces, tabs and line ends are trimmed.
    EXPECT_EQ(ws.Trim(), "钢筋");
    CString l("  x "), r("  x ");
    EXPECT_EQ(l.TrimLeft(), "x ");
    EXPECT_EQ(r.TrimRight(), "  x");
}

TEST(CString, ReplaceAndRemoveCountAndSkipTrailBytes)
{
    // Three bytes equal a backslash here, but the first completes a pair, so only two are
    // replaced.
    CString a("\x95\x5C\\x\\");
    EXPECT_EQ(a.Replace('\\', '/'), 2);
    EXPECT_EQ(a, "\x95\x5C/x/");

    CString b("\x81\x7C|a|");
    EXPECT_EQ(b.Remove('|'), 2);
    EXPECT_EQ(b, "\x81\x7C" "a");

    struct Case { const char* text; const char* from; const char* to; int count; const char* result; };
    // Scanning goes on after each match: "aaa" holds "aa" once, and the left-over 'a' stays. The
    // inserted text is not searched again, so doubling a backslash comes to an end. An empty
    // search text matches nothing and gives 0.
    const Case cases[] = {
        {"aaa", "aa", "b", 1, "ba"},
        {"a\x95\x5C" "\\b", "\\", "\\\\", 1, "a\x95\x5C\\\\b"},
        {"钢筋钢", "钢", "", 2, "筋"},
        {"abc", "", "x", 0, "abc"},
        {"abc", "zz", "x", 0, "abc"},
    };
    for (const Case& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
        EXPECT_EQ(s, c.result);
    }
}

TEST(CString, PartsClampTheirArguments)
{
    const CString s("abcdef");
    struct Case { CString got; const char* want; };
    // A negative start becomes 0 without shortening the count, so Mid(-2, 3) gives three
    // characters and not one. Counts that reach too far stop at the end, and negative counts give
    // an empty string.
    const Case cases[] = {
        {s.Left(2), "ab"}, {s.Left(-1), ""}, {s.Left(99), "abcdef"},
        {s.Right(2), "ef"}, {s.Right(-3), ""}, {s.Right(99), "abcdef"},
        {s.Mid(2), "cdef"}, {s.Mid(-1), "abcdef"}, {s.Mid(10), ""},
        {s.Mid(2, 3), "cde"}, {s.Mid(4, 100), "ef"}, {s.Mid(-2, 3), "abc"}, {s.Mid(1, -1), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);

    CString e("abcdef");
    // Delete and Insert return the new length, here 6 - 2 = 4.
    EXPECT_EQ(e.Delete(1, 2), 4);
    EXPECT_EQ(e, "adef");
    // A start past the end deletes nothing, and a count that is too large stops at the end: "adef"
    // becomes "ad".
    EXPECT_EQ(e.Delete(10), 4);
    EXPECT_EQ(e.Delete(2, 100), 2);
    EXPECT_EQ(e.Insert(1, "XY"), 4);
    EXPECT_EQ(e, "aXYd");
    // An index past the end appends, and a negative one inserts at the front.
    EXPECT_EQ(e.Insert(100, 'z'), 5);
    EXPECT_EQ(e.Insert(-3, 'q'), 6);
    EXPECT_EQ(e, "qaXYdz");

    EXPECT_EQ(s.GetAt(1), 'b');
    EXPECT_EQ(s[5], 'f');
    // Unlike the calls above, access to one character does not clamp. An index equal to the length
    // already throws.
    EXPECT_THROW(s.GetAt(6), std::out_of_range);
    EXPECT_THROW(s.GetAt(-1), std::out_of_range);
    CString m("abc");
    m.SetAt(0, 'x');
    EXPECT_EQ(m, "xbc");
    EXPECT_THROW(m.SetAt(3, 'y'), std::out_of_range);
}

TEST(CString, TokenizeSkipsDelimitersAndEnds)
{
    struct Case { const char* text; const char* tokens; std::vector<const char*> parts; };
    // Delimiters in a row count as one, so no empty parts appear, and a text of delimiters alone
    // gives none.
    const Case cases[] = {
        {"  a, b,,c ", ", ", {"a", "b", "c"}},
        {"甲，乙，，丙", "，", {"甲", "乙", "丙"}},         // a double-byte delimiter
        {"\x81\x7C|b", "|", {"\x81\x7C", "b"}},            // the trail byte is no delimiter
        {",,,", ",", {}},
        {"", ",", {}},
        {"rest of it", "", {"rest of it"}},                // no delimiters: the rest, once
    };
    for (const Case& c : cases) {
        const CString s(c.text);
        std::vector<CString> got;
        // The position carries the state from call to call. It must start at 0 and be handed back
        // unchanged.
        int pos = 0;
        // The limit turns a position that never becomes -1 into a failed check below instead of an
        // endless loop.
        for (int guard = 0; guard < 20; ++guard) {
            CString tok = s.Tokenize(c.tokens, pos);
            // The call that returns the last token does not yet set -1; the next one does, with an
            // empty result. Testing the position after each call therefore loses no token.
            if (pos == -1) {
                EXPECT_TRUE(tok.IsEmpty());
                break;
            }
            got.push_back(tok);
        }
        EXPECT_EQ(pos, -1) << c.text;
        // This has to stop the test when the counts differ, because the loop below indexes both
        // lists.
        ASSERT_EQ(got.size(), c.parts.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.parts[i]);
    }
}

TEST(CString, Spans)
{
    EXPECT_EQ(CString("123abc").SpanIncluding("0123456789"), "123");
    EXPECT_EQ(CString("abc").SpanIncluding("0123456789"), "");
    // The bar inside the pair does not end the span; the real one at byte 3 does.
    EXPECT_EQ(CString("\x81\x7C" "x|y").SpanExcluding("|"), "\x81\x7C" "x");
    EXPECT_EQ(CString("钢钢筋").SpanIncluding("钢"), "钢钢");
    // An empty set excludes nothing, so the whole text is returned.
    EXPECT_EQ(CString("abc").SpanExcluding(""), "abc");
}

TEST(CString, Comparisons)
{
    struct Case { const char* a; const char* b; int cmp; int nocase; };
    // The results are exactly -1, 0 or 1. For 81 41 against 81 61, folding single bytes would make
    // the two equal, yet they are different characters and must differ even without case. A text
    // that is the beginning of another sorts before it.
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"ABC", "abc", -1, 0},
        {"abd", "ABC", 1, 1},
        {"ab", "abc", -1, -1},
        {"\x81\x41", "\x81\x61", -1, -1}, // different characters, not a case pair
        {"钢", "a", 1, 1},                 // bytes compare unsigned
        {"\x81\x41", "\x81\xFF", -1, -1},  // a character against a lone lead byte
        {"\x81", "\x81\x41", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CString(c.a).Compare(c.b), c.cmp) << c.a << " " << c.b;
        EXPECT_EQ(CString(c.a).CompareNoCase(c.b), c.nocase) << c.a << " " << c.b;
    }
    EXPECT_TRUE(CString("a") < "b");
    EXPECT_TRUE("a" < CString("b"));
    EXPECT_TRUE(CString("b") >= CString("b"));
}

TEST(CString, FormatTakesCStringAsText)
{
    const CString name("钢筋");
    CString s;
    // The string goes straight into the argument list without a cast. 3.25 is exact in binary and
    // rounds to the even digit, 3.2, and the width of 5 pads it to 003.2.
    s.Format("%s:%d:%05.1f:%c", name, 12, 3.25, 'x');
    EXPECT_EQ(s, "钢筋:12:003.2:x");
    s.AppendFormat("+%s", CString("y"));
    EXPECT_EQ(s, "钢筋:12:003.2:x+y");
    // 5000 characters and two brackets make 5002, so long results must not be cut at a fixed
    // buffer size.
    const CString big('z', 5000);
    s.Format("[%s]", big);
    EXPECT_EQ(s.GetLength(), 5002);
    s.Format("plain");
    EXPECT_EQ(s, "plain");
}

TEST(CString, BufferAccess)
{
    CString s("old");
    char* p = s.GetBuffer(16);
    // Nine bytes are written with the closing zero, within the 16 requested.
    std::strcpy(p, "new text");
    // Without an argument the length is taken from the closing zero, so the buffer must hold one
    // at this point.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "new text");
    EXPECT_EQ(s.GetLength(), 8);

    // The pointer is fetched anew, since one from before ReleaseBuffer may no longer be used. The
    // text is now "new".
    p = s.GetBufferSetLength(3);
    p[0] = 'a';
    // The explicit length keeps two of the three characters: "aew" becomes "ae".
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "ae");
    // A length that does not fit the buffer throws and is not accepted as the new length.
    EXPECT_THROW(s.ReleaseBuffer(10), std::out_of_range);
}
