// The sorted list: filters, merging, order, merge-information rows, totals, page and worksheet, and
// its filling from a bar list.
#include "sorttabrix.h"

#include "backends.h"
#include "modelrecord.h"
#include "modeluse.h"
#include "setuptable.h"
#include "steelgrade.h"
#include "steelspec.h"
#include "worksheet.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The record goes into the shared model array on the first call only. Later calls find it by its
// id, so bars from different tests refer to one record and no duplicate is added.
CSteelRecordId straight()
{
    const CSteelRecordId id(97, 802);
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        r->AddLSide(0, 0, 1000, 0, 1, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    return id;
}

// Builds a bar on the shared straight record. Automatic length is switched off before the length
// is set, because the tests check lengths, totals and weights worked out from the given number.
CVor_Armix makeBar(const char* number, int length, int count, float dn = 16.0f, int grade = 3, const char* remark = "")
{
    CVor_Armix b;
    b.setRecordId(straight());
    b.setSteel(grade, dn, 0);
    b.setAutoLength(0);
    b.setLength(length);
    b.setNum(count);
    b.setSteelId(CString(number));
    b.setRemark(CString(remark));
    return b;
}

// "number:count:remark" of the bar lines and "[t0|t1|...]" of the text lines.
std::vector<std::string> lines(const CVor_SortTabrix& t)
{
    std::vector<std::string> out;
    for (CVor_TableBaseLine* base : t.getLines()) {
        // A line of any other type becomes "?" instead of being skipped, so it makes the
        // comparison fail.
        auto* l = dynamic_cast<CVor_SortTabrixLine*>(base);
        if (!l) {
            out.push_back("?");
            continue;
        }
        if (l->m_textFlag) {
            std::string s = "[";
            for (int i = 0; i < l->m_texts.GetSize(); ++i)
                s += std::string(i ? "|" : "") + l->m_texts[i].GetString();
            out.push_back(s + "]");
        } else {
            out.push_back(std::string(l->m_bar.getSteelId().GetString()) + ":" + std::to_string(l->m_bar.getNum()) +
                          ":" + l->m_bar.getRemark().GetString());
        }
    }
    return out;
}

// Tells the two kinds of line apart by the leading "[" that lines() puts on text lines, so a test
// bar's number must not begin with that character.
std::vector<std::string> barLines(const CVor_SortTabrix& t)
{
    std::vector<std::string> out;
    for (const std::string& s : lines(t))
        if (s[0] != '[')
            out.push_back(s);
    return out;
}

using Texts = std::vector<std::string>;

TEST(SortedList, SortModeByDirectionAndLengthOrder)
{
    struct Case
    {
        // Upward diameter order lowers the mode by 4 for each length setting: 10 and 6, 9 and 5,
        // 24 and 20. Length settings 2 and 3 give the same mode, since neither orders by length.
        unsigned dn, len, mode;
    } cases[] = {{0, 0, 10}, {1, 0, 6}, {0, 1, 9}, {1, 1, 5}, {0, 2, 24}, {1, 2, 20}, {0, 3, 24}, {1, 3, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(CVor_SortTabrix::sortMode(c.dn, c.len), c.mode) << c.dn << "," << c.len;

    // The order the modes give: diameter down (0) or up (1), then length long (0) or short (1).
    CVor_SortTabrix t;
    // With merging and merge information off, each added bar stays one line and its remark stays
    // empty, so only the order can differ between the cases.
    t.m_rules.m_guibing = 0;
    t.m_rules.m_guibingShow = 0;
    for (auto [n, len, d] : {std::tuple{"a", 3000, 12.0f}, {"b", 2000, 20.0f}, {"c", 5000, 12.0f}, {"d", 1000, 20.0f}}) {
        CVor_Armix b = makeBar(n, len, 1, d);
        t.Add(&b);
    }
    // The same table is sorted again for each case, so every sort has to rebuild the lines. For
    // {0, 0} the 20 mm bars come first, b (2000) before d (1000), then the 12 mm bars, c (5000)
    // before a (3000).
    struct Order
    {
        unsigned dn, len;
        Texts ids;
    } orders[] = {{1, 2, {"a:1:", "c:1:", "b:1:", "d:1:"}}, // no length order: as added within a diameter
                  {0, 0, {"b:1:", "d:1:", "c:1:", "a:1:"}},
                  {1, 1, {"a:1:", "c:1:", "d:1:", "b:1:"}}};
    for (const Order& o : orders) {
        t.m_rules.m_sortDN = o.dn;
        t.m_rules.m_sortLen = o.len;
        t.sortSteel();
        EXPECT_EQ(barLines(t), o.ids) << o.dn << "," << o.len;
    }
}

TEST(SortedList, MergingEqualBarsAndMergeInformationRows)
{
    // Equal bars of counts 2 and 3 become one of 5, "多件归并", never "多项归并".
    CVor_SortTabrix t;
    t.m_rules.m_guibing = 1;
    // The first bar's remark holds a semicolon, which by itself would mark a bar as "多项归并", as the
    // cases below show. The count of 5 comes from 2 + 3, and the 2900 bar stays apart because its
    // length differs.
    CVor_Armix a = makeBar("1", 3000, 2, 16.0f, 3, "x; y"), b = makeBar("2", 3000, 3), c = makeBar("3", 2900, 1);
    t.Add(&a);
    t.Add(&b);
    t.Add(&c);
    t.sortSteel();
    EXPECT_EQ(barLines(t), (Texts{"1:5:多件归并", "3:1:"}));

    // Merging is off here, so the mark comes from the semicolon inside the remark alone. Settings
    // 1 and 2 add the information row, and 0 gives the mark without the row. A remark that begins
    // with the semicolon is left as it is and gets no row.
    struct Case
    {
        int show;
        const char* remark;
        Texts expected;
    } cases[] = {
        {2, "KL1(2根); KL2(3根)", {"7:5:多项归并", "[归并信息|KL1(2根); KL2(3根)]"}},
        {1, "a;b", {"7:5:多项归并", "[归并信息|a;b]"}},
        {0, "KL1(2根); KL2(3根)", {"7:5:多项归并"}},
        {3, ";starts with it", {"7:5:;starts with it"}},
    };
    for (const Case& k : cases) {
        CVor_SortTabrix s;
        s.m_rules.m_guibing = 0;
        s.m_rules.m_guibingShow = k.show;
        CVor_Armix bar = makeBar("7", 1000, 5, 16.0f, 3, k.remark);
        s.Add(&bar);
        s.sortSteel();
        for (int pass = 0; pass < 2; ++pass) {
            // Sorting again keeps the merge information: the filed bar keeps its remark.
            const Texts got = lines(s);
            // One line beyond the expected ones must exist, because the totals heading is read at
            // that index below. The assertion stops the test before an access out of range.
            ASSERT_GE(got.size(), k.expected.size() + 1);
            EXPECT_EQ(Texts(got.begin(), got.begin() + long(k.expected.size())), k.expected) << k.show;
            // A prefix match at position 0. The totals heading has to follow directly, which shows
            // that no extra information row slipped in after the bar.
            EXPECT_EQ(got[k.expected.size()].rfind("[|合计", 0), 0u);
            s.sortSteel();
        }
    }
}

TEST(SortedList, FiltersByGradeDiameterAndKind)
{
    struct Case
    {
        // The state is a bit mask: 1 lets stirrups through, 4 straight bars, and 7 includes both.
        // The diameter styles compare with the 16 mm set below, so the 8 mm bar is the only one
        // under it.
        unsigned grades, dnStyle, state;
        Texts kept;
    } cases[] = {
        {63, 0, 7, {"s:1:", "g:1:", "c:1:"}},
        {63 & ~0x4u, 0, 7, {"g:1:", "c:1:"}}, // grade 3 (bit 2) left out; grade 2 and an unknown code pass
        {63, 1, 7, {"g:1:"}},                  // below 16
        {63, 2, 7, {"s:1:", "c:1:"}},           // equal to 16
        {63, 3, 7, {}},                         // above 16
        {63, 0, 1, {"g:1:"}},                   // stirrups only
        {63, 0, 4, {"s:1:", "c:1:"}},           // straight only
    };
    for (const Case& c : cases) {
        CVor_SortTabrix t;
        t.m_rules.m_guibing = 0;
        t.m_rules.m_sortDN = 1;
        t.m_rules.m_sortLen = 2;
        t.m_rules.setSortGrade(c.grades);
        t.m_rules.setDNstateStyle(c.dnStyle);
        t.m_rules.setGuigeDN(16.0f);
        t.m_rules.setState(c.state);
        CVor_Armix s = makeBar("s", 1000, 1, 16.0f, 3), g = makeBar("g", 800, 1, 8.0f, 2),
                   k = makeBar("c", 900, 1, 16.0f, 99);
        // This makes g the stirrup of the three bars; s and the bar numbered "c" count as
        // straight.
        g.m_kind = 1;
        t.Add(&s);
        t.Add(&g);
        t.Add(&k);
        t.sortSteel();
        Texts got = barLines(t);
        // Both sides are sorted because this test is about which bars pass, not their order. The 8
        // mm bar would otherwise come first under the upward diameter order.
        std::sort(got.begin(), got.end());
        Texts want = c.kept;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.grades << "/" << c.dnStyle << "/" << c.state;
    }
}

TEST(SortedList, TotalsBySpecificationAndZeroCounts)
{
    CVor_SortTabrix empty;
    empty.sortSteel();
    EXPECT_TRUE(lines(empty).empty()) << "no bars, no totals";

    CVor_SortTabrix t;
    t.m_rules.m_guibing = 0;
    t.m_rules.m_sortDN = 0;
    CVor_Armix a = makeBar("1", 2000, 3, 12.0f), b = makeBar("2", 1500, 2, 20.0f), z = makeBar("3", 1000, 0, 25.0f);
    t.Add(&a);
    t.Add(&b);
    t.Add(&z);
    // Both passes use the same table. The zero-count bar is hidden in the first and must come back
    // in the second, so sorting may leave it out of the lines but must not drop it from the table.
    for (int showZero : {0, 1}) {
        t.m_rules.m_showZeroNum = showZero;
        t.sortSteel();
        // Total metres times unit weight: 3 bars of 2000 mm make 6.0 m, and 2 bars of 1500 mm make
        // 3.0 m.
        const double w12 = Steel_UnitWeight(3, 12.0f) * 6.0, w20 = Steel_UnitWeight(3, 20.0f) * 3.0;
        auto f2 = [](double v) {
            CString s;
            s.Format("%.2f", v);
            return std::string(s.GetString());
        };
        Texts want;
        // Diameters run from large to small, so the 25 mm bar leads both the bar lines and the
        // specification totals. Its total is printed as 0.00 when zero counts are shown.
        if (showZero)
            want.push_back("3:0:");
        want.insert(want.end(), {"2:2:", "1:3:", "[|合计|||||]"});
        if (showZero)
            want.push_back("[|" + std::string(Steel_SpecToTableString(3, 25.0f, 0).GetString()) + "||||0.00|0.00]");
        want.push_back("[|" + std::string(Steel_SpecToTableString(3, 20.0f, 0).GetString()) + "||||3.00|" + f2(w20) + "]");
        want.push_back("[|" + std::string(Steel_SpecToTableString(3, 12.0f, 0).GetString()) + "||||6.00|" + f2(w12) + "]");
        // The grand total is rounded once, after adding the unrounded weights. Adding the two
        // printed values could differ in the last digit.
        want.push_back("[|总重|||||" + f2(w12 + w20) + "]");
        EXPECT_EQ(lines(t), want) << showZero;
    }
}

TEST(SortedList, PageCellsAndRemarkHeights)
{
    CVor_SortTabrix t;
    t.m_rules.m_guibing = 0;
    t.m_rules.m_sortDN = 1;
    CVor_Armix a = makeBar("12", 2500, 4, 16.0f, 3, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh");
    CVor_Armix m = makeBar("13", 1000, 8, 20.0f);
    // For a bar with multiple values, the count is read as the number of groups: count 8 and group
    // size 5 print as 5 per group, 8 groups in all.
    m.setMultiVal(1);
    m.setMultiGroup(5);
    t.Add(&a);
    t.Add(&m);
    t.sortSteel();
    CRecordDC dc(96, 900, 1200);
    dc.SetPrinting(TRUE);
    CRect client(0, 0, 900, 1200);
    t.setPageTo(1, 1);
    t.Draw(&dc, client);
    const CVor_Form* f = t.getForm();
    auto text = [f](int r, int c) { return std::string(f->GetCell(r, c)->m_text.GetString()); };
    EXPECT_EQ(text(1, 0), "12");
    EXPECT_EQ(text(1, 1), Steel_SpecToTableString(3, 16.0f, 0).GetString());
    EXPECT_EQ(text(1, 3), "2500");
    EXPECT_EQ(text(1, 4), "4");
    // 4 bars of 2500 mm make 10.00 m, and the weight below is worked out from the same 10 metres.
    EXPECT_EQ(text(1, 5), "10.00");
    CString w;
    w.Format("%.3f", 10.0 * Steel_UnitWeight(3, 16.0f));
    EXPECT_EQ(text(1, 6), w.GetString());
    EXPECT_EQ(text(1, 7), "a\nb\nc\nd\ne\nf\ng\nh");
    EXPECT_EQ(f->GetCell(1, 7)->m_align, 0u);
    EXPECT_GE(f->GetCell(1, 7)->getTxtHigh(), 1) << "seven line breaks still leave a visible height";
    EXPECT_EQ(f->GetCell(1, 2)->m_model, t.getLines()[0]->getSteel());
    EXPECT_EQ(text(2, 4), "5支/组\n共8组");
    EXPECT_EQ(text(2, 3).rfind("1000～1000\n等差:0", 0), 0u);
    EXPECT_EQ(text(3, 1), "合计");

    // The page with a merge-information row, as printed, to look at.
    CVor_Armix merged = makeBar("14", 3000, 2, 25.0f, 3, "KL1-1(1根); KL2-1(1根)");
    t.m_rules.m_guibingShow = 2;
    // The 25 mm bar sorts last under the upward order, after 16 and 20 mm. It therefore takes row
    // 3, where the totals heading stood before, and its merge information takes row 4.
    t.Add(&merged);
    t.sortSteel();
    CImageDC image(827, 1169, 100.0);
    image.m_bPrinting = TRUE;
    image.SetMapMode(MM_ANISOTROPIC);
    // 254 logical units map to 100 pixels at 100 dots per inch, so one unit is 0.1 mm. The 2100 by
    // 2970 page is then A4, and its width gives 2100 * 100 / 254, about 827 pixels, which matches
    // the image.
    image.SetWindowExt(254, 254);
    image.SetViewportExt(100, 100);
    CRect page(0, 0, 2100, 2970);
    t.Draw(&image, page);
    EXPECT_EQ(text(4, 1), "KL1-1(1根); KL2-1(1根)");
    EXPECT_EQ(f->GetCell(4, 0)->isMerged(), 1) << "the merge information shares the number cell of its bar";
    const QString dir = QStringLiteral(KORVO_BINARY_DIR "/tables-png");
    // The folder has to exist before the image is saved, since saving does not create it and would
    // return false.
    QDir().mkpath(dir);
    EXPECT_TRUE(image.GetImage().save(dir + QStringLiteral("/sorted-list.png")));
}

TEST(SortedList, WorksheetRowsFromRowSix)
{
    CVor_SortTabrix t;
    t.m_rules.m_guibing = 0;
    t.m_rules.m_guibingShow = 2;
    // Units are set per column, counted from 0: 3 is the length (D), 5 the total length (F) and 6
    // the weight (G). They change both the heading in row 5 and the numbers, so 2500 mm appears as
    // 2.50.
    t.m_units[5] = VOR_TUNIT_M;
    t.m_units[6] = VOR_TUNIT_T;
    t.m_units[3] = VOR_TUNIT_M;
    CVor_Armix a = makeBar("4", 2500, 2, 16.0f, 3, "A(1根); B(1根)");
    t.Add(&a);
    t.sortSteel();
    CVor_RecordSheet sheet;
    EXPECT_EQ(t.fillExcel(&sheet), t.getLineCount() + 1);
    auto at = [&](const char* ref) {
        int r = 0, c = 0;
        Vor_ParseCellRef(ref, r, c);
        return std::string(sheet.GetValue(r, c).GetString());
    };
    EXPECT_EQ(at("D5"), std::string(t.m_captions[3].GetString()) + "\rm");
    EXPECT_EQ(at("G5"), std::string(t.m_captions[6].GetString()) + "\rt");
    EXPECT_EQ(at("C5"), "") << "the shape column stays in mm";
    EXPECT_EQ(at("A6"), "4");
    EXPECT_EQ(at("B6"), Steel_SpecToExcelString(3, 16.0f, 0).GetString());
    EXPECT_EQ(at("D6"), "2.50");
    EXPECT_EQ(at("E6"), "2");
    EXPECT_EQ(at("F6"), "5.00");
    EXPECT_EQ(at("F5"), std::string(t.m_captions[5].GetString()) + "\rm");
    EXPECT_EQ(at("H6"), "多项归并");
    EXPECT_EQ(at("A7"), "归并信息");
    EXPECT_EQ(at("B7"), "A(1根); B(1根)");
    // Only the bar line brings a shape picture; the merge-information and total rows add none.
    ASSERT_EQ(sheet.Pictures().size(), 1u);
    EXPECT_EQ(sheet.Pictures()[0].width, 180);
    EXPECT_EQ(sheet.Pictures()[0].height, 32);
}

TEST(SortedList, FromABarListNumbersByProcessingIdWithSources)
{
    CVor_SetupTable list;
    list.clearnAllLineOnly();
    list.m_varHead1.m_formula = "Tower";
    list.m_varHead2.m_formula = "";
    list.m_varHead3.m_formula = "";
    list.m_rules.m_guibing = 1;
    list.m_rules.m_guibingShow = 3;
    list.m_rules.m_sortDN = 1;
    list.m_rules.m_sortLen = 0;
    list.setLiaoPaiType(0);
    // Opens a member. Bars added after it belong to it until the next one is opened, and its count
    // multiplies theirs.
    auto element = [&](const char* name, int n) {
        auto* l = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
        l->setElement(CString(name));
        l->setEleNum(n);
        l->setNull(0);
        list.addLine(l);
    };
    auto bar = [&](const char* number, int length, int count) {
        CVor_Steel b;
        b.setRecordId(straight());
        b.setSteel(3, 16.0f, 0);
        b.setAutoLength(0);
        b.setLength(length);
        b.setNum(count);
        b.setSteelId(CString(number));
        list.Add(b)->setNull(0);
    };
    // Many members share one bar: the remark wraps after the piece that passes 90 bytes.
    for (int i = 1; i <= 12; ++i) {
        // Each pass adds one piece of bar 1 in a member that occurs twice, so the twelve passes
        // merge into 12 * 1 * 2 = 24. The first pieces take 31 bytes each in UTF-8 with their ";
        // ", so two make 62 and the third passes 90 with 93.
        CString name;
        name.Format("KL-%d-long-member-name", i);
        element(name.GetString(), 2);
        bar("1", 3000, 1);
    }
    // Still inside the twelfth member, which occurs twice, so 3 pieces become 6. With a single
    // source there is no semicolon in its remark, hence no merge mark and no information row.
    bar("2", 1200, 3);
    // Given no table, SortSteel creates one, which the test owns and deletes at the end.
    CVor_SortTabrix* sorted = list.SortSteel(nullptr, 0);
    ASSERT_NE(sorted, nullptr);
    const Texts got = lines(*sorted);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], "1:24:多项归并");
    std::string info = got[1];
    EXPECT_EQ(info.rfind("[归并信息|KL-1-long-member-name-1(2根); KL-2-long-member-name-1(2根); ", 0), 0u) << info;
    // Every output line but the last ends with "; " and is longer than 90 bytes.
    std::string remark = info.substr(std::string("[归并信息|").size());
    // Drops the closing "]" that lines() added, so that only the remark is left.
    remark.pop_back();
    size_t start = 0, breaks = 0;
    // Only output lines closed by a line break are checked. The rest after the last break is left
    // out, as it may be short and has no break after it.
    for (size_t nl; (nl = remark.find('\n', start)) != std::string::npos; start = nl + 1, ++breaks) {
        const std::string line = remark.substr(start, nl - start);
        EXPECT_GT(line.size(), 90u);
        EXPECT_EQ(line.substr(line.size() - 2), "; ");
    }
    EXPECT_GE(breaks, 2u);
    EXPECT_EQ(got[2], "2:6:KL-12-long-member-name-2(6根)");
    EXPECT_STREQ(sorted->m_varHead1.m_formula.GetString(), "Tower");

    // Filling the same table again replaces its content.
    list.m_rules.m_guibingShow = 0;
    // Passing the table in returns the same pointer, so there is still one object to delete. With
    // setting 0 the source name is gone from the remark of bar 2 and just the count remains.
    EXPECT_EQ(list.SortSteel(sorted, 6), sorted);
    EXPECT_EQ(barLines(*sorted), (Texts{"1:24:多项归并", "2:6:(6根)"}));
    delete sorted;
}

} // namespace
