// Processing bars: tags and their rows, joining and collapsing, connections made fit for
// processing, and the stored form.
#include "processsteel.h"

#include "afxarchive.h"
#include "modelrecord.h"
#include "modeluse.h"
#include "steel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Serialize is virtual, so passing the object as CObject writes the full form of its actual class.
std::string store(CObject& obj)
{
    CMemFile file;
    {
        // The archive buffers what it writes, so it is closed and gone before the file's length
        // and buffer are read.
        CArchive ar(&file, CArchive::store);
        obj.Serialize(ar);
        ar.Close();
    }
    const size_t n = size_t(file.GetLength());
    // Detach hands the buffer over to the caller, so the length is asked for first and the memory
    // is released with free once it has been copied.
    BYTE* buf = file.Detach();
    std::string bytes(reinterpret_cast<const char*>(buf), n);
    std::free(buf);
    return bytes;
}

// The model reference's part of a bar, as the bar writes it first.
std::string storeReferencePart(CVor_ProcessSteel& bar)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The qualified name bypasses the virtual call. A plain Serialize would write the whole
        // processing bar and the tests could not tell where its own part begins.
        bar.CVor_ModelReference::Serialize(ar);
        ar.Close();
    }
    const size_t n = size_t(file.GetLength());
    BYTE* buf = file.Detach();
    std::string bytes(reinterpret_cast<const char*>(buf), n);
    std::free(buf);
    return bytes;
}

// The string is taken by value because CMemFile works directly on the given memory and wants it
// writable. The parameter outlives the archive, and the caller's bytes stay as they were.
void load(CObject& obj, std::string bytes)
{
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    obj.Serialize(ar);
}

std::string i32(int v)
{
    // Lowest byte first, so i32(2) is 02 00 00 00. The value is shifted as unsigned, which makes
    // -1 come out as four bytes of FF.
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char((unsigned(v) >> (8 * i)) & 0xFF);
    return s;
}

std::string f32(float v)
{
    unsigned u = 0;
    // Copies the bit pattern. A conversion to int would store 12 instead of the float's own bytes.
    std::memcpy(&u, &v, 4);
    return i32(int(u));
}

std::string str(const char* s)
{
    // One length byte and then the characters without a terminating zero, so "KL1" takes four
    // bytes and "" takes one. This form holds only for texts shorter than 255 bytes.
    return std::string(1, char(std::strlen(s))) + s;
}

std::string ids(const CStringArray& a)
{
    std::string s;
    for (int i = 0; i < a.GetSize(); ++i)
        s += std::string(i ? "," : "") + a[i].GetString();
    return s;
}

std::string tags(const CVor_ProcessSteel& bar)
{
    std::string s;
    for (int i = 0; i < bar.m_lpArray.GetSize(); ++i) {
        const CVor_LiaoPai& t = bar.m_lpArray[i];
        // The order is number, pid, third value, flag, text. The flag stands before the text here,
        // while AddLp takes it last.
        s += std::to_string(t.m_num) + "/" + std::to_string(t.m_pid) + "/" + std::to_string(t.m_third) + "/" +
             std::to_string(t.m_flag) + "/" + t.m_text.GetString() + " ";
    }
    return s;
}

} // namespace

TEST(ProcessSteel, NewBarIsAPlainBarListBar)
{
    CVor_ProcessSteel bar;
    EXPECT_EQ(bar.getNum(), 1);
    EXPECT_EQ(bar.getDN(), 10.0f);
    EXPECT_EQ(bar.getGrade(), 1);
    EXPECT_EQ(bar.isAutoLength(), 1);
    EXPECT_EQ(bar.m_length, 100.0f);
    EXPECT_EQ(bar.m_rConnect.m_state, 0);
    EXPECT_EQ(bar.m_rows, 1);
    EXPECT_EQ(bar.getPID(), 0);
    EXPECT_EQ(bar.isNull(), 1);
    EXPECT_EQ(bar.resetRows(), 0); // no tags need no row, though a new bar says 1
}

TEST(ProcessSteel, TagRowsAndIds)
{
    struct Case { std::vector<int> pids; int rows; const char* ids; };
    // Three tags share a row, rounded up: 4 tags need 2 rows and 7 need 3. An id is left out only
    // when it equals the one just before it, so 5,5,7,5 gives 5,7,5 and the later 5 appears again.
    const std::vector<Case> cases = {
        {{}, 1, ""},          {{3}, 1, "3"},             {{1, 2, 3}, 1, "1,2,3"},
        {{5, 5, 7, 5}, 2, "5,7,5"}, {{4, 4, 4, 4, 4, 4}, 2, "4"}, {{1, 2, 1, 2, 1, 2, 9}, 3, "1,2,1,2,1,2,9"},
    };
    for (const Case& c : cases) {
        CVor_ProcessSteel bar;
        for (int pid : c.pids)
            bar.AddLp(1, pid, 0, CString("A"), 0);
        EXPECT_EQ(bar.m_rows, c.rows) << c.ids;
        EXPECT_EQ(bar.getLPNum(), int(c.pids.size()));
        CStringArray out;
        // An entry that is there beforehand shows that getLpID appends to the array and does not
        // clear it.
        out.Add("x");
        bar.getLpID(out);
        EXPECT_EQ(ids(out), std::string(c.pids.empty() ? "x" : "x,") + c.ids);
    }
}

TEST(ProcessSteel, TagNumbersDeletionAndEquality)
{
    CVor_ProcessSteel bar;
    bar.AddLp(2, 1, 0, CString("KZ1"), 0);
    bar.AddLp(CVor_LiaoPai(3, 2, 4, CString("kz2"), 1));
    struct Case { int num, index; const char* after; };
    // The cases build on each other, as the bar is not reset between them: the 7 set in the third
    // is still there in the fourth.
    const Case cases[] = {
        {9, 2, "2/1/0/0/KZ1 3/2/4/1/kz2 "},  // past the end: nothing
        {9, -1, "2/1/0/0/KZ1 3/2/4/1/kz2 "}, // before the start: nothing
        {7, 1, "2/1/0/0/KZ1 7/2/4/1/kz2 "},
        {5, 0, "5/1/0/0/KZ1 7/2/4/1/kz2 "},
    };
    for (const Case& c : cases) {
        bar.setLpNum(c.num, c.index);
        EXPECT_EQ(tags(bar), c.after) << c.index;
    }

    const CVor_LiaoPai kz2(7, 2, 4, CString("KZ2"), 1);
    struct Eq { CVor_LiaoPai other; bool equal; };
    // The first entry differs only in the case of its text and is still equal. Each of the others
    // changes a single field, so a field missing from the comparison would be noticed.
    const Eq eqs[] = {
        {CVor_LiaoPai(7, 2, 4, CString("kZ2"), 1), true}, {CVor_LiaoPai(8, 2, 4, CString("KZ2"), 1), false},
        {CVor_LiaoPai(7, 3, 4, CString("KZ2"), 1), false}, {CVor_LiaoPai(7, 2, 5, CString("KZ2"), 1), false},
        {CVor_LiaoPai(7, 2, 4, CString("KZ2"), 0), false}, {CVor_LiaoPai(7, 2, 4, CString("KZ3"), 1), false},
    };
    for (const Eq& e : eqs)
        EXPECT_EQ(kz2 == e.other, e.equal) << e.other.m_num << e.other.m_text.GetString();

    bar.deleteLp(CVor_LiaoPai(7, 2, 4, CString("KZ2"), 0)); // the flag differs: nothing
    EXPECT_EQ(bar.getLPNum(), 2);
    // The bar now holds two equal tags that differ only in spelling, kz2 and then KZ2. The one
    // that remains after the deletion shows which of them was removed.
    bar.AddLp(kz2);
    bar.deleteLp(kz2); // the first equal one only
    EXPECT_EQ(tags(bar), "5/1/0/0/KZ1 7/2/4/1/KZ2 ");
}

TEST(ProcessSteel, MergeCollapsesTags)
{
    CVor_ProcessSteel bar;
    // The tags below add up to 2 + 4 + 6 + 8 = 20, so the 12 in the merged tag can only be the
    // bar's own number.
    bar.setNum(12);
    bar.AddLp(2, 1, 6, CString("A"), 3);
    bar.merge(); // one tag: untouched
    EXPECT_EQ(tags(bar), "2/1/6/3/A ");
    bar.AddLp(4, 2, 6, CString("B"), 0);
    bar.AddLp(6, 3, 6, CString("C"), 0);
    bar.AddLp(8, 4, 6, CString("D"), 0);
    bar.merge();
    // Text, pid and flag come from the first tag, while the third value becomes 0 even though all
    // four tags had 6.
    EXPECT_EQ(tags(bar), "12/1/0/3/A ");
    // The four tags needed two rows and merge leaves that number standing, so the row count is
    // right again only after resetRows.
    EXPECT_EQ(bar.m_rows, 2); // not refreshed
    EXPECT_EQ(bar.resetRows(), 1);
}

class ProcessSteelShaped : public ::testing::Test
{
protected:
    // Both bars use one shape of no sides, taken from the table of records in use, with the same
    // manual length, so they are the same bar until a test makes them differ.
    static CSteelRecordId shapeId()
    {
        const CSteelRecordId id(97, 901);
        // The table outlives the single test, so the record is added only when it is not there yet
        // and all tests of this fixture share the same one.
        if (!findRecordById(Armix_UseModelArray(), id)) {
            auto* r = new CVor_ModelRecord;
            r->m_id = id;
            Armix_UseModelArray()->Add(r);
        }
        return id;
    }
    void SetUp() override
    {
        for (CVor_ProcessSteel* x : {&a, &b}) {
            x->setRecordId(shapeId());
            // Without automatic length the length set on the next line counts, and the bars can
            // differ by it.
            x->setAutoLength(0);
            x->setLength(3000);
            x->setSteel(3, 16.0f, 0);
        }
        a.setNum(2);
        a.AddLp(2, 10, 1, CString("L1"), 0);
        a.addOriginalBH(CString("1"), 2);
        b.setNum(3);
        // The tag says 7 but the bar's number is 3. The difference shows which of the two a join
        // takes over.
        b.AddLp(7, 20, 5, CString("L2"), 1);
        b.addOriginalBH(CString("4a"), 3);
    }

    CVor_ProcessSteel a;
    CVor_ProcessSteel b;
};

TEST_F(ProcessSteelShaped, JoinTakesTheOtherBarIn)
{
    b.m_multiGroup = 3;
    ASSERT_EQ(a.join(b), 1);
    EXPECT_EQ(a.getNum(), 5);
    EXPECT_EQ(a.getMultiGroup(), 3);
    // The tag taken in carries b's number 3 instead of its former 7. Its pid, third value, flag
    // and text arrive unchanged.
    EXPECT_EQ(tags(a), "2/10/1/0/L1 3/20/5/1/L2 ");
    ASSERT_EQ(a.m_sourceBH.GetSize(), 2);
    EXPECT_STREQ(a.m_sourceBH[1].m_text, "4a");
    EXPECT_EQ(a.m_sourceBH[1].m_count, 3);
    EXPECT_EQ(a.m_rows, 1);
    // The other bar is only read, so its number stays, and a bar cannot be joined with itself.
    EXPECT_EQ(b.getNum(), 3);
    EXPECT_EQ(a.join(a), 0);
}

TEST_F(ProcessSteelShaped, JoinRefusesAnotherBar)
{
    struct Case { const char* what; void (*change)(CVor_ProcessSteel&); };
    const Case cases[] = {
        {"grade", [](CVor_ProcessSteel& x) { x.setSteel(4, 16.0f, 0); }},
        {"diameter", [](CVor_ProcessSteel& x) { x.setSteel(3, 18.0f, 0); }},
        {"length", [](CVor_ProcessSteel& x) { x.setLength(3001); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of b and changes one property, so the refusal can
        // only come from that property.
        CVor_ProcessSteel other(b);
        c.change(other);
        const std::string before = tags(a);
        // A refused join must leave no trace: number, tags and source numbers of a, and the number
        // of the other bar, are compared with their state before.
        EXPECT_EQ(a.join(other), 0) << c.what;
        EXPECT_EQ(a.getNum(), 2) << c.what;
        EXPECT_EQ(tags(a), before) << c.what;
        EXPECT_EQ(a.m_sourceBH.GetSize(), 1) << c.what;
        EXPECT_EQ(other.getNum(), 3) << c.what;
    }
}

TEST(ProcessSteel, BarListBarBecomesProcessingBar)
{
    CVor_Steel steel;
    steel.setSteel(3, 25.0f, 0);
    steel.setNum(4);
    // A lap joint does not survive the step to a processing bar: set turns the style into
    // VOR_CONNECT_NONE.
    steel.m_lConnect.m_style = VOR_CONNECT_TIE_LAP;
    steel.m_lConnect.m_len = 800;
    steel.m_rConnect.m_style = VOR_CONNECT_STRAIGHT_THREAD;
    // The values for the other side differ from the bar's own, 1 against 0 and 20 against 25, so
    // it can be seen that set overwrites them with the bar's own.
    steel.m_rConnect.m_siKou = 0;
    steel.m_rConnect.m_siKouOrther = 1;
    steel.m_rConnect.m_dnOrther = 20.0f;

    CVor_ProcessSteel bar;
    bar.set(&steel);
    EXPECT_EQ(bar.getNum(), 4);
    EXPECT_EQ(bar.getDN(), 25.0f);
    EXPECT_EQ(bar.m_lConnect.m_style, VOR_CONNECT_NONE);
    EXPECT_EQ(bar.m_rConnect.m_style, VOR_CONNECT_STRAIGHT_THREAD);
    EXPECT_EQ(bar.m_rConnect.m_siKouOrther, 0);
    EXPECT_EQ(bar.m_rConnect.m_dnOrther, 25.0f);

    struct Case { int style; int otherThread; float otherDn; };
    // Every case starts with 1 and 20 for the other side. The first two styles keep them, while
    // the taper thread gets the bar's own 0 and 25.
    const Case cases[] = {
        {VOR_CONNECT_PRESS_SLEEVE, 1, 20.0f}, // up to the pressed sleeve: untouched
        {VOR_CONNECT_FLASH_WELD, 1, 20.0f},
        {VOR_CONNECT_TAPER_THREAD, 0, 25.0f},
    };
    for (const Case& c : cases) {
        CVor_ProcessSteel p;
        p.setSteel(3, 25.0f, 0);
        p.m_lConnect.m_style = c.style;
        p.m_lConnect.m_siKou = 0;
        p.m_lConnect.m_siKouOrther = 1;
        p.m_lConnect.m_dnOrther = 20.0f;
        CVor_ProcessSteel q;
        q.set(&p); // the processing-bar form normalises too
        EXPECT_EQ(q.m_lConnect.m_style, c.style);
        EXPECT_EQ(q.m_lConnect.m_siKouOrther, c.otherThread) << c.style;
        EXPECT_EQ(q.m_lConnect.m_dnOrther, c.otherDn) << c.style;
    }
}

TEST(ProcessSteel, CopyTakesTagsIdsAndSources)
{
    CVor_ProcessSteel a;
    a.setNum(6);
    a.setPID(42);
    a.setNull(0);
    for (int i = 0; i < 4; ++i)
        a.AddLp(i, 42, 0, CString("T"), i);
    a.addOriginalBH(OriginalBH(CString("3-1"), 6));
    a.m_rows = 9; // not copied: the copy counts its own

    CVor_ProcessSteel b(a);
    CVor_ProcessSteel c;
    // c has a tag and a source number of its own, so the assignment has to replace both lists and
    // not append to them.
    c.AddLp(1, 1, 1, CString("old"), 0);
    c.addOriginalBH(CString("old"), 1);
    c = a;
    for (CVor_ProcessSteel* x : {&b, &c}) {
        EXPECT_EQ(x->getNum(), 6);
        EXPECT_EQ(x->getPID(), 42);
        EXPECT_EQ(x->isNull(), 0);
        EXPECT_EQ(tags(*x), tags(a));
        // Four tags make two rows, neither the 9 set on the source nor the 1 of a new bar.
        EXPECT_EQ(x->m_rows, 2);
        ASSERT_EQ(x->m_sourceBH.GetSize(), 1);
        EXPECT_STREQ(x->m_sourceBH[0].m_text, "3-1");
    }
    CArray<CVor_LiaoPai, CVor_LiaoPai> out;
    a.getLpArray(out);
    // getLpArray appends, so the second call brings the array to 4 + 4 = 8 entries.
    a.getLpArray(out);
    EXPECT_EQ(out.GetSize(), 8);
    // setLp replaces the bar's tags, which gives 8 and not 12, and counts the rows again: 8 tags
    // need 3.
    a.setLp(out);
    EXPECT_EQ(a.getLPNum(), 8);
    EXPECT_EQ(a.m_rows, 3);
}

TEST(ProcessSteel, Availability)
{
    struct Case { int grade, autoLength, length, count, available; };
    // A grade or a number other than 0 is enough on its own. A length counts only when it is not
    // automatic, so 50 makes no difference in the fifth case while 1 is enough in the third.
    const Case cases[] = {
        {3, 1, 0, 0, 1}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 1}, {0, 0, 0, 0, 0}, {0, 1, 50, 0, 0}, {0, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        CVor_ProcessSteel bar;
        bar.m_grade = c.grade;
        bar.setAutoLength(c.autoLength);
        bar.setLength(c.length);
        bar.setNum(c.count);
        EXPECT_EQ(bar.isAvailable(), c.available) << c.grade << c.autoLength << c.length << c.count;
    }
}

TEST(ProcessSteel, StoredFormBytesAndRoundTrip)
{
    CVor_ProcessSteel bar;
    bar.setSteel(3, 12.0f, 0);
    bar.setSteelId(CString("2a"));
    bar.setNum(7);
    bar.setAutoLength(0);
    bar.setLength(4500);
    bar.m_aux = 5;
    bar.setRemark(CString("梁"));
    bar.m_ownFactors = 1;
    bar.m_factorBelow91 = 1.5f;
    bar.m_factor180 = 2.0f;
    bar.m_factor135 = 3.25f;
    bar.setPID(17);
    bar.setNull(0);
    bar.AddLp(3, 17, 2, CString("KL1"), 9);
    bar.AddLp(4, 18, 0, CString(""), 1);
    bar.addOriginalBH(CString("2a"), 7);

    // After the reference part comes version 1 and then the bar's own fields. The remark is one
    // character but two bytes in code page 936, so its length byte is 2. The tag count 2 stands
    // before the tags, each stored as number, pid, third value and text.
    const std::string expected = storeReferencePart(bar) + i32(1) + str("2a") + i32(7) + f32(12.0f) + i32(3) +
                                 i32(0) + i32(0) + f32(4500.0f) + i32(5) + str("\xc1\xba") + i32(1) + f32(1.5f) +
                                 f32(2.0f) + f32(3.25f) + i32(1) + i32(17) + i32(0) + i32(2) + i32(3) + i32(17) +
                                 i32(2) + str("KL1") + i32(4) + i32(18) + i32(0) + str("");
    const std::string bytes = store(bar);
    EXPECT_EQ(bytes, expected);

    CVor_ProcessSteel back;
    // A tag that must be gone after loading, because reading replaces the list.
    back.AddLp(1, 1, 1, CString("stale"), 0);
    load(back, bytes);
    EXPECT_EQ(tags(back), "3/17/2/0/KL1 4/18/0/0/ "); // flags are not stored
    EXPECT_EQ(back.m_sourceBH.GetSize(), 0);          // nor the source numbers
    EXPECT_EQ(back.getPID(), 17);
    EXPECT_EQ(back.isNull(), 0);
    EXPECT_EQ(back.m_rows, 1);
    EXPECT_EQ(back.getNum(), 7);
    EXPECT_STREQ(back.getRemark(), "梁");
    EXPECT_EQ(back.m_factor135, 3.25f);
    // The bar's own part reads back as it was written, and a read bar saves what it read.
    const std::string again = store(back);
    // Both strings are cut behind their own reference part, since that part may grow on loading
    // when the reference appends variables it lacks. The rest has to agree byte for byte.
    EXPECT_EQ(again.substr(storeReferencePart(back).size()), bytes.substr(storeReferencePart(bar).size()));
    CVor_ProcessSteel back2;
    load(back2, again);
    // What the first loading completed is now stored, so from the second round on even the
    // reference part no longer changes.
    EXPECT_EQ(store(back2), again);

    // Without own factors the three factors are left out.
    CVor_ProcessSteel plain;
    const std::string plainBytes = store(plain);
    // The sum is 54 bytes: the version, an empty id, four values, three values, an empty remark,
    // the own-factors flag and four last values ending with the tag count. Own factors would add
    // 12 bytes.
    EXPECT_EQ(plainBytes.size(), storeReferencePart(plain).size() + 4 + 1 + 4 * 4 + 4 * 3 + 1 + 4 + 4 * 4);
}

TEST(ProcessSteel, DamagedStoredFormsFailCleanly)
{
    CVor_ProcessSteel bar;
    bar.AddLp(3, 17, 2, CString("KL1"), 0);
    const std::string good = store(bar);
    const size_t ours = good.size() - storeReferencePart(bar).size();
    // The bar's own part starts with its version, so this offset equals the length of the
    // reference part.
    const size_t versionAt = good.size() - ours;
    // Counted from the end: the only tag takes three ints and four bytes of text, 16 in all, and
    // the count stands in the four bytes before it.
    const size_t countAt = good.size() - (4 * 3 + 4) - 4;

    std::string v2 = good;
    v2.replace(versionAt, 4, i32(2));
    CVor_ProcessSteel x;
    // EXPECT_THROW would check only the type. The value matters here too, as an unknown version is
    // reported by throwing the int -100.
    try {
        load(x, v2);
        ADD_FAILURE() << "version 2 was read";
    } catch (int e) {
        EXPECT_EQ(e, -100);
    }

    struct Case { const char* what; std::string bytes; };
    std::string huge = good;
    huge.replace(countAt, 4, i32(0x7FFFFFFF));
    std::string negative = good;
    negative.replace(countAt, 4, i32(-1));
    // Cutting two bytes leaves a text that announces three characters and has one. The two bad
    // counts have to end in the same exception instead of a huge allocation or an empty list.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() - 2)},
        {"huge tag count", huge},
        {"negative tag count", negative},
    };
    for (const Case& c : cases) {
        // A new bar for each case, so nothing read before one failure can influence the next.
        CVor_ProcessSteel y;
        EXPECT_THROW(load(y, c.bytes), CArchiveException) << c.what;
    }
}
