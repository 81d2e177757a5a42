// Texts: width estimate, outline, mirroring, stored form, and the writer with grade symbols.
#include "vorstring.h"

#include "drawtest_util.h"

#include <gtest/gtest.h>

using namespace drawtest;

TEST(FontWidth, BytesAndGradeTokens)
{
    struct Case { const char* text; double width; } cases[] = {
        {"%%C20", 2.7},          // the token counts as one space
        {"ab", 1.5},
        {"%%s", 1.4 + 1.4 + 0.75}, // not replaced: counted byte by byte
        {"%%J", 3.6},            // four spaces
        {"%%K1", 1.8 + 0.7},     // two spaces
        {"%%u%%w", 0.9 + 1.4 + 1.4 + 1.1},
        {"中", 1.5},             // two bytes of 0x80 and above
        {"Wm|", 1.4 + 1.1 + 0.3},
        {"fI(J", 0.45 + 0.5 + 0.5 + 0.6},
        {"@&Az\t", 1.4 + 1.1 + 1.0 + 0.75 + 0.9},
        {"", 0},
    };
    for (auto& c : cases)
        EXPECT_NEAR(getFontWidth(c.text), c.width, 1e-9) << c.text;
}

TEST(StringOutline, AlignmentsAndHits)
{
    CVor_Text t;
    t.m_point.set(100, 200);
    t.m_txtHigh = 100;
    t.m_text = "ab"; // width 1.5 units of 55
    CPoint p1, p2, p3, p4;
    t.m_align = 0;
    t.getOutlinePt(p1, p2, p3, p4);
    EXPECT_EQ(p1, CPoint(100, 227));
    EXPECT_EQ(p2, CPoint(182, 227));
    EXPECT_EQ(p3, CPoint(182, 172));
    EXPECT_EQ(p4, CPoint(100, 172));
    EXPECT_EQ(t.HitTest(CPoint(150, 200)), 1);
    EXPECT_EQ(t.HitTest(CPoint(190, 200)), 0);
    CRect rc;
    t.LocateRect(rc);
    EXPECT_EQ(rc, CRect(100, 172, 182, 227));
    EXPECT_EQ(t.InRect(CRect(0, 0, 300, 300)), 2);
    EXPECT_EQ(t.InRect(CRect(150, 0, 300, 300)), 1);

    t.m_align = 2;
    t.getOutlinePt(p1, p2, p3, p4);
    EXPECT_EQ(p2, CPoint(17, 227)); // 100 - 82.5, truncated
    t.m_align = 6;
    t.getOutlinePt(p1, p2, p3, p4);
    EXPECT_EQ(p1, CPoint(55, 227)); // 100 - 100 * 1.5 * 0.3
    // Any other alignment has no outline: nothing hits it.
    t.m_align = 24;
    t.getOutlinePt(p1, p2, p3, p4);
    EXPECT_EQ(p1, CPoint(100, 200));
    EXPECT_EQ(p3, CPoint(100, 200));
    EXPECT_EQ(t.HitTest(CPoint(100, 200)), 0);
}

TEST(StringEdit, MirrorMoveAndCopies)
{
    struct Case { unsigned align; int angle; unsigned flags; unsigned align2; int angle2; CPoint at; } cases[] = {
        {2, 30, 1, 0, -30, {900, 200}},
        {0, 0, 1, 2, 0, {900, 200}},
        {6, 45, 1, 6, -45, {900, 200}},
        {2, 30, 2, 2, 30, {100, -200}},
    };
    for (auto& c : cases) {
        CVor_String s;
        s.m_point.set(100, 200);
        s.m_align = c.align;
        s.m_angle = c.angle;
        s.mirror(c.flags, CPoint(500, 0));
        EXPECT_EQ(s.m_align, c.align2);
        EXPECT_EQ(s.m_angle, c.angle2);
        EXPECT_EQ(s.m_point.ToPoint(), c.at);
    }
    CVor_Text t;
    EXPECT_EQ(t.m_color, 0xFFFF00u);
    t.m_status = 5;
    t.m_groupIndex = 3;
    t.m_text = "L";
    t.Move(CPoint(5, -5));
    EXPECT_EQ(t.m_point.ToPoint(), CPoint(5, -5));
    CVor_Text copy(&t);
    EXPECT_EQ(copy.m_status, 0u); // set copies no status
    EXPECT_EQ(copy.m_groupIndex, 3u);
    CVor_String s(&t);
    EXPECT_EQ(s.m_status, 5u);
    EXPECT_EQ(CVor_String().m_color, 0xFFFFFFu);
}

TEST(TextStoredForm, BytesAndVersions)
{
    CVor_Text t;
    t.m_point.set(10, 20);
    t.m_txtHigh = 50;
    t.m_angle = 90;
    t.m_align = 6;
    t.m_text = "L=%%C";
    const std::string bytes = store(t);
    EXPECT_EQ(hex(bytes), compact("02000000 01000000 0a000000 14000000 00000000 32000000 5a000000 06000000"
                                  "00ffff00 05 4c3d252543 00 01000000"));
    CVor_Text back;
    load(back, bytes);
    EXPECT_EQ(store(back), bytes);

    // Version 1 has no print flag: the text keeps its own.
    std::string v1 = bytes.substr(0, bytes.size() - 4);
    v1[0] = 1;
    CVor_Text old;
    old.m_print = 0;
    load(old, v1);
    EXPECT_EQ(old.m_text, "L=%%C");
    EXPECT_EQ(old.m_print, 0);

    std::string v3 = bytes;
    v3[0] = 3;
    try {
        load(old, v3);
        ADD_FAILURE();
    } catch (int e) {
        EXPECT_EQ(e, -100);
    }
    // A string length beyond the bytes left is refused before anything is allocated.
    std::string cut = bytes.substr(0, 36) + unhex("ff fdff");
    EXPECT_THROW(load(old, cut), CArchiveException);
}

TEST(TextWriter, PlainTextIsOneCallWithTheCallersAlignment)
{
    CRecordDC dc;
    writeText(&dc, "L=300", CPoint(100, 200), 30, 0, TA_CENTER | TA_BASELINE, "", 0, 1.0);
    EXPECT_EQ(dc.RecordsOf({"TextOut"}), (std::vector<std::string>{"TextOut(100,200,\"L=300\")"}));
    const auto fonts = dc.RecordsOf({"SelectFont"});
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts.front(), std::string("SelectFont(30,13,0,0,0,0,134,\"") + u8"宋体" + "\")");
    const auto aligns = dc.RecordsOf({"SetTextAlign"});
    ASSERT_FALSE(aligns.empty());
    EXPECT_EQ(aligns.front(), "SetTextAlign(30)");
    EXPECT_EQ(dc.GetTextAlign(), 0u); // restored
}

TEST(TextWriter, AnglesAreBroughtIntoRange)
{
    struct Case { int angle; int escapement; } cases[] = {{-90, 2700}, {450, 900}, {360, 3600}, {-360, 0}, {721, 10}};
    for (auto& c : cases) {
        CRecordDC dc;
        writeText(&dc, "x", CPoint(0, 0), 20, c.angle, 0, "Times New Roman", 400, 1.0);
        const auto fonts = dc.RecordsOf({"SelectFont"});
        ASSERT_FALSE(fonts.empty());
        // The face name of six bytes or more takes the default character set.
        EXPECT_EQ(fonts.front(), "SelectFont(20,9," + std::to_string(c.escapement) + ",400,0,0,1,\"Times New Roman\")")
            << c.angle;
    }
}

TEST(TextWriter, GradeTokenBecomesPlaceholderAndSymbol)
{
    CRecordDC dc;
    writeText(&dc, "%%C20", CPoint(100, 200), 40, 0, 0, "", 0, 1.0);
    // The token leaves a two-space placeholder; the digits follow.
    EXPECT_EQ(dc.RecordsOf({"TextOut"}), (std::vector<std::string>{"TextOut(100,200,\"  20\")"}));
    // Code 3: a ring, two bars and a foot stroke.
    const auto arcs = dc.RecordsOf({"Arc"});
    ASSERT_EQ(arcs.size(), 1u);
    int l, t, r, b;
    ASSERT_EQ(std::sscanf(arcs[0].c_str(), "Arc(%d,%d,%d,%d", &l, &t, &r, &b), 4);
    CFont font;
    font.CreateFont(40, 18, 0, 0, 0, 0, 0, 0, 134, 0, 0, 2, 0x12, "宋体");
    CRecordDC measure;
    measure.SelectObject(&font);
    const int w0 = measure.GetTextExtent(CString("  ")).cx;
    EXPECT_NEAR((l + r) / 2.0, 100 + w0 / 2.0, 1.5); // centred in the placeholder
    EXPECT_NEAR((t + b) / 2.0, 220, 1.5);             // half the height below a top-aligned point
    EXPECT_EQ(r - l, 2 * int(0.23 * 40));
    EXPECT_EQ(dc.RecordsOf({"LineTo"}).size(), 3u);

    // Grade 1 is a single bar; grade 2 adds a foot; grade 4 a top stroke; grade 51 a third bar.
    struct Case { const char* text; size_t lines; } cases[] = {{"%%A", 1}, {"%%B", 2}, {"%%D", 4}, {"%%s", 5}};
    for (auto& c : cases) {
        CRecordDC d;
        writeText(&d, c.text, CPoint(0, 0), 40, 0, 0, "", 0, 1.0);
        EXPECT_EQ(d.RecordsOf({"LineTo"}).size(), c.lines) << c.text;
    }
}

TEST(TextWriter, SuffixLettersAndWideSymbols)
{
    CRecordDC dc;
    writeText(&dc, "%%K12", CPoint(0, 0), 40, 0, 0, "", 0, 1.0);
    const auto texts = dc.RecordsOf({"TextOut"});
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].substr(texts[1].size() - 4), "\"E\")");

    // HRB630 (code 55) is wider than its placeholder: the pieces are placed one by one.
    CRecordDC wide;
    writeText(&wide, "%%w25", CPoint(0, 0), 40, 0, 0, "", 0, 1.0);
    const auto pieces = wide.RecordsOf({"TextOut"});
    ASSERT_EQ(pieces.size(), 3u); // the empty piece, "25", and the suffix "HI"
    EXPECT_NE(pieces[1].find("\"25\""), std::string::npos);
}

TEST(TextDraw, PrintFlagStatusAndPlacement)
{
    CVor_Text t;
    t.m_point.set(100, 200);
    t.m_txtHigh = 50;
    t.m_text = "A";
    {
        CRecordDC dc;
        t.draw(&dc, 0x112233, 1.0, 0, 0, 0, CPoint(), 1.0);
        // The anchor moves by (50 / 2) * 0.6 = 15 across the text; baseline alignment is added.
        EXPECT_EQ(dc.RecordsOf({"TextOut"}), (std::vector<std::string>{"TextOut(100,215,\"A\")"}));
        EXPECT_EQ(dc.RecordsOf({"SetTextColor"}).front(), "SetTextColor(0x112233)");
    }
    t.m_print = 0;
    {
        CRecordDC dc;
        t.draw(&dc, 0x112233, 1.0, 0, 0, 0, CPoint(), 1.0);
        EXPECT_EQ(dc.RecordsOf({"SetTextColor"}).front(), "SetTextColor(0xCCCC99)");
        dc.ClearRecords();
        dc.SetPrinting(TRUE);
        t.draw(&dc, 0x112233, 1.0, 0, 0, 0, CPoint(), 1.0);
        EXPECT_TRUE(dc.RecordsOf({"TextOut"}).empty());
    }
    t.m_print = 1;
    struct Case { unsigned status; const char* color; } cases[] = {
        {2, "SetTextColor(0x0000FF)"}, {4, "SetTextColor(0x00C8C8)"}, {1, "SetTextColor(0x00FFFF)"}};
    for (auto& c : cases) {
        t.m_status = c.status;
        CRecordDC dc;
        t.draw(&dc, 0x112233, 1.0, 0, 0, 0, CPoint(), 1.0);
        EXPECT_EQ(dc.RecordsOf({"SetTextColor"}).front(), c.color);
    }
    // Mirrored in x: a right-aligned text becomes left-aligned (with the baseline bits).
    t.m_status = 0;
    t.m_align = 2;
    CRecordDC dc;
    t.draw(&dc, 0, 1.0, 0, 0, 1, CPoint(500, 0), 1.0);
    EXPECT_EQ(dc.RecordsOf({"SetTextAlign"}).front(), "SetTextAlign(24)");
    EXPECT_EQ(dc.RecordsOf({"TextOut"}), (std::vector<std::string>{"TextOut(900,215,\"A\")"}));
}

TEST(TextWriter, SymbolFollowsTheHorizontalAlignment)
{
    CFont font;
    font.CreateFont(40, 18, 0, 0, 0, 0, 0, 0, 134, 0, 0, 2, 0x12, "宋体");
    CRecordDC measure;
    measure.SelectObject(&font);
    const int w0 = measure.GetTextExtent(CString("  ")).cx;
    const int total = measure.GetTextExtent(CString("  20")).cx;
    struct Case { unsigned align; double ringX; double ringY; } cases[] = {
        {TA_LEFT | TA_TOP, 500 + w0 / 2.0, 220},
        {TA_RIGHT | TA_TOP, 500 - total + w0 / 2.0, 220},
        {TA_CENTER | TA_TOP, 500 - total / 2.0 + w0 / 2.0, 220},
        {TA_LEFT | TA_BOTTOM, 500 + w0 / 2.0, 180},        // the box ends at the point
        {TA_LEFT | TA_BASELINE, 500 + w0 / 2.0, 188},      // 0.8 of the height above
    };
    for (auto& c : cases) {
        CRecordDC dc;
        writeText(&dc, "%%C20", CPoint(500, 200), 40, 0, c.align, "", 0, 1.0);
        EXPECT_EQ(dc.RecordsOf({"TextOut"}), (std::vector<std::string>{"TextOut(500,200,\"  20\")"}));
        const auto arcs = dc.RecordsOf({"Arc"});
        ASSERT_EQ(arcs.size(), 1u);
        int l, t, r, b;
        ASSERT_EQ(std::sscanf(arcs[0].c_str(), "Arc(%d,%d,%d,%d", &l, &t, &r, &b), 4);
        EXPECT_NEAR((l + r) / 2.0, c.ringX, 1.5) << c.align;
        EXPECT_NEAR((t + b) / 2.0, c.ringY, 1.5) << c.align;
    }
}
