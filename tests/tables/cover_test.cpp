/*
 * Checks the cover page's rows and their storage, byte by byte and through files. A cover is
 * stored as version, row number, one further int, entry count, the entries and then a counted list
 * of row heights; version 1 lacks the heights. The tests write such streams by hand or through
 * Serialize, load them into another cover and compare. Bad streams must throw from Serialize,
 * while loadFromFile turns the failure into a return value of 0.
 */
#include "cover.h"
#include "form.h"
#include "tabletest_util.h"
#include "testsupport.h"
#include "variable.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {
CString tempPath(const char* dir, const char* name)
{
    return CString(korvo_test::freshDir(dir).toUtf8().constData()) + "/" + name;
}

// Gives the stored form of one variable, so that expected cover bytes can be put together around
// it. The const_cast is there because Serialize serves loading as well; with a storing archive it
// writes v out.
std::string variableBytes(const CVor_Variable& v)
{
    return store([&](CArchive& ar) { const_cast<CVor_Variable&>(v).Serialize(ar); });
}
} // namespace

TEST(Cover, EmptyCoverIs18Bytes)
{
    CVor_TableCover c;
    const std::string bytes = store([&](CArchive& ar) { c.Serialize(ar); });
    // Four ints make 16 bytes: version 2, 20 rows (hex 14), 1 and no entries. The 2-byte count of
    // an empty height list makes 18.
    EXPECT_EQ(hex(bytes), compact("02000000 14000000 01000000 00000000 0000"));
}

TEST(Cover, CoverWithEntriesIsGoldenAndReadsBack)
{
    CVor_TableCover c;
    c.m_rowNum = 2;
    c.initVar();
    c.getVar(0)->m_formula = "{表单标题}";
    c.getVar(1)->m_formula = "━━━";
    const std::string bytes = store([&](CArchive& ar) { c.Serialize(ar); });
    CVor_Variable e0, e1;
    e0.m_txtHigh = e1.m_txtHigh = 50;
    e0.m_align = e1.m_align = 6;
    e0.m_formula = "{表单标题}";
    e1.m_formula = "━━━";
    // The two rows share 100 percent, so each height is 50, hex 32. The heights follow the entries
    // as a 2-byte count and one int each.
    const std::string expected = compact("02000000 02000000 01000000 02000000") + hex(variableBytes(e0)) +
                                 hex(variableBytes(e1)) + compact("0200 32000000 32000000");
    EXPECT_EQ(hex(bytes), expected);

    CVor_TableCover back;
    load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.getRowNum(), 2);
    EXPECT_EQ(back.getVarCount(), 2);
    EXPECT_EQ(back.m_heights, (std::vector<int>{50, 50}));
    EXPECT_EQ(hex(store([&](CArchive& ar) { back.Serialize(ar); })), hex(bytes));
}

TEST(Cover, InitVarMakesTwentyCentredRowsOfFivePercent)
{
    CVor_TableCover c;
    c.initVar();
    ASSERT_EQ(c.getVarCount(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(c.m_heights[size_t(i)], 5);
        EXPECT_EQ(c.getVar(i)->m_align, 6u);
        EXPECT_EQ(c.getVar(i)->m_txtHigh, 50);
    }
    // No row is current until m_curRow names one, so callers must expect null here.
    EXPECT_EQ(c.getCurVar(), nullptr);
    c.m_curRow = 3;
    EXPECT_EQ(c.getCurVar(), c.getVar(3));
}

TEST(Cover, VersionOneGetsEvenHeightsAndOldSentencesAreUpdated)
{
    const char* oldZh = "抗震等级：{抗震等级} ；  保护层厚度：{保护层} mm ；锚固长度：{锚固长度1}  {锚固长度2}  {锚固长度3}  {锚固长度4}";
    const std::string bytes = store([&](CArchive& ar) {
        // A version 1 stream has just the version and the number 20 before its entries, and no
        // heights after them; loading fills in 100 / 20 = 5 for each row.
        ar << 1 << 20;
        for (int i = 0; i < 20; ++i) {
            CVor_Variable v;
            v.m_formula = i == 8 ? oldZh : "其他";
            v.Serialize(ar);
        }
    });
    CVor_TableCover c;
    load(bytes, [&](CArchive& ar) { c.Serialize(ar); });
    ASSERT_EQ(c.getVarCount(), 20);
    EXPECT_EQ(c.m_heights, std::vector<int>(20, 5));
    // The full-width colons and semicolons become ASCII ones and the blanks around the cover
    // thickness go, while the placeholders stay as they are.
    EXPECT_EQ(c.getVar(8)->m_formula,
              "抗震等级:{抗震等级} ;保护层厚度:{保护层}mm;锚固长度:{锚固长度1}  {锚固长度2}  {锚固长度3}  {锚固长度4}");
    EXPECT_EQ(c.getVar(7)->m_formula, "其他");
}

TEST(Cover, BadVersionsAndCountsAreRefused)
{
    CVor_TableCover c;
    try {
        // An unknown version is thrown as a plain int, not as an archive exception, so a caller
        // has to catch both types.
        load(store([](CArchive& ar) { ar << 3 << 20 << 1 << 0; }), [&](CArchive& ar) { c.Serialize(ar); });
        ADD_FAILURE();
    } catch (int e) {
        EXPECT_EQ(e, -100);
    }
    // Two billion entries, and a height count of 60 000, in a few bytes.
    EXPECT_THROW(load(store([](CArchive& ar) { ar << 2 << 20 << 1 << 2000000000; }),
                      [&](CArchive& ar) { c.Serialize(ar); }),
                 CArchiveException);
    EXPECT_THROW(load(store([](CArchive& ar) {
                          ar << 2 << 20 << 1 << 0;
                          ar.WriteCount(60000);
                      }),
                      [&](CArchive& ar) { c.Serialize(ar); }),
                 CArchiveException);
}

TEST(Cover, CoverFilesLoadQuietlyAndKeepTheCoverOnFailure)
{
    const CString path = tempPath("fmt", "c.fmt");
    CVor_TableCover c;
    c.initVar();
    c.getVar(0)->m_formula = "封面";
    ASSERT_EQ(c.saveToFile(path), 1);
    EXPECT_EQ(readFile(path).size(), store([&](CArchive& ar) { c.Serialize(ar); }).size());

    CVor_TableCover d;
    EXPECT_EQ(d.loadFromFile(path), 1);
    ASSERT_EQ(d.getVarCount(), 20);
    EXPECT_EQ(d.getVar(0)->m_formula, "封面");

    // A cover file without rows leaves the cover as it was.
    CVor_TableCover empty;
    // Loading still reports success here; the return value alone does not tell whether the rows
    // were replaced.
    ASSERT_EQ(empty.saveToFile(path), 1);
    EXPECT_EQ(d.loadFromFile(path), 1);
    EXPECT_EQ(d.getVarCount(), 20);
    // An unknown version or a damaged file is swallowed.
    writeFile(path, store([](CArchive& ar) { ar << 7; }));
    EXPECT_EQ(d.loadFromFile(path), 0);
    // The length is passed because the bytes contain zeros. The stream holds the whole version but
    // ends after one byte of the row number.
    writeFile(path, std::string("\x02\x00\x00\x00\x14", 5));
    EXPECT_EQ(d.loadFromFile(path), 0);
    EXPECT_EQ(d.getVar(0)->m_formula, "封面");
    EXPECT_EQ(d.loadFromFile(""), 0);
}
