/*
 * Checks how CVor_Template is stored and read, and the layout arithmetic built on its fields. The
 * storage tests use store to get the bytes that Serialize writes and load to feed bytes to the
 * Serialize of another object, then compare fields or whole byte strings. Hand-built and altered
 * streams let the reader meet older versions and damage. The other tests set fields directly and
 * check units, paper sizes, column widths and the copying of one template into another.
 */
#include "tabletest_util.h"
#include "template.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {
std::string variableBytes(const CVor_Variable& v)
{
    return store([&](CArchive& ar) { const_cast<CVor_Variable&>(v).Serialize(ar); });
}

CString tempPath(const char* dir, const char* name)
{
    return CString(korvo_test::freshDir(dir).toUtf8().constData()) + "/" + name;
}
} // namespace

// Pins the default template byte for byte in little-endian hex. A change to a stored default, to
// the field order or to a field's width would break files already saved, and it shows up here.
TEST(Template, DefaultStoredFormIsGolden)
{
    CVor_Template t;
    CVor_Variable field;
    // The template's own fields are of the text type, so the reference field needs it before its
    // bytes can match.
    field.m_varType = VOR_VAR_TEXT;
    // In stream order: version 9, paper 9 with orientation 0, a run of integers, the doubles 1.0
    // (ending in f03f) and 4.0 (ending in 1040), seven more integers, a column count of 0 and
    // eight heights. With no columns, no captions, widths or units stand between the count and the
    // heights.
    std::string expected = compact("09000000"
                                   "09000000 00000000 00000000 00000000"
                                   "00000000"
                                   "00000000 00000000 00000000 00000000 00000000 00000000"
                                   "00000000 01000000 00000000 00000000 00000000 ffffffff"
                                   "000000000000f03f 0000000000001040"
                                   "00000000 00000000 00000000 02000000 01000000 01000000 01000000"
                                   "00000000"
                                   "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000");
    for (int i = 0; i < 8; ++i)
        expected += hex(variableBytes(field));
    expected += compact("01000000 00000000");
    // The empty cover: version 2, 20 rows, 1 column, no entries, no heights.
    expected += compact("02000000 14000000 01000000 00000000 0000");
    EXPECT_EQ(hex(store([&](CArchive& ar) { t.Serialize(ar); })), expected);

    CVor_Template back;
    back.m_paper = 8;
    load(store([&](CArchive& ar) { t.Serialize(ar); }), [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_paper, 9u);
    EXPECT_EQ(back.m_orientation, 0);
    EXPECT_EQ(back.getColumnNum(), 0);
    EXPECT_EQ(back.m_pageSummaryRows, 2);
    EXPECT_EQ(back.getDayangVarHigh(), -1);
}

TEST(Template, ShortColumnArraysArePaddedWhenStored)
{
    CVor_Template t;
    // Five columns against three captions and no widths or units. The count is stored once for all
    // three lists, so each must be filled up to five or the reader would lose its place.
    t.m_columnNum = 5;
    t.m_captions.Add("A");
    t.m_captions.Add("B");
    t.m_captions.Add("C");
    CVor_Template back;
    load(store([&](CArchive& ar) { t.Serialize(ar); }), [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.m_captions.GetSize(), 5);
    EXPECT_EQ(back.m_captions[3], " ");
    EXPECT_EQ(back.m_captions[4], " ");
    EXPECT_EQ(back.m_widths[4], 0);
    EXPECT_EQ(back.m_units[4], -1);
}

namespace {
// A template part in an older layout, with values that differ from the sentinels of the reader.
std::string oldTemplate(int v, int writtenVersion)
{
    return store([&](CArchive& ar) {
        ar << writtenVersion;
        ar << UINT(8) << 2 << 0 << 0;
        ar << 7;
        ar << 10 << 11 << 12 << 13 << 5 << UINT(1);
        ar << 9;
        if (v >= 7)
            ar << 1;
        ar << 30 << UINT(1) << 4;
        if (v >= 8)
            ar << 33;
        ar << 1.0 << 4.0;
        if (v >= 5)
            ar << UINT(0);
        ar << 1 << 0 << 2;
        if (v >= 4)
            ar << 1 << 1 << 1;
        ar << 2 << CString("A") << CString("B") << 40 << 60 << -1 << 0;
        for (int i = 0; i < 7; ++i)
            ar << 50;
        if (v >= 6)
            ar << 45;
        CVor_Variable title;
        title.m_text = "表单标题";
        title.m_formula = "旧表";
        title.Serialize(ar);
        if (v >= 6) {
            CVor_Variable tr;
            tr.m_text = "右上";
            tr.Serialize(ar);
        }
        for (int i = 0; i < 6; ++i) {
            CVor_Variable f;
            f.Serialize(ar);
        }
        if (v >= 9) {
            ar << 1 << 0;
            CVor_TableCover cover;
            cover.Serialize(ar);
        }
    });
}
} // namespace

TEST(Template, EveryOlderVersionLoadsAndKeepsWhatItLacks)
{
    struct Case
    {
        int version, written;
    };
    // The last two cases stamp 0 and -7 on a version 5 stream: a number of zero or below is read
    // with the version 5 layout.
    const Case cases[] = {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {5, 0}, {5, -7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        CVor_Template t;
        // The presets differ from what the stream holds, so a kept value can be told from one that
        // was read: for version 5 m_language becomes 0 while m_dayangVarHigh stays 77.
        t.m_language = 1;
        t.m_titleColorBk = 0;
        t.m_dayangVarHigh = 77;
        t.m_varTopRight.m_text = "TR";
        t.m_txtHigh[VOR_FIELD_TOPRIGHT] = 99;
        t.m_showTitle = 0;
        t.m_hasCover = 1;
        t.m_sumWeight = t.m_sumLength = t.m_sumConnect = 0;
        t.m_captions.Add("X");
        t.m_captions.Add("Y");
        t.m_captions.Add("Z");
        load(oldTemplate(c.version, c.written), [&](CArchive& ar) {
            t.Serialize(ar);
            // No byte may be left over, or a reader that ignores the end of an older layout would
            // pass unnoticed.
            EXPECT_EQ(ar.GetBytesLeft(), 0u);
        });
        const int v = c.version;
        EXPECT_EQ(t.m_paper, 8u);
        EXPECT_EQ(t.m_orientation, 2);
        EXPECT_EQ(t.m_rowNum, 30);
        EXPECT_EQ(t.m_captions.GetSize(), 2);
        EXPECT_EQ(t.m_captions[1], "B");
        EXPECT_EQ(t.m_units[0], -1);
        EXPECT_EQ(t.m_varTitle.m_formula, "旧表");
        EXPECT_EQ(t.m_sumWeight, v >= 4 ? 1 : 0);
        EXPECT_EQ(t.m_language, v >= 5 ? 0u : 1u);
        EXPECT_EQ(t.m_varTopRight.m_text, v >= 6 ? "右上" : "TR");
        EXPECT_EQ(t.m_txtHigh[VOR_FIELD_TOPRIGHT], v >= 6 ? 45 : 99);
        EXPECT_EQ(t.m_titleColorBk, v >= 7 ? 1 : 0);
        EXPECT_EQ(t.m_dayangVarHigh, v >= 8 ? 33 : 77);
        EXPECT_EQ(t.m_showTitle, v >= 9 ? 1 : 0);
        EXPECT_EQ(t.m_hasCover, v >= 9 ? 0 : 1);
    }
}

TEST(Template, UnknownVersionsThrowMinus100)
{
    // The reader must throw the int -100 at the number itself. Only three integers follow it, so a
    // reader that went on would run out of bytes and raise a CArchiveException, which this catch
    // does not take.
    for (int version : {1, 2, 10, 1000}) {
        CVor_Template t;
        const std::string bytes = store([&](CArchive& ar) { ar << version << 0 << 0 << 0; });
        try {
            load(bytes, [&](CArchive& ar) { t.Serialize(ar); });
            ADD_FAILURE() << "version " << version << " was read";
        } catch (int e) {
            EXPECT_EQ(e, -100);
        }
    }
}

TEST(Template, CountsLargerThanTheFileAreRefusedBeforeAllocating)
{
    // A column count of 100 million in a file of a few hundred bytes.
    std::string bytes = oldTemplate(9, 9);
    // Offset of the column count in a version 9 stream: version 4, paper group 16, one integer 4,
    // six integers 24, six more 24, two doubles 16, seven integers 28, together 116. It has to
    // follow any change to oldTemplate ahead of the count.
    const size_t countAt = 4 + 16 + 4 + 24 + 24 + 16 + 28;
    // Low byte first, the four bytes make 0x05f5e100, which is 100000000.
    bytes[countAt] = char(0x00);
    bytes[countAt + 1] = char(0xe1);
    bytes[countAt + 2] = char(0xf5);
    bytes[countAt + 3] = char(0x05);
    CVor_Template t;
    EXPECT_THROW(load(bytes, [&](CArchive& ar) { t.Serialize(ar); }), CArchiveException);
    // A negative count is refused as well.
    bytes[countAt + 3] = char(0xff);
    // The top byte 0xff makes it 0xfff5e100, read as -663296.
    EXPECT_THROW(load(bytes, [&](CArchive& ar) { t.Serialize(ar); }), CArchiveException);
    // A file cut short.
    EXPECT_THROW(load(oldTemplate(9, 9).substr(0, 150), [&](CArchive& ar) { t.Serialize(ar); }), CArchiveException);
}

TEST(Template, SaveLoadSaveGivesIdenticalBytes)
{
    CVor_Template t;
    t.m_paper = 5;
    t.m_customW = 300;
    t.m_customH = 400;
    t.m_orientation = 2;
    t.m_columnNum = 2;
    t.m_captions.Add("序号");
    t.m_captions.Add("长度\n（mm）");
    t.m_widths.Add(30);
    t.m_widths.Add(70);
    t.m_units.Add(-1);
    t.m_units.Add(0);
    t.m_varHead1.m_text = "工程名称";
    t.m_varHead1.m_formula = "一号楼";
    t.m_hasCover = 1;
    t.m_cover.initVar();
    t.m_cover.getVar(2)->m_formula = "{表单标题}";
    const std::string first = store([&](CArchive& ar) { t.Serialize(ar); });
    CVor_Template back;
    load(first, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(hex(store([&](CArchive& ar) { back.Serialize(ar); })), hex(first));
}

TEST(Template, UnitFactors)
{
    struct Case
    {
        int from, to;
        double factor;
    };
    // Units 0 to 2 and 3 to 5 form two groups. Within a group a factor and its reverse cancel out,
    // as 0.1 for 0 to 1 and 10 for 1 to 0. Across groups (0 to 4) or outside the range (-1, 6) the
    // factor is 1, which leaves the caller's number unchanged.
    const Case cases[] = {{0, 0, 1},       {0, 1, 0.1},      {0, 2, 0.001},   {1, 0, 10},         {1, 2, 0.01},
                          {2, 0, 1000},    {2, 1, 100},      {3, 4, 0.001},   {3, 5, 0.000001},   {4, 3, 1000},
                          {4, 5, 0.001},   {5, 3, 1000000},  {5, 4, 1000},    {0, 4, 1},          {4, 0, 1},
                          {-1, 2, 1},      {6, 0, 1},        {2, 2, 1}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CVor_Template::transUnit(c.from, c.to), c.factor) << c.from << "->" << c.to;
}

TEST(Template, PaperSizes)
{
    struct Case
    {
        unsigned paper;
        int orientation, w, h;
    };
    // Orientation 2 swaps the sides, and 0 gives the short side twice, 210 by 210 for paper 9.
    // Paper 5 takes the custom 300 by 400, and 7 has no size, giving 0 by 0.
    const Case cases[] = {{9, 1, 210, 297}, {9, 2, 297, 210}, {9, 0, 210, 210}, {8, 1, 297, 420},
                          {11, 2, 210, 148}, {12, 1, 250, 354}, {13, 2, 257, 182}, {7, 1, 0, 0},
                          {5, 1, 300, 400},  {5, 2, 400, 300}};
    for (const Case& c : cases) {
        CVor_Template t;
        t.m_paper = c.paper;
        t.m_orientation = c.orientation;
        t.m_customW = 300;
        t.m_customH = 400;
        EXPECT_EQ(t.getRealW(), c.w) << c.paper << "/" << c.orientation;
        EXPECT_EQ(t.getRealH(), c.h) << c.paper << "/" << c.orientation;
    }
}

TEST(Template, StretchColumnTakesTheRest)
{
    CVor_Template t;
    t.m_columnNum = 3;
    t.m_widths.Add(10);
    t.m_widths.Add(20);
    t.m_widths.Add(30);
    t.m_stretchCol = 1;
    // Widths are shares of 100: column 1 gets 100 - 10 - 30 = 60, whatever it held before.
    t.adjustColWidth();
    EXPECT_EQ(t.m_widths[1], 60);
    t.m_stretchCol = 3; // not a column: nothing changes
    t.adjustColWidth();
    EXPECT_EQ(t.m_widths[1], 60);
}

TEST(Template, LoadTemplateTakesLayoutButNotFieldTextsAndNeverShrinks)
{
    CVor_Template src;
    src.m_paper = 8;
    src.m_columnNum = 2;
    src.m_captions.Add("甲");
    src.m_captions.Add("乙");
    src.m_widths.Add(50);
    src.m_widths.Add(50);
    src.m_units.Add(1);
    src.m_units.Add(2);
    src.m_varTitle.m_formula = "新标题";
    src.m_varHead1.m_formula = "不取";
    src.m_language = 1;
    src.m_hasCover = 1;
    src.m_cover.initVar();

    CVor_Template dst;
    dst.m_columnNum = 4;
    for (int i = 0; i < 4; ++i) {
        dst.m_captions.Add("旧");
        dst.m_widths.Add(25);
        dst.m_units.Add(-1);
    }
    dst.m_varHead1.m_formula = "保留";
    // Two columns copied over four leave the arrays at four entries. Only the column count says
    // how many are in use, so loops must run to getColumnNum and not to the array size.
    dst.loadTemplate(&src);
    EXPECT_EQ(dst.m_paper, 8u);
    EXPECT_EQ(dst.getColumnNum(), 2);
    EXPECT_EQ(dst.m_captions.GetSize(), 4);
    EXPECT_EQ(dst.m_captions[1], "乙");
    EXPECT_EQ(dst.m_units[1], 2);
    EXPECT_EQ(dst.m_varTitle.m_formula, "新标题");
    EXPECT_EQ(dst.m_varHead1.m_formula, "保留");
    EXPECT_EQ(dst.m_language, 0u);
    EXPECT_EQ(dst.m_cover.getVarCount(), 20);
}

TEST(Template, TemplateFilesReplaceWholeContentAndReadOnlyTheTemplatePart)
{
    const CString path = tempPath("tplfile", "a.vtm");
    // Longer old content, so a save that did not truncate the file would leave a tail of x bytes.
    writeFile(path, std::string(5000, 'x'));
    CVor_Template t;
    t.m_rowNum = 21;
    t.m_varTitle.m_formula = "模板";
    ASSERT_EQ(t.saveTemplateFile(path), 1);
    const std::string bytes = readFile(path);
    EXPECT_EQ(bytes, store([&](CArchive& ar) { t.Serialize(ar); }));

    // Whatever follows the template part (a table's body) is ignored.
    writeFile(path, bytes + std::string(64, '\x7f'));
    CVor_Template u;
    EXPECT_EQ(u.loadTemplateFromFile(path), 1);
    EXPECT_EQ(u.getRowNum(), 21);
    EXPECT_EQ(u.m_varTitle.m_formula, "模板");

    EXPECT_EQ(u.loadTemplateFromFile(""), 0);
    EXPECT_EQ(u.loadTemplateFromFile(tempPath("tplfile2", "missing.vtm")), 0);
    // A damaged file applies nothing.
    writeFile(path, bytes.substr(0, 40));
    // Forty bytes end inside the six integers after the paper group, so the read fails part way;
    // the row number set here must survive that.
    u.m_rowNum = 5;
    EXPECT_EQ(u.loadTemplateFromFile(path), 0);
    EXPECT_EQ(u.getRowNum(), 5);
}

TEST(Template, DamagedFilesFailCleanly)
{
    CVor_Template t;
    t.m_columnNum = 3;
    for (const char* c : {"序号", "规格", "长度"}) {
        t.m_captions.Add(c);
        t.m_widths.Add(30);
        t.m_units.Add(0);
    }
    t.m_hasCover = 1;
    t.m_cover.initVar();
    const std::string good = store([&](CArchive& ar) { t.Serialize(ar); });
    // Loads the bytes; true with the loaded template's own stored form, false when they were refused.
    auto tryLoad = [](const std::string& bytes, std::string* stored) {
        // A new template for each attempt, so that nothing from a refused load reaches the next
        // one.
        CVor_Template u;
        try {
            load(bytes, [&](CArchive& ar) { u.Serialize(ar); });
        } catch (CException&) {
            return false;
        } catch (int) {
            return false;
        }
        *stored = store([&](CArchive& ar) { u.Serialize(ar); });
        return true;
    };
    // Every cut of the file is refused; the whole file reads back to the same bytes.
    std::string stored;
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(tryLoad(good.substr(0, n), &stored)) << "cut at " << n;
    ASSERT_TRUE(tryLoad(good, &stored));
    EXPECT_EQ(hex(stored), hex(good));
    // Seeded damage anywhere in it: refused, or read into a template that stores and reads back
    // unchanged (never half a template that cannot be stored again).
    unsigned seed = 7;
    int refused = 0, read = 0;
    for (int i = 0; i < 400; ++i) {
        std::string bad = good;
        for (int k = 0; k < 3; ++k) {
            // The fixed seed repeats the same 400 files on every run. From 7 the first step gives
            // 3429651764: its top byte, 204, is the value written, and the number shifted right by
            // 8, modulo the size, is the place.
            seed = seed * 1103515245u + 12345u;
            bad[(seed >> 8) % bad.size()] = char(seed >> 24);
        }
        if (!tryLoad(bad, &stored)) {
            ++refused;
            continue;
        }
        ++read;
        std::string again;
        // Compared with the stored form and not with the damaged bytes, because an accepted file
        // need not be one the writer would produce, such as one stamped with version 0.
        ASSERT_TRUE(tryLoad(stored, &again)) << i;
        EXPECT_EQ(hex(again), hex(stored)) << i;
    }
    // Both counts must move, or the loop would have tried only one of the two outcomes.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}
