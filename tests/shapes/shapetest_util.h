#pragma once
// Helpers of the shape library tests: a user-data folder per test holding small bar-shape and
// start-point libraries of our own, and files read and written as bytes.
#include "codec.h"
#include "folders.h"
#include "modellib.h"
#include "modeluse.h"
#include "testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace shapetest {

inline QByteArray readAll(const CString& path)
{
    QFile f(Vor_ToQString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const CString& path, const QByteArray& bytes)
{
    QFile f(Vor_ToQString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline bool exists(const CString& path)
{
    return QFileInfo::exists(Vor_ToQString(path));
}

// A U-shaped bar whose middle length formula carries the tag, so records of different tags are
// different drawings.
inline CVor_ModelRecord* makeRecord(int tag, CSteelRecordId id, bool start = false)
{
    CVor_ModelRecord* r = start ? new CVor_ModelStart : new CVor_ModelRecord;
    r->AddLSide(150, 60, 150, 240, 1, 0, 0x0000FF);
    r->AddLSide(150, 240, 1350, 240, 1, 0, 0x0000FF);
    r->AddLSide(1350, 240, 1350, 60, 1, 0, 0x0000FF);
    CString formula;
    formula.Format("L+%d", tag);
    r->m_sides[1]->m_lengthFormula = formula;
    r->m_sides[0]->m_lengthFormula = "H";
    r->m_sides[2]->m_lengthFormula = "H";
    r->AddVar("L", 2, "", 750, 225, 40, 6, 0, 0);
    r->AddVar("H", 2, "", 140, 150, 40, 2, 0, 0);
    r->getVar("L")->m_value = r->getVar("L")->m_valueE = 1000 + tag;
    r->getVar("H")->m_value = r->getVar("H")->m_valueE = 200;
    r->m_id = id;
    return r;
}

// Sub-libraries with the given records (tag = main * 1000 + sub) into one part of a library.
inline void addSub(CVor_ModelRecordMainLib& lib, int part, int mainId, const std::vector<int>& subs, bool start)
{
    auto* sub = new CVor_ModelRecordSubLib(CString("sub"));
    sub->m_mainId = mainId;
    for (int s : subs)
        sub->m_records.Add(makeRecord(mainId * 1000 + s, CSteelRecordId(mainId, s), start));
    lib.partArray(part)->Add(sub);
}

// Each test works in a user-data folder of its own holding the libraries:
//   bar shapes: system 101-001..003, 101-010..030, 106-026; user 201-005, 201-007, 201-008;
//   start points: system 101-001, 101-002.
class ShapeFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home = korvo_test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        qputenv("XDG_DATA_HOME", m_home.toUtf8());
        clearTheUseRecordArray();
        Armix_UseStartArray()->RemoveAll();
        {
            CVor_ModelRecordMainLib lib;
            std::vector<int> subs101 = {1, 2, 3};
            for (int i = 10; i <= 30; ++i)
                subs101.push_back(i);
            addSub(lib, 1, 101, subs101, false);
            addSub(lib, 1, 106, {26}, false);
            addSub(lib, 0, 201, {5, 7, 8}, false);
            ASSERT_EQ(lib.saveLib("", 1), 1);
            ASSERT_EQ(lib.saveLib("", 0), 1);
        }
        {
            CVor_ModelStartMainLib lib;
            addSub(lib, 1, 101, {1, 2}, true);
            ASSERT_EQ(lib.saveLib("", 1), 1);
        }
    }
    void TearDown() override
    {
        clearTheUseRecordArray();
        Armix_UseStartArray()->RemoveAll();
    }
    CString userDir() const { return Vor_UserDataPath(); }
    void writeUserFile(const char* name, const QByteArray& bytes) { writeAll(userDir() + name, bytes); }
    QByteArray userFile(const char* name) const { return readAll(userDir() + name); }

    QString m_home;
};

// Ids as "101-001" texts, for readable comparisons.
template <class List>
std::vector<std::string> idTexts(const List& records)
{
    std::vector<std::string> out;
    for (auto* r : records)
        out.push_back(r->getID().ToString().GetString());
    return out;
}

} // namespace shapetest
