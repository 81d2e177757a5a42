// Shape records: standard variables, stored versions, evaluation, geometry comparison, the
// detailed sketch's connection labels and single-shape files.
#include "modelrecord.h"

#include "backends.h"
#include "modellib_util.h"

#include <QFile>

#include <gtest/gtest.h>

#include <climits>

#include <memory>
#include <string>
#include <vector>

using namespace libtest;

namespace {

// Takes shape records through building, storing, loading, copying, evaluating, comparing and
// drawing, and checks the result of each step. Many records come from makeRecord, whose tag ends
// up in the middle length formula; store turns them into bytes and load reads those back, so equal
// bytes stand for equal stored state. Older layouts are put together by hand in olderRecordBytes.
// Lengths and splice counts are read only after calculateSideLen has run on the variable values.
// The tests share no records, and only the file test needs the LibFolder fixture.
std::vector<std::string> varNames(CVor_ModelRecord& r)
{
    // Keeps the order of m_vars, so comparing the result checks positions and duplicates as well
    // as names.
    std::vector<std::string> out;
    for (int i = 0; i < r.m_vars.GetSize(); ++i)
        out.push_back(r.m_vars[i]->m_text.GetString());
    return out;
}

// A record part of an older version after the shape part, written field by field.
QByteArray olderRecordBytes(CVor_ModelRecord& r, int version)
{
    // The field order is the stored format itself: the loader has no names to go by, so an
    // optional field must stand exactly where its version introduced it.
    return store([&](CArchive& ar) {
        // The qualified call writes the shape part alone; a plain Serialize would add the record
        // part that is written by hand below.
        r.CVor_ShapeModel::Serialize(ar);
        ar << version << r.m_id.mainId << r.m_id.subId << r.m_outDim;
        if (version >= 3)
            ar << 1; // kind: stirrup
        if (version >= 4)
            ar << 1; // bar group
        r.m_leftHook.Serialize(ar);
        r.m_rightHook.Serialize(ar);
        if (version >= 2)
            r.m_midConnect.Serialize(ar);
        // Version 5 ends with a count of mid connections. Zero is written here, so nothing follows
        // it.
        if (version >= 5)
            ar << 0;
    });
}

} // namespace

// Pins the defaults of a fresh record. The order of the names matters too, because makeRecord
// appends L and H behind these five.
TEST(ModelRecord, NewRecordHoldsTheStandardVariables)
{
    CVor_ModelRecord r;
    EXPECT_EQ(varNames(r), (std::vector<std::string>{"d", "lae", "lle", "la", "bhc"}));
    EXPECT_DOUBLE_EQ(r.getVar("d")->m_value, 10.0);
    for (int i = 0; i < r.m_vars.GetSize(); ++i)
        EXPECT_EQ(r.m_vars[i]->m_varType, VOR_VAR_HIDDEN);
    EXPECT_EQ(r.m_leftHook.m_hook, 0);
    EXPECT_EQ(r.m_leftHook.m_ang, 1u);
    EXPECT_EQ(r.m_leftHook.m_direct, 8u);
    EXPECT_EQ(r.m_rightHook.m_direct, 16u);
    EXPECT_EQ(r.m_midConnect.m_state, 0);
    EXPECT_EQ(r.m_outDim, 1);
    EXPECT_TRUE(r.getID().isNull());
    EXPECT_EQ(r.m_rectW, 1500);
    CVor_ModelStart s;
    EXPECT_EQ(s.m_rectW, 400);
    EXPECT_EQ(s.m_rectH, 300);
    r.setDiaVal(25);
    EXPECT_DOUBLE_EQ(r.getVar("d")->m_valueE, 25);
}

TEST(ModelRecord, ReadsEveryStoredVersion)
{
    std::unique_ptr<CVor_ModelRecord> src(makeRecord(1, CSteelRecordId(201, 7)));
    src->m_midConnect.m_style = 5;
    src->m_midConnect.m_numString = "L/1000";
    struct Case { int version; int midConnects; int kind; int group; };
    // Versions 2 to 4 store a single mid connection and no list, so loading makes a list of one
    // from it. Version 1 has none, and version 5 brings its own count, here 0. Kind and group stay
    // 0 until versions 3 and 4 store them.
    const Case cases[] = {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 1, 1, 1}, {5, 0, 1, 1}};
    for (const Case& c : cases) {
        CVor_ModelRecord r;
        r.AddMidConnect(CVor_MidConnect()); // deleted by loading
        load(olderRecordBytes(*src, c.version), [&](CArchive& ar) { r.Serialize(ar); });
        EXPECT_EQ(r.getID(), CSteelRecordId(201, 7)) << c.version;
        EXPECT_EQ(r.getMidConnectSize(), c.midConnects) << c.version;
        EXPECT_EQ(r.m_kind, c.kind) << c.version;
        EXPECT_EQ(r.m_steelGroup, c.group) << c.version;
        if (c.midConnects == 1) {
            EXPECT_TRUE(*r.m_midConnects[0] == r.m_midConnect) << c.version;
        }
        if (c.version >= 2) {
            EXPECT_EQ(r.m_midConnect.m_style, 5) << c.version;
        }
    }
    // The versions just outside 1 to 5. The reader throws a plain int, not a CArchiveException, so
    // the catch has to name int; thrown stays 0 if nothing is thrown.
    for (int bad : {0, 6}) {
        CVor_ModelRecord r;
        int thrown = 0;
        try {
            load(olderRecordBytes(*src, bad), [&](CArchive& ar) { r.Serialize(ar); });
        } catch (int e) {
            thrown = e;
        }
        EXPECT_EQ(thrown, -100) << bad;
    }
}

TEST(ModelRecord, LoadingAddsMissingStandardVariablesOnly)
{
    std::unique_ptr<CVor_ModelRecord> src(makeRecord(1));
    // Without "bhc" and "d": bhc comes back with value 0, d does not.
    for (const char* name : {"bhc", "d"}) {
        // The pointer is fetched before the loop because RemoveAt only takes it out of the array;
        // the variable itself is freed afterwards by the delete.
        CVor_Variable* v = src->getVar(name);
        for (int i = 0; i < src->m_vars.GetSize(); ++i)
            if (src->m_vars[i] == v)
                src->m_vars.RemoveAt(i);
        delete v;
    }
    CVor_ModelRecord r;
    load(store([&](CArchive& ar) { src->Serialize(ar); }), [&](CArchive& ar) { r.Serialize(ar); });
    // The restored variable goes to the end, behind L and H, and not back to its standard place.
    EXPECT_EQ(varNames(r), (std::vector<std::string>{"lae", "lle", "la", "L", "H", "bhc"}));
    EXPECT_DOUBLE_EQ(r.getVar("bhc")->m_value, 0);

    std::unique_ptr<CVor_ModelRecord> full(makeRecord(2));
    CVor_ModelRecord r2;
    load(store([&](CArchive& ar) { full->Serialize(ar); }), [&](CArchive& ar) { r2.Serialize(ar); });
    // With nothing missing, loading must not append a second set of standard variables.
    EXPECT_EQ(varNames(r2), varNames(*full));
}

TEST(ModelRecord, StoredFormSurvivesSaveLoadSave)
{
    std::unique_ptr<CVor_ModelRecord> src(makeRecord(3, CSteelRecordId(101, 4)));
    src->m_leftHook.m_hook = 1;
    src->m_kind = 1;
    src->m_steelGroup = 1;
    src->m_outDim = 0;
    CVor_MidConnect m;
    m.m_numString = "H/100";
    // Two entries make the stored count 2, which the damaged copy below relies on.
    src->AddMidConnect(m);
    src->AddMidConnect(m);
    const QByteArray first = store([&](CArchive& ar) { src->Serialize(ar); });
    CVor_ModelRecord r;
    load(first, [&](CArchive& ar) { r.Serialize(ar); });
    // Comparing bytes covers every stored field at once, including those with no check of their
    // own.
    EXPECT_EQ(store([&](CArchive& ar) { r.Serialize(ar); }), first);
    EXPECT_EQ(r.getMidConnectSize(), 2);
    EXPECT_EQ(r.m_outDim, 0);

    // A count of mid connections beyond what the bytes can hold is refused before allocating.
    QByteArray bad = first;
    // The record ends with a 4-byte count followed by the two mid connections, so stepping back
    // over both and 4 more bytes finds the count. Byte 3 is its highest one: 02 00 00 00 becomes
    // 02 00 00 7F, a huge but still positive number that a test for negative counts would let
    // through.
    const int countAt = bad.size() - 2 * int(store([&](CArchive& ar) { m.Serialize(ar); }).size()) - 4;
    bad[countAt + 3] = char(0x7F);
    CVor_ModelRecord r3;
    EXPECT_THROW(load(bad, [&](CArchive& ar) { r3.Serialize(ar); }), CArchiveException);
}

TEST(ModelRecord, CopyTakesTheRecordButNotTheBarsState)
{
    std::unique_ptr<CVor_ModelRecord> src(makeRecord(2, CSteelRecordId(101, 8)));
    src->m_rightHook.m_hook = 1;
    src->m_kind = 1;
    src->m_midConnect.m_len = 35;
    CVor_MidConnect m;
    m.m_len = 40;
    src->AddMidConnect(m);
    src->setDN(25.0f);
    CVor_Connect end;
    // The record only points at this local object and must not delete it.
    src->m_leftConnect = &end;

    CVor_ModelRecord copy(src.get());
    EXPECT_EQ(copy.getID(), CSteelRecordId(101, 8));
    EXPECT_EQ(copy.haveHookRight(), 1);
    EXPECT_EQ(copy.m_kind, 1);
    EXPECT_EQ(copy.m_midConnect.m_len, 35);
    ASSERT_EQ(copy.getMidConnectSize(), 1);
    // The list is copied deeply. Shared pointers would tie the copy to the lifetime of the
    // source's entries.
    EXPECT_NE(copy.m_midConnects[0], src->m_midConnects[0]);
    EXPECT_EQ(copy.m_midConnects[0]->m_len, 40);
    EXPECT_EQ(copy.m_leftConnect, nullptr);
    EXPECT_FLOAT_EQ(copy.m_dn, 10.0f);
    // Still the same shape, although diameter and end connection were not copied: isSame does not
    // count them.
    EXPECT_EQ(copy.isSame(src.get()), 1);

    // Variable values come from the first namesake; the others keep theirs.
    CVor_VariableArray source;
    // Two variables named L, 1500 first and 999 second; a loop that let later matches overwrite
    // would end at 999.
    for (double v : {1500.0, 999.0}) {
        auto* var = new CVor_Variable;
        var->m_text = "L";
        var->m_value = var->m_valueE = v;
        var->m_formula = "H*2";
        source.Add(var);
    }
    copy.SetVarValue(&source);
    EXPECT_DOUBLE_EQ(copy.getVar("L")->m_value, 1500);
    EXPECT_EQ(copy.getVar("L")->m_formula, CString("H*2"));
    EXPECT_DOUBLE_EQ(copy.getVar("H")->m_value, 200);
    // The array holds bare pointers, so the test frees the variables it made.
    for (int i = 0; i < source.GetSize(); ++i)
        delete source[i];
}

TEST(ModelRecord, MidConnectSizeKeepsTheLastOnes)
{
    CVor_ModelRecord r;
    for (int len : {10, 20, 30}) {
        CVor_MidConnect m;
        m.m_len = len;
        r.AddMidConnect(m);
    }
    // Shrinking drops entries from the front: of 10, 20, 30 only 30 is left. Growing again adds
    // fresh entries behind it.
    r.setMidConnectSize(1);
    ASSERT_EQ(r.getMidConnectSize(), 1);
    EXPECT_EQ(r.m_midConnects[0]->m_len, 30);
    r.setMidConnectSize(3);
    ASSERT_EQ(r.getMidConnectSize(), 3);
    EXPECT_EQ(r.m_midConnects[2]->m_autoCal, 0);
}

TEST(ModelRecord, EvaluatesVariablesSidesAndSpliceCounts)
{
    std::unique_ptr<CVor_ModelRecord> r(makeRecord(5));
    r->getVar("H")->m_formula = "L/5"; // editable with a formula: computed in order
    // S uses H, which is itself computed from L, so it has to be added after both for evaluation
    // in order.
    r->AddVar("S", 1, "L+H", 0, 0, 10, 0, 0, 0);
    r->m_midConnect.m_state = 1;
    r->m_midConnect.m_numString = "S/400";
    r->getVar("L")->m_valueE = 2005;
    // Selector 0 takes m_value, so L is 1005: H = 1005 / 5 = 201, S = 1005 + 201 = 1206, the count
    // 1206 / 400 = 3.015 becomes 3, and the middle side L+5 is 1010.
    r->calculateSideLen(0);
    EXPECT_DOUBLE_EQ(r->getVar("H")->m_value, 201);
    EXPECT_DOUBLE_EQ(r->getVar("S")->m_value, 1206);
    EXPECT_EQ(r->m_midConnect.m_num, 3);
    EXPECT_EQ(r->m_sides[0]->m_length, 201);
    EXPECT_EQ(r->m_sides[1]->m_length, 1010);
    // Selector 1 reads the upper value of L, which has no formula and keeps its range.
    r->calculateSideLen(1);
    // Now L counts as 2005, giving 2005 + 5 = 2010. H stays at 201 and does not become 2005 / 5 =
    // 401, so a variable with a formula still follows the lower value of L.
    EXPECT_EQ(r->m_sides[1]->m_length, 2010);
    EXPECT_EQ(r->m_sides[0]->m_length, 201);
}

TEST(ModelRecord, LengthsBeyondTheIntRangeAreClampedNotWrapped)
{
    std::unique_ptr<CVor_ModelRecord> r(makeRecord(5));
    r->getVar("H")->m_formula = "L/5";
    r->m_midConnect.m_state = 1;
    r->m_midConnect.m_numString = "0-L";
    // H becomes 2e11 and the count -1e12, both outside int. Converting such a double directly is
    // undefined in C++, so the limit must be applied before the cast.
    r->getVar("L")->m_value = r->getVar("L")->m_valueE = 1e12;
    r->calculateSideLen(0);
    EXPECT_EQ(r->m_sides[0]->m_length, INT_MAX);
    EXPECT_EQ(r->m_sides[1]->m_length, INT_MAX);
    EXPECT_EQ(r->m_midConnect.m_num, INT_MIN);
}

TEST(ModelRecord, ComparesBarGeometryForwardsAndBackwards)
{
    // The three lists must be equally long. Side 0 has no bend before it, hence its turn and angle
    // of 0.
    auto chain = [](CVor_ModelRecord& r, std::vector<int> lengths, std::vector<int> turns, std::vector<double> angles) {
        for (size_t i = 0; i < lengths.size(); ++i) {
            auto* s = new CVor_Side;
            s->m_type = VOR_CURVE_LINE;
            s->m_length = lengths[i];
            s->m_turn = turns[i];
            s->m_angle = angles[i];
            r.m_sides.Add(s);
        }
    };
    CVor_ModelRecord a, inverted, reversed, other;
    // The bends read the same from both ends, so a and reversed differ only in the order of their
    // lengths.
    chain(a, {100, 200, 300, 400}, {0, 1, -1, 1}, {0, 90, 45, 90});
    chain(inverted, {100, 200, 300, 400}, {0, -1, 1, -1}, {0, 90, 45, 90});
    // The same bar listed from its end: the bend of side i moves to side n - i.
    chain(reversed, {400, 300, 200, 100}, {0, 1, -1, 1}, {0, 90, 45, 90});
    chain(other, {100, 200, 300, 400}, {0, 1, 1, 1}, {0, 90, 45, 90});
    // Flipping every turn gives the mirrored bar, which counts as equal. In other only the middle
    // bend is flipped, which is a different bar in either direction.
    EXPECT_EQ(a.CompareReal(&inverted), 1);
    EXPECT_EQ(a.CompareReal(&other), 0);
    EXPECT_EQ(a.CompareReal(&reversed), 0);
    EXPECT_EQ(a.CompareRealReverse(&reversed), 1);
    EXPECT_EQ(reversed.CompareRealReverse(&a), 1);
    EXPECT_EQ(a.CompareRealReverse(&other), 0);
    CVor_ModelRecord empty1, empty2;
    EXPECT_EQ(empty1.CompareReal(&empty2), 1);
}

TEST(ModelRecord, SleeveLabelShowsTheOtherDiameterWhenItDiffers)
{
    struct Case { float other; bool secondLine; };
    // The record's diameter is 10: a difference of 1.5 brings the extra line, a difference of
    // exactly 1.0 does not.
    for (const Case& c : {Case{11.5f, true}, Case{11.0f, false}}) {
        std::unique_ptr<CVor_ModelRecord> r(makeRecord(1));
        r->setDN(10.0f);
        CVor_Connect end;
        end.m_style = VOR_CONNECT_TAPER_THREAD;
        end.m_dnOrther = c.other;
        r->m_rightConnect = &end;
        CRecordDC dc;
        CRect rect(0, 0, 1500, 300);
        r->DrawEx(&dc, 0, 0xFF, 0, 0xFF0000, 0, 0, 0, &rect, 1, 1, 1.0);
        int arrows = 0, threads = 0;
        // The recording DC keeps the drawing calls, so the label is checked by its text and not by
        // pixels. Either arrow is accepted, and the thread mark must appear once in both cases.
        for (const std::string& t : dc.RecordsOf({"TextOut"})) {
            if (t.find(u8"→") != std::string::npos || t.find(u8"←") != std::string::npos)
                ++arrows;
            if (t.find(u8"锥") != std::string::npos)
                ++threads;
        }
        EXPECT_EQ(threads, 1) << c.other;
        EXPECT_EQ(arrows, c.secondLine ? 1 : 0) << c.other;
    }
}

TEST_F(LibFolder, SingleShapeFileRoundTripAndFailures)
{
    const CString dir = cs(korvo_test::freshDir("stl")) + "/";
    const CString path = dir + "shape.stl";
    std::unique_ptr<CVor_ModelRecord> src(makeRecord(9, CSteelRecordId(205, 3)));
    ASSERT_EQ(src->saveFile(path), 1);
    const QByteArray bytes = readAll(path);
    // The file is the bare stored form, with no header or trailer around it.
    EXPECT_EQ(bytes, store([&](CArchive& ar) { src->Serialize(ar); }));

    CVor_ModelRecord r;
    ASSERT_EQ(r.readFile(path), 1);
    EXPECT_EQ(r.getID(), CSteelRecordId(205, 3));
    const CString again = dir + "again.stl";
    ASSERT_EQ(r.saveFile(again), 1);
    EXPECT_EQ(readAll(again), bytes);

    // Saving over a longer file leaves exactly the record.
    writeAll(again, QByteArray(bytes.size() * 3, 'x'));
    ASSERT_EQ(r.saveFile(again), 1);
    EXPECT_EQ(readAll(again), bytes);

    // A missing file: nothing read, nothing made.
    const CString missing = dir + "missing.stl";
    EXPECT_EQ(r.readFile(missing), 0);
    EXPECT_FALSE(exists(missing));
    EXPECT_EQ(r.readFile("a.stl"), 0);

    // A truncated file: an error, the record as it was.
    const CString cut = dir + "cut.stl";
    // Only the tail is missing, so shape and id can still be read before the error. Loading
    // straight into the record would already have replaced L+4 and the id by then.
    writeAll(cut, bytes.left(bytes.size() - 7));
    std::unique_ptr<CVor_ModelRecord> keep(makeRecord(4, CSteelRecordId(101, 2)));
    EXPECT_EQ(keep->readFile(cut), 0);
    EXPECT_EQ(keep->getID(), CSteelRecordId(101, 2));
    EXPECT_EQ(keep->m_sides[1]->m_lengthFormula, CString("L+4"));

    // An empty file is damaged as a cut one is.
    const CString empty = dir + "empty.stl";
    writeAll(empty, QByteArray());
    EXPECT_EQ(keep->readFile(empty), 0);
    EXPECT_EQ(keep->getID(), CSteelRecordId(101, 2));
    EXPECT_EQ(keep->m_sides[1]->m_lengthFormula, CString("L+4"));

    // A read-only file is not replaced.
    QFile::setPermissions(Vor_ToQString(again), QFile::ReadOwner);
    EXPECT_EQ(src->saveFile(again), 0);
    // Gives the write permission back so that no read-only file stays behind in the test folder.
    QFile::setPermissions(Vor_ToQString(again), QFile::ReadOwner | QFile::WriteOwner);
}
