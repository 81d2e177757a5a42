// Every reader and writer of a stored file, side by side: a damaged file changes neither the object
// nor the file and answers failure; a save that cannot be made answers failure and leaves the old
// file's bytes.
#include "cover.h"
#include "faketable.h"
#include "modellib.h"
#include "modelrecord.h"
#include "tabletest_util.h"
#include "template.h"
#include "testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace tabletest;

namespace {
CVor_ModelRecord* makeRecord(int tag)
{
    auto* r = new CVor_ModelRecord;
    r->AddLSide(150, 60, 150, 240, 1, 0, 0x0000FF);
    r->AddLSide(150, 240, 1350, 240, 1, 0, 0x0000FF);
    r->AddVar("L", 2, "", 750, 225, 40, 6, 0, 0);
    CString formula;
    formula.Format("L+%d", tag);
    r->m_sides[1]->m_lengthFormula = formula;
    r->m_id = CSteelRecordId(200 + tag, tag);
    return r;
}

void fillLibrary(CVor_ModelRecordMainLib& lib, int tag)
{
    CString name;
    name.Format("子库%d", tag);
    CVor_ModelRecordSubLib* sub = lib.AddNewSubLib(name, 0);
    std::unique_ptr<CVor_ModelRecord> r(makeRecord(tag));
    sub->Add_Copy(r.get());
}

void fillTemplate(CVor_Template& t, int tag)
{
    t.m_rowNum = 10 + tag;
    t.m_marginTop = 5 + tag;
    t.m_columnNum = 2;
    t.m_captions.RemoveAll();
    t.m_widths.RemoveAll();
    t.m_units.RemoveAll();
    for (const char* c : {"序号", "规格"}) {
        t.m_captions.Add(c);
        t.m_widths.Add(50);
        t.m_units.Add(-1);
    }
    t.m_varTitle.m_formula.Format("标题%d", tag);
}

void fillCover(CVor_TableCover& c, int tag)
{
    c.m_rowNum = 2 + tag;
    c.initVar();
    c.getVar(0)->m_formula.Format("封面%d", tag);
}

// One kind of stored file: `save` writes the object made with tag 1, `load` reads into the
// object made with tag 2, `state` is that object's stored form.
struct Kind
{
    const char* name;
    const char* file;
    std::function<int(const CString&)> save;
    std::function<int(const CString&)> load;
    std::function<std::string()> state;
};

std::vector<Kind> kinds()
{
    auto libA = std::make_shared<CVor_ModelRecordMainLib>();
    auto libB = std::make_shared<CVor_ModelRecordMainLib>();
    fillLibrary(*libA, 1);
    fillLibrary(*libB, 2);
    std::shared_ptr<CVor_ModelRecord> recA(makeRecord(1)), recB(makeRecord(2));
    auto tplA = std::make_shared<CVor_Template>(), tplB = std::make_shared<CVor_Template>();
    fillTemplate(*tplA, 1);
    fillTemplate(*tplB, 2);
    auto covA = std::make_shared<CVor_TableCover>(), covB = std::make_shared<CVor_TableCover>();
    fillCover(*covA, 1);
    fillCover(*covB, 2);
    auto tabA = std::make_shared<CFakeTable>(), tabB = std::make_shared<CFakeTable>();
    tabA->addLines(3, "甲");
    tabA->m_marginTop = 31;
    tabB->addLines(5, "乙");
    tabB->m_marginTop = 17;
    return {
        {"library", "lib.vlb", [=](const CString& p) { return libA->saveLib(p, 0); },
         [=](const CString& p) { return libB->loadLib(p, 0); },
         [=] { return store([&](CArchive& ar) { libB->Serialize(ar, 0); }); }},
        {"record", "shape.stl", [=](const CString& p) { return recA->saveFile(p); },
         [=](const CString& p) { return recB->readFile(p); },
         [=] { return store([&](CArchive& ar) { recB->Serialize(ar); }); }},
        {"template", "form.vtm", [=](const CString& p) { return tplA->saveTemplateFile(p); },
         [=](const CString& p) { return tplB->loadTemplateFromFile(p); },
         [=] { return store([&](CArchive& ar) { tplB->Serialize(ar); }); }},
        {"cover", "cover.vcv", [=](const CString& p) { return covA->saveToFile(p); },
         [=](const CString& p) { return covB->loadFromFile(p); },
         [=] { return store([&](CArchive& ar) { covB->Serialize(ar); }); }},
        {"table", "table.pld", [=](const CString& p) { return tabA->SaveFile(p); },
         [=](const CString& p) { return tabB->OpenFile(p); },
         [=] { return store([&](CArchive& ar) { tabB->Serialize(ar); }); }},
    };
}

// Read to the end (files of /proc tell no length).
std::string readAll(const CString& path)
{
    QFile f(QString::fromUtf8(path.GetString()));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

CString folder(const char* name)
{
    return CString(korvo_test::freshDir(name).toUtf8().constData()) + "/";
}
} // namespace

TEST(StoredFiles, ADamagedFileChangesNeitherTheObjectNorTheFile)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        const CString dir = folder("stored-damaged");
        const CString good = dir + k.file;
        ASSERT_EQ(k.save(good), 1);
        const std::string bytes = readFile(good);
        ASSERT_GT(bytes.size(), 16u);
        // Cut at several places, and a version no reader knows.
        std::vector<std::string> damaged = {bytes.substr(0, 4), bytes.substr(0, bytes.size() / 2),
                                            bytes.substr(0, bytes.size() - 1)};
        std::string newer = bytes;
        newer[0] = '\x4d';
        damaged.push_back(newer);
        // A zero-byte file (what a save that died may leave) is damaged too.
        damaged.push_back(std::string());
        for (size_t i = 0; i < damaged.size(); ++i) {
            SCOPED_TRACE(i);
            const CString bad = dir + "bad_" + k.file;
            writeFile(bad, damaged[i]);
            const std::string before = k.state();
            int answer = -1;
            try {
                answer = k.load(bad);
            } catch (int code) {
                // The table and template readers pass an unknown version on to the document.
                EXPECT_EQ(code, VOR_ERR_VERSION);
                answer = 0;
            }
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(hex(k.state()), hex(before));
            EXPECT_EQ(readFile(bad), damaged[i]);
        }
        // The whole file reads.
        EXPECT_EQ(k.load(good), 1);
        EXPECT_EQ(readFile(good), bytes);
    }
}

TEST(StoredFiles, ASaveIntoAReadOnlyFolderFailsAndKeepsTheOldBytes)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        const CString dir = folder("stored-readonly");
        CString target = dir + k.file;
        const std::string old = "the only good copy";
        writeFile(target, old);
        ASSERT_EQ(::chmod(dir.GetString(), 0555), 0);
        std::string expected = old;
        if (::access(dir.GetString(), W_OK) == 0) {
            // The superuser writes into any folder of a writable file system: take a folder of
            // a read-only one, with a file in it.
            target = "/proc/version";
            expected = readAll(target);
            ASSERT_FALSE(expected.empty());
        }
        EXPECT_EQ(k.save(target), 0);
        EXPECT_EQ(readAll(target), expected);
        ::chmod(dir.GetString(), 0755);
    }
}
