// Values a stored file can carry that no real list has: every computation and drawing that uses them
// stays defined (the suite runs under UndefinedBehaviorSanitizer, which stops at the first fault)
// and gives a defined answer.
#include "armix_util.h"
#include "drawtest_util.h"
#include "processsteel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace bartest;

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class HostileValues : public BarTest
{
};

// Through the stored form, as a file brings it.
template <class T>
void reload(T& from, T& to)
{
    // The string has to stay alive until the archive is done, because the memory file reads from
    // it directly.
    std::string bytes = drawtest::store(from);
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    to.Serialize(ar);
}
} // namespace

TEST_F(HostileValues, HookLengthsOfWildDiametersAndBendFactorsAreDefined)
{
    addShape(CSteelRecordId(150, 21), {side("A")}, {{"A", 3000}});
    const struct
    {
        const char* what;
        float d;
        int ownFactors;
        // The factor takes effect only in the cases with ownFactors 1. The diameter cases leave
        // both at 0, so each case brings in one kind of wild value.
        float factor;
    } cases[] = {
        {"diameter 1e18", 1e18f, 0, 0},         {"diameter -1e18", -1e18f, 0, 0},
        {"largest diameter", 3.4e38f, 0, 0},   {"infinite diameter", INFINITY, 0, 0},
        {"NaN diameter", kNaN, 0, 0},          {"NaN bend factors", 25, 1, kNaN},
        {"huge bend factors", 25, 1, 3e38f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int adjust = 0; adjust < 3; ++adjust) {
            for (int kind = 0; kind < 2; ++kind) {
                // The entry changed is the one for the bar's own kind, so the loops cover each
                // length adjustment from 0 to 2 for both kinds.
                Setrix_Settings().calc[kind].lenAdjustType = adjust;
                CVor_Steel bar;
                bar.setRecordId(CSteelRecordId(150, 21));
                bar.m_grade = 3;
                bar.m_kind = kind;
                bar.m_ownFactors = c.ownFactors;
                bar.m_factorBelow91 = bar.m_factor135 = bar.m_factor180 = c.factor;
                bar.m_hookLeft = hook(VOR_HOOK_135);
                bar.m_hookRight = hook(VOR_HOOK_180);
                CVor_Steel stored;
                bar.m_dn = c.d;
                reload(bar, stored);
                for (unsigned code : {VOR_HOOK_90, VOR_HOOK_135, VOR_HOOK_180}) {
                    const float h = stored.getHookLength(hook(code), 1.0);
                    EXPECT_TRUE(std::isfinite(h));
                    // Being finite is not enough: the hook length must also stay within 1e15, even
                    // for a diameter of 3.4e38 or infinity.
                    EXPECT_LE(std::fabs(h), 1e15f);
                }
                // A bar without a usable length is a failed bar: length 0.
                const float len = stored.getLength(0, 1.0);
                // The bound of 2e9 lies below INT_MAX, about 2.147e9, so an accepted length can
                // still be converted to int. A NaN fails both halves of the condition.
                EXPECT_TRUE(len == 0 || (std::isfinite(len) && std::fabs(len) < 2e9f)) << len;
            }
        }
    }
}

TEST_F(HostileValues, JoiningProcessingBarsOfHugeCountsStopsAtTheIntLimit)
{
    const struct
    {
        int a, b, sum;
    } cases[] = {
        {1 << 30, 1 << 30, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, -5, INT_MIN},
        {-(1 << 30), -(1 << 30) - 1, INT_MIN},
        {3, 2, 5},
    };
    addShape(CSteelRecordId(150, 22), {side("A")}, {{"A", 3000}});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
        CVor_ProcessSteel a, stored;
        a.setRecordId(CSteelRecordId(150, 22));
        a.m_num = c.a;
        reload(a, stored);
        // b is copied from the reloaded bar, so the two differ only in their count. join() must
        // accept them, and its result of 1 is asserted before the sum is looked at.
        CVor_ProcessSteel b(stored);
        b.m_num = c.b;
        ASSERT_EQ(stored.join(b), 1);
        EXPECT_EQ(stored.m_num, c.sum);
    }
}

TEST_F(HostileValues, AStoredShapeWithWildTextsValuesAndArcsDraws)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* what;
        int angle;
        double value;
        int coord;
    } cases[] = {
        {"text angle over 2.1e8", 214748365, 3000, 100},
        {"smallest angle", INT_MIN, 3000, 100},
        {"NaN value", 0, nan, 100},
        {"huge value", 30, 6.4e247, 100},
        {"infinite value", 30, -INFINITY, 100},
        {"arc near 2^30", 0, 3000, (1 << 30) - 7},
        {"arc at the int limit", 0, 3000, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_ModelRecord record;
        record.AddVar("A", 100, 100, 40, 0, c.angle, 0);
        // The three number fields all get the wild value, so the drawing meets it whichever of
        // them it reads.
        record.getVar("A")->m_value = c.value;
        record.getVar("A")->m_valueE = c.value;
        record.getVar("A")->m_valueD = c.value;
        record.AddText("文字", 50, 50, 40, 6, c.angle, 0, 1);
        // The coordinates run from -coord to coord, so a width is twice coord. For 2^30 - 7 that
        // is 2147483634, which just fits an int, and for INT_MAX it does not.
        record.AddArc(-c.coord, 0, 0, c.coord, c.coord, 0, 1, 0, 0);
        record.AddArcSide(0, c.coord, c.coord, -c.coord, -c.coord, 0, 1, 0, 0);
        record.AddLine(-c.coord, -c.coord, c.coord, c.coord, 1, 0, 0);
        CVor_ModelRecord stored;
        reload(record, stored);
        // Each mirror value gets a fresh recording context and is drawn with a rectangle and
        // without one. The check at the end asks for text output, so a drawing that gave up on the
        // wild record would fail too.
        for (unsigned mirror : {0u, 3u}) {
            CRecordDC dc(96, 800, 600);
            CRect rect(0, 0, 400, 300);
            stored.Draw(&dc, 0, 0, 0, 200, 150, mirror, &rect, 1, 1, 1.0);
            stored.Draw(&dc, 0, 0, 0, 200, 150, mirror, nullptr, 1, 1, 1.0);
            EXPECT_FALSE(dc.RecordsOf({"TextOut"}).empty());
        }
    }
}
