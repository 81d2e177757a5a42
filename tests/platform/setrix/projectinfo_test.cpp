// Project registries, projects and construction parts, and the raw-material library, with their
// files.
#include "Setrix.h"
#include "testsupport.h"

#include "afxarchive.h"
#include "afxfile.h"
#include "codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Joins with a slash of its own, so dir comes without a trailing one; name is read as UTF-8.
CString pathIn(const QString& dir, const char* name)
{
    return Vor_FromQString(dir + u'/' + QString::fromUtf8(name));
}

CString fixture(const char* name)
{
    return pathIn(korvo_test::dataDir() + QStringLiteral("/setrix"), name);
}

// A file that cannot be opened gives the same empty array as an empty file, so a search in the
// result simply fails.
QByteArray fileBytes(const CString& path)
{
    QFile f(Vor_ToQString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT leaves only this helper, not the calling test. Truncation matters because one path is
// rewritten for each bad input, and the file is closed on return, before a reader opens it.
void writeBytes(const CString& path, const QByteArray& bytes)
{
    QFile f(Vor_ToQString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The caller gets a new object and must hold it or hand it to a registry. It has two parts of the
// same name: the first with two element types, the second with none.
CVor_BuildingInfo* makeProject(const char* name, const char* folder)
{
    CVor_BuildingInfo* b = new CVor_BuildingInfo;
    b->m_name = name;
    b->m_path = folder;
    b->m_unit = "第一建筑公司";
    b->m_preparer = "王五";
    b->m_checker = "赵六";
    b->m_flag = 1;
    CVor_LayerInfo* l = b->AddLayerInfo("第1层");
    l->AddElementType("柱");
    l->AddElementType("梁");
    b->AddLayerInfo("第1层"); // two parts may share a name
    return b;
}

void expectSameProject(const CVor_BuildingInfo& a, const CVor_BuildingInfo& b)
{
    EXPECT_EQ(a.m_name, b.m_name);
    EXPECT_EQ(a.m_path, b.m_path);
    EXPECT_EQ(a.m_unit, b.m_unit);
    EXPECT_EQ(a.m_preparer, b.m_preparer);
    EXPECT_EQ(a.m_checker, b.m_checker);
    EXPECT_EQ(a.m_flag, b.m_flag);
    // Stops here when the counts differ, so the loop never asks b for a part it lacks.
    ASSERT_EQ(a.getLayerCount(), b.getLayerCount());
    for (int i = 0; i < a.getLayerCount(); ++i) {
        EXPECT_EQ(a.getLayerAt(i)->m_name, b.getLayerAt(i)->m_name);
        EXPECT_EQ(a.getLayerAt(i)->m_elements, b.getLayerAt(i)->m_elements);
    }
}

TEST(SetrixProject, BuildingInfoWritesAndReadsBack)
{
    const QString dir = korvo_test::freshDir("building");
    const CString path = pathIn(dir, "buildinginfo.xml");
    std::unique_ptr<CVor_BuildingInfo> b(makeProject("综合楼", "/home/user/工程/综合楼"));
    ASSERT_EQ(b->writeFile(path), 1);
    // UTF-8 on disk.
    EXPECT_TRUE(fileBytes(path).contains(QStringLiteral("综合楼").toUtf8()));

    CVor_BuildingInfo read;
    ASSERT_EQ(read.readFile(path), 1);
    expectSameProject(*b, read);
    EXPECT_TRUE(read.IsKindOf(CVor_BuildingInfo::GetThisClass()));
    // Parts and projects share the class query but must stay distinct kinds.
    EXPECT_FALSE(read.getLayerAt(0)->IsKindOf(CVor_BuildingInfo::GetThisClass()));
    EXPECT_TRUE(read.getLayerAt(0)->IsKindOf(CVor_LayerInfo::GetThisClass()));

    // A hand-written file.
    CVor_BuildingInfo hand;
    // Reading a file that writeFile did not produce shows that the reader does not merely mirror
    // the writer.
    ASSERT_EQ(hand.readFile(fixture("buildinginfo.xml")), 1);
    EXPECT_EQ(hand.m_name, "综合楼");
    EXPECT_EQ(hand.m_checker, "李四");
    EXPECT_EQ(hand.m_flag, 1);
    ASSERT_EQ(hand.getLayerCount(), 2);
    EXPECT_EQ(hand.getLayerAt(1)->getEleCount(), 3);
    EXPECT_EQ(hand.getLayerAt(1)->getEleAt(2), "板");
}

// Each reader starts with content of its own, so a failed read that had already cleared or partly
// filled its target would show. The "unclosed" input, for instance, offers a project name and a
// part before it breaks off.
TEST(SetrixProject, BadFilesAnswerZeroAndChangeNothing)
{
    const QString dir = korvo_test::freshDir("bad");
    struct Case
    {
        const char* what;
        QByteArray bytes;
    } const cases[] = {
        {"empty", QByteArray()},
        {"not xml", QByteArray::fromHex("0102e8bf99ff00fe3c3e")},
        {"other root", QByteArray("<?xml version=\"1.0\"?><Other/>")},
        {"unclosed", QByteArray("<?xml version=\"1.0\"?><Building name=\"a\"><Layer name=\"b\">")},
        {"two roots", QByteArray("<Building name=\"a\"/><Building name=\"b\"/>")},
        {"bad entity", QByteArray("<Building name=\"&nope;\"/>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CString path = pathIn(dir, "bad.xml");
        writeBytes(path, c.bytes);
        std::unique_ptr<CVor_BuildingInfo> b(makeProject("原样", "/p"));
        EXPECT_EQ(b->readFile(path), 0);
        EXPECT_EQ(b->m_name, "原样");
        EXPECT_EQ(b->getLayerCount(), 2);

        CVor_ProjectInfo list;
        list.Add(makeProject("原样", "/p"));
        EXPECT_EQ(list.readFile(path), 0);
        EXPECT_EQ(list.GetSize(), 1);

        CVor_SteelYuanCaiDataLib lib;
        lib.AddData(CVor_SteelYuanCaiData(20, 3, 0, 4000, 12));
        EXPECT_EQ(lib.readFile(path), 0);
        EXPECT_EQ(lib.GetSize(), 1);
    }
    // Starting from an empty project, a count of 0 shows that no part read before the cut was
    // kept.
    CVor_BuildingInfo b;
    EXPECT_EQ(b.readFile(fixture("buildinginfo-truncated.xml")), 0);
    EXPECT_EQ(b.getLayerCount(), 0);
    EXPECT_EQ(b.readFile(pathIn(dir, "missing.xml")), 0);
    EXPECT_EQ(b.readFile(CString()), 0);

    // A file that cannot be written: nothing is left behind and the answer is 0.
    const CString nowhere = pathIn(dir, "no-such-folder/buildinginfo.xml");
    // The writer does not create the missing folder on its way to failing.
    EXPECT_EQ(b.writeFile(nowhere), 0);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/no-such-folder")));
}

TEST(SetrixProject, RegistryListOperationsAndFile)
{
    const QString dir = korvo_test::freshDir("registry");
    const CString path = pathIn(dir, "projectinfo.xml");
    CVor_ProjectInfo list;
    EXPECT_EQ(list.readFile(path), 0); // missing: stays empty
    EXPECT_EQ(list.GetSize(), 0);

    CVor_BuildingInfo* a = makeProject("甲", "/w/甲");
    CVor_BuildingInfo* b = makeProject("乙", "/w/乙/");
    list.Add(a);
    // Inserting at 0 puts b before a, so the file and the list read back hold b first, then a.
    list.InsertAt(0, b); // front
    list.setText("/w/乙/");
    EXPECT_EQ(list.GetAt(0), b);
    // The lookup ignores a trailing slash on either side: b is stored with one and found without,
    // a is stored without one and found with it.
    EXPECT_EQ(list.findBuildingFile2("/w/乙"), b);
    EXPECT_EQ(list.findBuildingFile2("/w/甲/"), a);
    EXPECT_EQ(list.findBuildingFile2("/w/丙"), nullptr);
    ASSERT_EQ(list.writeFile(path), 1);

    CVor_ProjectInfo read;
    ASSERT_EQ(read.readFile(path), 1);
    ASSERT_EQ(read.GetSize(), 2);
    // The text set on the list is saved in the file along with the projects.
    EXPECT_EQ(read.getText(), "/w/乙/");
    expectSameProject(*b, *read.GetAt(0));
    expectSameProject(*a, *read.GetAt(1));

    // remove takes a project out without destroying it; a stranger is refused.
    EXPECT_EQ(list.remove(a), 1);
    EXPECT_EQ(list.remove(a), 0);
    EXPECT_EQ(list.GetSize(), 1);
    CVor_ProjectInfo archive;
    archive.Add(a); // still alive: it moves to another list
    EXPECT_EQ(archive.GetAt(0)->m_name, "甲");
    // a already sits in archive, so emptying this list leaves it usable for the checks below.
    list.removeAll();
    EXPECT_EQ(list.GetSize(), 0);

    // A part taken out of a project stays alive for its caller.
    CVor_LayerInfo* part = a->getLayerAt(1);
    EXPECT_EQ(a->remove(part), 1);
    // The other part has the same name and is still in the project, yet the answer is 0: parts are
    // matched by pointer, not by name.
    EXPECT_EQ(a->remove(part), 0);
    // After remove the project no longer holds the part, so the caller deletes it.
    delete part;
    // An empty name adds no part and gives null.
    EXPECT_EQ(a->AddLayerInfo(CString()), nullptr);
}

TEST(SetrixProject, ElementTypesOfAPart)
{
    CVor_LayerInfo l("第2层");
    EXPECT_EQ(l.AddElementType("柱"), 1);
    EXPECT_EQ(l.AddElementType("梁"), 1);
    EXPECT_EQ(l.AddElementType("柱"), 0);      // taken
    EXPECT_EQ(l.AddElementType(CString()), 0); // empty
    EXPECT_EQ(l.renameEle("梁", "连梁"), 1);
    EXPECT_EQ(l.renameEle("梁", "板"), 0);     // no longer there
    EXPECT_EQ(l.renameEle("连梁", "柱"), 0);   // taken
    // Renaming to the same name succeeds, although that name is taken, because the entry itself is
    // the one holding it.
    EXPECT_EQ(l.renameEle("柱", "柱"), 1);
    EXPECT_EQ(l.removeEle("墙"), 0);
    EXPECT_EQ(l.removeEle("柱"), 1);
    ASSERT_EQ(l.getEleCount(), 1);
    EXPECT_EQ(l.getEleAt(0), "连梁");
    // An index past the end gives an empty string.
    EXPECT_EQ(l.getEleAt(5), "");
}

TEST(SetrixYuanCai, PriceFileAndLookup)
{
    CVor_SteelYuanCaiDataLib lib;
    ASSERT_EQ(lib.readFile(fixture("KUCUN.xml")), 1);
    ASSERT_EQ(lib.GetSize(), 3);
    // The three arguments are the key: diameter, grade and type, the same order as the first three
    // constructor arguments; price and length follow there.
    const CVor_SteelYuanCaiData* coated = lib.getYuanCai(20, 3, 1);
    ASSERT_NE(coated, nullptr);
    EXPECT_FLOAT_EQ(coated->m_price, 5600);
    EXPECT_EQ(coated->m_length, 9);
    EXPECT_EQ(lib.getYuanCai(8, 1, 0)->m_length, -1);
    EXPECT_EQ(lib.getYuanCai(20, 33, 0), nullptr);
    // With three records the last index is 2, so 3 gives null.
    EXPECT_EQ(lib.GetAt(3), nullptr);

    // A record found in one library is copied into another; a new one is added for the rest.
    CVor_SteelYuanCaiDataLib own;
    // Passing a reference stores a copy, while the pointer overload on the next line hands over a
    // new record.
    own.AddData(*lib.getYuanCai(20, 3, 0));
    own.AddData(new CVor_SteelYuanCaiData(25, 3, 0, 0, 12));
    ASSERT_EQ(own.GetSize(), 2);
    EXPECT_FLOAT_EQ(own.getYuanCai(20, 3, 0)->m_price, 4200.5f);
    // Equal content at different addresses: own does not point into lib.
    EXPECT_NE(own.getYuanCai(20, 3, 0), lib.getYuanCai(20, 3, 0));

    const QString dir = korvo_test::freshDir("kucun");
    const CString path = pathIn(dir, "KUCUN.xml");
    ASSERT_EQ(own.writeFile(path), 1);
    CVor_SteelYuanCaiDataLib back;
    ASSERT_EQ(back.readFile(path), 1);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_FLOAT_EQ(back.GetAt(0)->m_price, 4200.5f);
    EXPECT_EQ(back.GetAt(1)->m_length, 12);
}

TEST(SetrixYuanCai, StoredFormInATableFile)
{
    CVor_SteelYuanCaiDataLib lib;
    lib.AddData(CVor_SteelYuanCaiData(6.5f, 1, 0, 3900.5f, -1));
    lib.AddData(CVor_SteelYuanCaiData(25, 33, 1, 4800, 12));
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        lib.Serialize(ar);
        ar.Close();
    }
    // Version and count take 4 bytes each, then every record has five fields of 4 bytes: 8 + 2 *
    // 20 = 48.
    EXPECT_EQ(mem.GetLength(), 4u + 4u + 2u * 20u);

    // Storing left the position at the end, so loading has to start again from the front.
    mem.Seek(0, CFile::begin);
    CVor_SteelYuanCaiDataLib back;
    {
        CArchive ar(&mem, CArchive::load);
        back.Serialize(ar);
    }
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_FLOAT_EQ(back.GetAt(0)->m_dn, 6.5f);
    EXPECT_FLOAT_EQ(back.GetAt(0)->m_price, 3900.5f);
    EXPECT_EQ(back.GetAt(1)->m_grade, 33);
    EXPECT_EQ(back.GetAt(1)->m_type, 1);

    // A count larger than the bytes left, a truncated record and a newer version are errors.
    struct Case
    {
        const char* what;
        // Raw integers as they lie in the file: version, count, then record fields. In
        // "truncated", a count of 2 calls for 40 bytes but only 12 follow.
        std::vector<int> ints;
        // True where the version is refused, which raises a different exception type from damaged
        // data.
        bool version;
    } const cases[] = {
        {"huge count", {1, 100000000}, false},
        {"negative count", {1, -5}, false},
        {"truncated", {1, 2, 0, 3, 0}, false},
        {"newer version", {2, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMemFile bad;
        bad.Write(c.ints.data(), UINT(c.ints.size() * sizeof(int)));
        bad.Seek(0, CFile::begin);
        CArchive ar(&bad, CArchive::load);
        CVor_SteelYuanCaiDataLib target;
        target.AddData(CVor_SteelYuanCaiData(20, 3, 0, 1, 12));
        // An unknown version throws a plain int, the damaged inputs a CArchiveException, so a
        // handler for one does not catch the other.
        if (c.version)
            EXPECT_THROW(target.Serialize(ar), int);
        else
            EXPECT_THROW(target.Serialize(ar), CArchiveException);
        // The record added before loading is still the only one: a failed load leaves the library
        // as it was.
        EXPECT_EQ(target.GetSize(), 1);
    }
}

} // namespace
