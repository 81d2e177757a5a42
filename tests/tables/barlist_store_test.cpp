// The stored form of a bar list: line records byte for byte, older versions, the body, and the
// round trip of a list holding every line kind and a pasted picture.
#include "../model/armix_util.h"
#include "memstore.h"
#include "pastedgraphic.h"
#include "setuptable.h"
#include "tabletest_util.h"
#include "testsupport.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tabletest;

namespace {

std::string storeLine(CVor_SetupTableLine& l)
{
    return store([&](CArchive& ar) { l.Serialize(ar); });
}

void loadLine(CVor_SetupTableLine& l, const std::string& bytes)
{
    load(bytes, [&](CArchive& ar) { l.Serialize(ar); });
}

std::string le32(int v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char((unsigned(v) >> (8 * i)) & 0xFF);
    return s;
}

std::string str(const std::string& s)
{
    return std::string(1, char(s.size())) + s;
}

// A small picture as EMF bytes of our own writing.
std::shared_ptr<CVor_PastedGraphicReference> smallPicture()
{
    QImage img(4, 2, QImage::Format_ARGB32);
    img.fill(qRgb(200, 10, 10));
    return CVor_PastedGraphicReference::FromBitmap(img);
}

// Where two stored forms part (npos when equal); the bytes around it go to the log.
size_t firstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return std::string::npos;
    const size_t from = i < 16 ? 0 : i - 16;
    ADD_FAILURE() << "bytes part at " << i << ": " << hex(a.substr(from, 48)) << " / " << hex(b.substr(from, 48));
    return i;
}

} // namespace

TEST(BarListStore, TrussLineRecordIs28Bytes)
{
    CVor_SetupTableLine l(VOR_LINE_HENGJIA);
    l.setNull(0);
    l.setLock(1);
    l.setRows(2);
    l.setTextColor(0x00FF0000);
    EXPECT_EQ(hex(storeLine(l)), compact("07000000 06000000 00000000 01000000 02000000 01000000 0000ff00"));
}

TEST(BarListStore, TextLineRecord)
{
    CVor_SetupTableLine l(VOR_LINE_TEXT);
    CStringArray cells;
    cells.Add("A");
    cells.Add("BC");
    l.SetText(cells);
    const std::string bytes = storeLine(l);
    EXPECT_EQ(hex(bytes), compact("07000000 02000000 00000000 00000000 01000000 01000000 00000000"
                                  "02000000 0141 024243"));
    CVor_SetupTableLine back(VOR_LINE_TEXT);
    back.SetText(4, "stale");
    loadLine(back, bytes);
    ASSERT_EQ(back.getTextArray()->GetSize(), 2);
    EXPECT_EQ(back.GetText(1), CString("BC"));
}

TEST(BarListStore, LongCellTextTakesTheWidePrefix)
{
    CVor_SetupTableLine l(VOR_LINE_TEXT);
    l.SetText(0, CString(std::string(255, 'x').c_str()));
    const std::string bytes = storeLine(l);
    EXPECT_EQ(hex(bytes.substr(28, 4 + 3)), compact("01000000 ffff00"));
    EXPECT_EQ(bytes.size(), 28u + 4 + 3 + 255);
    CVor_SetupTableLine back;
    loadLine(back, bytes);
    EXPECT_EQ(back.GetText(0).GetLength(), 255);
}

TEST(BarListStore, ElementAndUnitRecords)
{
    CVor_SetupTableLine e(VOR_LINE_ELEMENT);
    e.setElement("KL1");
    e.setEleNum(3);
    e.setEleRemark("r");
    e.setNull(0);
    EXPECT_EQ(hex(storeLine(e)), compact("07000000 04000000 00000000 00000000 01000000 01000000 00000000"
                                         "034b4c31 03000000 0172"));
    CVor_SetupTableLine u(VOR_LINE_UNIT);
    u.setUnit("A", "B", 0);
    u.ex().unitLabelStyle = 1;
    EXPECT_EQ(hex(storeLine(u)), compact("07000000 00000000 00000000 00000000 01000000 01000000 00000000"
                                         "01000000 00000000 01000000 0141 0142"));
}

TEST(BarListStore, ImageLineWithPictureIsVersion8WithoutItsSketch)
{
    auto pic = smallPicture();
    ASSERT_TRUE(pic);
    CVor_SetupTableLine l(VOR_LINE_IMAGE);
    l.setNull(0);
    l.setPastedGraphic(pic);
    const std::string bytes = storeLine(l);
    ASSERT_GE(bytes.size(), 28u + 16);
    EXPECT_EQ(hex(bytes.substr(0, 8)), compact("08000000 05000000"));
    // The picture record: version, frame, byte count, the bytes as they were.
    EXPECT_EQ(bytes.substr(28, 4), le32(1));
    EXPECT_EQ(bytes.substr(32, 4), le32(pic->getFrameWidth()));
    EXPECT_EQ(bytes.substr(36, 4), le32(pic->getFrameHeight()));
    EXPECT_EQ(bytes.substr(40, 4), le32(int(pic->getBytes().size())));
    EXPECT_EQ(bytes.substr(44), std::string(pic->getBytes().begin(), pic->getBytes().end()));

    CVor_SetupTableLine back;
    loadLine(back, bytes);
    ASSERT_EQ(back.hasPastedGraphic(), 1);
    EXPECT_EQ(back.getPastedGraphic()->getBytes(), pic->getBytes());
    EXPECT_TRUE(back.getImage()->getRecordId().isNull()) << "an empty start-point sketch";

    // Without a picture the line is a version-7 record with the sketch.
    CVor_SetupTableLine plain(VOR_LINE_IMAGE);
    EXPECT_EQ(hex(storeLine(plain).substr(0, 4)), "07000000");
}

TEST(BarListStore, OlderLineVersions)
{
    const std::string common = le32(1) + le32(0) + le32(3); // null, lock, rows
    struct Case
    {
        const char* what;
        std::string bytes;
        std::function<void(CVor_SetupTableLine&)> check;
    };
    CVor_Steel bar;
    bar.setSteelId("B7");
    const std::string barRecord = store([&](CArchive& ar) { bar.Serialize(ar); });
    const Case cases[] = {
        {"v1 element: no kind data", le32(1) + le32(4) + common,
         [](CVor_SetupTableLine& l) {
             EXPECT_TRUE(l.isElementLine());
             EXPECT_EQ(l.getRows(), 3);
             EXPECT_EQ(l.getShow(), 1);
             EXPECT_TRUE(l.getElement().IsEmpty());
         }},
        {"v2 element: name and count, no remark, no shown flag", le32(2) + le32(4) + common + str("KL") + le32(4),
         [](CVor_SetupTableLine& l) {
             EXPECT_EQ(l.getElement(), CString("KL"));
             EXPECT_EQ(l.getEleNum(), 4);
             EXPECT_TRUE(l.getEleRemark().IsEmpty());
         }},
        {"v3 element: shown flag", le32(3) + le32(4) + common + le32(0) + str("KL") + le32(4),
         [](CVor_SetupTableLine& l) { EXPECT_EQ(l.getShow(), 0); }},
        {"v4 element: remark", le32(4) + le32(4) + common + le32(1) + str("KL") + le32(4) + str("R"),
         [](CVor_SetupTableLine& l) { EXPECT_EQ(l.getEleRemark(), CString("R")); }},
        {"v4 image: no kind data", le32(4) + le32(5) + common + le32(1),
         [](CVor_SetupTableLine& l) {
             EXPECT_TRUE(l.isImageLine());
             EXPECT_EQ(l.hasPastedGraphic(), 0);
         }},
        {"v6 bar: colour, no remark mark", le32(6) + le32(1) + common + le32(1) + le32(0x123456) + barRecord,
         [](CVor_SetupTableLine& l) {
             EXPECT_EQ(l.getTextColor(), COLORREF(0x123456));
             EXPECT_EQ(l.getSteelBar()->getSteelId(), CString("B7"));
             EXPECT_EQ(l.getRemarkMerge(), 0);
         }},
        {"v7 bar: remark mark", le32(7) + le32(1) + common + le32(1) + le32(0) + barRecord + le32(2),
         [](CVor_SetupTableLine& l) { EXPECT_EQ(l.getRemarkMerge(), 2); }},
        {"v1 truss", le32(1) + le32(6) + common, [](CVor_SetupTableLine& l) { EXPECT_TRUE(l.isHengjiaLine()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_SetupTableLine l;
        loadLine(l, c.bytes);
        c.check(l);
    }
}

TEST(BarListStore, RefusedLineRecords)
{
    const std::string common = le32(0) + le32(0) + le32(1) + le32(1) + le32(0);
    struct Case
    {
        const char* what;
        std::string bytes;
        int intThrown;  // 0: an archive exception
        int cause;
    };
    const Case cases[] = {
        {"version 9", le32(9) + le32(1) + common, VOR_ERR_VERSION, 0},
        {"version 0", le32(0) + le32(1) + common, VOR_ERR_VERSION, 0},
        {"version 8 of a text line", le32(8) + le32(2) + common + le32(0), 0, CArchiveException::badSchema},
        {"picture record of version 2", le32(8) + le32(5) + common + le32(2) + le32(10) + le32(10) + le32(88), 0,
         CArchiveException::badSchema},
        {"picture bytes missing", le32(8) + le32(5) + common + le32(1) + le32(10) + le32(10) + le32(200), 0,
         CArchiveException::endOfFile},
        {"text cell count beyond the bytes", le32(7) + le32(2) + common + le32(1000000), 0,
         CArchiveException::badSchema},
        {"cut short", le32(7) + le32(2) + le32(0), 0, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_SetupTableLine l;
        try {
            loadLine(l, c.bytes);
            ADD_FAILURE() << "read";
        } catch (int code) {
            EXPECT_EQ(code, c.intThrown);
        } catch (CArchiveException& e) {
            EXPECT_EQ(c.intThrown, 0);
            EXPECT_EQ(e.m_cause, c.cause);
        }
    }
}

TEST(BarListStore, TrailingNullLinesAreNotStored)
{
    CVor_SetupTable t;
    t.Add(static_cast<CVor_Steel*>(nullptr));
    CVor_Steel bar;
    t.Add(bar);
    for (int i = 0; i < 3; ++i)
        t.Add(static_cast<CVor_Steel*>(nullptr));
    t.setModified(1);
    const std::string bytes = store([&](CArchive& ar) { t.Serialize(ar); });
    EXPECT_EQ(t.isModified(), 1) << "storing keeps the modified flag";
    auto back = Vor_ReadSetupTable(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->getLineCount(), 3);
    EXPECT_EQ(back->lineAt(1)->isNull(), 1) << "a null line between others is kept";
    EXPECT_EQ(back->isModified(), 0);
    EXPECT_EQ(back->CanUndo(), 0);
    EXPECT_EQ(back->getUndoStore().undoCount(), 1);
}

TEST(BarListStore, SaveLoadSaveOfEveryLineKind)
{
    CVor_SetupTable t;
    t.m_defaultEleNum = 3;
    t.m_unitNames.Add("一单元");
    t.m_unitLocs.Add("1轴");
    t.m_unitLocs.Add("9轴");
    t.setScale(1.5);
    t.m_jinhuoHead[2] = "进货";
    t.setLiaoPaiType(3);
    t.setLiaoPaiDirect(2);
    t.setExVarVal("混凝土强度", 30.0);
    t.setExVarVal("抗震等级", "二级");
    CVor_SteelYuanCaiData stock;
    t.getPriceLib().AddData(stock);

    auto* unit = new CVor_SetupTableLine(VOR_LINE_UNIT);
    unit->setUnit("一单元", "二单元", 1);
    t.addLine(unit);
    CVor_Steel bar;
    bar.setSteelId("1");
    bar.setJianju("100/200");
    bar.setRemark("a|b");
    t.Add(bar)->setRemarkMerge(VOR_REMARK_FIRST);
    CStringArray cells;
    cells.Add("说明");
    cells.Add("");
    cells.Add("x");
    t.Add(cells);
    auto* image = new CVor_SetupTableLine(VOR_LINE_IMAGE);
    image->setNull(0);
    t.addLine(image);
    auto* pic = new CVor_SetupTableLine(VOR_LINE_IMAGE);
    pic->setNull(0);
    pic->setPastedGraphic(smallPicture());
    t.addLine(pic);
    auto* truss = new CVor_SetupTableLine(VOR_LINE_HENGJIA);
    truss->setNull(0);
    t.addLine(truss);

    // A bar read from a file carries the standard variables of the model, which a bar made in
    // memory gets only when it is read: the identity holds from the first stored form on.
    const std::string first = store([&](CArchive& ar) { t.Serialize(ar); });
    auto read1 = Vor_ReadSetupTable(first.data(), first.size());
    ASSERT_TRUE(read1);
    const std::string second = store([&](CArchive& ar) { read1->Serialize(ar); });
    auto back = Vor_ReadSetupTable(second.data(), second.size());
    ASSERT_TRUE(back);
    const std::string third = store([&](CArchive& ar) { back->Serialize(ar); });
    EXPECT_EQ(firstDifference(third, second), std::string::npos);

    // Files: what SaveFile writes opens and saves to the same bytes.
    const QString dir = korvo_test::freshDir("barlist_identity");
    const CString p1 = CString(dir.toUtf8().constData()) + "/a.pld";
    const CString p2 = CString(dir.toUtf8().constData()) + "/b.pld";
    ASSERT_EQ(t.SaveFile(p1), 1);
    CVor_SetupTable opened;
    ASSERT_EQ(opened.OpenFile(p1), 1);
    ASSERT_EQ(opened.SaveFile(p2), 1);
    EXPECT_EQ(firstDifference(readFile(p2), readFile(p1)), std::string::npos);
    EXPECT_EQ(readFile(p1), second);

    EXPECT_EQ(back->getLineCount(), 7);
    EXPECT_EQ(back->m_defaultEleNum, 3);
    EXPECT_EQ(back->getUnitEndLoc(0), CString("9轴"));
    EXPECT_EQ(back->getScale(), 1.5);
    EXPECT_EQ(back->m_jinhuoHead[2], CString("进货"));
    EXPECT_EQ(back->getLiaopaiType(), 3u);
    EXPECT_EQ(back->getLiaoPaiDirect(), 2u);
    EXPECT_EQ(back->getExVarVal("混凝土强度"), 30.0);
    EXPECT_EQ(back->getPriceLib().GetSize(), 1);
    EXPECT_EQ(back->lineAt(2)->getSteelBar()->JianjutoString(), CString("100;200"));
    EXPECT_EQ(back->lineAt(2)->getRemarkMerge(), VOR_REMARK_FIRST);
    EXPECT_EQ(back->lineAt(5)->hasPastedGraphic(), 1);
    EXPECT_EQ(back->lineAt(4)->hasPastedGraphic(), 0);
}

// Undo snapshots keep the lines in their stored form: undo and redo give back every line kind
// byte for byte, the pasted picture as the same shared picture, and a bar's refusal mark.
TEST(BarListStore, UndoAndRedoGiveBackEveryLineKind)
{
    CVor_SetupTable made;
    auto* unit = new CVor_SetupTableLine(VOR_LINE_UNIT);
    unit->setUnit("一单元", "二单元", 1);
    made.addLine(unit);
    CVor_Steel bar;
    bar.setSteelId("1");
    bar.setJianju("100/200");
    bar.setRemark("a|b");
    made.Add(bar)->setRemarkMerge(VOR_REMARK_FIRST);
    CStringArray cells;
    cells.Add("说明");
    cells.Add("x");
    made.Add(cells);
    auto* image = new CVor_SetupTableLine(VOR_LINE_IMAGE);
    image->setNull(0);
    made.addLine(image);
    auto* pic = new CVor_SetupTableLine(VOR_LINE_IMAGE);
    pic->setNull(0);
    pic->setPastedGraphic(smallPicture());
    made.addLine(pic);
    auto* truss = new CVor_SetupTableLine(VOR_LINE_HENGJIA);
    truss->setNull(0);
    made.addLine(truss);
    const std::string madeBytes = store([&](CArchive& ar) { made.Serialize(ar); });
    auto t = Vor_ReadSetupTable(madeBytes.data(), madeBytes.size());
    ASSERT_TRUE(t);
    auto bytesOf = [&] { return store([&](CArchive& ar) { t->Serialize(ar); }); };
    const std::string before = bytesOf();
    const std::shared_ptr<CVor_PastedGraphicReference> picture = t->lineAt(5)->getPastedGraphic();
    ASSERT_TRUE(picture);
    t->lineAt(2)->getSteelBar()->m_refused = 1;
    t->AddUndo();

    t->lineAt(2)->getSteelBar()->setSteelId("77");
    t->lineAt(2)->getSteelBar()->m_refused = 0;
    t->lineAt(3)->SetText(0, "改");
    t->lineAt(1)->setUnit("三单元", "四单元", 0);
    t->lineAt(5)->clearPastedGraphic();
    t->AddUndo();
    const std::string edited = bytesOf();
    ASSERT_NE(edited, before);

    t->Undo();
    EXPECT_EQ(firstDifference(bytesOf(), before), std::string::npos);
    EXPECT_EQ(t->lineAt(5)->getPastedGraphic(), picture) << "the picture is shared, not copied";
    EXPECT_EQ(t->lineAt(2)->getSteelBar()->m_refused, 1);
    EXPECT_EQ(t->lineAt(2)->getRemarkMerge(), VOR_REMARK_FIRST);
    t->Redo();
    EXPECT_EQ(firstDifference(bytesOf(), edited), std::string::npos);
    EXPECT_EQ(t->lineAt(2)->getSteelBar()->m_refused, 0);
    t->Undo();
    t->Undo();
    EXPECT_EQ(firstDifference(bytesOf(), before), std::string::npos)
        << "back to the state as loaded";
    EXPECT_EQ(t->CanUndo(), 0);
}

// A snapshot packs a line equal to the one before it as a mark: runs of equal lines come back
// each with its own record and state, and a line that differs from its neighbour only in what
// the bar holds beyond its record, or in a picture, is not taken for it.
TEST(BarListStore, UndoGivesBackRunsOfEqualLines)
{
    CVor_SetupTable made;
    made.clearnAllLineOnly();
    for (int i = 0; i < 3; ++i) {
        auto* empty = new CVor_SetupTableLine(VOR_LINE_HENGJIA);
        empty->setNull(0);
        made.addLine(empty);
    }
    CVor_Steel bar;
    bar.setSteelId("5");
    for (int i = 0; i < 3; ++i)
        made.Add(bar);
    for (int i = 0; i < 3; ++i) {
        auto* image = new CVor_SetupTableLine(VOR_LINE_IMAGE);
        image->setNull(0);
        made.addLine(image);
    }
    const std::string madeBytes = store([&](CArchive& ar) { made.Serialize(ar); });
    auto t = Vor_ReadSetupTable(madeBytes.data(), madeBytes.size());
    ASSERT_TRUE(t);
    // Lines 3-5 are equal bars; the middle one is refused. Lines 6-8 are equal sketches, the
    // first two with the same picture.
    ASSERT_EQ(t->getLineCount(), 9);
    t->lineAt(4)->getSteelBar()->m_refused = 1;
    const std::shared_ptr<CVor_PastedGraphicReference> picture = smallPicture();
    t->lineAt(6)->setPastedGraphic(picture);
    t->lineAt(7)->setPastedGraphic(picture);
    auto bytesOf = [&] { return store([&](CArchive& ar) { t->Serialize(ar); }); };
    const std::string before = bytesOf();
    t->AddUndo();

    for (int i = 0; i < 9; ++i)
        t->lineAt(i)->setNull(1);
    t->lineAt(4)->getSteelBar()->m_refused = 0;
    t->lineAt(6)->clearPastedGraphic();
    t->AddUndo();
    ASSERT_NE(bytesOf(), before);

    t->Undo();
    EXPECT_EQ(firstDifference(bytesOf(), before), std::string::npos);
    const int refused[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t->lineAt(3 + i)->getSteelBar()->m_refused, refused[i]) << "bar " << i;
    EXPECT_EQ(t->lineAt(6)->getPastedGraphic(), picture);
    EXPECT_EQ(t->lineAt(7)->getPastedGraphic(), picture);
    EXPECT_EQ(t->lineAt(8)->hasPastedGraphic(), 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t->lineAt(i)->isNull(), 0) << "line " << i;
}

// A snapshot's lines are packed into a buffer sized from the snapshot before it (or, when a list is
// opened, from its file): a list that grew far past that size, or shrank far below it, still undoes
// and redoes to its exact bytes.
TEST(BarListStore, SnapshotsOfAListThatGrewOrShrankGiveBackTheirBytes)
{
    const QString dir = korvo_test::freshDir("barlist_snapshot_sizes");
    const CString path = CString(QDir(dir).filePath(QStringLiteral("small.pld")).toUtf8().constData());
    {
        CVor_SetupTable small;
        CVor_Steel bar;
        bar.setSteelId("1");
        small.Add(bar);
        ASSERT_TRUE(small.SaveFile(path));
    }
    CVor_SetupTable t;
    ASSERT_TRUE(t.OpenFile(path));
    const auto bytesOf = [&] { return store([&](CArchive& ar) { t.Serialize(ar); }); };
    std::vector<std::string> states{bytesOf()};
    for (int i = 0; i < 3000; ++i) {
        CVor_Steel bar;
        CString id;
        id.Format("%d", i + 2);
        bar.setSteelId(id);
        bar.setRemark("梁底筋|通长");
        bar.setDN(float(8 + 2 * (i % 12)));
        t.Add(bar);
    }
    t.AddUndo();
    states.push_back(bytesOf());
    std::vector<CVor_TableBaseLine*> lines;
    t.swapLines(lines);
    for (size_t i = 2; i < lines.size(); ++i)
        delete lines[i];
    lines.resize(2);
    t.swapLines(lines);
    t.AddUndo();
    states.push_back(bytesOf());
    ASSERT_LT(states[0].size() * 20, states[1].size());
    ASSERT_LT(states[2].size() * 20, states[1].size());

    t.Undo();
    EXPECT_EQ(firstDifference(bytesOf(), states[1]), std::string::npos);
    t.Undo();
    EXPECT_EQ(firstDifference(bytesOf(), states[0]), std::string::npos);
    t.Redo();
    EXPECT_EQ(firstDifference(bytesOf(), states[1]), std::string::npos);
    t.Redo();
    EXPECT_EQ(firstDifference(bytesOf(), states[2]), std::string::npos);
}

// A list made in memory, as edits and the agent bridge make one, holds what a file's reader would
// complete on the way in: bars without the standard variables, an embedded shape whose sides are
// in the colour they were drawn, truss figures the record does not keep. Undo of each edit gives
// back the bytes the list had before it, and redo those after it.
class BarListStoredUndo : public bartest::BarTest
{
};

// A bar made in memory with a shape of its own holds what the reader completes: the save's
// read-back stores it otherwise than the first copy holds it, and from that line on keeps the lines
// it read apart. What reaches the disk is the list as read back, wherever that bar stands.
TEST_F(BarListStoredUndo, TheSaveWritesTheListAsReadBackFromTheFirstLineThatDiffers)
{
    const CSteelRecordId userShape(205, 2);
    bartest::addShape(userShape, {bartest::side("L"), bartest::mark(8, "1"), bartest::side("L", "90")},
                      {{"L", 1500}});
    const QString dir = korvo_test::freshDir("barlist_readback");
    for (int at = 0; at < 3; ++at) {
        SCOPED_TRACE(at);
        CVor_SetupTable t;
        t.clearnAllLineOnly();
        for (int i = 0; i < 3; ++i) {
            CVor_Steel bar;
            bar.setSteelId(CString(std::to_string(i).c_str()));
            bar.setSteel(3, 12, 0);
            if (i == at)
                bar.setRecordId(userShape);
            t.Add(bar);
        }
        const CString path = CString(dir.toUtf8().constData()) + "/list.pld";
        ASSERT_EQ(t.SaveFile(path), 1);
        const std::string first = store([&](CArchive& ar) { t.Serialize(ar); });
        auto readBack = Vor_ReadSetupTable(first.data(), first.size());
        ASSERT_TRUE(readBack);
        const std::string expected = store([&](CArchive& ar) { readBack->Serialize(ar); });
        ASSERT_NE(expected, first) << "the shaped bar reads back otherwise";
        EXPECT_EQ(firstDifference(readFile(path), expected), std::string::npos);
    }
}

// A stored form held in pieces reads back as the bytes written and shared in order: own bytes over
// several blocks, a shared run repeated, shared runs that follow each other, read in odd steps,
// with a step back, compared and copied from any place.
TEST(BarListStore, PiecesReadBackAsWritten)
{
    std::string shared(3000, '\0');
    for (size_t i = 0; i < shared.size(); ++i)
        shared[i] = char('a' + i % 23);
    const BYTE* base = reinterpret_cast<const BYTE*>(shared.data());
    korvo_store::PieceFile pieces;
    std::string expected;
    auto own = [&](size_t n, char c) {
        const std::string bytes(n, c);
        pieces.Write(bytes.data(), UINT(n));
        expected += bytes;
    };
    auto share = [&](size_t from, size_t n) {
        pieces.share(base + from, UINT(n));
        expected.append(shared, from, n);
    };
    own(10, 'H');
    for (int i = 0; i < 5; ++i)
        share(0, 7); // one run, counted
    share(100, 50);
    share(150, 50); // follows the one before: one run
    own(70000, 'x'); // more than a block
    share(7, 3);
    own(150000, 'y');
    own(5, 'z');
    share(2000, 1000);
    ASSERT_EQ(pieces.GetLength(), expected.size());
    EXPECT_LE(pieces.pieceCount(), 9u);

    std::string read;
    char chunk[997];
    for (UINT n; (n = pieces.Read(chunk, sizeof chunk)) > 0;)
        read.append(chunk, n);
    EXPECT_EQ(read, expected);
    pieces.Seek(-LONGLONG(expected.size() - 12), CFile::current);
    char again[40];
    ASSERT_EQ(pieces.Read(again, sizeof again), UINT(sizeof again));
    EXPECT_EQ(std::string(again, sizeof again), expected.substr(12, sizeof again));

    for (size_t at : {size_t(0), size_t(13), size_t(60), size_t(70100), size_t(expected.size() - 1000)}) {
        SCOPED_TRACE(at);
        const std::string part = expected.substr(at, 1000);
        EXPECT_TRUE(pieces.equalAt(at, reinterpret_cast<const BYTE*>(part.data()), part.size()));
        std::string other = part;
        other[other.size() / 2] ^= 1;
        EXPECT_FALSE(pieces.equalAt(at, reinterpret_cast<const BYTE*>(other.data()), other.size()));
        std::string copied;
        pieces.copyRange(at, at + part.size(),
                         [&](const BYTE* p, size_t n) { copied.append(reinterpret_cast<const char*>(p), n); });
        EXPECT_EQ(copied, part);
    }
    EXPECT_FALSE(pieces.equalAt(expected.size() - 10, base, 11)) << "past the end";
}

// The save's memory copy takes the lines that store as the newest undo snapshot holds them from
// the snapshot. A list changed after its last undo step (a line changed, added or dropped, a
// picture pasted, all without a step) is saved as it is now, and a list with runs of equal lines
// as it is, wherever the change stands.
TEST_F(BarListStoredUndo, TheSaveStoresTheListAsItIsNowNotAsItsLastUndoStep)
{
    CVor_SetupTable made;
    made.clearnAllLineOnly();
    for (int i = 0; i < 3; ++i) {
        auto* empty = new CVor_SetupTableLine(VOR_LINE_HENGJIA);
        empty->setNull(0);
        made.addLine(empty);
    }
    for (int i = 0; i < 5; ++i) {
        CVor_Steel bar;
        bar.setSteelId(CString(std::to_string(i < 3 ? i : 3).c_str()));
        bar.setSteel(3, 12, 0);
        bar.setNum(2);
        made.Add(bar);
    }
    auto* image = new CVor_SetupTableLine(VOR_LINE_IMAGE);
    image->setNull(0);
    made.addLine(image);
    CStringArray cells;
    cells.Add("末行");
    made.Add(cells);
    const std::string madeBytes = store([&](CArchive& ar) { made.Serialize(ar); });
    const std::shared_ptr<CVor_PastedGraphicReference> picture = smallPicture();

    struct Case
    {
        const char* name;
        std::function<void(CVor_SetupTable&)> change;
        std::function<void(CVor_SetupTable&)> check; // on the saved list opened again
    };
    const Case cases[] = {
        {"unchanged", [](CVor_SetupTable&) {}, [](CVor_SetupTable& o) { EXPECT_EQ(o.getLineCount(), 10); }},
        {"a bar in a run of equal bars", [](CVor_SetupTable& t) { t.lineAt(6)->getSteelBar()->setNum(9); },
         [](CVor_SetupTable& o) {
             EXPECT_EQ(o.lineAt(5)->getSteelBar()->getNum(), 2);
             EXPECT_EQ(o.lineAt(6)->getSteelBar()->getNum(), 9);
             EXPECT_EQ(o.lineAt(7)->getSteelBar()->getNum(), 2);
         }},
        {"the first of a run of empty lines", [](CVor_SetupTable& t) { t.lineAt(0)->setLock(1); },
         [](CVor_SetupTable& o) {
             EXPECT_EQ(o.lineAt(0)->getLock(), 1);
             EXPECT_EQ(o.lineAt(1)->getLock(), 0);
         }},
        {"the last line", [](CVor_SetupTable& t) { t.lineAt(9)->SetText(0, "改"); },
         [](CVor_SetupTable& o) { EXPECT_EQ(o.lineAt(9)->GetText(0), CString("改")); }},
        {"a bar added at the end",
         [](CVor_SetupTable& t) {
             CVor_Steel bar;
             bar.setSteelId("7");
             bar.setSteel(3, 16, 0);
             t.Add(bar);
         },
         [](CVor_SetupTable& o) {
             ASSERT_EQ(o.getLineCount(), 11);
             EXPECT_EQ(o.lineAt(10)->getSteelBar()->getSteelId(), CString("7"));
         }},
        {"the last line dropped", [](CVor_SetupTable& t) { t.lineAt(9)->setNull(1); },
         [](CVor_SetupTable& o) { EXPECT_EQ(o.getLineCount(), 9); }},
        {"a picture pasted", [&](CVor_SetupTable& t) { t.lineAt(8)->setPastedGraphic(picture); },
         [](CVor_SetupTable& o) { EXPECT_EQ(o.lineAt(8)->hasPastedGraphic(), 1); }},
    };
    const QString dir = korvo_test::freshDir("barlist_shared_save");
    const CString path = CString(dir.toUtf8().constData()) + "/list.pld";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = Vor_ReadSetupTable(madeBytes.data(), madeBytes.size());
        ASSERT_TRUE(t);
        ASSERT_EQ(t->getLineCount(), 10);
        c.change(*t);
        ASSERT_EQ(t->SaveFile(path), 1);
        const std::string now = store([&](CArchive& ar) { t->Serialize(ar); });
        EXPECT_EQ(firstDifference(readFile(path), now), std::string::npos);
        CVor_SetupTable opened;
        ASSERT_EQ(opened.OpenFile(path), 1);
        c.check(opened);
        // Undo still gives back the list as it was read.
        t->Undo();
        t->AddUndo();
        t->Undo();
        EXPECT_EQ(firstDifference(store([&](CArchive& ar) { t->Serialize(ar); }),
                                  store([&](CArchive& ar) {
                                      Vor_ReadSetupTable(madeBytes.data(), madeBytes.size())->Serialize(ar);
                                  })),
                  std::string::npos);
    }
}

TEST_F(BarListStoredUndo, EachEditUndoesToTheBytesBeforeIt)
{
    const CSteelRecordId userShape(205, 1);
    bartest::addShape(userShape, {bartest::side("L"), bartest::mark(8, "1"), bartest::side("L", "90")},
                      {{"L", 1500}});
    CVor_SetupTable t;
    t.clearnAllLineOnly();
    auto* element = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
    element->setNull(0);
    element->setElement("KL1");
    element->setEleNum(2);
    t.addLine(element);
    CVor_Steel plain;
    plain.setSteelId("1");
    plain.setSteel(3, 20, 0);
    plain.setNum(3);
    plain.setAutoLength(0);
    plain.setLength(6000);
    t.Add(plain);
    CVor_Steel shaped;
    shaped.setSteelId("2");
    shaped.setSteel(3, 12, 0);
    shaped.setNum(1);
    shaped.setRecordId(userShape);
    t.Add(shaped);
    CVor_Steel truss;
    truss.setSteelId("3");
    truss.setHengjia(250, 8, 3, 5, 2);
    t.Add(truss)->getSteelBar()->m_refused = 1;
    CStringArray cells;
    cells.Add("说明");
    cells.Add("x");
    t.Add(cells);
    auto* pic = new CVor_SetupTableLine(VOR_LINE_IMAGE);
    pic->setNull(0);
    pic->setPastedGraphic(smallPicture());
    t.addLine(pic);
    ASSERT_TRUE(t.lineAt(2)->getSteelBar()->getRecord());
    t.AddUndo();

    const auto bytesOf = [&] { return store([&](CArchive& ar) { t.Serialize(ar); }); };
    const auto bar = [&](int i) { return t.lineAt(i)->getSteelBar(); };
    const struct
    {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"a bar's number", [&] { bar(1)->setSteelId("11"); }},
        {"a shape variable", [&] { bar(2)->setVarValue(CString("L"), CString("2000")); }},
        {"a truss bar's count", [&] { bar(3)->setNum(7); }},
        {"a text cell", [&] { t.lineAt(4)->SetText(1, "改"); }},
        {"an element's count", [&] { t.lineAt(0)->setEleNum(5); }},
        {"a bar appended", [&] { t.Add(plain); }},
        {"the picture taken away", [&] { t.lineAt(5)->clearPastedGraphic(); }},
        {"the last line removed", [&] {
             std::vector<CVor_TableBaseLine*> lines;
             t.swapLines(lines);
             delete lines.back();
             lines.pop_back();
             t.swapLines(lines);
         }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        const std::string before = bytesOf();
        e.edit();
        t.AddUndo();
        const std::string after = bytesOf();
        ASSERT_NE(after, before);
        t.Undo();
        EXPECT_EQ(firstDifference(bytesOf(), before), std::string::npos);
        EXPECT_EQ(bar(3)->m_refused, 1);
        EXPECT_EQ(bar(3)->m_hengjia.m_first, 5);
        EXPECT_EQ(bar(3)->m_hengjia.m_second, 2);
        t.Redo();
        EXPECT_EQ(firstDifference(bytesOf(), after), std::string::npos);
    }
}
