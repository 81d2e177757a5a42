// The grade table: every grade code of the model, what its name says about it, the decisions that
// read it (spellings, bend refusal, the painted sign) and the settings library's own grade rows.
#include "armix_util.h"

#include "SetrixInfo.h"
#include "backends.h"
#include "SetrixSettings.h"
#include "gradetable.h"
#include "steelgrade.h"
#include "vorstring.h"

#include <set>
#include <string>

using namespace bartest;

namespace {
std::string narrow(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out += char(*s);
    return out;
}

// The strength class a grade name states ("HRBF400E" -> 400).
int strengthOfName(const std::string& name)
{
    int v = 0;
    for (char c : name)
        if (c >= '0' && c <= '9')
            v = v * 10 + (c - '0');
    return v;
}

// The settings' bend family and anchorage row of a grade, as its model row describes it.
int expectedFamily(const CVor_Grade& g)
{
    if (g.coldWorked)
        return SETRIX_FAMILY_400;
    switch (g.strength) {
    case 300: return SETRIX_FAMILY_HPB300;
    case 335: return SETRIX_FAMILY_335;
    case 500: return SETRIX_FAMILY_500;
    case 600: case 630: return SETRIX_FAMILY_600;
    default: return SETRIX_FAMILY_400;
    }
}

int expectedAnchorage(const CVor_Grade& g)
{
    if (g.coldWorked)
        return SETRIX_ANCHOR_NONE;
    switch (g.strength) {
    case 300: return SETRIX_ANCHOR_HPB300;
    case 335: return SETRIX_ANCHOR_335;
    case 400: return SETRIX_ANCHOR_400;
    case 500: return SETRIX_ANCHOR_500;
    default: return SETRIX_ANCHOR_NONE;
    }
}
} // namespace

// Every named grade is what its name says: the strength class in its digits, "E" for seismic,
// hot-rolled; the sign has a bar per class step (one for 300 and 335, two for 400 and 500, three
// for 600 and 630) and a top stroke from the 500 class on.
TEST(GradeTable, NamedGradesAreWhatTheirNamesSay)
{
    int named = 0;
    for (int i = 0; i < Vor_GradeCount(); ++i) {
        const CVor_Grade& g = Vor_GradeAt(i);
        const std::string name = narrow(g.name);
        if (name.empty())
            continue;
        SCOPED_TRACE(name);
        ++named;
        EXPECT_EQ(g.valid, g.code != 32); // RRB400 is listed but no longer given to a bar
        EXPECT_EQ(g.strength, strengthOfName(name));
        EXPECT_EQ(g.seismic, name.back() == 'E');
        EXPECT_FALSE(g.coldWorked);
        EXPECT_EQ(g.sign.bars, g.strength < 400 ? 1 : g.strength < 600 ? 2 : 3);
        EXPECT_EQ(g.sign.top, g.strength >= 500);
        EXPECT_EQ(g.sign.foot, g.strength != 300);
        // The 500 class and above bend by the high-strength table; the 600 class has no anchorage.
        EXPECT_EQ(g.highStrengthBends, g.strength >= 500);
        EXPECT_EQ(g.anchorageLevel == 0, g.strength >= 600);
        // The letters of the table say the class too (A 300, B 335, C 400, D 500) unless the name is
        // written out.
        const std::string letters = g.letters;
        if (letters != name && letters != "R")
            EXPECT_EQ(letters[0], g.strength == 300 ? 'A' : g.strength == 335 ? 'B' : g.strength == 400 ? 'C' : 'D');
        if (g.anchorageLevel > 0)
            EXPECT_EQ(g.anchorageLevel, g.strength == 300 ? 1 : g.strength == 335 ? 2 : g.strength == 400 ? 3 : 4);
    }
    EXPECT_EQ(named, Steel_GradeTableCount());
    EXPECT_EQ(named, 18);
}

// The decisions read the table: the spellings, the pick list, the drawn tokens and the signs.
TEST(GradeTable, SpellingsTokensAndSignsComeFromTheTable)
{
    std::set<int> codes;
    for (int i = 0; i < Vor_GradeCount(); ++i) {
        const CVor_Grade& g = Vor_GradeAt(i);
        SCOPED_TRACE(g.code);
        EXPECT_TRUE(codes.insert(g.code).second) << "a code appears once";
        EXPECT_EQ(Steel_isValidGrade(g.code), g.valid ? 1 : 0);
        EXPECT_EQ(Steel_GradeToString(g.code), g.letters);
        EXPECT_EQ(Steel_GradeToExcelString(g.code), g.excel);
        if (g.pickOrder >= 0) {
            EXPECT_EQ(Steel_GradeTableAt(g.pickOrder).code, g.code);
            EXPECT_EQ(Steel_GradeInputToken(g.code), CString(narrow(g.token).c_str()));
        } else {
            EXPECT_EQ(Steel_GradeInputToken(g.code), g.letters);
        }
        const char token = Steel_GradeToTableCHAR(g.code);
        EXPECT_EQ(Vor_GradeTokenCode(token), g.drawn ? g.code : 0);
        if (!g.drawn)
            continue;
        // The painted sign: a ring, its bars and strokes, and the suffix letters.
        CRecordDC dc;
        writeText(&dc, CString("%%") + CString(token), CPoint(0, 0), 40, 0, 0, "", 0, 1.0);
        EXPECT_EQ(dc.RecordsOf({"Arc"}).size(), 1u);
        const size_t strokes = size_t(g.sign.bars) + (g.sign.foot ? 1 : 0) + (g.sign.top ? 1 : 0);
        EXPECT_EQ(dc.RecordsOf({"LineTo"}).size(), strokes);
        bool suffixDrawn = false;
        for (const std::string& t : dc.RecordsOf({"TextOut"}))
            if (g.suffix && t.find(std::string("\"") + g.suffix + "\")") != std::string::npos)
                suffixDrawn = true;
        EXPECT_EQ(suffixDrawn, g.suffix != nullptr);
    }
    // Nothing outside the table is a grade (the truss series aside).
    for (int code = -5; code < 101; ++code)
        if (!codes.count(code))
            EXPECT_EQ(Steel_isValidGrade(code), 0) << code;
}

class GradeRefusal : public BarTest
{
};

// A bent bar is refused by its grade's row: HRB630 at any diameter, HRB600 above 40 mm.
TEST_F(GradeRefusal, EveryGradeIsRefusedOrBentAsItsRowSays)
{
    const CSteelRecordId bent(150, 2);
    addShape(bent, {side("A"), side("B", "90")}, {{"A", 1000}, {"B", 500}});
    for (int i = 0; i < Vor_GradeCount(); ++i) {
        const CVor_Grade& g = Vor_GradeAt(i);
        if (!g.valid)
            continue;
        for (float d : {20.0f, 50.0f}) {
            SCOPED_TRACE(std::to_string(g.code) + " d" + std::to_string(int(d)));
            CVor_Steel bar;
            bar.setRecordId(bent);
            bar.setSteel(g.code, d, 0);
            bar.calculateLength(0, 1.0);
            const bool refused = g.refusal == VorBendRefusal::Always ||
                                 (g.refusal == VorBendRefusal::Above40mm && d > 40);
            EXPECT_EQ(bar.isRefused() != 0, refused);
        }
    }
}

// The settings library keeps its own small grade rows; they agree with the model's table: the bend
// family and anchorage row of every grade, and the list of its grade box.
TEST(GradeTable, TheSettingsRowsAgreeWithTheModel)
{
    std::set<int> setrixCodes;
    for (int i = 0; i < Setrix_GradeCount(); ++i) {
        const SetrixGrade& s = Setrix_GradeAt(i);
        setrixCodes.insert(s.code);
        ASSERT_NE(Vor_Grade(s.code), nullptr) << s.code;
    }
    // Every grade of steel (code 5 is a painted sign only) has its settings row.
    for (int i = 0; i < Vor_GradeCount(); ++i) {
        const CVor_Grade& g = Vor_GradeAt(i);
        if (!g.valid && g.pickOrder < 0)
            continue;
        SCOPED_TRACE(g.code);
        EXPECT_TRUE(setrixCodes.count(g.code));
        EXPECT_EQ(Setrix_GradeFamily(g.code), expectedFamily(g));
        EXPECT_EQ(Setrix_GradeAnchorageClass(g.code), expectedAnchorage(g));
    }
    int n = 0;
    const SetrixGradeName* names = Setrix_GradeNames(&n);
    ASSERT_EQ(n, Steel_GradeTableCount());
    for (int i = 0; i < n; ++i) {
        const CVor_GradeEntry& e = Steel_GradeTableAt(i);
        EXPECT_EQ(names[i].code, e.code) << i;
        EXPECT_EQ(std::string(names[i].name), narrow(e.name)) << i;
        const std::string token = narrow(e.token);
        EXPECT_EQ(std::string(names[i].shortName), token == narrow(e.name) ? "" : token) << i;
    }
}

// The characters of the user-defined area that stand for grade signs are painted as the signs of
// their grades.
TEST(GradeTable, SignCharactersPaintTheirGradesSigns)
{
    const struct
    {
        char16_t ch;
        int grade;
    } cases[] = {{0xE001, 2}, {0xE002, 3}, {0xE003, 4}, {0xE00E, 1}};
    for (const auto& c : cases) {
        CVor_GradeSign sign;
        ASSERT_TRUE(gdiGradeSignOfChar(QChar(c.ch), &sign)) << c.grade;
        const CVor_GradeSign& expected = Vor_Grade(c.grade)->sign;
        EXPECT_EQ(sign.bars, expected.bars) << c.grade;
        EXPECT_EQ(sign.foot, expected.foot) << c.grade;
        EXPECT_EQ(sign.top, expected.top) << c.grade;
    }
    EXPECT_FALSE(gdiGradeSignOfChar(QChar(u'A'), nullptr));
}
