// The quantity list: lines and stored form, older bodies, row editing with undo, numbering and
// the settings command.
#include "quantity/sltable.h"

#include "clipboard.h"
#include "clipboard_util.h"
#include "modelrecord.h"
#include "modeluse.h"
#include "prompts.h"
#include "tabletest_util.h"
#include "testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

using tabletest::load;
using tabletest::store;

namespace {

// The id group 96 differs from the 95 in quantity_summary_test.cpp, so the two files' shapes
// cannot be mistaken for each other in one array. A record already present is reused.
CSteelRecordId shape(int index)
{
    const CSteelRecordId id(96, index);
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        r->AddLSide(0, 0, 1000, 0, 1, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    return id;
}

// A bar of a manual length.
void makeBar(CVor_Steel& bar, const char* number, int length, int count = 2, float dn = 16.0f, int grade = 3)
{
    bar.setRecordId(shape(1));
    bar.setSteel(grade, dn, 0);
    // Automatic length goes off first, so that the length set next is the one the bar keeps.
    bar.setAutoLength(0);
    bar.setLength(length);
    bar.setNum(count);
    bar.setSteelId(CString(number));
}

// Unless told otherwise the bars differ only in number and length; two lines with the same length
// are therefore equal bars for the numbering tests.
CVor_SLTableLine* barLine(const char* number, int length, const char* loc = "", int count = 2)
{
    auto* line = new CVor_SLTableLine;
    CVor_Steel bar;
    makeBar(bar, number, length, count);
    line->setSteel(&bar);
    line->setLocString(CString(loc));
    return line;
}

CVor_SLTableLine* element(const char* name, int count = 1)
{
    auto* line = new CVor_SLTableLine(VOR_SL_ELEMENT);
    line->setElement(CString(name));
    line->setEleNum(count);
    return line;
}

CVor_SLTableLine* eleType(const char* name)
{
    auto* line = new CVor_SLTableLine(VOR_SL_ELETYPE);
    line->setEleType(CString(name));
    return line;
}

// "kind:text" of every non-empty line: element name, type text or bar number.
std::string outline(const CVor_SLTable& t)
{
    // The digit is the line kind: 0 a bar, 1 an element, 2 an element type. An element also shows
    // its count, as in "1:KL1x3 ", and a bar without a number shows as "0: ". Each entry ends in a
    // space, which the expected strings must repeat.
    std::string out;
    for (CVor_TableBaseLine* l : t.getLines()) {
        auto* line = static_cast<CVor_SLTableLine*>(l);
        // Empty lines leave no trace here, so tests that care about them check getLineCount() or
        // the line itself.
        if (line->isNull())
            continue;
        out += std::to_string(line->getKind()) + ":";
        if (line->isElementLine())
            out += std::string(line->getElement().GetString()) + "x" + std::to_string(line->getEleNum());
        else if (line->isEleTypeLine())
            out += line->getEleType().GetString();
        else
            out += line->getBar()->getSteelId().GetString();
        out += " ";
    }
    return out;
}

std::string saved(CVor_SLTable& t)
{
    return store([&](CArchive& ar) { t.Serialize(ar); });
}

QByteArray bytes(const std::string& s)
{
    // The size is passed on because the stored form contains zero bytes, at which a plain C string
    // would end.
    return QByteArray(s.data(), int(s.size()));
}

// Rules that differ from the class defaults in every member an older body carries.
CVor_SortRules oddRules()
{
    CVor_SortRules r;
    // Both percentages are equal because an older body has room for one loss only, which fills the
    // two of them. m_totalPrice is not set here; the tests choose it.
    r.m_lossBarPercent = r.m_lossCoilPercent = 3.5;
    r.m_lossBar = 0;
    r.m_sortDN = 1;
    r.m_lossPlace = 0;
    r.m_lossCoil = 0;
    r.m_byGrade = 1;
    r.m_stirrupFee = 1;
    r.m_stirrupFeeEach = 0.25f;
    r.m_stirrupAutoCount = 0;
    r.m_stirrupCount = 77;
    r.m_byEleType = 0;
    return r;
}

// Compares the stored bytes, so every member that Serialize writes takes part without being listed
// here. The casts are needed because Serialize is not const, though it only writes in this use.
bool sameRules(const CVor_SortRules& a, const CVor_SortRules& b)
{
    return store([&](CArchive& ar) { const_cast<CVor_SortRules&>(a).Serialize(ar); }) ==
           store([&](CArchive& ar) { const_cast<CVor_SortRules&>(b).Serialize(ar); });
}

// A hand-built body of an older version carrying oddRules() with the given total-price flag.
std::string olderBody(int version, int totalPrice, double loss = 3.5)
{
    CVor_SortRules r = oddRules();
    r.m_lossBarPercent = loss;
    return store([&](CArchive& ar) {
        // The qualified call writes just the part of the base class, which comes before the body
        // version in each file.
        CVor_SLTable head{CVor_UndoSnapshot{}};
        head.CVor_TableBase::Serialize(ar);
        // The version is followed by the number of lines, here one. The types matter as much as
        // the values: a field of another width would shift everything after it.
        ar << version << int(1);
        // The temporary pointer frees the line at the end of the statement, after it has been
        // written.
        std::unique_ptr<CVor_SLTableLine>(barLine("7", 3000))->Serialize(ar);
        if (version == 1)
            return;
        // This field changed from int to float after version 2 and stands before the loss in
        // either case.
        if (version == 2)
            ar << int(0);
        else
            ar << 0.0f;
        ar << r.m_lossBarPercent << r.m_lossBar;
        if (version == 2)
            return;
        // Fields are added by version: from 3 the sort order, from 4 coil loss, grade rows and
        // total price, from 5 the loss place, which stands before the coil loss and not at the
        // end.
        ar << DWORD(r.m_sortDN);
        if (version >= 4) {
            if (version >= 5)
                ar << DWORD(r.m_lossPlace);
            ar << r.m_lossCoil << r.m_byGrade << totalPrice;
            // Five more integers follow only when the flag is set. Both flag values are tested
            // because a reader that missed them would take 100 for the next field.
            if (totalPrice)
                for (int i = 0; i < 5; ++i)
                    ar << int(100 + i);
        }
        if (version >= 7) {
            ar << r.m_stirrupFee << r.m_stirrupFeeEach << r.m_stirrupAutoCount << r.m_stirrupCount;
            if (version >= 8)
                ar << r.m_byEleType;
        }
        // The scale came with version 6 but stays last, so in versions 7 and 8 the stirrup and
        // grouping fields come before it.
        if (version >= 6)
            ar << 1.5;
    });
}

} // namespace

// ---- stored form ----

TEST(QuantityFile, SaveLoadSaveKeepsEveryLineKind)
{
    CVor_SLTable t;
    t.setSortRules(oddRules());
    t.addLine(eleType("梁"));
    t.addLine(element("KL1", 3));
    t.addLine(barLine("1", 6000, "上部"));
    t.addLine(barLine("2", 4500));
    for (int i = 0; i < 3; ++i) {
        // Three empty lines at the end: the list counts 7 lines, the file holds 4.
        auto* empty = new CVor_SLTableLine;
        empty->setNull(1);
        t.addLine(empty);
    }
    const std::string first = saved(t);
    EXPECT_EQ(t.getLineCount(), 7); // the table keeps its empty lines; the file does not

    CVor_SLTable back;
    ASSERT_EQ(Vor_ReadSLTableBytes(bytes(first), &back), 1);
    EXPECT_EQ(back.getLineCount(), 4);
    EXPECT_EQ(outline(back), "2:梁 1:KL1x3 0:1 0:2 ");
    EXPECT_STREQ(back.lineAt(2)->getLocString(), "上部");
    EXPECT_TRUE(sameRules(back.getSortRules(), oddRules()));
    EXPECT_EQ(back.lineAt(0)->getSteel(), nullptr);
    // Storing the loaded list must give the same bytes, which also covers fields that no check
    // above names.
    EXPECT_EQ(saved(back), first);

    // A table of empty lines only stores a count of 0.
    CVor_SLTable empty;
    auto* e = new CVor_SLTableLine;
    e->setNull(1);
    empty.addLine(e);
    CVor_SLTable emptyBack;
    ASSERT_EQ(Vor_ReadSLTableBytes(bytes(saved(empty)), &emptyBack), 1);
    EXPECT_EQ(emptyBack.getLineCount(), 0);
}

TEST(QuantityFile, OlderBodiesGiveTheSameRules)
{
    // Members an older version does not carry keep the list's current rules.
    struct Case
    {
        int version;
        int totalPrice;
    };
    const Case cases[] = {{2, 1}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 0}, {8, 1}};
    for (const Case& c : cases) {
        CVor_SLTable t;
        CVor_SortRules start = oddRules();
        // Start from rules whose carried members differ, so a member not read shows.
        CVor_SortRules other;
        // Set to 1 so that a carried 0 has to be read to pass, while versions 2 and 3, which lack
        // the flag, must leave it at 1.
        other.m_totalPrice = 1;
        // Members the version lacks are preset to the odd values and must survive; the others
        // start at the defaults and must be overwritten. In version 5, for instance, the stirrup
        // fee is preset but the loss place has to come from the body. This way one expected set
        // serves every case.
        if (c.version < 7) {
            other.m_stirrupFee = start.m_stirrupFee;
            other.m_stirrupFeeEach = start.m_stirrupFeeEach;
            other.m_stirrupAutoCount = start.m_stirrupAutoCount;
            other.m_stirrupCount = start.m_stirrupCount;
        }
        if (c.version < 8)
            other.m_byEleType = start.m_byEleType;
        if (c.version < 5)
            other.m_lossPlace = start.m_lossPlace;
        if (c.version < 4) {
            other.m_lossCoil = start.m_lossCoil;
            other.m_byGrade = start.m_byGrade;
        }
        if (c.version < 3)
            other.m_sortDN = start.m_sortDN;
        t.setSortRules(other);
        ASSERT_EQ(Vor_ReadSLTableBytes(bytes(olderBody(c.version, c.totalPrice)), &t), 1) << c.version;
        CVor_SortRules expected = oddRules();
        expected.m_totalPrice = c.version >= 4 ? c.totalPrice : 1;
        EXPECT_TRUE(sameRules(t.getSortRules(), expected)) << c.version << "/" << c.totalPrice;
        EXPECT_EQ(outline(t), "0:7 ") << c.version;
        // A body without a scale reads as 1.0.
        EXPECT_DOUBLE_EQ(t.getScale(), c.version >= 6 ? 1.5 : 1.0) << c.version;
    }
    // Version 2's single loss fills both percentages.
    CVor_SLTable t;
    ASSERT_EQ(Vor_ReadSLTableBytes(bytes(olderBody(2, 0)), &t), 1);
    EXPECT_DOUBLE_EQ(t.getSortRules().m_lossBarPercent, 3.5);
    EXPECT_DOUBLE_EQ(t.getSortRules().m_lossCoilPercent, 3.5);
    // Version 1 leaves the rules alone.
    t.setSortRules(CVor_SortRules());
    ASSERT_EQ(Vor_ReadSLTableBytes(bytes(olderBody(1, 0)), &t), 1);
    EXPECT_TRUE(sameRules(t.getSortRules(), CVor_SortRules()));
}

TEST(QuantityFile, LossPercentagesOutsideTheDialogRangeTakeTheDefault)
{
    // The single loss of an older body and the rules of the current one, as a hostile file holds
    // them: a value the settings dialog would refuse reads as the default 2.5.
    for (double loss : {1e300, -1.0, 100.5, std::numeric_limits<double>::quiet_NaN(), 100.0}) {
        SCOPED_TRACE(loss);
        // 100 is the upper edge and still accepted, 100.5 is not. NaN equals nothing, so it takes
        // the 2.5 branch too, and the comparisons below never have NaN as the expected value.
        const double expected = loss == 100.0 ? 100.0 : 2.5;
        // Versions 2 and 8 carry the loss in differently laid out bodies; the list built further
        // down sends the same value through the present writer.
        for (int version : {2, 8}) {
            CVor_SLTable t;
            ASSERT_EQ(Vor_ReadSLTableBytes(bytes(olderBody(version, 0, loss)), &t), 1);
            EXPECT_EQ(t.getSortRules().m_lossBarPercent, expected) << version;
            EXPECT_EQ(t.getSortRules().m_lossCoilPercent, expected) << version;
        }
        CVor_SLTable made;
        made.addLine(barLine("1", 6000));
        CVor_SortRules rules = oddRules();
        rules.m_lossBarPercent = loss;
        rules.m_lossCoilPercent = loss;
        made.setSortRules(rules);
        CVor_SLTable back;
        ASSERT_EQ(Vor_ReadSLTableBytes(bytes(saved(made)), &back), 1);
        EXPECT_EQ(back.getSortRules().m_lossBarPercent, expected);
        EXPECT_EQ(back.getSortRules().m_lossCoilPercent, expected);
    }
}

TEST(QuantityFile, UnknownVersionsAreRefused)
{
    CVor_SLTable t;
    t.addLine(barLine("1", 3000));
    // The body version sits right after the template part.
    const std::string head = store([&](CArchive& ar) {
        CVor_SLTable h{CVor_UndoSnapshot{}};
        h.CVor_TableBase::Serialize(ar);
    });
    std::string v10 = olderBody(1, 0);
    // The version is a little-endian int, so changing its low byte from 1 to 10 changes the whole
    // number.
    v10[head.size()] = 10;
    EXPECT_EQ(Vor_ReadSLTableBytes(bytes(v10), &t), VOR_ERR_VERSION);
    EXPECT_EQ(outline(t), "0:1 ");
    int code = 0;
    // The byte reader reports the error as a return value, whereas Serialize throws it as an int.
    // In both cases the list must keep the line it had.
    try {
        load(v10, [&](CArchive& ar) { t.Serialize(ar); });
    } catch (int e) {
        code = e;
    }
    EXPECT_EQ(code, VOR_ERR_VERSION);
    EXPECT_EQ(outline(t), "0:1 ");

    // A line record of version 2.
    std::string line2 = olderBody(1, 0);
    // The body version and the line count take 4 bytes each, so offset 8 is the low byte of the
    // line's own version.
    line2[head.size() + 8] = 2;
    EXPECT_EQ(Vor_ReadSLTableBytes(bytes(line2), &t), VOR_ERR_VERSION);
    // Cut short anywhere: refused, nothing taken over.
    const std::string good = saved(t);
    // Cuts at every fifth byte from the body version on, so the break falls inside different
    // fields. These give 0, not the version error.
    for (size_t n = head.size(); n < good.size(); n += 5)
        EXPECT_EQ(Vor_ReadSLTableBytes(bytes(good.substr(0, n)), &t), 0) << n;
    EXPECT_EQ(outline(t), "0:1 ");
}

TEST(QuantityFile, SaveLeavesOneSnapshotOfTheSavedState)
{
    QTemporaryDir dir;
    const CString path = CString(dir.filePath(QStringLiteral("a.ylb")).toUtf8().constData());
    CVor_SLTable t;
    t.addLine(barLine("1", 3000));
    t.setPageTo(1, 1);
    // Records the starting state, from which the row inserted below is an edit.
    t.AddUndo();
    t.AddSelect(1, 1);
    t.InsertEleRow(CString("KL1"));
    ASSERT_EQ(t.SaveFile(path), 1);
    // The remaining snapshot is the current state itself, so there is one in the store and still
    // nothing to undo.
    EXPECT_EQ(t.undoStore().undoCount(), 1);
    EXPECT_EQ(t.CanUndo(), 0);
    // The first edit after the save goes back to the saved state.
    t.AddSelect(1, 1);
    // This edit adds a second state, and one Undo returns to the first, with the element row that
    // was saved.
    t.InsertEleTypeRow(CString("梁"));
    ASSERT_EQ(t.CanUndo(), 1);
    t.Undo();
    EXPECT_EQ(outline(t), "1:KL1x1 0:1 ");

    CVor_SLTable loaded;
    ASSERT_EQ(loaded.OpenFile(path), 1);
    EXPECT_EQ(outline(loaded), "1:KL1x1 0:1 ");
    EXPECT_EQ(loaded.undoStore().undoCount(), 1);
}

TEST(QuantityLine, AccessorsAndChecks)
{
    CVor_SLTableLine ele(VOR_SL_ELEMENT);
    CVor_Steel bar;
    makeBar(bar, "5", 3000);
    ele.setSteel(&bar);
    // An element line does not take a bar: getSteel() gives null, while getBar() still gives a bar
    // that can be read, with an empty number.
    EXPECT_EQ(ele.getSteel(), nullptr);
    EXPECT_EQ(ele.getBar()->getSteelId(), CString());

    struct Case
    {
        const char* number;
        float dn;
        int length;
        int count;
        int ok;
        int code;
    };
    // The first case fails in number, diameter, length and count at once, and code 0 shows which
    // test runs first. The others break one value each: code 1 for the diameter, 3 for the length,
    // 4 for the count. A blank counts as no number.
    const Case cases[] = {{"0", 1.0f, 0, 0, 0, 0}, // the number is tested first
                          {" ", 16, 3000, 2, 0, 0},  {"1", 2.0f, 3000, 2, 0, 1},
                          {"1", 16, 0, 2, 0, 3},     {"1", 16, 3000, 0, 0, 4},
                          {"1", 16, 3000, 2, 1, -1}};
    for (const Case& c : cases) {
        CVor_SLTableLine line;
        CVor_Steel b;
        makeBar(b, c.number, c.length, c.count, c.dn);
        line.setSteel(&b);
        int code = -1;
        EXPECT_EQ(line.isAvailable(code), c.ok) << c.number << " " << c.dn;
        // The code is checked for refused lines only.
        if (!c.ok)
            EXPECT_EQ(code, c.code) << c.number << " " << c.dn;
    }
}

// ---- rows, numbering and settings ----

class QuantityRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.setSortRules(CVor_SortRules());
        // Lengths run from 3000 to 3300 in steps of 100, so no two of the four bars are equal.
        for (const char* n : {"A", "B", "C", "D"})
            t.addLine(barLine(n, 3000 + 100 * int(n[0] - 'A')));
        t.setPageTo(1, 1);
        // Taken after the rows are in place, so that undoing a test's first edit leads back to
        // these four rows.
        t.AddUndo();
    }
    // The handler is set for the whole program, not for one list, so it must not outlast the test.
    void TearDown() override { Vor_SetTableDialogHandler(nullptr); }
    // Row numbers start at 1. The first call passes 1 to begin a new selection, the following ones
    // pass 0 to extend it.
    void select(int first, int last)
    {
        t.AddSelect(first, 1);
        for (int r = first + 1; r <= last; ++r)
            t.AddSelect(r, 0);
    }
    EmptyTableClipboard clipboard;
    CVor_SLTable t;
};

TEST_F(QuantityRows, InsertClipThenUndoRemovesTheLines)
{
    select(2, 3);
    t.CopyRow();
    select(1, 1);
    t.InsertClip();
    // The copied B and C go in above the selected row, both in one undo step.
    EXPECT_EQ(outline(t), "0:B 0:C 0:A 0:B 0:C 0:D ");
    EXPECT_EQ(t.isModified(), 1);
    t.Undo();
    EXPECT_EQ(outline(t), "0:A 0:B 0:C 0:D ");
    t.Redo();
    EXPECT_EQ(outline(t), "0:B 0:C 0:A 0:B 0:C 0:D ");
}

TEST_F(QuantityRows, ClipboardKindsAndHeadings)
{
    // Lines of a processing list do not paste here.
    CVor_TableTextLine foreign;
    g_tableClipboard.addProcessLine(&foreign, 1);
    select(1, 1);
    // Both commands have to check the kind themselves, since they are called here although
    // canPaste() is 0.
    EXPECT_EQ(t.canPaste(), 0);
    t.PasteRow();
    t.InsertClip();
    EXPECT_EQ(outline(t), "0:A 0:B 0:C 0:D ");

    // Copied quantity lines paste into another quantity list, headings included.
    t.InsertEleTypeRow(CString("柱"));
    select(1, 2);
    t.CopyRow();
    CVor_SLTable other;
    other.setPageTo(1, 1);
    // The target list has no lines, yet selecting its row 1 is enough for a paste.
    other.AddSelect(1, 1);
    ASSERT_EQ(other.canPaste(), 1);
    other.PasteRow();
    EXPECT_EQ(outline(other), "2:柱 0:A ");

    // A new bar row takes the bar above it with the next number.
    select(3, 3);
    // Row 3 is B, and the bar above it is A, so the new row becomes A1 and B moves down.
    t.InsertRow(0);
    EXPECT_EQ(outline(t), "2:柱 0:A 0:A1 0:B 0:C 0:D ");
    t.Undo();
    // Below a heading with no bar above: an empty bar.
    select(2, 2);
    t.InsertRow(0);
    EXPECT_EQ(outline(t), "2:柱 0: 0:A 0:B 0:C 0:D ");
}

TEST_F(QuantityRows, NumberingAsTheCommandsAsk)
{
    // Equal bars A and C (same length) in two elements, one bar before the first element.
    auto setup = [&] {
        // Only the lines are replaced, so each case starts from the same "x" numbers and not from
        // those of the case before.
        t.clearnAllLineOnly();
        t.addLine(barLine("x", 2000));
        t.addLine(eleType("梁"));
        t.addLine(element("KL1"));
        t.addLine(barLine("x", 3000));
        t.addLine(barLine("x", 4000));
        t.addLine(element("KL2"));
        t.addLine(barLine("x", 5000));
        t.addLine(barLine("x", 3000));
        // Equal to the two bars of 3000 but marked empty, so it must neither be numbered nor use
        // up a number.
        auto* empty = barLine("keep", 3000);
        empty->setNull(1);
        t.addLine(empty);
        t.setPageTo(1, 1);
    };
    struct Case
    {
        int whole, merge;
        const char* numbers;
    };
    // With whole set the numbers run through the list, otherwise they restart at each element.
    // With merge set the last bar takes 2 from its equal in KL1. Restarting hides this, as neither
    // element holds two equal bars, so the last two cases agree.
    const Case cases[] = {{1, 0, "0:1 2:梁 1:KL1x1 0:2 0:3 1:KL2x1 0:4 0:5 "},
                          {1, 1, "0:1 2:梁 1:KL1x1 0:2 0:3 1:KL2x1 0:4 0:2 "},
                          {0, 0, "0:1 2:梁 1:KL1x1 0:1 0:2 1:KL2x1 0:1 0:2 "},
                          {0, 1, "0:1 2:梁 1:KL1x1 0:1 0:2 1:KL2x1 0:1 0:2 "}};
    for (const Case& c : cases) {
        setup();
        t.numSteel(c.whole, c.merge);
        EXPECT_EQ(outline(t), c.numbers) << c.whole << c.merge;
        // Index 8 is the empty line, which outline() leaves out.
        EXPECT_STREQ(t.lineAt(8)->getBar()->getSteelId(), "keep");
    }
    // (0, 1): equal bars in different elements each get 1 as the first of their element.
    t.clearnAllLineOnly();
    t.addLine(element("KL1"));
    t.addLine(barLine("x", 3000));
    t.addLine(element("KL2"));
    t.addLine(barLine("x", 3000));
    t.AddUndo();
    t.numSteel(0, 1);
    EXPECT_EQ(outline(t), "1:KL1x1 0:1 1:KL2x1 0:1 ");
    // Gives the same numbers as the run before and still counts as a step, hence the two Undo
    // calls below.
    t.numSteel(1, 1);
    EXPECT_EQ(outline(t), "1:KL1x1 0:1 1:KL2x1 0:1 ");
    // Undo brings back the old numbers; clearing is a step of its own.
    t.Undo();
    t.Undo();
    EXPECT_EQ(outline(t), "1:KL1x1 0:x 1:KL2x1 0:x ");
    t.clearNum();
    EXPECT_EQ(outline(t), "1:KL1x1 0: 1:KL2x1 0: ");
    t.Undo();
    EXPECT_EQ(outline(t), "1:KL1x1 0:x 1:KL2x1 0:x ");
}

namespace {
// The handler gets no test data, so the answer is handed over here and must be set before
// setSumray().
int g_dialogAnswer = IDOK;
int settingsDialog(int dialog, CVor_TableBase*, void* arg)
{
    if (dialog != VOR_DLG_TABLE_SUMMARY_SET)
        return 0;
    auto* rules = static_cast<CVor_SortRules*>(arg);
    // The rules are changed even when the answer is cancel, so the test fails if the command lets
    // the dialog work on the list's own rules without taking the change back.
    rules->m_lossBarPercent = 9.0;
    rules->m_sortDN = 1;
    return g_dialogAnswer;
}
} // namespace

TEST_F(QuantityRows, SettingsChangeIsAnUndoStep)
{
    Vor_SetTableDialogHandler(settingsDialog);
    select(1, 1);
    t.InsertEleRow(CString("KL1"));
    // Clears the flag left by the row edit, so that what follows shows the effect of the settings
    // alone.
    t.setModified(0);

    g_dialogAnswer = IDCANCEL;
    EXPECT_EQ(t.setSumray(), IDCANCEL);
    EXPECT_DOUBLE_EQ(t.getSortRules().m_lossBarPercent, 2.5);
    EXPECT_EQ(t.isModified(), 0);

    g_dialogAnswer = IDOK;
    EXPECT_EQ(t.setSumray(), IDOK);
    EXPECT_DOUBLE_EQ(t.getSortRules().m_lossBarPercent, 9.0);
    EXPECT_EQ(t.getSortRules().m_sortDN, 1u);
    EXPECT_EQ(t.isModified(), 1);
    // Undo takes back the settings only; the row edit before stays.
    t.Undo();
    EXPECT_DOUBLE_EQ(t.getSortRules().m_lossBarPercent, 2.5);
    EXPECT_EQ(t.getSortRules().m_sortDN, 0u);
    EXPECT_EQ(outline(t), "1:KL1x1 0:A 0:B 0:C 0:D ");
    // The second step takes back the element row, which shows that the cancelled dialog left no
    // step in between.
    t.Undo();
    EXPECT_EQ(outline(t), "0:A 0:B 0:C 0:D ");
}
