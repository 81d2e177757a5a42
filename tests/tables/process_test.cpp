// The processing lists: lines and tags, the detailed list's stored form, its check, row editing
// with undo, and the processing sheet.
#include "process/processtable.h"

#include "clipboard.h"
#include "clipboard_util.h"
#include "modelrecord.h"
#include "modeluse.h"
#include "bartext.h"
#include "steelgrade.h"
#include "tabletest_util.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using tabletest::hex;
using tabletest::load;
using tabletest::store;

namespace {

// A shape of the given sides (straight sides), made once in the table of records in use.
CSteelRecordId shape(int index, int sides, bool withVar = false)
{
    // The records outlive a single test. An index that was used before is found again and sides
    // and withVar are then ignored, so each index must go with the same shape everywhere: 911 has
    // no side, 921 one, 941 four.
    const CSteelRecordId id(97, index);
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        for (int i = 0; i < sides; ++i)
            r->AddLSide(0, i * 100, 1000, i * 100, 1, 0, 0);
        if (withVar)
            r->AddVar(CString("L"), 10, 10, 30, 0, 0, 0);
        // The table of records keeps the pointer, so the record must come from the heap and is not
        // deleted here.
        Armix_UseModelArray()->Add(r);
    }
    return id;
}

// A complete bar that passes the line's check; tests then spoil one property at a time. The
// default shape 911 has no sides, which is enough where the form of the bar does not matter.
CVor_ProcessSteel makeBar(const char* number, int length, int count = 2, float dn = 16.0f, int index = 911,
                          int sides = 0)
{
    CVor_ProcessSteel bar;
    bar.setRecordId(shape(index, sides));
    bar.setSteel(3, dn, 0);
    // Automatic length is turned off before the length is given, since the tests rely on the exact
    // value.
    bar.setAutoLength(0);
    bar.setLength(length);
    bar.setNum(count);
    bar.setSteelId(CString(number));
    // A bar flagged as null makes its line count as empty, so outlines and the stored list would
    // pass over it.
    bar.setNull(0);
    return bar;
}

// Makes a heading on the heap. Most tests hand it to addLine; one that keeps it must delete it.
// The bar inside is flagged as empty because a heading carries one too, and it is stored with the
// line.
CVor_ProcessTableEditLine* heading(unsigned kind, const char* text)
{
    auto* line = new CVor_ProcessTableEditLine(kind);
    line->setNull(0);
    line->setSteelNull(1);
    switch (kind) {
    case VOR_PEDIT_ELEMENT:
        line->setEle(CString(text));
        break;
    case VOR_PEDIT_ELETYPE:
        line->setEleType(CString(text));
        break;
    case VOR_PEDIT_STORY:
        line->setStory(CString(text));
        break;
    default:
        line->setProject(CString(text));
    }
    return line;
}

// Writes each tag as count/PID/third/flag with a blank after it, so "2/1/0/0 " is a tag for two
// bars with PID 1. A bar without tags gives an empty string.
std::string tags(const CVor_ProcessSteel& bar)
{
    std::string s;
    for (int i = 0; i < bar.m_lpArray.GetSize(); ++i) {
        const CVor_LiaoPai& t = bar.m_lpArray[i];
        s += std::to_string(t.m_num) + "/" + std::to_string(t.m_pid) + "/" + std::to_string(t.m_third) + "/" +
             std::to_string(t.m_flag) + " ";
    }
    return s;
}

// The kinds and texts of the non-empty lines, with bar numbers: "3:一层 0:A1 ...".
std::string outline(const CVor_TableBase& t)
{
    std::string s;
    for (CVor_TableBaseLine* l : t.getLines()) {
        auto* e = static_cast<CVor_ProcessTableEditLine*>(l);
        // Empty lines are skipped, so the filler rows of the last page do not show. A new bar
        // without a number does show, as "0:" with nothing behind it.
        if (e->isNull())
            continue;
        s += std::to_string(e->getType()) + ":";
        s += e->isSteelLine() ? e->getProcessSteel()->getSteelId().GetString() : e->getHeadingText().GetString();
        s += " ";
    }
    return s;
}

// Four bytes, lowest first, so 4 becomes 04 00 00 00. Shifting the unsigned value keeps negative
// numbers well defined.
std::string i32(int v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char((unsigned(v) >> (8 * i)) & 0xFF);
    return s;
}

std::string f64(double v)
{
    std::string s(8, '\0');
    std::memcpy(&s[0], &v, 8);
    return s;
}

// One length byte and then the text. This is the short form of an archived string and holds only
// below 255 bytes; longer texts get a longer prefix.
std::string str(const char* s)
{
    return std::string(1, char(std::strlen(s))) + s;
}

// The qualified call goes round the virtual one and writes only the base table's part. Every
// stored list starts with it, so tests can put a body of their own behind it.
std::string templatePart(CVor_ProcessTable& t)
{
    return store([&](CArchive& ar) { t.CVor_TableBase::Serialize(ar); });
}

std::string lineRecord(CVor_ProcessTableEditLine& line)
{
    return store([&](CArchive& ar) { line.Serialize(ar); });
}

// Bars are stored by their own Serialize. The tests built on this fix the order of the parts in a
// list, not the layout inside a bar.
std::string barRecord(CVor_ProcessSteel& bar)
{
    return store([&](CArchive& ar) { bar.Serialize(ar); });
}

QByteArray bytes(const std::string& s)
{
    // The size is passed because the data contains zero bytes, at which a plain C string would
    // end.
    return QByteArray(s.data(), int(s.size()));
}

} // namespace

// ---- lines ----

TEST(ProcessLine, AvailabilityCodes)
{
    struct Case
    {
        const char* what;
        void (*change)(CVor_ProcessSteel&);
        int available;
        // The code alone does not tell success from failure: 2 comes back for a complete bar and
        // also for a shape variable of 0. Otherwise 0 stands for the number, 1 for grade or
        // diameter, 3 for the length and 4 for the count.
        int code;
    };
    const Case cases[] = {
        {"complete", [](CVor_ProcessSteel&) {}, 1, 2},
        {"number blank", [](CVor_ProcessSteel& b) { b.setSteelId(CString("  ")); }, 0, 0},
        {"number 0 wins over every other fault",
         [](CVor_ProcessSteel& b) {
             // Everything is wrong at once here, and still code 0 comes back, so the number has to
             // be looked at first.
             b.setSteelId(CString(" 0 "));
             b.setSteel(0, 2.0f, 0);
             b.setNum(0);
             b.setLength(0);
         },
         0, 0},
        {"diameter below 3", [](CVor_ProcessSteel& b) { b.m_dn = 2.5f; }, 0, 1},
        {"no grade", [](CVor_ProcessSteel& b) { b.m_grade = 0; }, 0, 1},
        {"length below 1", [](CVor_ProcessSteel& b) { b.m_length = 0.9f; }, 0, 3},
        {"count 0", [](CVor_ProcessSteel& b) { b.setNum(0); }, 0, 4},
        {"shape variable 0",
         [](CVor_ProcessSteel& b) {
             // This shape has one variable, which the bar takes over with the record id; without
             // it there would be no value to set to 0.
             b.setRecordId(shape(931, 1, true));
             ASSERT_GT(b.getVarCount(), 0);
             (*b.getVarArray())[0]->m_value = 0;
         },
         0, 2},
        {"empty bar is never reported",
         [](CVor_ProcessSteel& b) {
             b.setNull(1);
             b.setSteelId(CString("0"));
         },
         1, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_ProcessSteel bar = makeBar("A1", 3000);
        c.change(bar);
        CVor_ProcessTableEditLine line;
        line.setSteel(bar);
        // The flag is put on the line's own bar once more, so the empty case is tested as empty
        // whatever setSteel does with it.
        line.getProcessSteel()->setNull(bar.isNull());
        // -7 is no real code. If it is still there afterwards, the check did not touch the code at
        // all, as is expected for an empty bar.
        int code = -7;
        EXPECT_EQ(line.isAvailable(code), c.available);
        EXPECT_EQ(code, c.code);
    }
}

TEST(ProcessLine, TagsFromSetSteelAndSetId)
{
    struct Case
    {
        const char* what;
        // With varying lengths the group size matters. For 8 bars at 5 a group, setSteel leaves
        // count 8 and flag 5, while setID writes count 5 and flag 8. A plain bar keeps its count
        // and only receives the PID.
        int multi, perGroup, count, tagsBefore;
        const char* afterSetSteel;
        const char* afterSetId;
    };
    const Case cases[] = {
        {"plain bar", 0, 1, 4, 0, "4/0/0/0 ", "4/7/0/0 "},
        {"varying lengths: sub number 0 keeps labels consecutive", 1, 5, 8, 0, "8/0/0/5 ", "5/7/0/8 "},
        {"tags kept, all renumbered", 0, 1, 3, 2, "3/1/0/0 3/2/0/0 ", "3/7/0/0 3/7/0/0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_ProcessSteel bar = makeBar("A1", 3000, c.count);
        bar.m_multiVal = c.multi;
        bar.m_multiGroup = c.perGroup;
        // Tags that are there already survive setSteel unchanged, 3/1 and 3/2 here. setID then
        // gives both the same PID, 7.
        for (int i = 0; i < c.tagsBefore; ++i)
            bar.AddLp(c.count, i + 1, 0, CString(), 0);
        CVor_ProcessTableEditLine line;
        line.setSteel(bar);
        EXPECT_EQ(tags(*line.getProcessSteel()), c.afterSetSteel);
        EXPECT_EQ(line.isNull(), 0);
        line.setID(9, 0); // flag 0: nothing
        EXPECT_EQ(tags(*line.getProcessSteel()), c.afterSetSteel);
        line.setID(7, 1);
        EXPECT_EQ(tags(*line.getProcessSteel()), c.afterSetId);
    }
    // A bar without tags gets one from setID.
    CVor_ProcessTableEditLine bare;
    // No setSteel has run on this line, so its bar has a count but no tag; setID has to create the
    // tag from that count.
    bare.getProcessSteel()->setNum(6);
    bare.setID(3, 1);
    EXPECT_EQ(tags(*bare.getProcessSteel()), "6/3/0/0 ");
}

TEST(ProcessLine, EmptinessTextsAndCopies)
{
    CVor_ProcessTableEditLine* h = heading(VOR_PEDIT_ELETYPE, "");
    EXPECT_EQ(h->isNull(), 0); // a heading with an empty name is a line
    CVor_ProcessTableEditLine bar;
    bar.setNull(0);
    bar.setSteelNull(1);
    EXPECT_EQ(bar.isNull(), 1); // the bar's flag alone makes a bar line empty
    h->setEleType(CString("梁"));
    // Built as a line of the default kind, so the check shows that copy() brings over the kind as
    // well as the text.
    CVor_ProcessTableEditLine copy;
    copy.copy(h);
    EXPECT_EQ(copy.getType(), unsigned(VOR_PEDIT_ELETYPE));
    EXPECT_STREQ(copy.getEleType(), "梁");
    delete h;

    // Built with 1, the line holds texts. The default one further down is a bar line, which
    // ignores SetText and answers a null array.
    CVor_ProcessTableListLine text(1);
    CStringArray five;
    for (const char* s : {"a", "b", "c", "d", "e"})
        five.Add(CString(s));
    text.SetText(five);
    CStringArray two;
    two.Add(CString("x"));
    two.Add(CString("y"));
    // The shorter second set must not shrink the row: the first two cells are replaced, and the
    // other three stay but are emptied, so no old text shines through.
    text.SetText(two);
    CStringArray out;
    text.getTextArray(out);
    ASSERT_EQ(out.GetSize(), 5);
    EXPECT_STREQ(out[0], "x");
    EXPECT_STREQ(out[1], "y");
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(out[i].IsEmpty());
    CVor_ProcessTableListLine barLine;
    barLine.SetText(two);
    EXPECT_EQ(barLine.getTextArray(), nullptr);
}

// ---- stored form ----

class ProcessFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.addLine(heading(VOR_PEDIT_STORY, "一层"));
        CVor_ProcessSteel a = makeBar("A1", 3000);
        // The bar is local to SetUp while the tests read it later, so the table has to keep a
        // copy. Lines given to addLine are heap objects instead.
        t.Add(&a);
        t.addLine(new CVor_ProcessTableEditLine); // trailing empty lines are not stored
        t.addLine(new CVor_ProcessTableEditLine);
    }
    CVor_ProcessTable t;
};

TEST_F(ProcessFile, BodyBytesAndIdentity)
{
    const std::string all = store([&](CArchive& ar) { t.Serialize(ar); });
    const std::string head = templatePart(t);
    auto* story = static_cast<CVor_ProcessTableEditLine*>(t.getLines()[0]);
    auto* bar = static_cast<CVor_ProcessTableEditLine*>(t.getLines()[1]);
    // Behind the template part come version 4, tag layout 6, two words of 1, the state flags 7 and
    // the number of lines. That number is 2 although the table holds four, as the trailing empty
    // ones are left out. The scale, a double, closes the body after the last line.
    const std::string expected = head + i32(4) + i32(6) + i32(1) + i32(1) + i32(7) + i32(2) +
                                 // story line: version, kind, rows, lock, the story, its empty bar
                                 i32(1) + i32(3) + i32(1) + i32(0) + str("一层") +
                                 barRecord(*story->getProcessSteel()) +
                                 // bar line: no string before the bar
                                 i32(1) + i32(0) + i32(1) + i32(0) + barRecord(*bar->getProcessSteel()) + f64(1.0);
    EXPECT_EQ(hex(all), hex(expected));

    CVor_ProcessTable back;
    load(all, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(outline(back), "3:一层 0:A1 ");
    EXPECT_EQ(back.getLineCount(), 2);
    // Storing the loaded table again must give the same bytes, which also covers the values that
    // the outline does not show.
    EXPECT_EQ(hex(store([&](CArchive& ar) { back.Serialize(ar); })), hex(all));
}

TEST_F(ProcessFile, AllEmptyStoresNoLine)
{
    CVor_ProcessTable empty;
    for (int i = 0; i < 3; ++i)
        empty.addLine(new CVor_ProcessTableEditLine);
    const std::string all = store([&](CArchive& ar) { empty.Serialize(ar); });
    // The header and the scale are written even without lines; only the count becomes 0 and no
    // line record follows.
    EXPECT_EQ(hex(all), hex(templatePart(empty) + i32(4) + i32(6) + i32(1) + i32(1) + i32(7) + i32(0) + f64(1.0)));
    EXPECT_EQ(empty.getLineCount(), 3); // the table keeps its lines
    CVor_ProcessTable back;
    load(all, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.getLineCount(), 0);
}

TEST_F(ProcessFile, OlderBodies)
{
    auto* story = static_cast<CVor_ProcessTableEditLine*>(t.getLines()[0]);
    // The part common to the older versions: a count of 1 and the story line.
    const std::string lines = i32(1) + lineRecord(*story);
    struct Case
    {
        int version;
        std::string body;
        unsigned layout;
        double scale;
    };
    // Each version added a field: version 1 has only lines, version 2 puts the tag layout before
    // them, version 3 puts the scale behind them. What a body lacks ends up as layout 6 and scale
    // 1.0.
    const Case cases[] = {
        {1, i32(1) + lines, 6, 1.0},
        {2, i32(2) + i32(3) + lines, 3, 1.0},
        {3, i32(3) + i32(5) + lines + f64(1.5), 5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CVor_ProcessTable back;
        // Sets order 0 before loading, so that a load which touched the order would be noticed
        // below.
        back.sortUp();
        load(templatePart(t) + c.body, [&](CArchive& ar) { back.Serialize(ar); });
        EXPECT_EQ(outline(back), "3:一层 ");
        EXPECT_EQ(back.getLiaoPaiDirect(), c.layout);
        EXPECT_DOUBLE_EQ(back.getScale(), c.scale);
        EXPECT_EQ(back.getSortOrder(), 0u); // not in older bodies: kept
        EXPECT_EQ(back.getStateFlags(), 7u);
    }
}

TEST_F(ProcessFile, UnknownVersionsLeaveTheListAsItWas)
{
    auto* story = static_cast<CVor_ProcessTableEditLine*>(t.getLines()[0]);
    std::string record = lineRecord(*story);
    // A line record begins with its own version, so changing its first four bytes from 1 to 2
    // makes just this line unknown.
    record.replace(0, 4, i32(2));
    const std::string head = templatePart(t);
    const std::string v5 = head + i32(5) + i32(6) + i32(1) + i32(1) + i32(7) + i32(0) + f64(1.0);
    // This body has a valid header and fails only at its line. It shows that the list is not half
    // replaced when the trouble comes after reading has begun.
    const std::string line2 = head + i32(4) + i32(6) + i32(1) + i32(1) + i32(7) + i32(1) + record + f64(1.0);
    QTemporaryDir dir;
    for (const std::string& bad : {v5, line2}) {
        EXPECT_EQ(Vor_ReadProcessTableBytes(bytes(bad), &t), VOR_ERR_VERSION);
        EXPECT_EQ(outline(t), "3:一层 0:A1 ");
        const CString path = CString(dir.filePath(QStringLiteral("bad.jgd")).toUtf8().constData());
        {
            // The inner block closes the file, so all bytes are written before OpenFile reads
            // them.
            CFile f(path, CFile::modeCreate | CFile::modeWrite);
            f.Write(bad.data(), UINT(bad.size()));
        }
        int code = 0;
        // The version error may come back as a result or as a thrown int; the test takes either
        // and compares the code alone.
        try {
            code = t.OpenFile(path);
        } catch (int e) {
            code = e;
        }
        EXPECT_EQ(code, VOR_ERR_VERSION);
        EXPECT_EQ(outline(t), "3:一层 0:A1 ");
    }
    // Cut short anywhere: refused, nothing taken over.
    const std::string good = store([&](CArchive& ar) { t.Serialize(ar); });
    // The cuts start right behind the template part, where the body is still empty. Steps of 7 do
    // not line up with the four-byte fields, so they fall inside fields as well as between them.
    for (size_t n = head.size(); n < good.size(); n += 7)
        EXPECT_EQ(Vor_ReadProcessTableBytes(bytes(good.substr(0, n)), &t), 0) << n;
    EXPECT_EQ(outline(t), "3:一层 0:A1 ");
    // Without a table the bytes are only checked, and good ones answer 1.
    EXPECT_EQ(Vor_ReadProcessTableBytes(bytes(good), nullptr), 1);
}

TEST_F(ProcessFile, UndoAfterLoadAndSave)
{
    QTemporaryDir dir;
    const CString path = CString(dir.filePath(QStringLiteral("a.jgd")).toUtf8().constData());
    ASSERT_EQ(t.SaveFile(path), 1);
    CVor_ProcessTable loaded;
    ASSERT_EQ(loaded.OpenFile(path), 1);
    EXPECT_EQ(loaded.CanUndo(), 0);
    // The one entry is the loaded state itself, the base that a later undo returns to. It is no
    // step, which is why CanUndo is still 0.
    EXPECT_EQ(loaded.undoStore().undoCount(), 1);

    // After a save the first edit can be undone, back to the saved state.
    loaded.setPageTo(1, 1);
    // Row edits work on the selected rows of the current page, so the page and the selection have
    // to be set first. The new heading goes above the selected row.
    loaded.AddSelect(1, 1);
    loaded.InsertStoryRow(CString("二层"));
    EXPECT_EQ(outline(loaded), "3:二层 3:一层 0:A1 ");
    ASSERT_EQ(loaded.SaveFile(path), 1);
    // Saving starts the history afresh from the saved state, so the story row put in before can no
    // longer be undone.
    EXPECT_EQ(loaded.CanUndo(), 0);
    loaded.AddSelect(1, 1);
    loaded.InsertEleRow(CString("KL1"));
    ASSERT_EQ(loaded.CanUndo(), 1);
    loaded.Undo();
    EXPECT_EQ(outline(loaded), "3:二层 3:一层 0:A1 ");
}

// ---- renumbering and check ----

TEST(ProcessTable, RegenDataNumbersUsableBars)
{
    CVor_ProcessTable t;
    CVor_ProcessSteel unusable = makeBar("A0", 0, 0);
    // No grade, no length and no count: the bar still gets a tag, but with PID -1, and it uses up
    // no number. The usable bars after it are therefore 1 and 2, and the heading between them does
    // not count either.
    unusable.m_grade = 0;
    t.Add(&unusable);
    t.addLine(heading(VOR_PEDIT_ELEMENT, "KL1"));
    CVor_ProcessSteel a = makeBar("A1", 3000);
    CVor_ProcessSteel b = makeBar("A2", 2000, 3);
    t.Add(&a);
    t.Add(&b);
    t.regenData();
    auto bar = [&](int i) { return tags(*static_cast<CVor_ProcessTableEditLine*>(t.getLines()[size_t(i)])->getProcessSteel()); };
    EXPECT_EQ(bar(0), "0/-1/0/0 ");
    EXPECT_EQ(bar(1), ""); // headings carry no tags
    EXPECT_EQ(bar(2), "2/1/0/0 ");
    EXPECT_EQ(bar(3), "3/2/0/0 ");
}

TEST(ProcessTable, CheckDataTexts)
{
    struct BarSpec
    {
        // The length is a float because two cases turn on fractions of a millimetre.
        const char* number;
        float length;
        int shape, sides;
    };
    struct Case
    {
        const char* what;
        std::vector<BarSpec> bars;
        int result;
        const char* html;
    };
    // Two rules are tried. Bars with one number must be equal, and equal bars with different
    // numbers must not differ in whole length. Whole means cut off: 2999.95 counts as 2999 and is
    // reported against 3000, while 3000.05 counts as 3000 and passes. The later bar is named first
    // in a message, and the result is 1 only if nothing was reported.
    const Case cases[] = {
        {"two different bars numbered 3",
         {{"3", 3000, 911, 0}, {"3", 4000, 911, 0}},
         0,
         "<UL>\n\n <LI>两根<b>3号钢筋</b>中<I>（第1页/第2行 与 第1页/第1行）</I>， 编号相同，但<b>钢筋</b>不同！</UL>"},
        {"the same bar twice under one number", {{"3", 3000, 911, 0}, {"3", 3000, 911, 0}}, 1, "<UL></UL>"},
        {"an incomplete bar is compared by its number too",
         {{"3", 0, 911, 0}, {"3", 4000, 911, 0}},
         0,
         "<UL><LI>第1页 第1行  第 3 号钢筋信息不完整——【断料长度】错误！"
         "\n\n <LI>两根<b>3号钢筋</b>中<I>（第1页/第2行 与 第1页/第1行）</I>， 编号相同，但<b>钢筋</b>不同！</UL>"},
        {"a bar numbered 0",
         {{"0", 3000, 911, 0}},
         0,
         "<UL><LI>第1页 第1行  第 0 号钢筋信息不完整——【钢筋编号】错误！</UL>"},
        {"a number holding markup is escaped",
         {{"<b>", 3000, 911, 0}, {"<b>", 4000, 911, 0}},
         0,
         "<UL>\n\n <LI>两根<b>&lt;b&gt;号钢筋</b>中<I>（第1页/第2行 与 第1页/第1行）</I>， "
         "编号相同，但<b>钢筋</b>不同！</UL>"},
        {"same bar, other number, another whole length",
         {{"1", 3000, 921, 1}, {"2", 2999.95f, 921, 1}},
         0,
         "<UL>\n\n <LI>第1页/第2行 <b>第2号钢筋</b>与第1页 第1行 <b>第1号钢筋</b>， "
         "钢筋规格与形状相同，但<b>长度不同</b>！</UL>"},
        {"same bar, other number, same whole length", {{"1", 3000, 921, 1}, {"2", 3000.05f, 921, 1}}, 1, "<UL></UL>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_ProcessTable t;
        for (const BarSpec& b : c.bars) {
            // makeBar takes whole lengths only, so the real one is written into the field
            // afterwards.
            CVor_ProcessSteel bar = makeBar(b.number, 0, 2, 16.0f, b.shape, b.sides);
            bar.m_length = b.length;
            t.Add(&bar);
        }
        CString html;
        EXPECT_EQ(t.CheckData(html), c.result);
        EXPECT_STREQ(html, c.html);
    }
    // Bars not marked for processing are never reported.
    CVor_ProcessTable t;
    // The same clash as in the first case, two lengths under number 3, so only the processing mark
    // can keep it out of the report.
    for (int length : {3000, 4000}) {
        CVor_ProcessSteel b = makeBar("3", length);
        b.setProcess(0);
        t.Add(&b);
    }
    CString html;
    EXPECT_EQ(t.CheckData(html), 1);
}

// ---- rows and undo ----

class ProcessRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* n : {"A1", "B1", "C1", "D1"}) {
            // The lengths rise with the letter, 3000 for A1 up to 3300 for D1, so the four bars
            // differ in more than their number.
            CVor_ProcessSteel b = makeBar(n, 3000 + 100 * int(n[0] - 'A'));
            t.Add(&b);
        }
        t.setPageTo(1, 1);
        // Records the starting list. An undo needs a state to return to, and without this one the
        // first edit would have none.
        t.AddUndo();
    }
    void select(int first, int last)
    {
        // The second argument 1 starts a new selection and 0 adds to it, so rows left from an
        // earlier call are dropped.
        t.AddSelect(first, 1);
        for (int r = first + 1; r <= last; ++r)
            t.AddSelect(r, 0);
    }
    EmptyTableClipboard clipboard;
    CVor_ProcessTable t;
};

TEST_F(ProcessRows, ElevenEditsEightUndos)
{
    EXPECT_EQ(t.getLineCount(), 20); // the last page shows empty rows
    // Each heading goes in above row 1, so the newest comes first. After 11 insertions and 8 steps
    // back, the headings 0, 1 and 2 remain, and one redo brings back 3.
    for (int i = 0; i < 11; ++i) {
        select(1, 1);
        t.InsertEleRow(CString(std::to_string(i).c_str()));
    }
    int undone = 0;
    for (int i = 0; i < 11; ++i) {
        if (t.CanUndo()) {
            t.Undo();
            ++undone;
        }
    }
    EXPECT_EQ(undone, 8);
    EXPECT_EQ(outline(t), "1:2 1:1 1:0 0:A1 0:B1 0:C1 0:D1 ");
    ASSERT_EQ(t.CanRedo(), 1);
    t.Redo();
    EXPECT_EQ(outline(t), "1:3 1:2 1:1 1:0 0:A1 0:B1 0:C1 0:D1 ");
}

TEST_F(ProcessRows, InsertClipIsOneUndoStep)
{
    select(1, 1);
    t.InsertRow(); // prefilled from nothing before it: a new bar
    // The new row has moved the old ones down: A1 and B1 are now rows 2 and 3, and D1 is row 5.
    select(2, 3);
    t.CopyRow();
    const std::string before = outline(t);
    select(5, 5);
    // Both copied lines go in above D1. They must form a single step, since one Undo has to remove
    // them together.
    t.InsertClip();
    EXPECT_EQ(outline(t), "0: 0:A1 0:B1 0:C1 0:A1 0:B1 0:D1 ");
    t.Undo();
    EXPECT_EQ(outline(t), before);
}

TEST_F(ProcessRows, PasteOneOverThree)
{
    select(4, 4);
    t.CopyRow();
    select(1, 3);
    ASSERT_EQ(t.canPaste(), 1);
    t.PasteRow();
    // The number of rows need not match: the three selected rows go and the one copied line takes
    // their place, leaving the pasted D1 and the old one.
    EXPECT_EQ(outline(t), "0:D1 0:D1 ");
    auto bar = [&](int i) { return tags(*static_cast<CVor_ProcessTableEditLine*>(t.getLines()[size_t(i)])->getProcessSteel()); };
    // Pasting renumbers the list, so the copy and its original have PIDs 1 and 2 and not the same
    // one.
    EXPECT_EQ(bar(0), "2/1/0/0 ");
    EXPECT_EQ(bar(1), "2/2/0/0 ");
    t.Undo();
    EXPECT_EQ(outline(t), "0:A1 0:B1 0:C1 0:D1 ");

    // Lines of another kind do not paste; a gap in the selection does not paste.
    CVor_TableTextLine other;
    g_tableClipboard.addSetupLine(&other, 1);
    select(1, 1);
    EXPECT_EQ(t.canPaste(), 0);
    t.PasteRow();
    t.InsertClip();
    EXPECT_EQ(outline(t), "0:A1 0:B1 0:C1 0:D1 ");
    // Now the clipboard holds a fitting line again, so the refusal below can only come from the
    // gap between rows 1 and 3.
    t.CopyRow();
    t.AddSelect(3, 0);
    EXPECT_EQ(t.canPaste(), 0);
}

TEST_F(ProcessRows, CutMoveAndPrefill)
{
    select(2, 3);
    t.CutRow();
    EXPECT_EQ(outline(t), "0:A1 0:D1 ");
    // The lines handed out belong to the caller and are deleted below; the clipboard still has its
    // own, as the paste into the other list shows.
    std::vector<CVor_TableBaseLine*> held = g_tableClipboard.getLines(VOR_CLIP_PROCESS);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_STREQ(held[0]->getSteel()->getSteelId(), "B1");
    for (CVor_TableBaseLine* l : held)
        delete l;
    // Pasting into another list works.
    CVor_ProcessTable other;
    other.setPageTo(1, 1);
    other.AddSelect(1, 1);
    other.PasteRow();
    EXPECT_EQ(outline(other), "0:B1 0:C1 ");

    select(2, 2);
    t.UpRow();
    EXPECT_EQ(outline(t), "0:D1 0:A1 ");
    // The selection moves along with the row. The next UpRow therefore starts from row 1, and
    // DownRow takes D1 down again without a new selection.
    EXPECT_EQ(t.getSelectRow(), 1);
    t.UpRow(); // row 1: nothing
    EXPECT_EQ(outline(t), "0:D1 0:A1 ");
    t.DownRow();
    EXPECT_EQ(outline(t), "0:A1 0:D1 ");

    select(2, 2);
    t.InsertRow(); // prefilled from A1 with the next number
    EXPECT_EQ(outline(t), "0:A1 0:A2 0:D1 ");
    t.AddSelect(1, 1);
    t.InsertProjectRow(CString());
    EXPECT_EQ(outline(t), "4:  0:A1 0:A2 0:D1 "); // the header field's text (one blank)
}

TEST_F(ProcessRows, NullLinesFillOnlyTheLastPage)
{
    EXPECT_EQ(t.getLineCount(), 20);
    t.AddNullLineToEnd(); // full
    EXPECT_EQ(t.getLineCount(), 20);
    // The new page becomes the current and the last one, so page 1 below is a page that is no
    // longer last and must not be filled up.
    t.addPage();
    EXPECT_EQ(t.getCurPage(), 2);
    EXPECT_EQ(t.getPages(), 2);
    t.setPageTo(1, 1);
    const int n = t.getLineCount();
    t.AddNullLineToEnd(); // not the last page
    EXPECT_EQ(t.getLineCount(), n);
}

// ---- the sheet ----

class ProcessSheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.sortNo();
        t.addLine(heading(VOR_PEDIT_ELEMENT, "KL1"));
        CVor_ProcessSteel a = makeBar("1", 3000, 2);
        a.setRemark(CString("r"));
        t.Add(&a);
        t.addLine(heading(VOR_PEDIT_ELEMENT, "KL2"));
        // Equal to the first bar except for count and remark, and under another element. The sheet
        // is expected to merge the two.
        CVor_ProcessSteel b = makeBar("1", 3000, 3);
        t.Add(&b);
        CVor_ProcessSteel c = makeBar("2", 2000, 1, 12.0f);
        t.Add(&c);
        CVor_ProcessSteel stirrup = makeBar("3", 1000, 4, 8.0f, 941, 4);
        // Kind 1 puts the bar among the stirrups; the bar with two sides below belongs to the bent
        // ones.
        stirrup.m_kind = 1;
        t.Add(&stirrup);
        CVor_ProcessSteel bent = makeBar("4", 1000, 1, 20.0f, 951, 2);
        t.Add(&bent);
        // Gives the bars their PIDs. The sheet's tag labels are made from these numbers, so it has
        // to run before a sheet is built.
        t.regenData();
    }
    std::string cells(CVor_ProcessListTable& sheet, int i)
    {
        CStringArray a;
        static_cast<CVor_ProcessTableListLine*>(sheet.getLines()[size_t(i)])->getTextArray(a);
        std::string s;
        for (int k = 0; k < a.GetSize(); ++k)
            s += std::string(a[k].GetString()) + "|";
        return s;
    }
    // Uses the program's own unit weight and rounds to one decimal, so the tests check the total
    // length and the layout, not the weight table.
    static std::string weight(int grade, float dn, double metres)
    {
        CString s;
        s.Format("%.1f", Steel_UnitWeight(grade, dn) * metres);
        return s.GetString();
    }
    CVor_ProcessTable t;
};

TEST_F(ProcessSheet, EqualBarsMergeAndStraightTotalsOnly)
{
    // 4 selects the block for straight bars alone. The sheet then has four bar lines, a caption,
    // one line for each of the two diameters and the total.
    t.setStateFlags(4);
    std::unique_ptr<CVor_ProcessListTable> sheet(t.toListSheet(nullptr));
    EXPECT_EQ(sheet->getTableType(), unsigned(VOR_TABLE_PROCESS_LIST));
    ASSERT_EQ(sheet->getLineCount(), 4 + 4);
    auto* row = static_cast<CVor_ProcessTableListLine*>(sheet->getLines()[0]);
    // Two bars under KL1 and three under KL2 make 5. Only one of them had a remark, and the merged
    // line carries none, but it keeps a label for each tag.
    EXPECT_EQ(row->getProcessSteel()->getNum(), 5);
    EXPECT_TRUE(row->getProcessSteel()->getRemark().IsEmpty());
    CStringArray labels, texts;
    CVor_ProcessListTable::tagLabels(*row->getProcessSteel(), labels, texts);
    ASSERT_EQ(labels.GetSize(), 2);
    EXPECT_STREQ(labels[0], "料牌 1");
    EXPECT_STREQ(labels[1], "料牌 2");
    for (int i = 0; i < 4; ++i) // PID = sheet lines before + 1
        EXPECT_EQ(static_cast<CVor_ProcessTableListLine*>(sheet->getLines()[size_t(i)])->getProcessSteel()->getPID(),
                  i + 1);
    EXPECT_EQ(cells(*sheet, 4), "直条钢筋合计|");
    const std::string spec16 = Steel_SpecToTableString(3, 16.0f, 0).GetString();
    const std::string spec12 = Steel_SpecToTableString(3, 12.0f, 0).GetString();
    // Lengths are totals in metres: 5 bars of 3000 mm are 15.00, and the single bar of 2000 mm is
    // 2.00.
    EXPECT_EQ(cells(*sheet, 5), "1|" + spec16 + "||||15.00|" + weight(3, 16.0f, 15.0) + "|");
    EXPECT_EQ(cells(*sheet, 6), "2|" + spec12 + "||||2.00|" + weight(3, 12.0f, 2.0) + "|");
    CString sum;
    sum.Format("%.1f", std::stod(weight(3, 16.0f, 15.0)) + std::stod(weight(3, 12.0f, 2.0)));
    EXPECT_EQ(cells(*sheet, 7).substr(0, 12), "直条钢筋总重");
}

TEST_F(ProcessSheet, BlocksByStateAndRebuild)
{
    std::unique_ptr<CVor_ProcessListTable> sheet(t.toListSheet(nullptr));
    std::string captions;
    // Starts behind the four bar lines. The closing line with the total weight uses another word,
    // so only the block captions are collected.
    for (int i = 4; i < sheet->getLineCount(); ++i) {
        const std::string c = cells(*sheet, i);
        if (c.find("合计") != std::string::npos)
            captions += c;
    }
    EXPECT_EQ(captions, "箍筋合计|弯曲（带拐）钢筋合计|直条钢筋合计|");
    t.setStateFlags(0);
    // Given a sheet, the table refills that one and answers the same pointer, so the unique_ptr
    // remains its only owner. With no state bit set, the four bar lines are all that is left.
    EXPECT_EQ(t.toListSheet(sheet.get()), sheet.get());
    EXPECT_EQ(sheet->getLineCount(), 4);
    // Smallest first (order 1), greatest first (order 0).
    t.sortDown();
    // Changing the order acts on the table only; the sheet shows it once it has been filled again.
    t.toListSheet(sheet.get());
    EXPECT_FLOAT_EQ(sheet->getLines()[0]->getSteel()->getDN(), 8.0f);
    t.sortUp();
    t.toListSheet(sheet.get());
    EXPECT_FLOAT_EQ(sheet->getLines()[0]->getSteel()->getDN(), 20.0f);
}
