// Shape variables: labels, outline, copies, the segment-count question and stored forms.
#include "variable.h"

#include "SetrixInfo.h"
#include "SetrixSettings.h"
#include "drawtest_util.h"
#include "promptrecorder.h"

#include <gtest/gtest.h>

using namespace drawtest;

namespace {

// The expected coordinates in this file rest on the anchor (100, 200) and, unless a test changes
// it, the text height 50 set here.
CVor_Variable makeVar(const char* name, int type, unsigned unit, double v, double e, double d)
{
    CVor_Variable var;
    var.m_text = name;
    var.m_varType = type;
    var.m_varUnit = unit;
    var.m_value = v;
    var.m_valueE = e;
    var.m_valueD = d;
    var.m_txtHigh = 50;
    var.m_point.set(100, 200);
    return var;
}

// The texts a label draws (UTF-8).
std::vector<std::string> drawnTexts(CVor_Variable& var, int showName, int showValue)
{
    CRecordDC dc;
    var.draw(&dc, 0x00FFFF, 1.0, 0, 0, showName, showValue, 0, CPoint());
    return dc.RecordsOf({"TextOut"});
}

// The text is written below the anchor by 50 / 2 * 0.6 = 15, hence y = 215 at scale 1.
std::string out(const char* utf8) { return std::string("TextOut(100,215,\"") + utf8 + "\")"; }

} // namespace

TEST(VariableLabel, TextsByTypeUnitRangeAndStep)
{
    SetrixSettingsGuard guard;
    // Type 4 cuts 2.5 to 2, while type 2 rounds it to 3. Unit 1 adds the degree sign, even to a
    // name shown alone. The step column only decides whether the step is printed; the range itself
    // depends on d being non-zero. The last column is the m_drawnContent that draw leaves: 0 for a
    // name or nothing, 1 for a value, 2 for both.
    struct Case {
        const char* name; int type; unsigned unit; double v, e, d; const char* formula;
        int showName, showValue, step; const char* text; int drawn;
    } cases[] = {
        {"L", 2, 0, 3000, 3000, 0, "", 0, 1, 1, u8"3000", 1},
        {"L", 2, 0, 3000, 3600, 200, "", 0, 1, 1, u8"3000～3600 △200", 1},
        {"L", 2, 0, 3000, 3600, 200, "", 0, 1, 0, u8"3000～3600", 1},
        {"L", 2, 0, 3000, 3600, 0, "", 0, 1, 1, u8"3000", 1}, // no step: no range
        {"a", 1, 1, 135, 135, 0, "", 0, 1, 1, u8"135°", 1},
        {"a", 1, 1, 30, 60, 10, "", 0, 1, 1, u8"30°～60°△10°", 1},
        {"a", 1, 1, 30, 60, 10, "", 0, 1, 0, u8"30°～60°", 1},
        {"N", 4, 0, 2.5, 2.5, 0, "", 0, 1, 1, u8"2", 1},
        {"L", 2, 0, 2.5, 2.5, 0, "", 0, 1, 1, u8"3", 1},
        {"s", 3, 0, 0, 0, 0, "", 0, 1, 1, u8"s", 1},          // empty text shows the name
        {"s", 3, 0, 0, 0, 0, "C20", 0, 1, 1, u8"C20", 1},
        {"a", 1, 1, 90, 90, 0, "", 1, 0, 1, u8"a°", 0},
        {"L", 2, 0, 1500, 1500, 0, "", 1, 1, 1, u8"L：1500", 2},
        {"L", 2, 0, 1500, 1500, 0, "", 0, 0, 1, nullptr, 0},
    };
    for (auto& c : cases) {
        // This setting is not a parameter of draw, so it has to be in place before the label is
        // drawn.
        Info_UserCustomSetShowDingChi(c.step);
        CVor_Variable var = makeVar(c.name, c.type, c.unit, c.v, c.e, c.d);
        var.m_formula = c.formula;
        // No case expects 7, so the check at the end of the loop fails if draw leaves the field
        // untouched, also when it draws no text.
        var.m_drawnContent = 7;
        const auto texts = drawnTexts(var, c.showName, c.showValue);
        // Name, value, range and step have to arrive in one TextOut call, since the whole list of
        // records is compared.
        if (c.text) {
            EXPECT_EQ(texts, std::vector<std::string>{out(c.text)}) << c.text;
        } else {
            EXPECT_TRUE(texts.empty());
        }
        EXPECT_EQ(var.m_drawnContent, c.drawn);
    }
}

TEST(VariableLabel, FontColourHiddenAndPrinting)
{
    CVor_Variable var = makeVar("L", 1, 0, 1000, 1000, 0);
    {
        CRecordDC dc;
        // Scale divides and the offsets are added afterwards: x = 100 / 2 + 10 = 60, y = 200 / 2 +
        // 20 + 7.5 = 127.5, cut to 127. The font height is 50 / 2 = 25.
        var.draw(&dc, 0x123456, 2.0, 10, 20, 0, 1, 0, CPoint());
        EXPECT_EQ(dc.RecordsOf({"SelectFont"}).front(), "SelectFont(25,0,0,100,0,0,0,\"Times New Roman\")");
        EXPECT_EQ(dc.RecordsOf({"SetTextColor"}).front(), "SetTextColor(0x123456)");
        EXPECT_EQ(dc.RecordsOf({"TextOut"}).front(), "TextOut(60,127,\"1000\")");
        EXPECT_EQ(dc.GetTextColor(), 0u); // restored
    }
    // A status of 1 or 2 replaces the caller's colour, and so does a cleared print flag on screen.
    // Status 2 also enlarges the font from 50 to 60 and makes it heavier. The angle of 30 reaches
    // the font as -300, in tenths of a degree with the sign turned. A null colour means that no
    // text may be drawn, a null font that the font is not compared.
    struct Case { unsigned status; int print; bool printing; const char* color; const char* font; } cases[] = {
        {2, 1, false, "SetTextColor(0xFF00FF)", "SelectFont(60,0,-300,600,0,0,134,\"" },
        {1, 1, false, "SetTextColor(0x00FFFF)", nullptr},
        {0, 0, false, "SetTextColor(0x00CD00)", nullptr},
        {4, 1, false, nullptr, nullptr},  // hidden
        {0, 0, true, nullptr, nullptr},   // not printed
        {0, 1, true, "SetTextColor(0x123456)", nullptr},
    };
    for (auto& c : cases) {
        CVor_Variable v = makeVar("L", 1, 0, 1000, 1000, 0);
        v.m_status = c.status;
        v.m_print = c.print;
        v.m_angle = 30;
        v.m_fontName = "黑体";
        CRecordDC dc;
        dc.SetPrinting(c.printing);
        v.draw(&dc, 0x123456, 1.0, 0, 0, 0, 1, 0, CPoint());
        const auto colors = dc.RecordsOf({"SetTextColor"});
        if (!c.color) {
            EXPECT_TRUE(dc.RecordsOf({"TextOut"}).empty());
            continue;
        }
        EXPECT_EQ(colors.front(), c.color);
        if (c.font) {
            // rfind with position 0 tests for a prefix; the expected text stops at the quote, so
            // the face name is not compared.
            EXPECT_EQ(dc.RecordsOf({"SelectFont"}).front().rfind(c.font, 0), 0u) << dc.RecordsOf({"SelectFont"}).front();
        }
    }
}

TEST(VariableLabel, OutlineAndHitFollowTheMirror)
{
    CVor_Variable var = makeVar("L", 1, 0, 1500, 1500, 0);
    var.m_txtHigh = 100;
    CPoint p1, p2, p3, p4;
    // The flag after the points selects the value (1) or the name (0). The box is 0.55 of the text
    // height, 55 here, and lies half above and half below the anchor: 200 + 27.5 and 200 - 27.5
    // are cut to 227 and 172.
    var.getOutLineOfVal(p1, p2, p3, p4, 1, 0, CPoint());
    // "1500.0": 0.7 + 3 * 0.9 + 0.5 + 0.9 = 4.8 units of 55.
    EXPECT_EQ(p1, CPoint(100, 227));
    EXPECT_EQ(p2, CPoint(364, 227));
    EXPECT_EQ(p4, CPoint(100, 172));
    // The box runs from x = 100 to 100 + 4.8 * 55 = 364, so 300 is inside and 370 outside.
    EXPECT_EQ(var.HitTest(CPoint(300, 200), 0, CPoint()), 1);
    EXPECT_EQ(var.HitTest(CPoint(370, 200), 0, CPoint()), 0);
    // The anchor 100 moves to 2 * 1000 - 100 = 1900 and the box runs on to 2164, so 2000 hits and
    // the unmirrored 300 no longer does.
    EXPECT_EQ(var.HitTest(CPoint(2000, 200), 1, CPoint(1000, 0)), 1); // x mirrored about 1000, still left-aligned
    EXPECT_EQ(var.HitTest(CPoint(300, 200), 1, CPoint(1000, 0)), 0);
    var.getOutLineOfVal(p1, p2, p3, p4, 0, 0, CPoint());
    EXPECT_EQ(p2, CPoint(155, 227)); // the name alone
    // The outline depends on what draw last recorded: with 2 it covers name and value together,
    // 6.7 * 55 = 368.5 wide, and LocateRect follows it.
    var.m_drawnContent = 2;
    var.getOutLineOfVal(p1, p2, p3, p4, 1, 0, CPoint());
    EXPECT_EQ(p2, CPoint(468, 227)); // "L:1500.0": 6.7 units
    CRect rc;
    var.LocateRect(rc);
    EXPECT_EQ(rc, CRect(100, 172, 468, 227));
    var.m_align = 8; // no outline: never hit
    EXPECT_EQ(var.HitTest(CPoint(100, 200), 0, CPoint()), 0);
}

TEST(VariableValue, SegmentCountAsksAboveNinetyNine)
{
    CVor_Variable n = makeVar("N", 4, 0, 5, 5, 0);
    {
        PromptRecorder rec;
        // The answer must be queued before setNvalue, which asks during the call. Answering no
        // keeps the old value 5.
        rec.answerMessage(IDNO);
        n.setNvalue(150);
        EXPECT_EQ(n.m_value, 5);
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(rec.prompts()[0].text, "\n此变量N为段数,不是长度，请确定你的段数确实大于100段吗？");
        // The mask keeps just the button set, so icon or default-button bits do not affect the
        // comparison.
        EXPECT_EQ(rec.prompts()[0].type & MB_TYPEMASK, UINT(MB_YESNO));
    }
    {
        PromptRecorder rec;
        rec.answerMessage(IDYES);
        n.setNvalue(150);
        EXPECT_EQ(n.m_value, 150);
        n.setNvalue(99);
        EXPECT_EQ(n.m_value, 99);
        // Still one prompt: 150 asked, 99 was taken without a question.
        EXPECT_EQ(rec.prompts().size(), 1u);
    }
    PromptRecorder rec;
    CVor_Variable small = makeVar("n", 4, 0, 5, 5, 0);
    small.setNvalue(12);
    EXPECT_EQ(small.m_value, 12);
    // A variable that is not the segment count is left alone: no question, and 500 is not stored.
    CVor_Variable other = makeVar("L", 2, 0, 5, 5, 0);
    other.setNvalue(500);
    EXPECT_EQ(other.m_value, 5);
    EXPECT_TRUE(rec.prompts().empty());
}

TEST(VariableValue, RangesCopiesAndDefaults)
{
    CVor_Variable fresh;
    EXPECT_EQ(fresh.m_varType, 2);
    EXPECT_EQ(fresh.m_color, 0x00FFFFu);
    EXPECT_EQ(fresh.m_print, 1);
    EXPECT_EQ(fresh.m_txtHigh, 1);

    CVor_Variable range = makeVar("L", 2, 0, 3000, 3600, 200);
    // Switching the range off collapses it to its start: the end goes from 3600 to 3000 and the
    // step from 200 to 0.
    range.setMutiVal(0);
    EXPECT_EQ(range.m_value, 3000);
    EXPECT_EQ(range.m_valueE, 3000);
    EXPECT_EQ(range.m_valueD, 0);

    CVor_Variable src = makeVar("H", 1, 1, 45, 45, 0);
    src.m_status = 3;
    src.m_groupIndex = 9;
    src.m_drawnContent = 2;
    src.m_formula = "a+1";
    // The copy constructor carries the formula over but not the state of the source: status and
    // drawn content start at 0, and the group becomes 1 instead of 9.
    CVor_Variable copy(&src);
    EXPECT_EQ(copy.m_status, 0u);
    EXPECT_EQ(copy.m_drawnContent, 0);
    EXPECT_EQ(copy.m_groupIndex, 1u);
    EXPECT_EQ(copy.m_formula, "a+1");
    CVor_Variable assigned;
    assigned = src;
    EXPECT_EQ(assigned.m_status, 3u); // assignment is set: it copies the status
    EXPECT_EQ(assigned.m_groupIndex, 1u);
    assigned.setVarType(3);
    assigned.setVarUnit(0);
    EXPECT_EQ(assigned.m_varType, 3);
    EXPECT_EQ(assigned.getVarUnit(), 0u);
}

TEST(VariableStoredForm, BytesRoundTripAndOlderVersions)
{
    CVor_Variable var = makeVar("L", 1, 0, 1500, 1500, 0);
    var.m_point.set(10, 20);
    var.m_txtHigh = 40;
    var.m_formula = "a+b";
    var.m_status = 1;
    var.m_mutiVal = 1;
    var.m_groupIndex = 5;
    const std::string bytes = store(var);
    // Integers are stored low byte first: version 3, the point with its own version, then height
    // 40 as 28000000. Strings have a length byte in front, and the print flag comes last. A change
    // to this order or these widths makes stored variables unreadable unless the version number
    // changes with it.
    EXPECT_EQ(hex(bytes), compact("03000000 01000000 0a000000 14000000 00000000 28000000 00000000 01000000"
                                  "00000000 0000000000709740 0000000000709740 0000000000000000 00000000"
                                  "ffff0000 01 4c 03 612b62 00 01000000"));
    CVor_Variable back;
    load(back, bytes);
    EXPECT_EQ(store(back), bytes);
    // Status, m_mutiVal and the group were set to 1, 1 and 5 above but are not part of the bytes,
    // so the loaded variable has 0, 0 and 1.
    EXPECT_EQ(back.m_status, 0u);
    EXPECT_EQ(back.m_mutiVal, 0);
    EXPECT_EQ(back.m_drawnContent, 0);
    EXPECT_EQ(back.m_groupIndex, 1u);

    // Version 1 numbered hidden and editable numbers the other way round.
    struct Case { int stored; int loaded; } cases[] = {{0, 2}, {2, 0}, {1, 1}, {3, 3}, {4, 4}};
    for (auto& c : cases) {
        // The fields follow the order of version 3 but end without a print flag, so m_print keeps
        // the default 1 of a new variable.
        const std::string v1 = storeWith([&](CArchive& ar) {
            ar << int(1);
            var.m_point.Serialize(ar);
            ar << 40 << 0 << c.stored << UINT(0) << 1.0 << 1.0 << 0.0 << 0 << 0xFFFF << CString("L") << CString("")
               << CString("");
        });
        CVor_Variable old;
        load(old, v1);
        EXPECT_EQ(old.m_varType, c.loaded) << c.stored;
        EXPECT_EQ(old.m_print, 1);
    }
    std::string v4 = bytes;
    // The first byte is the low byte of the version, so this turns 3 into 4. An unknown version is
    // refused by throwing the int -100, not a CArchiveException.
    v4[0] = 4;
    try {
        load(back, v4);
        ADD_FAILURE();
    } catch (int e) {
        EXPECT_EQ(e, -100);
    }
    // 60 bytes end right after the three doubles, so loading runs out of data in the middle of the
    // record.
    EXPECT_THROW(load(back, bytes.substr(0, 60)), CArchiveException);

    CVor_intVariable iv;
    iv.m_value = 7;
    iv.m_name = "k";
    // Version 1, the value 7, then the name as a length byte and its one character.
    EXPECT_EQ(hex(store(iv)), compact("01000000 07000000 01 6b"));
    CVor_intVariable ib;
    load(ib, store(iv));
    EXPECT_EQ(ib.m_value, 7);
    EXPECT_EQ(ib.m_name, "k");
}
