#include "sortrules.h"
#include "tabletest_util.h"
#include "testsupport.h"

#include "afx.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tabletest;

namespace {
// The default record, field by field.
const char* kDefaultHex = "09000000"         // version 9
                          "00000000"         // diameter order: large to small
                          "03000000"         // length order: none
                          "00000000"         // bend-count order off
                          "00000000"         // merging off
                          "01000000"         // subtotals by diameter class
                          "00004041"         // coil up to 12.0 mm
                          "01000000"         // show losses
                          "01000000"         // loss on bars
                          "01000000"         // loss on coils
                          "0000000000000440" // 2.5 % bars
                          "0000000000000440" // 2.5 % coils
                          "01000000"         // loss at each per-specification total
                          "00000000"         // by grade off
                          "01000000"         // total price
                          "00000000"         // stirrup fee off
                          "cdcccc3d"         // 0.1 yuan per stirrup
                          "01000000"         // counted stirrups
                          "00000000"         // typed stirrup count
                          "01000000"         // per member type
                          "01000000"         // zero counts shown
                          "01000000"         // automatic middle connections
                          "01000000"         // reverse-thread sleeve
                          "00002041"         // filter diameter 10.0 mm
                          "00000000"         // no diameter filter
                          "02000000";        // merge notes: bar number with count

std::string unhex(const std::string& h)
{
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

// A record whose every member differs from the defaults and from the fixtures below.
CVor_SortRules marked()
{
    CVor_SortRules r;
    r.m_sortDN = 7;
    r.m_sortLen = 7;
    r.m_sortZheShu = 7;
    r.m_guibing = 7;
    r.m_lossBarPercent = 7;
    r.m_lossCoilPercent = 7;
    r.m_showLoss = 7;
    r.m_lossBar = 7;
    r.m_lossCoil = 7;
    r.m_lossPlace = 7;
    r.m_byGrade = 7;
    r.m_byDiameterClass = 7;
    r.m_coilMaxDN = 7;
    r.m_totalPrice = 7;
    r.m_stirrupFee = 7;
    r.m_stirrupFeeEach = 7;
    r.m_stirrupAutoCount = 7;
    r.m_stirrupCount = 7;
    r.m_byEleType = 7;
    r.m_guigeDN = 7;
    r.m_DNstateStyle = 7;
    r.m_showZeroNum = 7;
    r.m_autoMidConnect = 7;
    r.m_reverseSleeve = 7;
    r.m_guibingShow = 7;
    return r;
}

std::string bytesOf(const CVor_SortRules& r)
{
    CVor_SortRules copy(r);
    return store([&](CArchive& ar) { copy.Serialize(ar); });
}

CString tempPath(const char* name)
{
    return CString(korvo_test::freshDir("sortrules").toUtf8().constData()) + "/" + name;
}
} // namespace

TEST(SortRules, DefaultRecordIsTheStoredForm)
{
    const std::string bytes = bytesOf(CVor_SortRules());
    EXPECT_EQ(bytes.size(), 112u);
    EXPECT_EQ(hex(bytes), kDefaultHex);
    // Read back into a marked record: every stored member returns to its default.
    CVor_SortRules back = marked();
    load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(bytesOf(back), bytes);
    EXPECT_EQ(back.m_state, 7u) << "not stored";
}

TEST(SortRules, VersionOneSetsExactlyItsFifteenMembers)
{
    const std::string v1 = unhex("01000000"         // version
                                 "01000000"         // diameter order
                                 "01000000"         // merging
                                 "00002041"         // coil up to 10.0
                                 "00000000"         // loss on bars off
                                 "01000000"         // loss on coils
                                 "0000000000000840" // 3.0 % bars
                                 "0000000000001040" // 4.0 % coils
                                 "00000000"         // at the grand total
                                 "01000000"         // by grade
                                 "00000000"         // no total price
                                 "01000000"         // stirrup fee
                                 "0000003f"         // 0.5 yuan
                                 "00000000"         // typed count
                                 "2a000000"         // 42 stirrups
                                 "00000000");       // not per member type
    CVor_SortRules r = marked();
    load(v1, [&](CArchive& ar) { r.Serialize(ar); });
    EXPECT_EQ(r.m_sortDN, 1u);
    EXPECT_EQ(r.m_guibing, 1);
    EXPECT_FLOAT_EQ(r.m_coilMaxDN, 10.0f);
    EXPECT_EQ(r.m_lossBar, 0);
    EXPECT_EQ(r.m_lossCoil, 1);
    EXPECT_DOUBLE_EQ(r.m_lossBarPercent, 3.0);
    EXPECT_DOUBLE_EQ(r.m_lossCoilPercent, 4.0);
    EXPECT_EQ(r.m_lossPlace, 0);
    EXPECT_EQ(r.m_byGrade, 1);
    EXPECT_EQ(r.m_totalPrice, 0);
    EXPECT_EQ(r.m_stirrupFee, 1);
    EXPECT_FLOAT_EQ(r.m_stirrupFeeEach, 0.5f);
    EXPECT_EQ(r.m_stirrupAutoCount, 0);
    EXPECT_EQ(r.m_stirrupCount, 42);
    EXPECT_EQ(r.m_byEleType, 0);
    // Everything else kept its value.
    EXPECT_EQ(r.m_sortLen, 7u);
    EXPECT_EQ(r.m_sortZheShu, 7u);
    EXPECT_EQ(r.m_byDiameterClass, 7);
    EXPECT_EQ(r.m_showLoss, 7);
    EXPECT_EQ(r.m_showZeroNum, 7);
    EXPECT_EQ(r.m_autoMidConnect, 7);
    EXPECT_EQ(r.m_reverseSleeve, 7);
    EXPECT_FLOAT_EQ(r.m_guigeDN, 7.0f);
    EXPECT_EQ(r.m_DNstateStyle, 7u);
    EXPECT_EQ(r.m_guibingShow, 7);
}

TEST(SortRules, VersionEightLacksOnlyTheBendCountOrder)
{
    std::string v8 = unhex(kDefaultHex);
    v8.erase(12, 4); // the bend-count order
    v8[0] = 8;
    ASSERT_EQ(v8.size(), 108u);
    CVor_SortRules r = marked();
    load(v8, [&](CArchive& ar) { r.Serialize(ar); });
    EXPECT_EQ(r.m_sortZheShu, 7u);
    r.m_sortZheShu = 0;
    EXPECT_EQ(bytesOf(r), unhex(kDefaultHex));
}

TEST(SortRules, FilesReadWholeOrNotAtAll)
{
    const CString path = tempPath("sortrule.rul");
    CVor_SortRules saved;
    saved.m_sortDN = 1;
    saved.m_guibingShow = 3;
    ASSERT_EQ(saved.saveFile(path), 1);
    EXPECT_EQ(readFile(path), bytesOf(saved));

    CVor_SortRules r;
    EXPECT_EQ(r.readFromFile(path), 1);
    EXPECT_EQ(r.m_guibingShow, 3);

    // Trailing bytes after the record are ignored.
    writeFile(path, bytesOf(saved) + "junk");
    CVor_SortRules trailing;
    EXPECT_EQ(trailing.readFromFile(path), 1);
    EXPECT_EQ(trailing.m_sortDN, 1u);

    struct Case
    {
        const char* what;
        std::string bytes;
    };
    std::string v10 = bytesOf(saved);
    v10[0] = 10;
    const Case bad[] = {
        {"version 10", v10},
        {"version 0", std::string(4, '\0') + bytesOf(saved).substr(4)},
        {"ends after half the record", bytesOf(saved).substr(0, 56)},
        {"empty file", std::string()},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.bytes);
        CVor_SortRules m = marked();
        EXPECT_NO_THROW(EXPECT_EQ(m.readFromFile(path), 0));
        EXPECT_EQ(bytesOf(m), bytesOf(marked())) << "unchanged";
    }

    CVor_SortRules missing = marked();
    EXPECT_EQ(missing.readFromFile(tempPath("none.rul")), 0);
    EXPECT_EQ(missing.readFromFile(CString()), 0);
    EXPECT_EQ(bytesOf(missing), bytesOf(marked()));

    // Loading an unknown version through Serialize throws the version error.
    CVor_SortRules s;
    EXPECT_THROW(load(v10, [&](CArchive& ar) { s.Serialize(ar); }), int);
}

TEST(SortRules, SaveReportsFailure)
{
    const CString dir = tempPath("");
    CVor_SortRules r;
    EXPECT_EQ(r.saveFile(dir + "missing/sortrule.rul"), 0);
    EXPECT_EQ(r.saveFile(CString()), 0);
    // A folder standing where the file should go is not replaced.
    CString blocked = dir + "blocked.rul";
    ASSERT_TRUE(Vor_CreateDirectory(blocked));
    EXPECT_EQ(r.saveFile(blocked), 0);
}

TEST(SortRules, FiltersAndStateBits)
{
    CVor_SortRules r;
    EXPECT_EQ(r.passGrade(5), 0) << "the default leaves out code 5";
    EXPECT_EQ(r.passGrade(3), 1);
    EXPECT_EQ(r.passGrade(33), 1) << "codes outside the filter always pass";
    r.setSortGrade(0x40);
    EXPECT_EQ(r.passGrade(5), 1);
    EXPECT_EQ(r.passGrade(1), 0);

    r.setState(6);
    r.setStateGu(0);
    EXPECT_EQ(r.m_state, 6u);
    r.setStateGu(1);
    r.setStateGu(1);
    EXPECT_EQ(r.m_state, 7u);
    r.setStateZhi(0);
    EXPECT_EQ(r.isStateZhi(), 0);
    EXPECT_EQ(r.isStateGuai(), 1);

    for (unsigned len : {2u, 3u, unsigned(-1)})
        EXPECT_EQ((r.m_sortLen = len, r.hasLengthOrder()), 0);
    r.m_sortLen = 1;
    EXPECT_EQ(r.hasLengthOrder(), 1);

    const CString file = Vor_SortRulesFile();
    EXPECT_EQ(file.Right(21), CString("userdata/sortrule.rul"));
}

TEST(SortRules, LossPercentagesOutsideTheDialogRangeTakeTheDefault)
{
    const CString path = tempPath("sortrule.rul");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double stored;
        double read;
    };
    const Case cases[] = {{0, 0},        {100, 100},     {3.5, 3.5},      {1e300, 2.5},  {-1e300, 2.5},
                          {nan, 2.5},    {100.001, 2.5}, {-0.001, 2.5},
                          {std::numeric_limits<double>::infinity(), 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CVor_SortRules hostile;
        hostile.m_lossBarPercent = c.stored;
        hostile.m_lossCoilPercent = c.stored;
        writeFile(path, bytesOf(hostile));
        CVor_SortRules r = marked();
        ASSERT_EQ(r.readFromFile(path), 1);
        EXPECT_EQ(r.m_lossBarPercent, c.read);
        EXPECT_EQ(r.m_lossCoilPercent, c.read);
    }
}
