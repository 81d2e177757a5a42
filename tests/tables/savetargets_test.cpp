// Every save of the program goes through the safe save: a read-only target is refused and left as it
// was, and a writable one is replaced with its mode kept.
#include "ProjectInfo.h"
#include "SteelYuanCai.h"
#include "backends.h"
#include "codec.h"
#include "cover.h"
#include "exportcommon.h"
#include "faketable.h"
#include "modellib.h"
#include "modelrecord.h"
#include "promptrecorder.h"
#include "safesave.h"
#include "tableexcel.h"
#include "testsupport.h"
#include "xlsxexport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

struct SaveCase
{
    const char* name;
    std::function<int(const CString&)> save;
};

int savePdf(const CString& path)
{
    CPdfDC dc(Vor_ToQString(path), 100, 50, 72);
    if (!dc.StartDoc("page"))
        return 0;
    dc.MoveTo(0, 0);
    dc.LineTo(100, 100);
    return dc.EndDoc();
}

// A table of a kind that has a spreadsheet template (the processing summary).
class SummaryTable : public CFakeTable
{
public:
    unsigned getTableType() override { return 20; }
};

int saveWorkbook(const CString& path)
{
    CFakeTable t;
    t.addLines(3);
    CVor_XlsxSheetSpec sheet;
    sheet.name = "表";
    sheet.table = &t;
    return Vor_WriteXlsx({sheet}, path, false);
}

int saveSheet(const CString& path)
{
    PromptRecorder quiet;
    Vor_SetExportOpener([](const QString&) { return true; });
    SummaryTable t;
    t.addLines(3);
    const int done = Vor_ExportTableExcel(&t, path);
    Vor_SetExportOpener(nullptr);
    return done;
}

// Names end as the saves expect them (the workbooks take ".xlsx").
const SaveCase kSaves[] = {
    {"table", [](const CString& p) { CFakeTable t; t.addLines(3); return t.SaveFile(p); }},
    {"template", [](const CString& p) { CFakeTable t; return t.saveTemplateFile(p); }},
    {"cover", [](const CString& p) { CVor_TableCover c; return c.saveToFile(p); }},
    {"project", [](const CString& p) { CVor_ProjectInfo i; return i.writeFile(p); }},
    {"building", [](const CString& p) { CVor_BuildingInfo b; return b.writeFile(p); }},
    {"raw material", [](const CString& p) { CVor_SteelYuanCaiDataLib l; return l.writeFile(p); }},
    {"shape file", [](const CString& p) { CVor_ModelRecord r; return r.saveFile(p); }},
    {"library", [](const CString& p) { CVor_ModelRecordMainLib l; return l.saveLib(p, 0); }},
    {"bitmap", [](const CString& p) { QImage i(4, 4, QImage::Format_RGB32); i.fill(Qt::white); return Vor_SaveImageAsBmp(i, Vor_ToQString(p)); }},
    {"png", [](const CString& p) { QImage i(4, 4, QImage::Format_RGB32); i.fill(Qt::white); return Vor_SaveImageAsPng(i, Vor_ToQString(p)); }},
    {"pdf", savePdf},
    {"xlsx", saveWorkbook},
    {"sheet.xlsx", saveSheet},
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

mode_t fileMode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

} // namespace

TEST(SaveTargets, EverySaveRefusesAReadOnlyTargetAndKeepsTheModeOfAWritableOne)
{
    const QString dir = korvo_test::freshDir("save-targets");
    for (const SaveCase& c : kSaves) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QStringLiteral("/目标.") + QString::fromLatin1(c.name).remove(u' ');
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("the old file");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        EXPECT_EQ(c.save(Vor_FromQString(path)), 0);
        EXPECT_EQ(readFile(path), QByteArray("the old file"));
        EXPECT_EQ(fileMode(path), 0444u);

        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        EXPECT_NE(c.save(Vor_FromQString(path)), 0);
        EXPECT_NE(readFile(path), QByteArray("the old file"));
        EXPECT_EQ(fileMode(path), 0640u);
    }
    // Nothing but the targets is left in the folder.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), int(std::size(kSaves)));
}

// Every save removes what saves of the same target left when their process died, and a save that
// finds the disk full leaves the old file and no temporary file.
TEST(SaveTargets, EverySaveSweepsStaleTemporariesAndSurvivesAFullDisk)
{
    const QString dir = korvo_test::freshDir("save-sweep");
    for (const SaveCase& c : kSaves) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("目标.") + QString::fromLatin1(c.name).remove(u' ');
        const QString path = dir + QLatin1Char('/') + name;
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("the old file");
        }
        // A temporary of a process that is gone (no process has this id).
        const QString stale = dir + QStringLiteral("/.") + name + QStringLiteral(".2147483646.AbC123");
        {
            QFile f(stale);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("half a file");
        }
        Vor_SetSafeSaveDiskRoom(5);
        EXPECT_EQ(c.save(Vor_FromQString(path)), 0);
        Vor_SetSafeSaveDiskRoom(-1);
        EXPECT_EQ(readFile(path), QByteArray("the old file"));
        EXPECT_FALSE(QFile::exists(stale)) << "swept by the save";
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{name});

        EXPECT_NE(c.save(Vor_FromQString(path)), 0);
        EXPECT_NE(readFile(path), QByteArray("the old file"));
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QFile::remove(path);
    }
}
