// Bar records: spacing texts, the stored form of bar-list bars with the grade renumbering of old
// versions, the merging test, the sort order and typed specifications.
#include "armix_util.h"

#include "SetrixInfo.h"
#include "steelgrade.h"

using namespace bartest;
using libtest::load;
using libtest::store;

namespace {

class SteelTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        addShape(CSteelRecordId(150, 1), {side("L")}, {{"L", 3000}});
        addShape(CSteelRecordId(150, 2), {side("A"), side("B", "90")}, {{"A", 2000}, {"B", 800}});
        addShape(CSteelRecordId(150, 3), {side("B"), side("A", "90")}, {{"A", 2000}, {"B", 800}});
    }

    // The bar fields as a version writes them, after the base part of the bar.
    static QByteArray barFields(CVor_Steel& bar, int version, int grade, int ownFactors)
    {
        return store([&](CArchive& ar) {
            bar.CVor_ModelReference::Serialize(ar);
            ar << version << CString("K1") << 4 << 12.0f << grade << 0 << CString("100") << CString("200")
               << CString() << 0 << 2750.0f << 3 << CString("remark");
            if (version >= 2)
                bar.m_startRef.Serialize(ar);
            ar << ownFactors;
            if (ownFactors)
                ar << 6.0f << 3.0f << 5.0f;
            if (version >= 4)
                ar << DWORD(9);
        });
    }
};

} // namespace

TEST_F(SteelTest, SpacingSplit)
{
    struct Case
    {
        const char* text;
        const char* p1;
        const char* p2;
        const char* p3;
        const char* joined;
    } cases[] = {
        {"100;200", "100", "200", "", "100;200"},
        // ';' is tried first, wherever another separator stands.
        {"100,200;300", "100,200", "300", "", "100,200;300"},
        {"150", "150", "", "", "150"},
        {"100/200/300", "100", "200", "300", "100;200;300"},
        // Later separators stay in the third part.
        {"100;200;300;400", "100", "200", "300;400", "100;200;300;400"},
        // Second search: ',' before the apostrophe.
        {"100'200,300'5", "100", "200", "300'5", "100;200;300'5"},
        // The second byte of a double-byte character is not a separator.
        {"\xb5\x5c" "100;200", "\xb5\x5c" "100", "200", "", "\xb5\x5c" "100;200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CVor_Steel bar;
        bar.setJianju(CString(c.text));
        EXPECT_EQ(bar.m_jianju1, CString(c.p1));
        EXPECT_EQ(bar.m_jianju2, CString(c.p2));
        EXPECT_EQ(bar.m_jianju3, CString(c.p3));
        EXPECT_EQ(bar.JianjutoString(), CString(c.joined));
    }
    CVor_Steel bar;
    bar.setJianju(CString("100;200"));
    bar.setJianju(CString());
    EXPECT_EQ(bar.JianjutoString(), CString("100;200"));
}

TEST_F(SteelTest, Defaults)
{
    CVor_Steel bar;
    EXPECT_EQ(bar.getNum(), 1);
    EXPECT_EQ(bar.getDN(), 10.0f);
    EXPECT_EQ(bar.getGrade(), 1);
    EXPECT_EQ(bar.isAutoLength(), 1);
    EXPECT_EQ(bar.m_length, 100.0f);
    EXPECT_EQ(bar.m_rConnect.m_state, 0);
    EXPECT_EQ(bar.m_lConnect.m_state, 1);
    EXPECT_EQ(bar.isNull(), 0);
    CVor_SortSteel sorted;
    EXPECT_EQ(sorted.getNum(), 0);
}

// The current stored form: the base part, then version 4 of the bar fields.
TEST_F(SteelTest, StoredFormVersion4)
{
    CVor_Steel bar;
    bar.setRecordId(CSteelRecordId(150, 2));
    bar.setSteel(3, 20, 0);
    bar.setSteelId(CString("K1"));
    bar.setNum(6);
    bar.setJianju(CString("100;200"));
    bar.setRemark(CString("\xb1\xb8\xd7\xa2")); // code page 936 bytes
    bar.setLiaopaiNum(7);
    bar.settleComputedValues();
    const QByteArray bytes = store([&](CArchive& ar) { bar.Serialize(ar); });
    const QByteArray expected = store([&](CArchive& ar) {
        bar.CVor_ModelReference::Serialize(ar);
        ar << 4 << CString("K1") << 6 << 20.0f << 3 << 0 << CString("100") << CString("200") << CString() << 1
           << 2759.0f << 0 << CString("\xb1\xb8\xd7\xa2");
        ar << 1 << -1 << -1 << 0; // start sketch: none
        ar << 0;                  // no own factors, so no factor fields
        ar << DWORD(7);
    });
    EXPECT_EQ(bytes.toHex().toStdString(), expected.toHex().toStdString());

    CVor_Steel back;
    load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(store([&](CArchive& ar) { back.Serialize(ar); }).toHex().toStdString(), bytes.toHex().toStdString());
    EXPECT_EQ(back.getLiaopaiNum(), 7u);
    EXPECT_EQ(back.m_length, 2759.0f);

    // Own factors add three floats.
    bar.m_ownFactors = 1;
    const QByteArray withFactors = store([&](CArchive& ar) { bar.Serialize(ar); });
    EXPECT_EQ(withFactors.size(), bytes.size() + 12);
}

TEST_F(SteelTest, OlderVersionsAndGradeRenumbering)
{
    struct Case
    {
        int version;
        int storedGrade;
        int loadedGrade;
        unsigned liaopai;
        int ownFactors;
    } cases[] = {
        {1, 4, 32, 1, 0}, {1, 5, 4, 1, 1}, {2, 4, 32, 1, 0}, {2, 5, 4, 1, 0},
        {3, 4, 4, 1, 1},  {3, 5, 5, 1, 0}, {4, 4, 4, 9, 0},  {4, 3, 3, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " grade " << c.storedGrade);
        CVor_Steel source;
        source.setRecordId(CSteelRecordId(150, 1));
        const QByteArray bytes = barFields(source, c.version, c.storedGrade, c.ownFactors);
        CVor_Steel bar;
        load(bytes, [&](CArchive& ar) { bar.Serialize(ar); });
        EXPECT_EQ(bar.getGrade(), c.loadedGrade);
        EXPECT_EQ(bar.getLiaopaiNum(), c.liaopai);
        EXPECT_EQ(bar.getDN(), 12.0f);
        EXPECT_EQ(bar.getNum(), 4);
        EXPECT_EQ(bar.m_length, 2750.0f);
        EXPECT_EQ(bar.isAutoLength(), 0);
        EXPECT_EQ(bar.m_aux, 3);
        EXPECT_EQ(bar.JianjutoString(), CString("100;200"));
        EXPECT_EQ(bar.getRemark(), CString("remark"));
        EXPECT_EQ(bar.m_ownFactors, c.ownFactors);
        if (c.ownFactors) {
            EXPECT_EQ(bar.m_factorBelow91, 6.0f);
        }
    }
    CVor_Steel source;
    QByteArray bytes = barFields(source, 4, 3, 0);
    CVor_Steel probe;
    const int baseSize = int(store([&](CArchive& ar) { probe.CVor_ModelReference::Serialize(ar); }).size());
    bytes[baseSize] = 5;
    CVor_Steel bar;
    try {
        load(bytes, [&](CArchive& ar) { bar.Serialize(ar); });
        ADD_FAILURE() << "version 5 loaded";
    } catch (int code) {
        EXPECT_EQ(code, -100);
    }
}

TEST_F(SteelTest, SameBarForMerging)
{
    CVor_Steel a;
    a.setRecordId(CSteelRecordId(150, 2));
    a.setSteel(3, 20, 0);
    CVor_Steel b;
    b.set(&a);
    EXPECT_EQ(a.isSame(&b), 1);
    EXPECT_TRUE(a == b);

    // The same geometry listed from the other end, ends swapped: the same bar.
    CVor_Steel reversed;
    reversed.setRecordId(CSteelRecordId(150, 3));
    reversed.setSteel(3, 20, 0);
    a.setHookLeft(hook(4));
    reversed.setHookRight(hook(4));
    EXPECT_EQ(a.isSame(&reversed), 1);
    // With the hook at the same end it is another bar.
    CVor_Steel sameEnd;
    sameEnd.setRecordId(CSteelRecordId(150, 3));
    sameEnd.setSteel(3, 20, 0);
    sameEnd.setHookLeft(hook(4));
    EXPECT_EQ(a.isSame(&sameEnd), 0);

    struct Change
    {
        const char* what;
        void (*apply)(CVor_Steel&);
    } changes[] = {
        {"grade", [](CVor_Steel& s) { s.setSteel(1, 20, 0); }},
        {"diameter", [](CVor_Steel& s) { s.setDN(22); }},
        {"steel type", [](CVor_Steel& s) { s.m_steelType = 1; }},
        {"processed", [](CVor_Steel& s) { s.setProcess(0); }},
        {"actual measure", [](CVor_Steel& s) { s.setActualMeasure(1); }},
        {"length", [](CVor_Steel& s) { s.setVarValue(CString("A"), 2100.0); }},
        {"start connection", [](CVor_Steel& s) { s.m_lConnect.m_style = 7; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        CVor_Steel x, y;
        x.setRecordId(CSteelRecordId(150, 2));
        x.setSteel(3, 20, 0);
        y.set(&x);
        c.apply(y);
        EXPECT_EQ(x.isSame(&y), 0);
    }
    // A lap or no connection at all is the same end.
    CVor_Steel x, y;
    x.setRecordId(CSteelRecordId(150, 2));
    y.set(&x);
    y.m_lConnect.m_style = 1;
    EXPECT_EQ(x.isSame(&y), 1);
}

TEST_F(SteelTest, SortOrder)
{
    auto make = [](float d, int grade, int id, float length) {
        auto bar = std::make_unique<CVor_SortSteel>();
        bar->m_recordId = CSteelRecordId(150, id);
        bar->m_dn = d;
        bar->m_grade = grade;
        bar->m_length = length;
        return bar;
    };
    auto a = make(10, 1, 2, 500);
    auto b = make(12, 1, 1, 400);
    auto c = make(10, 3, 1, 300);
    auto e = make(10, 1, 1, 900);
    // Default mode 20: ascending diameter, grade, steel type, then record id.
    EXPECT_TRUE(*a < *b);
    EXPECT_TRUE(*a < *c);
    EXPECT_TRUE(*e < *a);
    EXPECT_FALSE(*a < *a);
    // Without bit 4: descending.
    CVor_Armix::setSort(16);
    EXPECT_TRUE(*b < *a);
    // Bit 1: ascending length before the id; bit 2: descending.
    CVor_Armix::setSort(20 | 1);
    EXPECT_TRUE(*a < *e);
    CVor_Armix::setSort(20 | 2);
    EXPECT_TRUE(*e < *a);
    // Bit 0x20: more bends first.
    CVor_Armix::setSort(0x20);
    a->m_zheshu = 3;
    b->m_zheshu = 1;
    EXPECT_TRUE(*a < *b);
    EXPECT_FALSE(*b < *a);
    CVor_Armix::setSort(20);

    CVor_Steel s1, s2;
    s1.m_dn = 10;
    s2.m_dn = 12;
    EXPECT_TRUE(s1 < s2);
}

TEST_F(SteelTest, ApplyTypedSpecification)
{
    CVor_Steel bar;
    bar.setRecordId(CSteelRecordId(150, 1));
    bar.m_lConnect.m_dnOrther = 10;
    // Grade and diameter typed; a connection joined to a bar of the old diameter follows.
    ASSERT_EQ(Steel_ApplyInput(CString("C20"), bar, 1), 1);
    EXPECT_EQ(bar.getGrade(), 3);
    EXPECT_EQ(bar.getDN(), 20.0f);
    EXPECT_EQ(bar.m_lConnect.m_dnOrther, 20.0f);
    EXPECT_EQ(bar.getVarValue(CString("d")), 20);
    // A diameter alone keeps the bar's grade.
    ASSERT_EQ(Steel_ApplyInput(CString("25"), bar, 1), 1);
    EXPECT_EQ(bar.getGrade(), 3);
    EXPECT_EQ(bar.getDN(), 25.0f);
    // A text that is no specification, and a diameter the settings do not allow, change nothing.
    EXPECT_EQ(Steel_ApplyInput(CString("xyz"), bar, 1), 0);
    EXPECT_EQ(Steel_ApplyInput(CString("C17"), bar, 1), 0);
    EXPECT_EQ(bar.getDN(), 25.0f);
    EXPECT_EQ(bar.getGrade(), 3);
}

// A truss series is applied through the truss shape 113-1; when that shape cannot take it the bar
// stays as it was.
TEST_F(SteelTest, TrussSpecification)
{
    const CVor_TrussRow& row = Steel_TrussRowAt(0);
    CString text;
    text.Format("%c%d", row.series, row.height);
    const int series = 101 + (row.series - 'A');

    auto makeBar = [](CVor_Steel& bar) {
        bar.setRecordId(CSteelRecordId(150, 1));
        bar.setSteel(3, 20, 0);
        bar.setHookLeft(hook(4));
        bar.setVarValue(CString("L"), 4200.0);
    };

    // A truss shape without "H": refused, the bar untouched.
    CVor_ModelRecord* shape = addShape(CSteelRecordId(113, 1), {side("L")}, {{"L", 1000}});
    CVor_Steel refused;
    makeBar(refused);
    EXPECT_EQ(Steel_ApplyInput(text, refused, 1), 0);
    EXPECT_EQ(refused.getRecordId(), CSteelRecordId(150, 1));
    EXPECT_EQ(refused.getGrade(), 3);
    EXPECT_EQ(refused.m_hookLeft.m_hook, 1);
    EXPECT_EQ(refused.getVarValue(CString("L")), 4200);

    // A proper truss shape: the bar takes it, keeps its length variable and loses its hooks.
    shape->AddVar(CString("H"), 2, CString(), 10, 10, 40, 0, 0, 0);
    CVor_Steel truss;
    makeBar(truss);
    ASSERT_EQ(Steel_ApplyInput(text, truss, 1), 1);
    EXPECT_EQ(truss.getRecordId(), CSteelRecordId(113, 1));
    EXPECT_EQ(truss.getGrade(), series);
    EXPECT_EQ(truss.isHengjia(), 1);
    EXPECT_EQ(truss.m_hookLeft.m_hook, 0);
    EXPECT_EQ(truss.getVarValue(CString("L")), 4200);
    EXPECT_EQ(truss.getVarValue(CString("H")), row.height);
    EXPECT_EQ(truss.m_hengjia.m_height, row.height);
    EXPECT_EQ(truss.getBarDiameter(), float(row.single));

    // Back to an ordinary specification: the truss shape is dropped.
    ASSERT_EQ(Steel_ApplyInput(CString("C20"), truss, 1), 1);
    EXPECT_TRUE(truss.getRecordId().isNull());
    EXPECT_EQ(truss.isHengjia(), 0);
    // A diameter alone on a truss bar is refused.
    CVor_Steel again;
    makeBar(again);
    ASSERT_EQ(Steel_ApplyInput(text, again, 1), 1);
    EXPECT_EQ(Steel_ApplyInput(CString(""), again, 1), 0);
}

// The stored bar against the fixture written by this code: a version 4 bar on a version 8 shape
// part. Set KORVO_WRITE_REFERENCES to write the fixture anew after a deliberate format change.
TEST_F(SteelTest, StoredFormMatchesTheFixture)
{
    CVor_Steel bar;
    bar.setRecordId(CSteelRecordId(150, 2));
    bar.setSteel(3, 20, 0);
    bar.setSteelId(CString("L1"));
    bar.setNum(12);
    bar.setJianju(CString("150;200"));
    bar.setHookRight(hook(4));
    bar.m_lConnect.m_style = 8;
    bar.setLiaopaiNum(3);
    bar.m_ownFactors = 1;
    bar.settleComputedValues();
    const QByteArray bytes = store([&](CArchive& ar) { bar.Serialize(ar); });
    const CString path = CString(KORVO_TEST_DATA) + "/model/steel_v4.bin";
    if (std::getenv("KORVO_WRITE_REFERENCES"))
        libtest::writeAll(path, bytes);
    const QByteArray fixture = libtest::readAll(path);
    EXPECT_EQ(fixture.toHex().toStdString(), bytes.toHex().toStdString());

    CVor_Steel back;
    load(fixture, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.getRecordId(), CSteelRecordId(150, 2));
    EXPECT_EQ(back.getGrade(), 3);
    EXPECT_EQ(back.getDN(), 20.0f);
    EXPECT_EQ(back.getNum(), 12);
    EXPECT_EQ(back.getSteelId(), CString("L1"));
    EXPECT_EQ(back.JianjutoString(), CString("150;200"));
    EXPECT_EQ(back.m_hookRight.m_hook, 1);
    EXPECT_EQ(back.m_lConnect.m_style, 8);
    EXPECT_EQ(back.getLiaopaiNum(), 3u);
    EXPECT_EQ(back.m_ownFactors, 1);
    EXPECT_EQ(back.getVarValue(CString("A")), 2000);
    EXPECT_EQ(back.getVarValue(CString("B")), 800);
    // With the own factors 5 d (below 91 degrees) and 2.5 d (180): bend (20 + 100)/2*1.5707963
    // - 2*(20 + 50) = -45.752578; hook 60 + 70*1.570795 - 45 = 124.95565: 2800 - 45.752578
    // + 124.95565 = 2879.20 -> 2879.
    EXPECT_EQ(back.m_length, 2879.0f);
}
