// Bar tag cards and the page layouts of the tag sheet, read back through the recording context,
// and one rendered page of every layout against its reviewed reference image.
#include "process/liaopaiform.h"
#include "process/liaopaitable.h"
#include "process/processtable.h"

#include "../model/armix_util.h"
#include "backends.h"
#include "picturecheck.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using bartest::addShape;
using bartest::side;

// The id differs from the one in the other tag test, and the unnamed namespace keeps the two
// constants of the same name apart.
const CSteelRecordId kStraight(95, 2);

// A drawn text with the font it was drawn in.
struct Drawn
{
    std::string text;
    int x = 0, y = 0;
    // Escapement is the turn of the text in tenths of a degree, so 900 stands upright.
    int height = 0, escapement = 0;
    std::string face;
};

// Goes through the records in order and remembers the last font selected, because a text record
// does not carry its font. A text drawn before any font was selected gets height 0 and an empty
// face.
std::vector<Drawn> texts(const CRecordDC& dc)
{
    std::vector<Drawn> out;
    int h = 0, esc = 0;
    std::string face;
    for (const std::string& r : dc.Records()) {
        if (r.rfind("SelectFont(", 0) == 0) {
            int w = 0;
            // The width is read only to reach the escapement that follows it.
            std::sscanf(r.c_str(), "SelectFont(%d,%d,%d", &h, &w, &esc);
            // Cuts from the first quote to the last, so a text that itself contains quotes stays
            // whole.
            const size_t q = r.find('"');
            face = r.substr(q + 1, r.rfind('"') - q - 1);
        } else if (r.rfind("TextOut(", 0) == 0) {
            Drawn d;
            std::sscanf(r.c_str(), "TextOut(%d,%d", &d.x, &d.y);
            const size_t q = r.find('"');
            d.text = r.substr(q + 1, r.rfind('"') - q - 1);
            d.height = h;
            d.escapement = esc;
            d.face = face;
            out.push_back(d);
        }
    }
    return out;
}

// Compares whole texts, so a search for "T1" does not also find "T10". The counts in the page
// tests depend on this.
std::vector<Drawn> named(const std::vector<Drawn>& all, const std::string& text)
{
    std::vector<Drawn> out;
    for (const Drawn& d : all)
        if (d.text == text)
            out.push_back(d);
    return out;
}

// Names the draw methods so that a table of cases can choose one. The last two values share one
// method and differ in its second argument.
enum Form
{
    kStd,
    kStdH,
    kSimple,
    kSimple43,
    kTall,
    kTallH,
    kModel5,
    kModel6
};

// A form added to the enum needs its case here. Without one nothing is drawn, and the box test
// would report the text as not found.
void drawForm(CVor_LiaoPaiForm& card, CDC* dc, Form f)
{
    switch (f) {
    case kStd: card.OnDraw(dc); break;
    case kStdH: card.OnDrawH(dc); break;
    case kSimple: card.OnDrawJ(dc); break;
    case kSimple43: card.OnDrawJ43(dc); break;
    case kTall: card.OnDrawJ2(dc); break;
    case kTallH: card.OnDrawJ2H(dc); break;
    case kModel5: card.OnDrawModel6(dc, 0); break;
    case kModel6: card.OnDrawModel6(dc, 1); break;
    }
}

// One box of a card: its text, rectangle, alignment (6 centre, 0 left, 2 right), height and face.
struct Box
{
    // The rectangle is relative to the card's origin, in the units of the forms at scale 1.
    Form form;
    const char* text;
    int x1, y1, x2, y2;
    unsigned align;
    int height;
    const char* face;
};

class LiaoPaiCard : public bartest::BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        // A side across the record's extent (1500 x 300), as a library shape has it.
        CVor_ModelRecord* straight = addShape(kStraight, {side("L")}, {{"L", 1000}});
        // The side runs level at half the height of 300 and leaves 150 free at either end of the
        // 1500. The sketch test needs a side with real end points to draw.
        straight->m_sides[0]->m_start.set(150, 150);
        straight->m_sides[0]->m_end.set(1350, 150);
    }

    // Each field gets a text of its own, so a text found in the records can be traced to one
    // field. The weight, unit and background are not arguments of setData and are set on the card
    // directly.
    static void fillCard(CVor_LiaoPaiForm& card)
    {
        card.setData("P1", "ST", "TY", "N1", "R1", "E1", "S1", "C1", "G1", "L1", nullptr);
        card.m_weight = "W1";
        card.m_unit = 0;
        card.m_drawBk = 0;
    }
};

TEST_F(LiaoPaiCard, BoxesStandWhereTheFormsPutThem)
{
    // The rows are a choice of boxes from each form, not a full list. They show how the forms
    // differ: the simple ones join project and story as "P1-ST", and the right edge lies at 600
    // for most upright cards, 820 for the wider simple one, 1260 and 1200 for the two H forms, and
    // 500 or 610 for the model forms.
    const Box boxes[] = {
        {kStd, u8"料牌编号", 0, 0, 150, 60, 6, 36, u8"黑体"},
        {kStd, "N1", 150, 0, 600, 60, 6, 36, u8"黑体"},
        {kStd, u8"所在层号", 0, 120, 150, 180, 6, 36, u8"黑体"},
        {kStd, "ST", 150, 120, 600, 180, 6, 36, u8"黑体"},
        {kStd, "R1", 150, 280, 600, 430, 0, 28, u8"黑体"},
        {kStd, "E1", 150, 490, 600, 630, 6, 36, u8"黑体"},
        {kStd, u8"钢筋编号：S1", 0, 630, 600, 700, 0, 36, u8"黑体"},
        {kStd, u8"根数：C1", 0, 630, 600, 700, 2, 36, u8"黑体"},
        {kStd, u8"规格：G1", 0, 700, 600, 770, 0, 36, u8"黑体"},
        {kStd, u8"下料长度：L1", 0, 700, 600, 770, 2, 36, u8"黑体"},
        {kStdH, u8"工程名称", 0, 180, 150, 280, 6, 36, u8"黑体"},
        {kStdH, "E1", 810, 0, 1260, 120, 6, 36, u8"黑体"},
        {kStdH, u8"钢筋编号：S1", 660, 120, 1260, 200, 0, 36, u8"黑体"},
        {kStdH, u8"下料长度：L1", 660, 200, 1260, 280, 2, 36, u8"黑体"},
        {kSimple, "P1-ST", 150, 0, 600, 55, 6, 25, u8"黑体"},
        {kSimple, "E1", 150, 55, 600, 110, 6, 25, u8"宋体"},
        {kSimple, u8"根数：C1", 0, 110, 600, 180, 2, 36, u8"黑体"},
        {kSimple, u8"规格：G1", 0, 180, 600, 250, 0, 36, u8"黑体"},
        {kSimple43, "P1-ST", 150, 0, 820, 55, 6, 42, u8"黑体"},
        {kSimple43, u8"根数：C1", 0, 110, 820, 180, 2, 48, u8"黑体"},
        {kTall, u8"工程名称", 0, 90, 150, 180, 6, 36, u8"黑体"},
        {kTall, "P1", 150, 90, 600, 180, 6, 48, u8"宋体"},
        {kTall, "N1", 150, 0, 600, 90, 6, 48, u8"黑体"},
        {kTall, u8"钢筋编号", 0, 350, 150, 440, 6, 36, u8"黑体"},
        {kTall, "S1", 150, 350, 600, 440, 6, 48, u8"宋体"},
        {kTall, u8"重量(kg)", 0, 660, 150, 720, 6, 36, u8"黑体"},
        {kTall, "W1", 150, 660, 600, 720, 6, 38, u8"宋体"},
        {kTall, u8"规格", 0, 720, 150, 780, 6, 36, u8"黑体"},
        {kTall, u8"断料长度(mm)", 150, 720, 400, 780, 6, 36, u8"黑体"},
        {kTall, u8"根数", 400, 720, 600, 780, 6, 36, u8"黑体"},
        {kTall, "G1", 0, 780, 150, 890, 6, 64, "Times New Roman"},
        {kTall, "L1", 150, 780, 400, 890, 6, 64, "Times New Roman"},
        {kTall, "C1", 400, 780, 600, 890, 6, 64, "Times New Roman"},
        {kTallH, "N1", 150, 0, 600, 90, 6, 48, u8"黑体"},
        {kTallH, u8"钢筋编号", 0, 340, 150, 430, 6, 36, u8"黑体"},
        {kTallH, u8"规格", 600, 220, 750, 280, 6, 36, u8"黑体"},
        {kTallH, u8"根数", 1000, 220, 1200, 280, 6, 36, u8"黑体"},
        {kTallH, "L1", 750, 280, 1000, 370, 6, 64, "Times New Roman"},
        {kTallH, u8"重量(kg)", 600, 370, 750, 430, 6, 36, u8"黑体"},
        {kTallH, "W1", 750, 370, 1200, 430, 6, 38, u8"宋体"},
        {kModel5, u8"规格", 0, 690, 150, 780, 6, 36, u8"黑体"},
        {kModel5, u8"根数", 400, 690, 500, 780, 6, 36, u8"黑体"},
        {kModel5, "C1", 400, 780, 500, 890, 6, 64, "Times New Roman"},
        {kModel6, "P1", 150, 90, 610, 180, 6, 48, u8"宋体"},
        {kModel6, "C1", 400, 780, 610, 890, 6, 64, "Times New Roman"},
    };
    for (const Box& b : boxes) {
        // A new context for each box keeps the texts of earlier cards out of the search, which
        // expects exactly one match.
        CRecordDC dc;
        CVor_LiaoPaiForm card(&dc, CPoint(0, 0), 1.0);
        fillCard(card);
        // The origin is away from zero on both axes, so a box drawn at a fixed place instead of
        // relative to the card would be noticed.
        card.m_pt = CPoint(1000, 500);
        drawForm(card, &dc, b.form);
        const std::vector<Drawn> found = named(texts(dc), b.text);
        ASSERT_EQ(found.size(), 1u) << b.form << " " << b.text;
        const Drawn& d = found[0];
        const int x1 = 1000 + b.x1, x2 = 1000 + b.x2;
        // The band texts ("...：") are drawn without a border, the others inside one.
        const int inset = std::string(b.text).find(u8"：") == std::string::npos ? 1 : 0;
        // A centred text is placed by its middle, the others by the edge they lean on, moved in by
        // a fifth of the font height. For "R1" that is 1150 + 1 + 5.6, cut to 1156. For the
        // right-hand band "根数：C1" it is 1600 - 7.2, cut to 1592.
        if (b.align == 6)
            EXPECT_EQ(d.x, (x1 + x2) / 2) << b.text;
        else if (b.align == 0)
            EXPECT_EQ(d.x, int(x1 + inset + 0.2 * b.height)) << b.text;
        else
            EXPECT_EQ(d.x, int(x2 - inset - 0.2 * b.height)) << b.text;
        // For y it is enough that the text starts inside its box; the exact place is not tested.
        EXPECT_GT(d.y, 500 + b.y1) << b.text;
        EXPECT_LT(d.y, 500 + b.y2) << b.text;
        EXPECT_EQ(d.height, b.height) << b.text;
        EXPECT_EQ(d.face, b.face) << b.text;
    }
}

// Highlighting is switched on for every form, so a missing fill is a property of the form and not
// of the card. The two model forms show neither the weight nor a background.
TEST_F(LiaoPaiCard, FormsDifferInWeightNoteAndBackground)
{
    struct Case
    {
        Form form;
        bool weight;     // shows the weight box
        bool background; // paints its outer area when highlighted
    };
    const Case cases[] = {{kStd, false, true},    {kStdH, false, true},  {kSimple, false, true},
                          {kSimple43, false, true}, {kTall, true, false}, {kTallH, true, false},
                          {kModel5, false, false}, {kModel6, false, false}};
    for (const Case& c : cases) {
        CRecordDC dc;
        CVor_LiaoPaiForm card(&dc, CPoint(0, 0), 1.0);
        fillCard(card);
        card.m_drawBk = 1;
        // A Windows colour value keeps blue in the high byte and red in the low one, so 204, 236,
        // 255 is recorded as 0xFFECCC.
        card.m_bkColor = RGB(204, 236, 255);
        drawForm(card, &dc, c.form);
        EXPECT_EQ(!named(texts(dc), "W1").empty(), c.weight) << c.form;
        EXPECT_EQ(!dc.RecordsOf({"FillSolidRect"}).empty(), c.background) << c.form;
        // Any solid fill has to be in the highlight colour; the forms that paint none skip the
        // loop.
        for (const std::string& r : dc.RecordsOf({"FillSolidRect"}))
            EXPECT_NE(r.find("0xFFECCC"), std::string::npos) << r;
    }
}

TEST_F(LiaoPaiCard, TextsThatDependOnTheCard)
{
    struct Case
    {
        const char* story;
        const char* type;
        const char* element;
        const char* text;
    };
    // Story and type are joined by two underscores and set on a line above the element. Where one
    // of them is empty its separator goes too, and with both empty there is no blank first line.
    const Case cases[] = {{"S", "T", "E", "S__T\nE"}, {"", "", "E", "E"}, {"S", "", "E", "S\nE"}, {"", "T", "E", "T\nE"}};
    for (const Case& c : cases) {
        // No context is needed, since the text is put together without drawing.
        CVor_LiaoPaiForm card(nullptr, CPoint(), 1.0);
        card.setData("", c.story, c.type, "", "", c.element, "", "", "", "", nullptr);
        EXPECT_EQ(card.elementText(), c.text);
    }
    EXPECT_STREQ(CVor_LiaoPaiForm::lengthCaption(0), "断料长度(mm)");
    EXPECT_STREQ(CVor_LiaoPaiForm::lengthCaption(1), "断料长度(cm)");
    // The metre caption is not tied to unit 2: the value 5 gets it as well.
    EXPECT_STREQ(CVor_LiaoPaiForm::lengthCaption(5), "断料长度(m)");

    // A graded bar is counted per group; a two-line length is drawn smaller; the unit is shown.
    CVor_ModelReference graded;
    // Being graded is what changes the caption from "根数" to "支/组数"; the card reads it from the bar
    // it is given, not from the texts.
    graded.setMultiVal(1);
    CRecordDC dc;
    CVor_LiaoPaiForm card(&dc, CPoint(0, 0), 1.0);
    card.setData("", "", "", "", "", "", "", "", "", "1000～1400\n等差:133", &graded);
    card.m_unit = 1;
    card.OnDrawJ2(&dc);
    const std::vector<Drawn> all = texts(dc);
    EXPECT_EQ(named(all, u8"支/组数").size(), 1u);
    EXPECT_TRUE(named(all, u8"根数").empty());
    EXPECT_EQ(named(all, u8"断料长度(cm)").size(), 1u);
    // The two lines of the length are drawn as separate texts, so the first can be found alone. It
    // stands 40 high, where a length of one line in this form has 64.
    ASSERT_EQ(named(all, u8"1000～1400").size(), 1u);
    EXPECT_EQ(named(all, u8"1000～1400")[0].height, 40);
}

TEST_F(LiaoPaiCard, BarIsSketchedInTheShapeBoxAndRowsRunDownTheMappedPage)
{
    CVor_ProcessSteel bar;
    bar.setRecordId(kStraight);
    bar.setSteel(3, 16.0f, 0);
    {
        CRecordDC dc;
        CVor_LiaoPaiForm card(&dc, CPoint(0, 0), 1.0);
        card.setData("", "", "", "", "", "", "", "", "", "", &bar);
        card.OnDrawJ2(&dc);
        // The empty card draws the same frame and boxes, so whatever lines the first card has
        // beyond these come from the bar.
        CRecordDC empty;
        CVor_LiaoPaiForm none(&empty, CPoint(0, 0), 1.0);
        none.OnDrawJ2(&empty);
        // The sketch adds lines inside the shape box.
        EXPECT_GT(dc.RecordsOf({"LineTo", "Polyline"}).size(), empty.RecordsOf({"LineTo", "Polyline"}).size());
    }
    // y up on the device: the card still runs down the page from its origin.
    CRecordDC dc;
    // The extents set next take effect only in a mapping mode that lets them be chosen; the
    // default mode would ignore them.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    // The negative extent turns the y axis round, so going down the page now means a smaller y.
    dc.SetViewportExt(1, -1);
    CVor_LiaoPaiForm card(&dc, CPoint(0, 0), 1.0);
    card.m_pt = CPoint(100, 5000);
    card.OnDrawJ2(&dc);
    const std::vector<Drawn> label = named(texts(dc), u8"工程名称");
    ASSERT_EQ(label.size(), 1u);
    // The caption's box reaches from 90 to 180 below the card's top, so with the origin at 5000
    // its y has to lie between 4820 and 4910.
    EXPECT_LT(label[0].y, 5000 - 90);
    EXPECT_GT(label[0].y, 5000 - 180);
}

// ---- page layouts ----

class LiaoPaiPage : public LiaoPaiCard
{
protected:
    // n bar tags "T1".."Tn" (11 texts), then the given number of summary tags "S1".. (6 texts).
    static void fillSheet(CVor_LiaoPaiTable& sheet, int n, int summaries = 0, int textCount = 11)
    {
        // One bar serves the whole sheet; the tags differ only in their texts.
        CVor_ProcessSteel bar;
        bar.setRecordId(kStraight);
        bar.setSteel(3, 16.0f, 0);
        for (int i = 1; i <= n + summaries; ++i) {
            CStringArray t;
            for (int k = 0; k < (i <= n ? textCount : 6); ++k)
                t.Add(CString());
            // The number goes to text 3 and the element to text 5. Summaries count from 1 again,
            // while the elements run on: with two bar tags, the first summary is "S1" with element
            // "E3".
            t[3].Format(i <= n ? "T%d" : "S%d", i <= n ? i : i - n);
            t[5].Format("E%d", i);
            if (i <= n) {
                t[6] = "B";
                // The weight is text 10, which a tag of ten texts does not have, so it must not be
                // written there.
                if (textCount > 10)
                    t[10] = "W";
            }
            sheet.Add(t, i <= n ? &bar : nullptr);
        }
        // Sorting comes after the last tag and leaves the sheet on page 1, so tests that want
        // another page choose it after this call.
        sheet.sortSteel();
    }

    // Draws as on paper unless told otherwise, because the positions expected in these tests are
    // those of the printed page and the highlight is left out there.
    static std::vector<Drawn> paint(CVor_LiaoPaiTable& sheet, bool printing = true)
    {
        CRecordDC dc;
        if (printing)
            dc.SetPrinting(TRUE);
        CRect client(0, 0, 1920, 1080);
        sheet.Draw(&dc, client);
        // The context ends with this function, so the raw records are kept for tests that look at
        // lines and fills. The next paint replaces them.
        s_records = dc.Records();
        return texts(dc);
    }

    static std::vector<std::string> s_records;
};

std::vector<std::string> LiaoPaiPage::s_records;

// Eleven tags at eight a page leave three for page 2. The other five cards are still drawn, with
// their captions but no values.
TEST_F(LiaoPaiPage, LastPageShowsTheRestAndEmptyCards)
{
    CVor_LiaoPaiTable sheet;
    sheet.setLiaoPaiDerect(0);
    fillSheet(sheet, 11);
    sheet.setPageTo(2, 1);
    const std::vector<Drawn> all = paint(sheet);
    // The caption is counted once per card, filled or empty.
    EXPECT_EQ(named(all, u8"料牌编号").size(), 8u);
    for (const char* t : {"T9", "T10", "T11"})
        EXPECT_EQ(named(all, t).size(), 1u) << t;
    EXPECT_TRUE(named(all, "T1").empty());
    EXPECT_EQ(named(all, u8"钢筋编号：B").size(), 3u);
    // An empty card shows the band's caption with nothing after the colon, which makes it a text
    // of its own: 8 - 3 = 5.
    EXPECT_EQ(named(all, u8"钢筋编号：").size(), 5u);
    EXPECT_EQ(named(all, u8"第 2 页 / 共 2 页").size(), 1u);
    // The frame starts at x = 110 on paper; the title stands turned.
    EXPECT_NE(std::find(s_records.begin(), s_records.end(), "MoveTo(110,0)"), s_records.end());
    const std::vector<Drawn> title = named(all, u8"——    钢筋料牌    ——");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].escapement, 900);
    EXPECT_EQ(title[0].x, 60);
    EXPECT_EQ(title[0].y, 1000);
}

TEST_F(LiaoPaiPage, PageNumberAndCardCountsOfTheLayouts)
{
    struct Case
    {
        unsigned layout;
        int cards;
        int shown; // of 12 tags on page 1
    };
    const Case cases[] = {{0, 8, 8}, {1, 8, 8}, {2, 16, 12}, {3, 8, 8}, {4, 8, 8}, {5, 10, 10}, {6, 4, 4}, {7, 12, 12}};
    for (const Case& c : cases) {
        CVor_LiaoPaiTable sheet;
        sheet.setLiaoPaiDerect(c.layout);
        // Layout 6 is given the eight rows of layout 0 on purpose. It must still show four tags,
        // so the sheet has to correct the number itself.
        sheet.setRowNum(CVor_LiaoPaiTable::rowsOfLayout(c.layout == 6 ? 0 : c.layout));
        fillSheet(sheet, 12);
        const std::vector<Drawn> all = paint(sheet);
        // Counts the tags by their element texts, as these appear in every layout. Sixteen cards
        // for twelve tags show 12, with four cards left empty.
        int shown = 0;
        for (int i = 1; i <= 12; ++i) {
            CString t;
            t.Format("E%d", i);
            shown += named(all, t.GetString()).empty() ? 0 : 1;
        }
        EXPECT_EQ(shown, c.shown) << c.layout;
        // The grid of the form has to offer as many cards as the layout has tags to a page, or
        // tags would be lost between two pages.
        EXPECT_EQ(sheet.getForm()->GetRowCount() * sheet.getForm()->GetColumnCount(), c.cards) << c.layout;
    }
    CVor_LiaoPaiTable sheet;
    sheet.setLiaoPaiDerect(0);
    fillSheet(sheet, 40);
    sheet.setPageTo(2, 1);
    // Forty tags at eight a page make five pages.
    EXPECT_EQ(named(paint(sheet), u8"第 2 页 / 共 5 页").size(), 1u);
}

// The sheet is painted before the click is looked up, so the form is laid out for the layout under
// test. With only three tags added, the hits fall on empty cards, which can be found like filled
// ones.
TEST_F(LiaoPaiPage, ClicksFindTheirCard)
{
    struct Case
    {
        unsigned layout;
        CPoint point; // on paper
        int hit;
        int index;
    };
    // The index counts along the rows. Layout 1 has two columns, so the second card of row two is
    // 1 x 2 + 1 = 3. Layout 2 has four, so row three starts at 2 x 4 = 8. Layout 7 has three, so
    // the third card of row two is 1 x 3 + 2 = 5.
    const Case cases[] = {
        {1, CPoint(170 + 1320 + 100, 70 + 490 + 100), 1, 3}, // second card of the second row
        {2, CPoint(110 + 100, 20 + 980 + 100), 1, 8},        // first card of the third row
        {7, CPoint(110 + 2 * 880 + 10, 20 + 490 + 10), 1, 5},
        {0, CPoint(50, 50), 0, -1},                         // left of every card
    };
    for (const Case& c : cases) {
        CVor_LiaoPaiTable sheet;
        sheet.setLiaoPaiDerect(c.layout);
        fillSheet(sheet, 3);
        paint(sheet);
        // A card is made current first, so that a click beside the cards can be seen to clear it
        // to -1.
        sheet.setCurRow(2);
        // The value 77 is no valid answer here; finding it again shows that a miss leaves the row
        // as it was.
        int row = 77, col = 77;
        EXPECT_EQ(sheet.HitTest(c.point, row, col), c.hit) << c.layout;
        EXPECT_EQ(sheet.getCurRow(), c.index) << c.layout;
        if (c.hit)
            EXPECT_EQ(row, c.index);
        else
            EXPECT_EQ(row, 77);
    }
}

TEST_F(LiaoPaiPage, HighlightNoteWeightAndShortTags)
{
    // The current card is highlighted on screen only.
    CVor_LiaoPaiTable sheet;
    sheet.setLiaoPaiDerect(0);
    fillSheet(sheet, 3);
    sheet.setCurRow(1);
    paint(sheet, false);
    // Counts only fills in the highlight colour, so other painted areas do not matter.
    auto fills = [](const std::vector<std::string>& records) {
        return std::count_if(records.begin(), records.end(), [](const std::string& r) {
            return r.rfind("FillSolidRect(", 0) == 0 && r.find("0xFFECCC") != std::string::npos;
        });
    };
    // The one current card takes two fills.
    EXPECT_EQ(fills(s_records), 2);
    paint(sheet, true);
    EXPECT_EQ(fills(s_records), 0);

    // Layout 3: a bar tag's weight, an empty weight for a summary tag; the card note.
    CVor_LiaoPaiTable tall;
    tall.setLiaoPaiDerect(3);
    fillSheet(tall, 1, 1);
    tall.m_cardNote = "NOTE";
    std::vector<Drawn> all = paint(tall);
    // One match for two tags means that the summary, whose six texts have no weight, draws nothing
    // in that box.
    EXPECT_EQ(named(all, "W").size(), 1u);
    EXPECT_EQ(named(all, "S1").size(), 1u);
    const std::vector<Drawn> notes = named(all, "NOTE");
    // The note is put on all eight cards, the six empty ones included. The first stands 600 to the
    // right of and 900 below the corner of the first card.
    ASSERT_EQ(notes.size(), 8u);
    EXPECT_EQ(notes[0].x, 140 + 600);
    EXPECT_EQ(notes[0].y, 50 + 900);
    tall.m_cardNote.Empty();
    EXPECT_TRUE(named(paint(tall), "NOTE").empty());

    // A tag of ten texts is whole in layout 0 but shows only its first six in layout 3.
    for (unsigned layout : {0u, 3u}) {
        CVor_LiaoPaiTable ten;
        ten.setLiaoPaiDerect(layout);
        fillSheet(ten, 1, 0, 10);
        all = paint(ten);
        EXPECT_EQ(named(all, "T1").size(), 1u) << layout;
        // Layout 0 writes the bar number into a band behind its caption, while layout 3 gives it a
        // box of its own, so the text to look for differs.
        const bool barShown = !named(all, layout == 0 ? u8"钢筋编号：B" : "B").empty();
        EXPECT_EQ(barShown, layout == 0) << layout;
    }

    // Layout 6 shows four tags a page whatever the rows per page.
    CVor_LiaoPaiTable one;
    one.setLiaoPaiDerect(6);
    fillSheet(one, 6);
    all = paint(one);
    // Read after painting: the sheet was never given a row number, yet it holds four to a page,
    // and six tags make two pages.
    EXPECT_EQ(one.getRowNum(), 4);
    EXPECT_EQ(named(all, u8"第 1 页 / 共 2 页").size(), 1u);
    EXPECT_TRUE(named(all, u8"——    钢筋料牌    ——").empty());
}

TEST_F(LiaoPaiPage, RenderedPagesMatchTheReviewedReferences)
{
    // The directory is made first, because saving an image does not create missing folders.
    const QString dir = QStringLiteral(KORVO_BINARY_DIR "/tables-png");
    QDir().mkpath(dir);
    CVor_ProcessTable t;
    t.m_varHead2.m_formula = "J01";
    auto* head = new CVor_ProcessTableEditLine(VOR_PEDIT_PROJECT);
    head->setNull(0);
    head->setSteelNull(1);
    head->setProject(CString("一号楼"));
    t.addLine(head);
    auto* ele = new CVor_ProcessTableEditLine(VOR_PEDIT_ELEMENT);
    ele->setNull(0);
    ele->setSteelNull(1);
    ele->setEle(CString("KL1|300x600"));
    t.addLine(ele);
    for (int i = 1; i <= 14; ++i) {
        CVor_ProcessSteel bar;
        bar.setRecordId(kStraight);
        // Grade, diameter and length change from bar to bar, so the cards differ from one another.
        // Bar 1 has grade 3, diameter 12 and length 1250; bar 2 has grade 2, diameter 14 and
        // length 1500.
        bar.setSteel(i % 2 ? 3 : 2, float(10 + 2 * (i % 5)), 0);
        bar.setAutoLength(0);
        bar.setLength(1000 + 250 * i);
        bar.setNum(i);
        bar.setSteelId(CString(std::to_string(i).c_str()));
        bar.setNull(0);
        bar.AddLp(i, i, 0, CString(), 0);
        t.Add(&bar);
    }
    for (unsigned layout = 0; layout < 8; ++layout) {
        t.setLiaoPaiDirect(layout);
        // A new sheet for every layout keeps the row number, page and current card of the one
        // before out of the picture.
        CVor_LiaoPaiTable sheet;
        sheet.setRowNum(CVor_LiaoPaiTable::rowsOfLayout(layout));
        t.toLiaoPaiTable(&sheet);
        sheet.m_cardNote = "A";
        sheet.setPageTo(1, 1);
        // The picture is drawn as on screen, so the second card appears highlighted in the
        // references as well.
        sheet.setCurRow(1);
        const int W = 1754, H = 1240;
        CImageDC dc(W, H);
        CRect client(0, 0, W, H);
        sheet.Draw(&dc, client);
        const QImage img = dc.GetImage();
        // The image is saved before it is compared, so it can be looked at when the comparison
        // fails. Neither check stops the loop, and the remaining layouts are still drawn.
        EXPECT_TRUE(img.save(dir + QStringLiteral("/liaopai_layout%1.png").arg(layout)));
        EXPECT_TRUE(korvo_test::matchesReference(img, QStringLiteral("tables/liaopai/layout%1.png").arg(layout)));
    }
}

} // namespace
