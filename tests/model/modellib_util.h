#pragma once
// Helpers of the shape-record and library tests: stored forms in memory, files, a fresh user-data
// folder per test and small sample records.
#include "afxarchive.h"
#include "codec.h"
#include "folders.h"
#include "modellib.h"
#include "modeluse.h"
#include "testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace libtest {

// The bytes a storing archive writes.
inline QByteArray store(const std::function<void(CArchive&)>& body)
{
    CMemFile mem(1024);
    {
        CArchive ar(&mem, CArchive::store);
        body(ar);
        ar.Close();
    }
    const int size = int(mem.GetLength());
    BYTE* data = mem.Detach();
    QByteArray out(reinterpret_cast<const char*>(data), size);
    std::free(data);
    return out;
}

// Reads bytes through a loading archive; rethrows what the reader throws.
inline void load(QByteArray bytes, const std::function<void(CArchive&)>& body)
{
    CMemFile mem(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    CArchive ar(&mem, CArchive::load);
    body(ar);
    ar.Close();
}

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

inline CString cs(const QString& s)
{
    return Vor_FromQString(s);
}

// A U-shaped bar with a variable per leg; `tag` changes the middle length formula so that
// different tags make shapes that are not the same.
inline CVor_ModelRecord* makeRecord(int tag, CSteelRecordId id = CSteelRecordId())
{
    auto* r = new CVor_ModelRecord;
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

// Each test works in a user-data folder of its own, with empty use tables and no clock set.
class LibFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home = korvo_test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        qputenv("XDG_DATA_HOME", m_home.toUtf8());
        clearTheUseRecordArray();
        Armix_UseStartArray()->RemoveAll();
        Armix_SetBackupClock(nullptr);
    }
    void TearDown() override
    {
        clearTheUseRecordArray();
        Armix_UseStartArray()->RemoveAll();
        Armix_SetBackupClock(nullptr);
    }
    // The per-user data folder of the program.
    CString userDir() const { return Vor_UserDataPath(); }

    QString m_home;
};

} // namespace libtest
