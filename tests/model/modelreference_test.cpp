// The bar's shape part: binding to a shape, copying, splices and the stored form with the
// completion steps of older versions.
#include "armix_util.h"

#include "SetrixInfo.h"
#include "backends.h"
#include "modelpicture.h"

#include <QImage>

using namespace bartest;
using libtest::load;
using libtest::store;

namespace {

const CSteelRecordId kGroupShape(109, 1);

class ModelReferenceTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        // A bar-group shape (main id 109) of kind 1 with a default splice of style 5 and two splices.
        CVor_ModelRecord* r = addShape(kGroupShape, {side("A")}, {{"A", 2000}}, 1);
        r->m_steelGroup = 1;
        r->m_midConnect.m_style = 5;
        CVor_MidConnect s;
        s.m_style = 6;
        r->AddMidConnect(s);
        r->AddMidConnect(s);
        r->m_leftHook = hook(4);
        r->m_rightHook = hook(1);
    }

    // The stored form of a reference as a given version writes it: one variable "A" of 2500, the
    // stored default splice of style 4 and one splice of style 7.
    static QByteArray storedForm(int version, CSteelRecordId id, bool withLa)
    {
        return store([&](CArchive& ar) {
            ar << version << id.mainId << id.subId;
            CVor_Hook left = hook(2), right;
            left.Serialize(ar);
            right.Serialize(ar);
            if (version >= 2) {
                CVor_Connect l, r;
                l.m_style = 7;
                l.Serialize(ar);
                r.Serialize(ar);
            }
            if (version >= 4) {
                CVor_MidConnect m;
                m.m_style = 4;
                m.Serialize(ar);
            }
            ar << 0 /*outer*/ << 0 /*process*/ << 1 /*actual*/ << 3 /*group*/ << 0 /*multi*/;
            if (version >= 5)
                ar << 0; // kind
            if (version >= 6)
                ar << 0; // group flag
            if (version >= 3)
                ar << 2; // mirror
            CVor_Variable a;
            a.m_text = "A";
            a.m_value = a.m_valueE = 2500;
            CVor_Variable la;
            la.m_text = "la";
            la.m_varType = 0;
            la.m_value = 12;
            ar << (withLa ? 2 : 1);
            a.Serialize(ar);
            if (withLa)
                la.Serialize(ar);
            if (version >= 7) {
                CVor_MidConnect s;
                s.m_style = 7;
                ar << 1;
                s.Serialize(ar);
            }
            if (version >= 8)
                ar << 0;
        });
    }
};

} // namespace

TEST_F(ModelReferenceTest, BindingTakesTheShapeDefaults)
{
    CVor_ModelReference ref(0u);
    ref.setRecordId(kGroupShape);
    EXPECT_EQ(ref.m_kind, 1);
    EXPECT_EQ(ref.isGuJin(), 1);
    EXPECT_EQ(ref.m_steelGroup, 1);
    EXPECT_EQ(ref.m_midConnect.m_style, 5);
    ASSERT_EQ(ref.m_midConnects.GetSize(), 2);
    EXPECT_EQ(ref.m_midConnects[0]->m_style, 6);
    EXPECT_EQ(ref.m_hookLeft.m_hook, 1);
    EXPECT_EQ(ref.m_hookRight.m_ang, unsigned(VOR_HOOK_90));

    // A shape without a start hook leaves the bar's hooks as they were.
    addShape(CSteelRecordId(150, 3), {side("L")}, {{"L", 1000}});
    CVor_ModelReference other(0u);
    other.setHookRight(hook(2));
    other.setRecordId(CSteelRecordId(150, 3));
    EXPECT_EQ(other.m_hookRight.m_hook, 1);
    EXPECT_EQ(other.m_hookRight.m_ang, unsigned(VOR_HOOK_135));
    EXPECT_EQ(other.m_midConnects.GetSize(), 0);

    // An unknown system id gives no record, an unknown user id the placeholder.
    CVor_ModelReference missing(0u);
    missing.setRecordId(CSteelRecordId(260, 9));
    ASSERT_NE(missing.m_record, nullptr);
    EXPECT_EQ(missing.m_record->getSideArraySize(), 0);
    CVor_ModelReference start(1u);
    start.setRecordId(CSteelRecordId(150, 77));
    EXPECT_EQ(start.m_record, nullptr);
}

TEST_F(ModelReferenceTest, DimensionSettingDecidesNewBindings)
{
    CVor_ModelReference before(0u);
    before.setRecordId(CSteelRecordId(109, 1)); // kind 1: stirrup setting
    EXPECT_EQ(before.m_outDim, 1);
    Setrix_Settings().calc[1].dimType = 1;
    CVor_ModelReference after(0u);
    after.setRecordId(CSteelRecordId(109, 1));
    EXPECT_EQ(after.m_outDim, 0);
    EXPECT_EQ(before.m_outDim, 1);
}

TEST_F(ModelReferenceTest, Splices)
{
    CVor_ModelReference ref(0u);
    ref.getSecendMidConnect();
    EXPECT_EQ(ref.m_midConnects.GetSize(), 2);
    ref.setMidConnectDingChi(12000);
    EXPECT_EQ(ref.m_midConnects[1]->m_dingChi, 12000);
    ref.clearMidConnectArray();
    EXPECT_EQ(ref.m_midConnects.GetSize(), 0);
    EXPECT_NE(ref.getFirstMidConnect(), nullptr);
    EXPECT_EQ(ref.m_midConnects.GetSize(), 1);
}

TEST_F(ModelReferenceTest, CopyKeepsOwnVariablesAndSplices)
{
    CVor_ModelReference a(0u);
    a.setRecordId(kGroupShape);
    a.setVarValue(CString("A"), 3100.0);
    a.Mirror(1);
    CVor_ModelReference b(0u);
    b.set(&a);
    EXPECT_EQ(b.getRecordId(), kGroupShape);
    EXPECT_EQ(b.m_record, a.m_record);
    EXPECT_EQ(b.getVarValue(CString("A")), 3100);
    EXPECT_NE(b.getVar(CString("A")), a.getVar(CString("A")));
    EXPECT_EQ(b.getMirror(), 1u);
    EXPECT_EQ(b.m_midConnects.GetSize(), 2);
    b.set(&b); // onto itself: nothing lost
    EXPECT_EQ(b.getVarValue(CString("A")), 3100);
}

// The current stored form, byte by byte: version 8, the id, the hooks, the connections, the default
// splice, eight ints, the variables, the splices and the embedded-record flag.
TEST_F(ModelReferenceTest, StoredFormVersion8)
{
    CVor_ModelReference ref(0u);
    ref.setRecordId(kGroupShape);
    ref.setVarValue(CString("A"), 2600.0);
    const QByteArray bytes = store([&](CArchive& ar) { ref.Serialize(ar); });

    const QByteArray expected = store([&](CArchive& ar) {
        ar << 8 << 109 << 1;
        ref.m_hookLeft.Serialize(ar);
        ref.m_hookRight.Serialize(ar);
        ref.m_lConnect.Serialize(ar);
        ref.m_rConnect.Serialize(ar);
        ref.m_midConnect.Serialize(ar);
        ar << 1 /*outer*/ << 1 /*process*/ << 0 /*actual*/ << 1 /*group*/ << 0 /*multi*/ << 1 /*kind*/
           << 1 /*group flag*/ << 0 /*mirror*/;
        ar << ref.m_varArray.GetSize();
        for (int i = 0; i < ref.m_varArray.GetSize(); ++i)
            ref.m_varArray[i]->Serialize(ar);
        ar << 2;
        ref.m_midConnects[0]->Serialize(ar);
        ref.m_midConnects[1]->Serialize(ar);
        ar << 0;
    });
    EXPECT_EQ(bytes.toHex().toStdString(), expected.toHex().toStdString());
    EXPECT_EQ(bytes.left(12).toHex(), QByteArray("080000006d00000001000000"));

    // Save, load, save: the same bytes.
    CVor_ModelReference back(0u);
    load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(store([&](CArchive& ar) { back.Serialize(ar); }).toHex(), bytes.toHex());
    EXPECT_EQ(back.getVarValue(CString("A")), 2600);
}

// Each older version reads its fields and completes the rest from the shape.
TEST_F(ModelReferenceTest, OlderVersionsComplete)
{
    struct Case
    {
        int version;
        int midStyle;    // default splice after loading
        int kind;        // calculation kind after loading
        int group;       // group flag after loading
        int splices;     // number of splices after loading
        int firstSplice; // style of the first
        int leftStyle;   // start connection style
        unsigned mirror;
    } cases[] = {
        // v1: no connections, default splice, kind and group from the shape; one splice from the
        // default splice; no mirror field.
        {1, 5, 1, 1, 1, 5, 0, 0},
        {2, 5, 1, 1, 1, 5, 7, 0},
        {3, 5, 1, 1, 1, 5, 7, 2},
        // v4 stores the default splice.
        {4, 4, 1, 1, 1, 4, 7, 2},
        // v5 stores the kind, the group flag still comes from the shape.
        {5, 4, 0, 1, 1, 4, 7, 2},
        // v6 stores both.
        {6, 4, 0, 0, 1, 4, 7, 2},
        // v7 of a 109 shape: the shape's two splices replace the one stored (the stored group flag
        // 0 does not matter for main id 109).
        {7, 4, 0, 0, 2, 6, 7, 2},
        // v8 keeps what it stored.
        {8, 4, 0, 0, 1, 7, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CVor_ModelReference ref(0u);
        load(storedForm(c.version, kGroupShape, false), [&](CArchive& ar) { ref.Serialize(ar); });
        EXPECT_EQ(ref.getRecordId(), kGroupShape);
        EXPECT_EQ(ref.m_midConnect.m_style, c.midStyle);
        EXPECT_EQ(ref.m_kind, c.kind);
        EXPECT_EQ(ref.m_steelGroup, c.group);
        ASSERT_EQ(ref.m_midConnects.GetSize(), c.splices);
        EXPECT_EQ(ref.m_midConnects[0]->m_style, c.firstSplice);
        EXPECT_EQ(ref.m_lConnect.m_style, c.leftStyle);
        EXPECT_EQ(ref.getMirror(), c.mirror);
        EXPECT_EQ(ref.m_outDim, 0);
        EXPECT_EQ(ref.m_actualMeasure, 1);
        EXPECT_EQ(ref.m_multiGroup, 3);
        // The anchorage and lap variables are appended after the stored one, in this order.
        ASSERT_EQ(ref.m_varArray.GetSize(), 5);
        const char* names[] = {"A", "lle", "lae", "la", "bhc"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ref.m_varArray[i]->m_text, CString(names[i]));
        EXPECT_EQ(ref.m_varArray[3]->m_varType, 0);
        EXPECT_EQ(ref.m_varArray[3]->m_value, 0);
    }

    // A bar that has "la" keeps it and gets only the missing ones.
    CVor_ModelReference withLa(0u);
    load(storedForm(8, kGroupShape, true), [&](CArchive& ar) { withLa.Serialize(ar); });
    ASSERT_EQ(withLa.m_varArray.GetSize(), 5);
    EXPECT_EQ(withLa.m_varArray[1]->m_text, CString("la"));
    EXPECT_EQ(withLa.m_varArray[1]->m_value, 12);
    EXPECT_EQ(withLa.m_varArray[4]->m_text, CString("bhc"));
}

TEST_F(ModelReferenceTest, UnknownVersionsAndDamagedCountsFail)
{
    for (int version : {0, 9}) {
        QByteArray bytes = storedForm(8, kGroupShape, false);
        bytes[0] = char(version);
        CVor_ModelReference ref(0u);
        try {
            load(bytes, [&](CArchive& ar) { ref.Serialize(ar); });
            ADD_FAILURE() << "version " << version << " loaded";
        } catch (int code) {
            EXPECT_EQ(code, -100);
        }
    }
    // A variable count beyond the bytes left is a format error, not an allocation.
    QByteArray bytes = store([&](CArchive& ar) {
        ar << 1 << 150 << 1;
        CVor_Hook h;
        h.Serialize(ar);
        h.Serialize(ar);
        ar << 1 << 1 << 0 << 1 << 0 << 0x7FFFFFFF;
    });
    CVor_ModelReference ref(0u);
    EXPECT_THROW(load(bytes, [&](CArchive& ar) { ref.Serialize(ar); }), CArchiveException);
}

// A user-library shape is embedded when the user's setting asks for it, and later library edits do
// not reach the bar.
TEST_F(ModelReferenceTest, UserShapesAreEmbedded)
{
    const CSteelRecordId userId(205, 1);
    CVor_ModelRecord* lib = addShape(userId, {side("L")}, {{"L", 1500}});
    CVor_ModelReference ref(0u);
    ref.setRecordId(userId);
    ASSERT_NE(ref.m_ownRecord, nullptr);
    EXPECT_EQ(ref.m_record, ref.m_ownRecord);
    lib->m_sides[0]->m_lengthFormula = "L*2";
    EXPECT_EQ(ref.m_record->m_sides[0]->m_lengthFormula, CString("L"));

    const QByteArray bytes = store([&](CArchive& ar) { ref.Serialize(ar); });
    CVor_ModelReference back(0u);
    load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_NE(back.m_ownRecord, nullptr);
    EXPECT_EQ(back.m_record->m_sides[0]->m_lengthFormula, CString("L"));

    // With the setting off, the bar follows the library.
    Info_UserCustomSetSteelRecordType(1);
    CVor_ModelReference follows(0u);
    follows.setRecordId(userId);
    EXPECT_EQ(follows.m_ownRecord, nullptr);
    EXPECT_EQ(follows.m_record, lib);
}

TEST_F(ModelReferenceTest, StartReferenceStoredForm)
{
    CVor_SteelStartReference ref;
    ref.m_recordId = CSteelRecordId(101, 2);
    auto* v = new CVor_Variable;
    v->m_text = "a";
    v->m_value = 40;
    ref.m_varArray.Add(v);
    const QByteArray bytes = store([&](CArchive& ar) { ref.Serialize(ar); });
    const QByteArray expected = store([&](CArchive& ar) {
        ar << 1 << 101 << 2 << 1;
        v->Serialize(ar);
    });
    EXPECT_EQ(bytes.toHex().toStdString(), expected.toHex().toStdString());
    CVor_SteelStartReference back;
    load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.getRecordId(), CSteelRecordId(101, 2));
    EXPECT_EQ(back.getVarValue(CString("a")), 40);
    QByteArray bad = bytes;
    bad[0] = 2;
    CVor_SteelStartReference other;
    EXPECT_THROW(load(bad, [&](CArchive& ar) { other.Serialize(ar); }), int);
}

// Drawing pushes the bar's values, hooks and state into the shared shape for that draw only: a bar
// drawn after another looks as if it were drawn first.
TEST_F(ModelReferenceTest, DrawingLeavesNothingOnTheSharedShape)
{
    addShape(CSteelRecordId(150, 4), {side("A"), side("B", "90")}, {{"A", 1000}, {"B", 400}});
    CRect rect(0, 0, 1500, 300);
    auto drawn = [&](CVor_Armix& bar) {
        CRecordDC dc;
        bar.Draw(&dc, 0, 0x0000FF, 0, 0, 0, 0, &rect, 1, 1.0);
        return dc.Records();
    };
    CVor_Armix plain;
    plain.setRecordId(CSteelRecordId(150, 4));
    const auto first = drawn(plain);
    ASSERT_FALSE(first.empty());

    CVor_Armix other;
    other.setRecordId(CSteelRecordId(150, 4));
    other.setProcess(0);           // drawn dashed
    other.setHookLeft(hook(4));
    other.setVarValue(CString("A"), 2500.0);
    other.m_lConnect.m_style = 8;
    const auto second = drawn(other);
    EXPECT_NE(second, first);
    EXPECT_EQ(drawn(plain), first);

    CVor_ModelRecord* shape = plain.m_record;
    EXPECT_EQ(shape->m_leftHook.m_hook, 0);
    EXPECT_EQ(shape->m_leftConnect, nullptr);
    EXPECT_EQ(shape->m_rightConnect, nullptr);
    for (int i = 0; i < shape->m_sides.GetSize(); ++i)
        EXPECT_EQ(shape->m_sides[i]->m_lineStyle, 0u);
    // A bar bound afterwards does not take over the other bar's hook.
    CVor_Armix later;
    later.setRecordId(CSteelRecordId(150, 4));
    EXPECT_EQ(later.m_hookLeft.m_hook, 0);
    // The last draw is remembered for hit tests.
    EXPECT_EQ(plain.m_rect.Width(), 1500);
    EXPECT_GT(plain.getScale(), 0);
}

// A bar that held an embedded shape and is set from a bar without one shows the other's shape.
TEST_F(ModelReferenceTest, CopyDropsAFormerEmbeddedShape)
{
    const CSteelRecordId userId(205, 2);
    addShape(userId, {side("L")}, {{"L", 1500}});
    CVor_ModelReference embedded(0u);
    embedded.setRecordId(userId);
    ASSERT_NE(embedded.m_ownRecord, nullptr);
    // Stored and loaded, the bar keeps its copy under a system id too (a shape moved between parts).
    QByteArray bytes = store([&](CArchive& ar) { embedded.Serialize(ar); });
    bytes[4] = char(150); // main id 205 -> 150
    CVor_ModelReference loaded(0u);
    load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    ASSERT_NE(loaded.m_ownRecord, nullptr);

    CVor_ModelReference plain(0u);
    plain.setRecordId(kGroupShape);
    loaded.set(&plain);
    EXPECT_EQ(loaded.m_ownRecord, nullptr);
    EXPECT_EQ(loaded.getRecord(), plain.m_record);
    EXPECT_EQ(loaded.getRecordId(), kGroupShape);
}

TEST_F(ModelReferenceTest, PictureOfABarShowsItsShapeOnWhite)
{
    addShape(CSteelRecordId(150, 5), {side("A"), side("B", "90")}, {{"A", 1000}, {"B", 400}});
    CVor_Armix bar;
    bar.setRecordId(CSteelRecordId(150, 5));
    CBitmap bitmap;
    ModelRecordToBitmap(bitmap, static_cast<CVor_ModelReference*>(nullptr), 300, 100, nullptr, 0);
    EXPECT_EQ(SaveBitmapToFile(&bitmap, "/tmp/none.bmp"), 0);

    ModelRecordToBitmap(bitmap, &bar, 300, 100, nullptr, 0);
    ASSERT_EQ(bitmap.GetBitmapDimension(), CSize(300, 100));
    const QString path = korvo_test::freshDir("barpicture") + QStringLiteral("/bar.bmp");
    ASSERT_EQ(SaveBitmapToFile(&bitmap, Vor_FromQString(path)), 1);
    const QImage img = QImage(path, "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(300, 100));
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110)
                ++red;
        }
    EXPECT_GT(red, 20); // the sides are drawn in the side colour
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
}
