// Shape libraries: numbering, library files, the truss sub-library, backups, imports and the
// tables of records in use.
#include "modellib.h"

#include "modellib_util.h"
#include "modelreference.h"
#include "modeluse.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace libtest;

namespace {

// Gives the records consecutive tags from firstTag on, where the tag decides the shape: equal tags
// make equal shapes. For example, subLib(201, {1, 2}, 10) holds 201-1 with tag 10 and 201-2 with
// tag 11, whose length formula is "L+11". The caller owns the result until it is added to a
// library.
CVor_ModelRecordSubLib* subLib(int mainId, std::vector<int> subIds, int firstTag = 0)
{
    auto* sub = new CVor_ModelRecordSubLib("sub");
    sub->m_mainId = mainId;
    int tag = firstTag;
    for (int s : subIds)
        sub->m_records.Add(makeRecord(tag++, CSteelRecordId(mainId, s)));
    return sub;
}

// The ids come in stored order, not sorted, so the tests can also see where a record was inserted.
std::vector<int> subIds(CVor_ModelRecordSubLib* sub)
{
    std::vector<int> out;
    for (int i = 0; i < sub->m_records.GetSize(); ++i)
        out.push_back(sub->m_records[i]->m_id.subId);
    return out;
}

// Like subIds(), this keeps the stored order and any duplicates, which the sorting and merging
// tests depend on.
std::vector<int> mainIds(CVor_ModelRecordSubLibArray* array)
{
    std::vector<int> out;
    for (int i = 0; i < array->GetSize(); ++i)
        out.push_back((*array)[i]->m_mainId);
    return out;
}

// Gives the bytes saveLib() would write for the part, without touching a file. Comparing them
// before and after a failed call shows that nothing in the part has changed.
QByteArray partBytes(CVor_ModelRecordMainLib& lib, int part)
{
    return store([&](CArchive& ar) { lib.Serialize(ar, part); });
}

// A user part with sub-libraries 201 (records 1, 2) and 202 (record 1).
void fillUser(CVor_ModelRecordMainLib& lib)
{
    // Tags 10, 11 and 20 make three different shapes, so none of these records is merged with
    // another as an equal shape.
    lib.m_useLibs.Add(subLib(201, {1, 2}, 10));
    lib.m_useLibs.Add(subLib(202, {1}, 20));
}

} // namespace

// --- Numbering ----------------------------------------------------------------------------------------

TEST(ModelLibNumbering, NewSubLibraryTakesTheFirstFreeMainId)
{
    struct Case { int part; std::vector<int> existing; int expected; };
    // Part 0 numbers from 201 and part 1 from 101. With 201, 202 and 204 present, the gap 203 is
    // filled before 205 is considered.
    const Case cases[] = {
        {0, {201, 202, 204}, 203}, {1, {}, 101}, {0, {}, 201}, {1, {101, 102}, 103},
        {0, {202, 201}, 203}, // unsorted: never a main id that is already there
    };
    for (const Case& c : cases) {
        CVor_ModelRecordMainLib lib;
        for (int id : c.existing)
            lib.partArray(c.part)->Add(subLib(id, {}));
        CVor_ModelRecordSubLib* sub = lib.AddNewSubLib("new", c.part);
        EXPECT_EQ(sub->MainId(), c.expected);
        EXPECT_EQ(lib.partArray(c.part)->GetSize(), int(c.existing.size()) + 1);
    }
}

TEST(ModelLibNumbering, AddCopyTakesTheSmallestFreeSubIdOrTheEqualShape)
{
    // The records 1, 2 and 4 get the tags 0, 1 and 2. Tag 99 is therefore a new shape and takes
    // the gap at 3, while tag 1 below equals record 2.
    std::unique_ptr<CVor_ModelRecordSubLib> sub(subLib(205, {1, 2, 4}));
    std::unique_ptr<CVor_ModelRecord> fresh(makeRecord(99));
    EXPECT_EQ(sub->Add_Copy(fresh.get()), CSteelRecordId(205, 3));
    EXPECT_EQ(sub->m_records.GetSize(), 4);
    // A shape equal to record 2 gives its id and adds nothing.
    std::unique_ptr<CVor_ModelRecord> same(makeRecord(1));
    EXPECT_EQ(sub->Add_Copy(same.get()), CSteelRecordId(205, 2));
    EXPECT_EQ(sub->m_records.GetSize(), 4);
    EXPECT_EQ(sub->Add_Copy(nullptr), CSteelRecordId::Null());
    EXPECT_EQ(sub->getModel(CSteelRecordId(205, 3))->m_sides[1]->m_lengthFormula, CString("L+99"));
    // The lookup compares the main id as well, so sub id 3 under another main id is not found.
    EXPECT_EQ(sub->getModel(CSteelRecordId(206, 3)), nullptr);
    sub->delete_Copy(CSteelRecordId(205, 2));
    // Record 3 was appended at the end although its number filled a gap, so deleting record 2
    // leaves the order 1, 4, 3.
    EXPECT_EQ(subIds(sub.get()), (std::vector<int>{1, 4, 3}));
}

TEST(ModelLibNumbering, CopyRenumbersAndDropsEqualShapes)
{
    std::unique_ptr<CVor_ModelRecordSubLib> src(subLib(210, {1, 5, 9}));
    // The copy keeps the main id but numbers the records afresh, so 1, 5, 9 become 1, 2, 3.
    CVor_ModelRecordSubLib copy(src.get());
    EXPECT_EQ(copy.MainId(), 210);
    EXPECT_EQ(subIds(&copy), (std::vector<int>{1, 2, 3}));
    src->m_records.Add(makeRecord(0, CSteelRecordId(210, 12))); // equal to record 1
    // copy() replaces what the target held before. Appending would give more than three records,
    // and so would keeping the new record 12, whose shape equals record 1.
    copy.copy(src.get());
    EXPECT_EQ(subIds(&copy), (std::vector<int>{1, 2, 3}));
    copy.changeMainId(230);
    // Changing the main id must reach the ids stored in the records too, or lookups under the new
    // id would miss them.
    EXPECT_EQ(copy.getModelArray()->GetAt(2)->m_id, CSteelRecordId(230, 3));

    CVor_ModelRecordLib flat;
    std::unique_ptr<CVor_ModelRecord> a(makeRecord(1, CSteelRecordId(201, 1)));
    std::unique_ptr<CVor_ModelRecord> b(makeRecord(2, CSteelRecordId(201, 1)));
    // The flat library keeps an id that is free. The second record has another shape under the
    // same id, so it is moved to 201-401. Adding the first shape again finds it by equality and
    // gives 201-1 once more.
    EXPECT_EQ(flat.Add_Copy(a.get()), CSteelRecordId(201, 1));
    EXPECT_EQ(flat.Add_Copy(b.get()), CSteelRecordId(201, 401));
    EXPECT_EQ(flat.Add_Copy(a.get()), CSteelRecordId(201, 1));
    EXPECT_EQ(flat.getModel(CSteelRecordId(201, 401))->m_sides[1]->m_lengthFormula, CString("L+2"));
}

TEST(ModelLibNumbering, SortIsStableByMainId)
{
    CVor_ModelRecordMainLib lib;
    for (int id : {205, 201, 203, 201})
        lib.m_useLibs.Add(subLib(id, {}));
    // Two sub-libraries share main id 201. The pointer to the earlier one lets the test see that
    // sorting keeps their order.
    CVor_ModelRecordSubLib* first201 = lib.m_useLibs[1];
    lib.sortSubLib(0);
    EXPECT_EQ(mainIds(&lib.m_useLibs), (std::vector<int>{201, 201, 203, 205}));
    EXPECT_EQ(lib.m_useLibs[0], first201);
    EXPECT_EQ(lib.removeSubLib(first201, 0), 1);
    // The pointer is no longer in the list, so nothing is removed and the result is 0. A null
    // pointer gives the same.
    EXPECT_EQ(lib.removeSubLib(first201, 0), 0);
    EXPECT_EQ(lib.removeSubLib(0, 0), 0);
}

// --- The truss sub-library ----------------------------------------------------------------------------

TEST(TrussSubLib, StoredFormIsTheDescribedOne)
{
    const QByteArray& bytes = Armix_TrussSubLibBytes();
    EXPECT_EQ(bytes.size(), 1844);
    CVor_ModelRecordSubLib sub;
    load(bytes, [&](CArchive& ar) { sub.Serialize(ar); });
    EXPECT_EQ(sub.MainId(), 113);
    // The name has seven characters and a length of 14, so GetLength() counts two units for each
    // of them here.
    EXPECT_EQ(sub.name().GetLength(), 14);
    EXPECT_EQ(sub.name(), CString("装配式构件钢筋"));
    ASSERT_EQ(sub.m_records.GetSize(), 1);
    CVor_ModelRecord* r = sub.getModel(CSteelRecordId(113, 1));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getLineArraySize(), 13);
    EXPECT_EQ(r->getSideArraySize(), 2);
    EXPECT_EQ(r->getVarArraySize(), 7);
    EXPECT_EQ(r->m_mirror, 0x182u);
    EXPECT_EQ(r->getVar("L")->m_varType, VOR_VAR_EDITABLE);
    EXPECT_EQ(r->getVar("H")->m_align, 2u);
    EXPECT_EQ(r->m_midConnect.m_style, VOR_CONNECT_STRAIGHT_THREAD);
    EXPECT_EQ(r->m_midConnect.m_dingChi, 12000);
    EXPECT_EQ(r->getMidConnectSize(), 0);
    // Storing the loaded sub-library again must give the built-in bytes exactly, so reading loses
    // nothing, including fields not checked one by one above.
    EXPECT_EQ(store([&](CArchive& ar) { sub.Serialize(ar); }), bytes);
}

// --- Library files ------------------------------------------------------------------------------------

TEST_F(LibFolder, SavedPartReadsBackByteIdentical)
{
    CVor_ModelRecordMainLib lib;
    fillUser(lib);
    lib.setVer(2026, 3, 7);
    // An empty path means the default file of the given part. Part 0 has its own file, and the
    // check below shows that saving it does not create the file of part 1.
    ASSERT_EQ(lib.saveLib("", 0), 1);
    const CString file = userDir() + "RIdodAdoziZav.vlb";
    const QByteArray bytes = readAll(file);
    EXPECT_EQ(bytes, partBytes(lib, 0));
    // The file begins with its version, 2, and the number of sub-libraries, also 2, both as four
    // bytes with the lowest first.
    EXPECT_EQ(bytes.left(8), QByteArray("\x02\x00\x00\x00\x02\x00\x00\x00", 8));
    EXPECT_FALSE(exists(userDir() + "ZAvudUrereDad.vlb"));

    // Read as the system part, the same sub-libraries land there.
    CVor_ModelRecordMainLib back;
    // The file does not fix which part it belongs to; the argument decides. That is why saving it
    // again as part 1 further down gives the same bytes.
    ASSERT_EQ(back.loadLib(file, 1), 1);
    EXPECT_EQ(mainIds(&back.m_sysLibs), (std::vector<int>{201, 202}));
    EXPECT_EQ(back.m_useLibs.GetSize(), 0);
    int major = 0, minor = 0, build = 0;
    back.getVer(major, minor, build);
    // Month 3 and build 7 add up to 3 * 100 + 7 = 307, so one comparison covers all three version
    // numbers.
    EXPECT_EQ(major * 10000 + minor * 100 + build, 2026 * 10000 + 307);
    const CString again = cs(korvo_test::freshDir("again")) + "/again.vlb";
    ASSERT_EQ(back.saveLib(again, 1), 1);
    EXPECT_EQ(readAll(again), bytes);

    // The public load appends: twice holds every sub-library twice.
    ASSERT_EQ(back.loadLib(file, 1), 1);
    EXPECT_EQ(back.m_sysLibs.GetSize(), 4);
}

TEST_F(LibFolder, VersionOneFileKeepsTheDefaultVersionFields)
{
    std::unique_ptr<CVor_ModelRecordSubLib> sub(subLib(201, {1, 2}));
    const QByteArray v1 = store([&](CArchive& ar) {
        // A version 1 file has only the version and the count before the first sub-library. The
        // version fields are absent, so the library keeps the 2009, 1, 1 it was constructed with.
        ar << 1 << 1;
        sub->Serialize(ar);
    });
    const CString file = cs(korvo_test::freshDir("v1")) + "/old.vlb";
    writeAll(file, v1);
    CVor_ModelRecordMainLib lib;
    ASSERT_EQ(lib.loadLib(file, 0), 1);
    EXPECT_EQ(mainIds(&lib.m_useLibs), (std::vector<int>{201}));
    EXPECT_EQ(lib.m_verMajor, 2009);
    EXPECT_EQ(lib.m_verMinor, 1);
    EXPECT_EQ(lib.m_verBuild, 1);
}

TEST_F(LibFolder, DamagedFilesChangeNothing)
{
    CVor_ModelRecordMainLib lib;
    fillUser(lib);
    ASSERT_EQ(lib.saveLib("", 0), 1);
    const CString file = userDir() + "RIdodAdoziZav.vlb";
    const QByteArray good = readAll(file);
    const QByteArray before = partBytes(lib, 0);

    QByteArray unknownVersion = good;
    unknownVersion[0] = 3;
    QByteArray subVersion = good;
    subVersion[8] = 2; // the first sub-library's version
    QByteArray hugeCount = good;
    // Byte 7 is the highest byte of the sub-library count, so the count becomes 0x7F000002, over
    // two thousand million. The load must fail on this without keeping any of the sub-libraries it
    // could read first.
    hugeCount[7] = char(0x7F);
    // The cuts lose the last five bytes, half the file, part of the version number, and
    // everything. Each must be reported as a failure.
    const QByteArray cases[] = {good.left(good.size() - 5), good.left(good.size() / 2), unknownVersion, subVersion,
                                hugeCount, good.left(3), QByteArray()};
    const CString dir = cs(korvo_test::freshDir("bad")) + "/";
    int n = 0;
    for (const QByteArray& bad : cases) {
        const CString path = dir + CString(std::to_string(n++).c_str()) + ".vlb";
        writeAll(path, bad);
        // All three ways of reading a file must fail and leave the part as it was, even if the
        // damage comes after a readable sub-library. n has already been advanced, so the number in
        // a failure message is one above the case's index.
        EXPECT_EQ(lib.loadLib(path, 0), 0) << n;
        EXPECT_EQ(lib.restoreLib(path, 0), 0) << n;
        EXPECT_EQ(lib.appendLib(path, 0), 0) << n;
        EXPECT_EQ(partBytes(lib, 0), before) << n;
        EXPECT_EQ(readAll(path), bad) << n;
    }
    EXPECT_EQ(readAll(file), good);

    // A save that cannot be made leaves the file as it was.
    QFile::setPermissions(Vor_ToQString(file), QFile::ReadOwner);
    // The library now differs from the file, so a save that wrote anything despite the failure
    // would show in the comparison at the end.
    lib.m_useLibs.Add(subLib(209, {1}));
    EXPECT_EQ(lib.saveLib("", 0), 0);
    EXPECT_EQ(lib.saveLib(dir + "no/such/folder.vlb", 0), 0);
    // The write permission is given back once the failed saves are done, so the file does not stay
    // read-only in the folder.
    QFile::setPermissions(Vor_ToQString(file), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(readAll(file), good);
}

// A zero-byte library is what a save that died may leave: a damaged file, never an empty library.
TEST_F(LibFolder, AZeroByteLibraryIsDamagedNotEmpty)
{
    CVor_ModelRecordMainLib lib;
    fillUser(lib);
    lib.m_sysLibs.Add(subLib(101, {1}));
    // Both parts are recorded because the loop reads the empty file as either part, and neither
    // may lose its content.
    const QByteArray user = partBytes(lib, 0), system = partBytes(lib, 1);
    const CString zero = userDir() + "RIdodAdoziZav.vlb";
    writeAll(zero, QByteArray());
    for (int part : {0, 1}) {
        EXPECT_EQ(lib.restoreLib(zero, part), 0);
        EXPECT_EQ(lib.loadLib(zero, part), 0);
        EXPECT_EQ(lib.appendLib(zero, part), 0);
    }
    // The default read of the user part finds the zero-byte file.
    EXPECT_EQ(lib.loadLib("", 0), 0);
    EXPECT_EQ(partBytes(lib, 0), user);
    EXPECT_EQ(partBytes(lib, 1), system);
    CVor_ModelRecordMainLib fresh;
    // A library that has loaded nothing must read the file for this lookup. The damaged file gives
    // no record, and the check below shows that it is not rewritten either.
    EXPECT_EQ(fresh.getModel(CSteelRecordId(201, 1), 0), nullptr);
    EXPECT_EQ(readAll(zero), QByteArray());
}

TEST_F(LibFolder, MissingLibraryReadsEmptyAndMakesNoFile)
{
    CVor_ModelRecordMainLib lib;
    // A missing default file counts as success with an empty part, unlike the zero-byte file,
    // which is an error. Neither loading nor a later lookup may create the file.
    EXPECT_EQ(lib.loadLib("", 0), 1);
    EXPECT_EQ(lib.m_useLibs.GetSize(), 0);
    EXPECT_FALSE(exists(userDir() + "RIdodAdoziZav.vlb"));
    EXPECT_EQ(lib.getModel(CSteelRecordId(201, 1), 0), nullptr);
    EXPECT_FALSE(exists(userDir() + "RIdodAdoziZav.vlb"));
    // (User parts: a system part may ship in data/ beside the program.)
    CVor_ModelStartMainLib start;
    EXPECT_EQ(start.getStartModel(CSteelRecordId(201, 1)), nullptr);
    EXPECT_FALSE(exists(start.m_userPath));
}

TEST_F(LibFolder, LookupReadsThePartOnceUnlessAskedToReload)
{
    {
        // The writer lives in its own block, so the reads below can only get the records from the
        // saved file.
        CVor_ModelRecordMainLib writer;
        fillUser(writer);
        ASSERT_EQ(writer.saveLib("", 0), 1);
    }
    CVor_ModelRecordMainLib lib;
    // The read counter is shared by all libraries and keeps counting, so the test compares with
    // its value at this point.
    const long long reads = Armix_LibraryReadCount();
    // Passing 1 allows the use of an already loaded part, but nothing is loaded yet, so this call
    // reads the file once. Later lookups with 1 do not read again, not even when the id is not
    // found.
    ASSERT_NE(lib.getModel(CSteelRecordId(201, 2), 1), nullptr);
    EXPECT_EQ(Armix_LibraryReadCount(), reads + 1);
    EXPECT_NE(lib.getModel("202-001", 1), nullptr);
    EXPECT_EQ(lib.getModel(CSteelRecordId(202, 9), 1), nullptr);
    EXPECT_EQ(Armix_LibraryReadCount(), reads + 1);
    // loaded = 0 reads again and replaces: never twice the sub-libraries.
    EXPECT_NE(lib.getModel(CSteelRecordId(201, 1), 0), nullptr);
    EXPECT_EQ(Armix_LibraryReadCount(), reads + 2);
    EXPECT_EQ(lib.m_useLibs.GetSize(), 2);

    CStringArray texts;
    // Ids are accepted with the dash and without it. The unreadable text and the id that no record
    // has are skipped without leaving a null entry, so four texts give two records.
    texts.Add("201-002");
    texts.Add("bad");
    texts.Add("202001");
    texts.Add("201-009");
    CVor_ModelRecordArray out;
    lib.getModelArray(texts, &out);
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(out[0]->m_id, CSteelRecordId(201, 2));
    EXPECT_EQ(out[1]->m_id, CSteelRecordId(202, 1));
    EXPECT_NE(out[0], lib.getModel(CSteelRecordId(201, 2), 1));
    // The array holds copies, not the library's own records, and it is up to the caller to delete
    // them.
    for (int i = 0; i < out.GetSize(); ++i)
        delete out[i];
}

TEST_F(LibFolder, DefaultSystemLibraryBringsInTheTruss)
{
    const CString sysFile = userDir() + "ZAvudUrereDad.vlb";
    // No 113 at all: the truss sub-library is appended.
    {
        CVor_ModelRecordMainLib writer;
        writer.m_sysLibs.Add(subLib(101, {1}));
        ASSERT_EQ(writer.saveLib("", 1), 1);
        CVor_ModelRecordMainLib lib;
        ASSERT_EQ(lib.loadLib("", 1), 1);
        EXPECT_EQ(mainIds(&lib.m_sysLibs), (std::vector<int>{101, 113}));
        EXPECT_NE(lib.getModel(CSteelRecordId(113, 1), 1)->getVar("H"), nullptr);
        // From an explicit path nothing is added.
        CVor_ModelRecordMainLib plain;
        // Only the default load of the system part adds the truss. A file named by its path is
        // taken as it is, so importing or copying it does not change its content.
        ASSERT_EQ(plain.loadLib(sysFile, 1), 1);
        EXPECT_EQ(mainIds(&plain.m_sysLibs), (std::vector<int>{101}));
    }
    // An old 113-1 without "H": replaced by the built-in one at the end of sub-library 113.
    {
        CVor_ModelRecordMainLib writer;
        CVor_ModelRecordSubLib* s = subLib(113, {1, 2});
        CVor_ModelRecord* old = s->m_records[0];
        CVor_Variable* h = old->getVar("H");
        // RemoveAt() only takes the pointer out of the array, so the variable is deleted
        // separately after the loop. Without "H" the record looks like the old form that loadLib()
        // replaces.
        for (int i = 0; i < old->m_vars.GetSize(); ++i)
            if (old->m_vars[i] == h)
                old->m_vars.RemoveAt(i);
        delete h;
        ASSERT_NE(old->getVar("L"), nullptr);
        writer.m_sysLibs.Add(s);
        ASSERT_EQ(writer.saveLib("", 1), 1);
        CVor_ModelRecordMainLib lib;
        ASSERT_EQ(lib.loadLib("", 1), 1);
        ASSERT_EQ(lib.m_sysLibs.GetSize(), 1);
        // The old record 1 is taken out and the built-in one appended, so record 2 now comes
        // first. The 13 lines checked next are those of the built-in truss.
        EXPECT_EQ(subIds(lib.m_sysLibs[0]), (std::vector<int>{2, 1}));
        EXPECT_EQ(lib.m_sysLibs[0]->m_records[1]->getLineArraySize(), 13);
    }
    int major = 0, minor = 0, build = 0;
    getSysLibVer(major, minor, build);
    EXPECT_EQ(major, 2009);
}

// --- Backup and restore -------------------------------------------------------------------------------

TEST_F(LibFolder, BackupNamesComeFromTheClock)
{
    // A fixed clock makes the file names predictable. The names contain date, hour and minute, but
    // not the 59 seconds, so two backups within one minute share a name.
    Armix_SetBackupClock([] { return QDateTime(QDate(2026, 12, 15), QTime(14, 5, 59)); });
    CVor_ModelRecordMainLib lib;
    // Nothing to copy yet: reported.
    EXPECT_EQ(lib.bakLib("", 0), 0);
    fillUser(lib);
    ASSERT_EQ(lib.saveLib("", 0), 1);
    lib.m_sysLibs.Add(subLib(101, {1}));
    // The backup copies the saved file, not the library in memory, so each part is saved before it
    // is backed up.
    ASSERT_EQ(lib.saveLib("", 1), 1);
    ASSERT_EQ(lib.bakLib("", 0), 1);
    ASSERT_EQ(lib.bakLib("", 1), 1);
    const CString user = userDir() + "userdata/用户钢筋库备份_2026_12_15_14_05.vlb";
    const CString sys = userDir() + "userdata/系统钢筋库备份_2026_12_15_14_05.vlb";
    EXPECT_EQ(lib.backupPath(0), user);
    EXPECT_EQ(readAll(user), readAll(userDir() + "RIdodAdoziZav.vlb"));
    EXPECT_EQ(readAll(sys), readAll(userDir() + "ZAvudUrereDad.vlb"));
    // An explicit target; a folder in the way is a failure.
    const CString dir = cs(korvo_test::freshDir("bak")) + "/";
    EXPECT_EQ(lib.bakLib(dir + "mine.vlb", 0), 1);
    EXPECT_EQ(readAll(dir + "mine.vlb"), readAll(user));
    // A folder with the target's name makes the copy impossible, and bakLib() reports this with 0.
    QDir().mkpath(Vor_ToQString(dir + "folder.vlb"));
    EXPECT_EQ(lib.bakLib(dir + "folder.vlb", 0), 0);
}

TEST_F(LibFolder, RestoreReplacesThePartOnlyFromAGoodBackup)
{
    CVor_ModelRecordMainLib lib;
    fillUser(lib);
    ASSERT_EQ(lib.saveLib("", 0), 1);
    ASSERT_EQ(lib.bakLib("", 0), 1);
    lib.m_sysLibs.Add(subLib(101, {1}));
    // These additions come after the backup and are not saved. The restore at the end must drop
    // 250 from the user part but leave 101 alone, since it belongs to the other part.
    lib.m_useLibs.Add(subLib(250, {1}));
    const QByteArray before = partBytes(lib, 0);

    const CString missing = userDir() + "userdata/none.vlb";
    EXPECT_EQ(lib.restoreLib(missing, 0), 0);
    // A failed restore must not leave an empty file behind, because that would later be read as a
    // damaged library.
    EXPECT_FALSE(exists(missing));
    EXPECT_EQ(lib.restoreLib("x.vlb", 0), 0);
    EXPECT_EQ(partBytes(lib, 0), before);

    ASSERT_EQ(lib.restoreLib(lib.backupPath(0), 0), 1);
    EXPECT_EQ(mainIds(&lib.m_useLibs), (std::vector<int>{201, 202}));
    EXPECT_EQ(mainIds(&lib.m_sysLibs), (std::vector<int>{101}));
}

// --- Import -------------------------------------------------------------------------------------------

TEST_F(LibFolder, AppendMergesByMainIdOrMakesANewUserSubLibrary)
{
    // The file: 201 with a shape equal to the target's 201-1 and a new one; 260 unknown to the target.
    CVor_ModelRecordMainLib other;
    CVor_ModelRecordSubLib* s201 = subLib(201, {1, 2}, 10);
    // The array holds plain pointers, so the old record is deleted before its slot is overwritten.
    // Record 2 now has tag 77, while record 1 keeps tag 10, the same shape as the target's 201-1.
    delete s201->m_records[1];
    s201->m_records.SetAt(1, makeRecord(77, CSteelRecordId(201, 2)));
    other.m_useLibs.Add(s201);
    other.m_useLibs.Add(subLib(260, {4, 8}, 30));
    const CString file = cs(korvo_test::freshDir("import")) + "/import.vlb";
    ASSERT_EQ(other.saveLib(file, 0), 1);

    CVor_ModelRecordMainLib lib;
    fillUser(lib);
    ASSERT_EQ(lib.appendLib(file, 0), 1);
    // Main id 201 exists, so its records are merged. 260 is unknown and becomes a new sub-library
    // under the first free main id, 203.
    EXPECT_EQ(mainIds(&lib.m_useLibs), (std::vector<int>{201, 202, 203}));
    // The equal shape is not added again. The imported 201-2 has another shape than the target's
    // 201-2, so it takes the next free number, 3, and nothing already in use is renumbered.
    EXPECT_EQ(subIds(lib.m_useLibs[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(lib.m_useLibs[0]->m_records[2]->m_sides[1]->m_lengthFormula, CString("L+77"));
    // The records 4 and 8 of the new sub-library are numbered from 1.
    EXPECT_EQ(subIds(lib.m_useLibs[2]), (std::vector<int>{1, 2}));
    EXPECT_EQ(lib.appendLib(file + "x", 0), 0);

    // The start-point library keeps the unknown sub-library's main id.
    CVor_ModelStartMainLib start;
    ASSERT_EQ(start.appendLib(file, 0), 1);
    EXPECT_EQ(mainIds(&start.m_useLibs), (std::vector<int>{201, 260}));
    EXPECT_EQ(subIds(start.m_useLibs[1]), (std::vector<int>{1, 2}));
}

// --- Start-point library and the use tables -----------------------------------------------------------

TEST_F(LibFolder, StartLibraryUsesItsOwnFilesAndReadsThemOnce)
{
    CVor_ModelStartMainLib writer;
    writer.m_sysLibs.Add(subLib(101, {1, 2}));
    ASSERT_EQ(writer.saveLib("", 1), 1);
    EXPECT_TRUE(exists(userDir() + "STeelStartStyleSys.vlb"));
    EXPECT_FALSE(exists(userDir() + "ZAvudUrereDad.vlb"));

    CVor_ModelStartMainLib lib;
    CVor_ModelRecord* first = lib.getStartModel(CSteelRecordId(101, 2));
    ASSERT_NE(first, nullptr);
    // The first lookup loads the file and the second gives the same pointer, so records handed out
    // earlier are not replaced by another read.
    EXPECT_EQ(lib.getStartModel(CSteelRecordId(101, 2)), first);
    EXPECT_EQ(lib.m_sysLibs.GetSize(), 1); // no truss, no second copy
    EXPECT_EQ(lib.getStartModel(CSteelRecordId(101, 3)), nullptr);

    // A start-point id resolves in the start-point library and its own table.
    Armix_ForgetLoadedLibraries();
    CVor_ModelRecord* used = Armix_UseStart(CSteelRecordId(101, 1));
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(Armix_UseStartArray()->GetSize(), 1);
    EXPECT_EQ(Armix_UseModelArray()->GetSize(), 0);
    EXPECT_EQ(Armix_UseStart(CSteelRecordId(101, 1)), used);
    // An unknown start-point id gives a null pointer, whereas Armix_UseModel() makes a placeholder
    // for an unknown user id. Callers have to check for null here.
    EXPECT_EQ(Armix_UseStart(CSteelRecordId(150, 1)), nullptr);
    clearTheUseRecordArray();
    // Clearing the table of bar shapes leaves the start-point table alone, so its records stay in
    // use.
    EXPECT_EQ(Armix_UseStartArray()->GetSize(), 1);
}

TEST_F(LibFolder, StartPointReferenceResolvesInTheStartPointLibraryOnly)
{
    CVor_ModelStartMainLib starts;
    starts.m_sysLibs.Add(subLib(101, {1}));
    ASSERT_EQ(starts.saveLib("", 1), 1);
    CVor_ModelRecordMainLib shapes;
    // 102 is saved only as a bar shape and 101 only as a start point. Looking in the wrong library
    // would therefore show as a record found or missed by mistake.
    shapes.m_sysLibs.Add(subLib(102, {1}));
    ASSERT_EQ(shapes.saveLib("", 1), 1);
    Armix_ForgetLoadedLibraries();

    CVor_ModelReference ref;
    // Type 1 makes the reference look for start points. The table of bar shapes must stay empty
    // throughout, even after the lookup that fails.
    ref.setType(1);
    ref.setRecordId(CSteelRecordId(101, 1));
    ASSERT_NE(ref.getRecord(), nullptr);
    EXPECT_EQ(ref.getRecord(), Armix_UseStart(CSteelRecordId(101, 1)));
    EXPECT_EQ(Armix_UseModelArray()->GetSize(), 0);

    // A bar shape of that id is not a start-point sketch.
    ref.setRecordId(CSteelRecordId(102, 1));
    EXPECT_EQ(ref.getRecord(), nullptr);
    EXPECT_EQ(Armix_UseModelArray()->GetSize(), 0);
}

TEST_F(LibFolder, UseTableResolvesOnceAndHoldsThePlaceholder)
{
    CVor_ModelRecordMainLib writer;
    fillUser(writer);
    ASSERT_EQ(writer.saveLib("", 0), 1);
    Armix_ForgetLoadedLibraries();

    const long long reads = Armix_LibraryReadCount();
    CVor_ModelRecord* r = Armix_UseModel(CSteelRecordId(201, 2));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_sides[1]->m_lengthFormula, CString("L+11"));
    EXPECT_EQ(Armix_UseModel(CSteelRecordId(201, 2)), r);
    EXPECT_NE(Armix_UseModel(CSteelRecordId(202, 1)), nullptr);
    // Two records from different sub-libraries cost one read, because the loaded part serves later
    // lookups.
    EXPECT_EQ(Armix_LibraryReadCount(), reads + 1);

    // A user id no library holds: the placeholder, kept in the table.
    CVor_ModelRecord* missing = Armix_UseModel(CSteelRecordId(201, 40));
    ASSERT_NE(missing, nullptr);
    ASSERT_EQ(missing->getTextArraySize(), 1);
    EXPECT_EQ(missing->m_texts[0]->m_text, CString("大样编号201-40为用户大样，未找到"));
    EXPECT_EQ(missing->m_texts[0]->m_align, 6u);
    EXPECT_EQ(missing->getID(), CSteelRecordId(201, 40));
    EXPECT_EQ(Armix_UseModel(CSteelRecordId(201, 40)), missing);
    // The table holds 201-2, 202-1 and the placeholder. Keeping the placeholder means that a
    // missing id is not searched for again, and the read count below stays the same. The null id
    // gives a null pointer and adds no entry.
    EXPECT_EQ(Armix_UseModelArray()->GetSize(), 3);
    EXPECT_EQ(Armix_UseModel(CSteelRecordId()), nullptr);
    EXPECT_EQ(Armix_LibraryReadCount(), reads + 1);

    // The library changes: a refresh reads the file once and updates the table's records in place.
    CVor_ModelRecordSubLib* s = writer.m_useLibs[0];
    delete s->m_records[1];
    s->m_records.SetAt(1, makeRecord(55, CSteelRecordId(201, 2)));
    ASSERT_EQ(writer.saveLib("", 0), 1);
    const long long beforeRefresh = Armix_LibraryReadCount();
    refreshTheUseRecordArray();
    EXPECT_EQ(Armix_LibraryReadCount(), beforeRefresh + 1);
    // r was fetched before the refresh and shows the new formula, so code that keeps such pointers
    // sees the change without asking again.
    EXPECT_EQ(r->m_sides[1]->m_lengthFormula, CString("L+55"));
    EXPECT_EQ(Armix_UseModel(CSteelRecordId(201, 40)), missing);

    // A record already in the table gives its position, here 0. The new one below is appended
    // after the three present and gives 3.
    EXPECT_EQ(findOrAddRecord(Armix_UseModelArray(), r), 0);
    std::unique_ptr<CVor_ModelRecord> extra(makeRecord(3, CSteelRecordId(230, 1)));
    EXPECT_EQ(extra->findOrAddUseModel(), 3);
    // The table stores its own copy, so the record passed in still belongs to the caller, here the
    // unique_ptr.
    EXPECT_NE(findRecordById(Armix_UseModelArray(), CSteelRecordId(230, 1)), extra.get());
    clearTheUseRecordArray();
    EXPECT_EQ(Armix_UseModelArray()->GetSize(), 0);
}

TEST_F(LibFolder, MutatedLibraryFilesNeverCrashAndFailCleanly)
{
    CVor_ModelRecordMainLib src;
    fillUser(src);
    // With a mid connection in the record, the random changes can also hit the part of the data
    // that CVor_MidConnect reads.
    src.m_useLibs[0]->m_records[0]->AddMidConnect(CVor_MidConnect());
    const QByteArray good = partBytes(src, 0);
    const CString path = cs(korvo_test::freshDir("mutate")) + "/m.vlb";
    // The seed is fixed so that a failing round can be repeated on the same platform.
    std::srand(11);
    for (int round = 0; round < 300; ++round) {
        QByteArray bad = good;
        const int flips = 1 + std::rand() % 4;
        for (int i = 0; i < flips; ++i)
            bad[std::rand() % bad.size()] = char(std::rand() % 256);
        // Every third round also cuts the file at a random length, possibly down to nothing, so
        // changed bytes and a short file occur together.
        if (round % 3 == 0)
            bad.truncate(std::rand() % bad.size());
        writeAll(path, bad);
        CVor_ModelRecordMainLib lib;
        lib.m_useLibs.Add(subLib(260, {1}));
        const QByteArray before = partBytes(lib, 0);
        // A changed byte may still leave a readable file, for example inside a text, so success is
        // allowed. When the load fails, the sub-library added before must be the only content
        // left.
        if (lib.loadLib(path, 0) == 0) {
            EXPECT_EQ(partBytes(lib, 0), before) << round;
        }
    }
}

TEST_F(LibFolder, UseTableFindsNegativeAndChangedIds)
{
    CVor_ModelRecordArrayEx table;
    CVor_ModelRecord* a = makeRecord(1, CSteelRecordId(-1, -1));
    CVor_ModelRecord* b = makeRecord(2, CSteelRecordId(201, 3));
    table.Add(a);
    table.Add(b);
    EXPECT_EQ(findRecordById(&table, CSteelRecordId(-1, -1)), a);
    EXPECT_EQ(findRecordById(&table, CSteelRecordId(201, 3)), b);
    // A record whose id was changed in place is never given for its old id.
    b->m_id = CSteelRecordId(201, 4);
    EXPECT_EQ(findRecordById(&table, CSteelRecordId(201, 3)), nullptr);
    // A null table is accepted and simply holds nothing.
    EXPECT_EQ(findRecordById(nullptr, CSteelRecordId(201, 4)), nullptr);
}
