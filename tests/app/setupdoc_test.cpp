// The bar list document: open into a fresh table, recovery copies, saves with their backups,
// auto-save, the proposed file name and the derived tables.
#include "setupdoc.h"

#include "../tables/barlist_test_util.h"
#include "afxframe.h"
#include "bridgehost.h"
#include "codec.h"
#include "folders.h"
#include "jinhuotable.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "pastedgraphic.h"
#include "promptrecorder.h"
#include "setupbridge.h"
#include "setuptable.h"
#include "setupview.h"
#include "tableview.h"
#include "sorttabrix.h"
#include "testsupport.h"
#include "xlsxread.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace barlisttest;

namespace {
// Paths, prompt texts and header fields pass through this one conversion, both when handed to a
// document and when compared with what it reports, so the two sides of a comparison are encoded
// alike.
CString gbk(const QString& s)
{
    return Vor_FromQString(s);
}

// A file that cannot be opened gives an empty array, just as an empty file does. Comparisons with
// non-empty expected bytes therefore also fail when the file is missing.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate matters when the new bytes are shorter than the old file: without it the old tail would
// stay. A failed ASSERT leaves this helper but not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A bar list file of n bars numbered from `first`.
void writeList(const QString& path, int n, int first = 1)
{
    // writeList(path, 3, 10) stores the bars "10", "11" and "12" with 3000, 3001 and 3002 as their
    // second field. Tests pick different ranges so that the numbers read back tell which file was
    // loaded.
    CVor_SetupTable t;
    emptyTable(t);
    for (int i = 0; i < n; ++i)
        addBar(t, {std::to_string(first + i), 3000 + i, 16.0f, 3, 2});
    ASSERT_TRUE(t.SaveFile(gbk(path)));
}

// Gives the bar numbers in list order and drops the other ids: "-" and those starting with "E:" or
// "T:". Calling rfind with position 0 looks for the prefix at the start only, so a number with
// "E:" further in would be kept.
std::vector<std::string> barNumbers(CVor_SetupTable* t)
{
    std::vector<std::string> out;
    for (const std::string& s : ids(*t))
        if (s != "-" && s.rfind("E:", 0) != 0 && s.rfind("T:", 0) != 0)
            out.push_back(s);
    return out;
}

// Appends the least significant byte first, whatever the byte order of the machine: 108 becomes 6C
// 00 00 00.
void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

// A small metafile written by hand: the 108-byte header, one empty record, the end record.
std::string handEmf()
{
    // The record's own length counts its type and length words: 4 + 4 + 8 zero bytes make the 16
    // written here.
    std::string body;
    put32(body, 70);
    put32(body, 16);
    body += std::string(8, '\0');
    std::string eof;
    // Five words make 20 bytes, and that length stands both in the second word and again in the
    // last one.
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u})
        put32(eof, v);
    // The header is 27 words, 27 * 4 = 108 bytes, which is the length in its second word. Adding
    // or dropping a word below means changing that length too.
    std::string h;
    put32(h, 1);
    put32(h, 108);
    for (int v : {0, 0, 100, 50, 0, 0, 2000, 1000})
        put32(h, uint32_t(v));
    put32(h, 0x464D4520);
    put32(h, 0x10000);
    // The total file length: 108 + 16 + 20 = 144. It follows body and eof by itself, but the
    // record count after it, 3 with the header included, must be changed by hand.
    put32(h, uint32_t(108 + body.size() + eof.size()));
    put32(h, 3);
    put32(h, 1);
    for (int v : {0, 0, 0, 1920, 1080, 508, 286, 0, 0, 0, 508000, 286000})
        put32(h, uint32_t(v));
    return h + body + eof;
}

// Puts a pasted picture into a new image line of the list.
void addGraphic(CVor_SetupTable& t)
{
    // The new line is looked up with getInfo after it was added, instead of assuming its page and
    // row. The selection is cleared first so that the image line is what ReplaceGraphic works on.
    auto* image = new CVor_SetupTableLine(VOR_LINE_IMAGE);
    image->setNull(0);
    image->getImage()->setRecordId(CSteelRecordId(1, 1));
    t.addLine(image);
    t.setPageTo(1, 1);
    t.clearSelect();
    int page = 0, row = 0;
    t.getInfo(image, page, row);
    t.setPageTo(page, 1);
    t.AddSelect(row, 1);
    // Kept in a named string because FromBytes gets a bare pointer and a length; the bytes have to
    // stay alive while they are read.
    const std::string emf = handEmf();
    ASSERT_EQ(t.ReplaceGraphic(CVor_PastedGraphicReference::FromBytes(emf.data(), emf.size())), 1);
    ASSERT_TRUE(t.hasPastedGraphics());
}

// A document on the stack: closing it does not delete it.
struct TestDoc : CVEXASetUpDoc
{
    TestDoc() { m_bAutoDelete = FALSE; }
};

// The fixture gives each test its own start: no settings file, so "autoBak" and "autoSaveType"
// have their defaults until a test writes them, a fresh folder, and a recorder that collects the
// prompts and supplies the queued answers.
struct SetUpDoc : ::testing::Test
{
    CWinApp app{"柯沃算料表"};
    QString dir;
    PromptRecorder rec;
    void SetUp() override
    {
        // The key is set before ProfilePath is asked, so that the file removed is the one the
        // settings of this test go to.
        app.SetRegistryKey("柯沃算料");
        QFile::remove(app.ProfilePath());
        dir = korvo_test::freshDir("setupdoc");
    }
    QString file(const char* name) const { return dir + QLatin1Char('/') + QString::fromUtf8(name); }
    // Counts the prompts whose text contains the piece.
    int shown(const char16_t* piece) const
    {
        // Counts prompts, not occurrences: a prompt that holds the piece twice adds one.
        int n = 0;
        for (const auto& p : rec.prompts())
            if (Vor_ToQString(p.text).contains(QString::fromUtf16(piece)))
                ++n;
        return n;
    }
};
}

// A round trip through two files. The table pointer is compared before and after the open because
// the document must build a new table rather than fill the one it had.
TEST_F(SetUpDoc, OpensIntoAFreshTableAndSavesWhatItHolds)
{
    const QString a = file("a.pld");
    writeList(a, 3);
    TestDoc doc;
    CVor_SetupTable* before = doc.setupTable;
    ASSERT_TRUE(doc.OnOpenDocument(gbk(a)));
    EXPECT_NE(doc.setupTable, before);
    EXPECT_EQ(barNumbers(doc.setupTable), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.setupTable->isModified());

    // The save is called directly and the test sets no modified flag here; the fourth bar must
    // reach b.pld all the same.
    addBar(*doc.setupTable, {"4"});
    const QString b = file("b.pld");
    ASSERT_TRUE(doc.OnSaveDocument(gbk(b)));
    TestDoc again;
    ASSERT_TRUE(again.OnOpenDocument(gbk(b)));
    EXPECT_EQ(barNumbers(again.setupTable), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_TRUE(rec.prompts().empty());
}

// Tries two kinds of failure, a file with unreadable content and one that does not exist. Both
// must end in the same single message and leave the document as it was.
TEST_F(SetUpDoc, AFailedOpenKeepsTableTitleAndFlag)
{
    const QString bad = file("bad.pld");
    writeBytes(bad, QByteArray("not a bar list at all"));
    const QString good = file("good.pld");
    writeList(good, 2);
    for (const QString& path : {bad, file("missing.pld")}) {
        TestDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(gbk(good)));
        // OnOpenDocument is called directly here, so the test sets the path itself, as the
        // framework would do after a successful open. The title checked below comes from this
        // call; FALSE keeps the path out of the recent file list.
        doc.SetPathName(gbk(good), FALSE);
        // Set to TRUE on purpose: a failed open that reset the flag would go unnoticed if it were
        // FALSE already.
        doc.SetModifiedFlag(TRUE);
        CVor_SetupTable* table = doc.setupTable;
        // Forgets whatever the successful open recorded, so the count of one below belongs to the
        // failed open alone.
        rec.clear();
        EXPECT_FALSE(doc.OnOpenDocument(gbk(path)));
        EXPECT_EQ(doc.setupTable, table);
        EXPECT_EQ(barNumbers(doc.setupTable), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(Vor_ToQString(doc.GetTitle()), QStringLiteral("good.pld"));
        EXPECT_TRUE(doc.IsModified());
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(shown(u"无法打开文件：文件损坏、格式版本不受支持或无法读取。原有内容未更改。"), 1);
        EXPECT_TRUE(rec.prompts()[0].type & MB_ICONERROR);
    }
}

// Goes through the whole program instead of a bare document: the application's own
// OpenDocumentFile has to choose the bar list type, which the dynamic_cast proves.
TEST_F(SetUpDoc, TheProgramMakesBarListDocuments)
{
    CMykorvoApp korvo;
    ASSERT_TRUE(korvo.InitInstance({}));
    const QString a = file("prog.pld");
    writeList(a, 2);
    CDocument* doc = korvo.OpenDocumentFile(gbk(a));
    auto* setup = dynamic_cast<CVEXASetUpDoc*>(doc);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(barNumbers(setup->setupTable), (std::vector<std::string>{"1", "2"}));
    // The window shows the list's page.
    korvo.mainFrame()->setWindowState(Qt::WindowNoState);
    korvo.mainFrame()->resize(1200, 800);
    // Lets the pending resize and layout events run, so that the picture is taken of the window at
    // its new size.
    QApplication::processEvents();
    const QImage shot = korvo.mainFrame()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The pictures go to the build folder for a person to look at. The test checks that the window
    // could be grabbed and saved, not what it shows.
    const QString pictures = QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/pictures");
    QDir().mkpath(pictures);
    ASSERT_TRUE(shot.save(pictures + QStringLiteral("/setupdoc_program.png")));
    QWidget* page = korvo.mainFrame()->MDIGetActive()->GetActiveViewWidget();
    ASSERT_NE(page, nullptr);
    page->grab().toImage().save(pictures + QStringLiteral("/setupdoc_page.png"));
    // A null path asks the template for a new unnamed document, which must be of the same type as
    // an opened one.
    EXPECT_NE(dynamic_cast<CVEXASetUpDoc*>(korvo.setUpTemplate->OpenDocumentFile(nullptr)), nullptr);
}

// ---- recovery copies ----

TEST_F(SetUpDoc, AReadableRecoveryCopyIsOfferedWithBothTimes)
{
    // The file holds bars 1 and 2, the copy beside it 10 to 12, so the numbers in the table show
    // which of the two was loaded.
    const QString a = file("r.pld");
    writeList(a, 2);
    writeList(a + QStringLiteral("$$$"), 3, 10);
    // The file must be open for setFileTime to work. ReadWrite without Truncate keeps the content.
    const auto setTime = [](const QString& path, const QDateTime& t) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    };
    // Both times are fixed and differ, so the prompt text can be searched for each of them.
    setTime(a, QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0)));
    setTime(a + QStringLiteral("$$$"), QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15)));
    // No: the file itself, unmodified; the copy stays until the next normal save.
    {
        // The answer is queued before the open, because the question comes up inside
        // OnOpenDocument.
        rec.answerMessage(IDNO);
        TestDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(gbk(a)));
        ASSERT_EQ(rec.prompts().size(), 1u);
        const QString text = Vor_ToQString(rec.prompts()[0].text);
        EXPECT_TRUE(text.contains(QStringLiteral("2026-03-01 09:30:15"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("2026-03-01 08:00:00"))) << text.toStdString();
        // The low four bits of the type hold the button set; the mask removes the icon and other
        // bits.
        EXPECT_EQ(rec.prompts()[0].type & 0xF, UINT(MB_YESNO));
        EXPECT_EQ(barNumbers(doc.setupTable), (std::vector<std::string>{"1", "2"}));
        EXPECT_FALSE(doc.IsModified());
        // After No the document does not take over the copy. The path stays empty, and closing the
        // document leaves the copy on disk.
        EXPECT_TRUE(doc.autoSavePath.IsEmpty());
        doc.OnCloseDocument();
        EXPECT_TRUE(QFileInfo::exists(a + QStringLiteral("$$$")));
    }
    // Yes: the copy's content, modified; a normal save removes the copy.
    rec.clear();
    rec.answerMessage(IDYES);
    TestDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(gbk(a)));
    // Without a path OnFileSave would ask for a name instead of writing back to r.pld.
    doc.SetPathName(gbk(a), FALSE);
    EXPECT_EQ(barNumbers(doc.setupTable), (std::vector<std::string>{"10", "11", "12"}));
    // The table now differs from r.pld on disk, so document and table must both count as modified;
    // otherwise the recovered content could be closed without a save.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.setupTable->isModified());
    EXPECT_TRUE(doc.setupTable->isCanSortSteel());
    EXPECT_TRUE(doc.setupTable->isCanYouhuaSteel());
    // After Yes the document has taken over the copy as its auto-save file, and the save below
    // removes it.
    EXPECT_EQ(doc.autoSavePath, gbk(a + QStringLiteral("$$$")));
    doc.OnFileSave();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("$$$")));
    // Opens r.pld once more to show that the recovered bars were written to the file itself. With
    // the copy gone there is nothing left to ask about, so no answer is queued.
    TestDoc again;
    ASSERT_TRUE(again.OnOpenDocument(gbk(a)));
    EXPECT_EQ(barNumbers(again.setupTable), (std::vector<std::string>{"10", "11", "12"}));
}

// A copy that cannot be read must not stop the open: the original is loaded unmodified and a
// warning takes the place of the yes/no question.
TEST_F(SetUpDoc, ADamagedRecoveryCopyIsReportedAndKept)
{
    const QString a = file("d.pld");
    writeList(a, 2);
    const QByteArray damaged("damaged copy");
    writeBytes(a + QStringLiteral("$$$"), damaged);
    TestDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(gbk(a)));
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, gbk(QStringLiteral("自动恢复副本无法读取，已打开原文件。恢复副本仍保留，未覆盖原文件。")));
    EXPECT_TRUE(rec.prompts()[0].type & MB_ICONWARNING);
    EXPECT_EQ(barNumbers(doc.setupTable), (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(doc.IsModified());
    doc.OnCloseDocument();
    // Compares the bytes rather than mere existence, so a copy rewritten by the open or the close
    // would fail too.
    EXPECT_EQ(bytesOf(a + QStringLiteral("$$$")), damaged);
}

// ---- saving ----

TEST_F(SetUpDoc, ProposedNamesFromTheHeaderFields)
{
    // A null h1 means that the three fields keep what a new document has in them. Only h1 is
    // tested for null, so a case gives either all three or none.
    struct Case
    {
        const char16_t *h1, *h2, *h3;
        const char16_t* expected;
    };
    // The cases fix the rules: fields are trimmed, empty ones in front vanish with their
    // underscore, and an empty one in the middle keeps its place. So "", "", "三号楼" gives "三号楼",
    // while "A", "", "C" gives "A__C" with two underscores. If all are blank the proposal is
    // empty.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, u"XX工程_第一层"}, // a fresh document
        {u"", u"", u"", u""},
        {u"  ", u"", u" ", u""},
        {u"", u"", u"三号楼", u"三号楼"},
        {u"  A", u" B", u"C", u"A_B_C"},
        {u"A", u"", u"C", u"A__C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.expected).toStdString());
        TestDoc doc;
        if (c.h1) {
            doc.setupTable->m_varHead1.m_formula = gbk(QString::fromUtf16(c.h1));
            doc.setupTable->m_varHead2.m_formula = gbk(QString::fromUtf16(c.h2));
            doc.setupTable->m_varHead3.m_formula = gbk(QString::fromUtf16(c.h3));
        }
        EXPECT_EQ(doc.proposedFileName(), gbk(QString::fromUtf16(c.expected)));
    }
}

TEST_F(SetUpDoc, SavingAnUnnamedDocumentAsksWithTheProposal)
{
    TestDoc doc;
    // The title comes back as the text of the save prompt, while the proposed name comes from the
    // header fields of the new table.
    doc.SetTitle("翻样任务1");
    addBar(*doc.setupTable, {"7"});
    doc.SetModifiedFlag(TRUE);
    const QString target = file("chosen.pld");
    rec.answerFile(gbk(target));
    doc.OnFileSave();
    ASSERT_EQ(rec.prompts().size(), 1u);
    const auto& p = rec.prompts()[0];
    EXPECT_EQ(p.kind, PromptRecorder::SaveFilePrompt);
    EXPECT_EQ(p.text, CString("翻样任务1"));
    EXPECT_EQ(p.defaultExt, CString("pld"));
    // Only the end is compared, as the proposed value may have a folder in front of the name.
    EXPECT_TRUE(Vor_ToQString(p.value).endsWith(QStringLiteral("XX工程_第一层")));
    EXPECT_EQ(doc.GetPathName(), gbk(target));
    EXPECT_FALSE(doc.IsModified());
    // Cancelled: nothing saved, still modified.
    TestDoc other;
    // No file answer is queued for this document, so its save dialog ends without a name.
    other.SetModifiedFlag(TRUE);
    rec.clear();
    other.OnFileSave();
    EXPECT_TRUE(other.GetPathName().IsEmpty());
    EXPECT_TRUE(other.IsModified());
}

TEST_F(SetUpDoc, BackupNames)
{
    // The three names are built differently. The backup replaces the last extension, so "f.x.pld"
    // becomes "f.x.bak", and a dot in a folder name does not count: "/a.b/file" gets ".bak"
    // appended. The recovery and graphics names are appended to the full file name and keep its
    // extension.
    EXPECT_EQ(CVEXASetUpDoc::backupName("/a/x.pld"), CString("/a/x.bak"));
    EXPECT_EQ(CVEXASetUpDoc::backupName("/a.b/file"), CString("/a.b/file.bak"));
    EXPECT_EQ(CVEXASetUpDoc::backupName("/a.b/f.x.pld"), CString("/a.b/f.x.bak"));
    EXPECT_EQ(CVEXASetUpDoc::recoveryName("/a/x.pld"), CString("/a/x.pld$$$"));
    EXPECT_EQ(CVEXASetUpDoc::graphicsBackupName("/a/x.pld"), CString("/a/x.pld.before-graphics.bak"));
}

// One document goes through a plain save, a save with "autoBak" off and a Save As. The bytes of
// x.bak, taken from the two-bar file at the start, show after each step whether a backup was
// written.
TEST_F(SetUpDoc, SaveKeepsThePreviousFileAsBakAndSaveAsMakesNone)
{
    const QString x = file("x.pld");
    writeList(x, 2);
    const QByteArray previous = bytesOf(x);
    TestDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(gbk(x)));
    doc.SetPathName(gbk(x), FALSE);
    // Unmodified: no backup.
    doc.OnFileSave();
    EXPECT_FALSE(QFileInfo::exists(file("x.bak")));
    addBar(*doc.setupTable, {"3"});
    // The table and the document each have a modified flag, and both are set here as after an edit
    // by the user.
    doc.setupTable->setModified(1);
    doc.SetModifiedFlag(TRUE);
    doc.OnFileSave();
    EXPECT_EQ(bytesOf(file("x.bak")), previous);
    EXPECT_NE(bytesOf(x), previous);
    // "autoBak" off: the backup stays as it was.
    app.WriteProfileInt("settings", "autoBak", 0);
    addBar(*doc.setupTable, {"4"});
    doc.setupTable->setModified(1);
    doc.OnFileSave();
    // By now x.pld had been saved with bar 3. A backup made in spite of the setting would hold
    // that version instead of the two-bar one.
    EXPECT_EQ(bytesOf(file("x.bak")), previous);
    // Save As goes through the framework: no backup of either file.
    app.WriteProfileInt("settings", "autoBak", 1);
    doc.setupTable->setModified(1);
    const QString y = file("y.pld");
    // The target exists beforehand, so there would be something to back up if Save As made
    // backups.
    writeList(y, 1);
    rec.answerFile(gbk(y));
    // DoSave with a null path asks for a name first; the queued answer sends the save to y.pld.
    ASSERT_TRUE(doc.DoSave(nullptr));
    EXPECT_FALSE(QFileInfo::exists(file("y.bak")));
    EXPECT_EQ(bytesOf(file("x.bak")), previous);
}

// The save must fail on disk while file, table and flags stay as they were, so that the user can
// save again elsewhere.
TEST_F(SetUpDoc, AFailedSaveKeepsFileAndEdits)
{
    const QString x = file("ro.pld");
    writeList(x, 2);
    const QByteArray previous = bytesOf(x);
    TestDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(gbk(x)));
    doc.SetPathName(gbk(x), FALSE);
    addBar(*doc.setupTable, {"3"});
    doc.setupTable->setModified(1);
    doc.SetModifiedFlag(TRUE);
    // A read-only file is never replaced.
    QFile::setPermissions(x, QFileDevice::ReadOwner);
    doc.OnFileSave();
    // Write permission is given back before the checks, so the test folder is left without a
    // read-only file even if one of them fails.
    QFile::setPermissions(x, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(shown(u"文件保存失败，原文件和未保存的修改已保留。"), 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.setupTable->isModified());
    // The unchanged bytes show that the failed save had not begun to overwrite the file.
    EXPECT_EQ(bytesOf(x), previous);
}

// ---- auto-save ----

TEST_F(SetUpDoc, UnnamedAutoSavesShareOneExclusiveFileUntilANormalSave)
{
    // A fixed clock makes the file name predictable and puts both documents into the same second,
    // which forces the name clash tested below.
    const QDateTime t(QDate(2026, 5, 4), QTime(3, 2, 1));
    // The clock is shared by all documents and setClock returns the previous one. It is kept here
    // and put back at the end so that later tests run on the normal clock.
    auto old = CVEXASetUpDoc::setClock([t] { return t; });
    const QString folder = Vor_ToQString(Vor_UserDataSubPath("autosave"));
    // This folder lies in the user data, outside the fixture's fresh folder. Leftover files would
    // upset the counts below and could occupy the expected name. The folder itself goes too, so
    // the first auto-save has to create it.
    QDir(folder).removeRecursively();
    TestDoc doc, other;
    for (CVEXASetUpDoc* d : {&doc, &other}) {
        addBar(*d->setupTable, {"1"});
        d->SetModifiedFlag(TRUE);
    }
    doc.autoSave();
    const CString first = doc.autoSavePath;
    // Month, day, hour, minute and second are padded to two digits: 2026-05-04 03:02:01 gives
    // 2026年05月04日03时02分01秒.
    EXPECT_EQ(Vor_ToQString(first), folder + QStringLiteral("2026年05月04日03时02分01秒自动保存.$pld"));
    addBar(*doc.setupTable, {"2"});
    // A second auto-save writes over the document's own file instead of making another one, and
    // the document stays modified, since the user has not saved it.
    doc.autoSave();
    EXPECT_EQ(doc.autoSavePath, first);
    EXPECT_TRUE(doc.IsModified());
    // Another document at the same second gets a name of its own.
    other.autoSave();
    EXPECT_NE(other.autoSavePath, first);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    {
        TestDoc copy;
        // The auto-save file is an ordinary bar list that opens directly. It must hold bar 2,
        // which was added between the two auto-saves.
        ASSERT_TRUE(copy.OnOpenDocument(first));
        EXPECT_EQ(barNumbers(copy.setupTable), (std::vector<std::string>{"1", "2"}));
    }
    // A normal save removes the auto-save file; closing unsaved removes the other's.
    rec.answerFile(gbk(file("named.pld")));
    doc.OnFileSave();
    EXPECT_FALSE(QFileInfo::exists(Vor_ToQString(first)));
    EXPECT_TRUE(doc.autoSavePath.IsEmpty());
    // This document was not saved by the user, so its file is removed by the close. The empty
    // folder then shows that neither document left anything behind.
    other.OnCloseDocument();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    // Not modified: nothing written.
    doc.autoSave();
    EXPECT_TRUE(doc.autoSavePath.IsEmpty());
    CVEXASetUpDoc::setClock(old);
}

// Runs the two settings of "autoSaveType" in turn on the same file. The first part leaves bars 1
// to 3 in n.pld, the second starts from there and adds bar 4.
TEST_F(SetUpDoc, AutoSaveOfANamedDocument)
{
    const QString x = file("n.pld");
    writeList(x, 2);
    const QByteArray previous = bytesOf(x);
    // Type 0: a user save in place, with the backup.
    {
        TestDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(gbk(x)));
        doc.SetPathName(gbk(x), FALSE);
        addBar(*doc.setupTable, {"3"});
        doc.setupTable->setModified(1);
        doc.SetModifiedFlag(TRUE);
        doc.autoSave();
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(bytesOf(file("n.bak")), previous);
        EXPECT_FALSE(QFileInfo::exists(x + QStringLiteral("$$$")));
    }
    // Type 1: the recovery copy; the file, the flags and the modified state stay.
    app.WriteProfileInt("settings", "autoSaveType", 1);
    // Taken after the first part has saved, so it is the three-bar version that must survive the
    // recovery copy and the close.
    const QByteArray saved = bytesOf(x);
    TestDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(gbk(x)));
    doc.SetPathName(gbk(x), FALSE);
    addBar(*doc.setupTable, {"4"});
    doc.setupTable->setModified(1);
    // Clears one flag while the table stays modified. Writing the copy must bring back neither a
    // uniform set nor a cleared one, and the two checks below tell these apart.
    doc.setupTable->setSortSteel(0);
    doc.SetModifiedFlag(TRUE);
    doc.autoSave();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.setupTable->isModified());
    EXPECT_FALSE(doc.setupTable->isCanSortSteel());
    EXPECT_EQ(bytesOf(x), saved);
    EXPECT_EQ(doc.autoSavePath, gbk(x + QStringLiteral("$$$")));
    TestDoc copy;
    ASSERT_TRUE(copy.OnOpenDocument(gbk(x + QStringLiteral("$$$"))));
    EXPECT_EQ(barNumbers(copy.setupTable), (std::vector<std::string>{"1", "2", "3", "4"}));
    // Closing without saving removes the copy.
    doc.OnCloseDocument();
    EXPECT_FALSE(QFileInfo::exists(x + QStringLiteral("$$$")));
    EXPECT_EQ(bytesOf(x), saved);
}

// ---- pasted graphics ----

TEST_F(SetUpDoc, TheFileBeforeGraphicsIsKeptOnceNeverByAutoSave)
{
    const QString g = file("g.pld");
    writeList(g, 2);
    const QByteArray original = bytesOf(g);
    const QString before = g + QStringLiteral(".before-graphics.bak");
    // Type 1 sends the auto-save to the recovery copy, so g.pld still holds the version without
    // graphics when the first normal save comes.
    app.WriteProfileInt("settings", "autoSaveType", 1);
    TestDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(gbk(g)));
    doc.SetPathName(gbk(g), FALSE);
    addGraphic(*doc.setupTable);
    doc.SetModifiedFlag(TRUE);
    // Auto-save: no backup, no notice.
    doc.autoSave();
    EXPECT_FALSE(QFileInfo::exists(before));
    EXPECT_TRUE(rec.prompts().empty());
    // The first normal save: the backup and the notice naming it.
    ASSERT_TRUE(doc.OnSaveDocument(gbk(g)));
    EXPECT_EQ(bytesOf(before), original);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_TRUE(Vor_ToQString(rec.prompts()[0].text).contains(QStringLiteral(".before-graphics.bak")));
    // The document remembers the path whose file already has graphics. Saving to that path again
    // is silent, whereas a save to g2.pld below gives the notice once more.
    EXPECT_EQ(doc.graphicsFormatPath, gbk(g));
    // Later saves: the backup stays, no more notices.
    rec.clear();
    ASSERT_TRUE(doc.OnSaveDocument(gbk(g)));
    EXPECT_EQ(bytesOf(before), original);
    EXPECT_TRUE(rec.prompts().empty());
    // A file opened with graphics already: no notice, and an existing backup is never touched.
    writeBytes(before, QByteArray("older backup"));
    TestDoc again;
    ASSERT_TRUE(again.OnOpenDocument(gbk(g)));
    EXPECT_EQ(again.graphicsFormatPath, gbk(g));
    ASSERT_TRUE(again.OnSaveDocument(gbk(g)));
    EXPECT_EQ(bytesOf(before), QByteArray("older backup"));
    EXPECT_TRUE(rec.prompts().empty());
    // Saved elsewhere: the notice without the backup sentence (there was no file to keep).
    ASSERT_TRUE(again.OnSaveDocument(gbk(file("g2.pld"))));
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, gbk(QStringLiteral("此文件含粘贴图形，须使用支持新版图形格式的程序打开。")));
    EXPECT_FALSE(QFileInfo::exists(file("g2.pld.before-graphics.bak")));
}

// ---- derived tables ----

TEST_F(SetUpDoc, CancellingTheCuttingPlanSaysNothingAndKeepsTheFlag)
{
    TestDoc doc;
    addBar(*doc.setupTable, {"1"});
    doc.setupTable->setModified(1);
    EXPECT_FALSE(doc.doDuanLiaoTable());
    EXPECT_TRUE(rec.prompts().empty());
    EXPECT_TRUE(doc.setupTable->isCanYouhuaSteel());
}

// Makes the sorted list in two ways from the same bars and compares them line by line, order
// included.
TEST_F(SetUpDoc, TheSortedListFromTheWorkerEqualsTheOneMadeInPlace)
{
    TestDoc doc;
    emptyTable(*doc.setupTable);
    // The second field repeats every 7 bars and the third every 2, so bars 14 apart agree in both:
    // i = 0, 14 and 28 all have 2000 and 20. Both ways must put such equal bars in the same order.
    for (int i = 0; i < 30; ++i)
        addBar(*doc.setupTable, {std::to_string(i + 1), 2000 + 100 * (i % 7), i % 2 ? 12.0f : 20.0f, 3, 1 + i % 3});
    CVor_SetupTable* list = doc.setupTable;
    const size_t lines = list->getLines().size();
    ASSERT_TRUE(doc.regenerateSortList());
    // Making the sorted list must not add or drop lines in the source list.
    EXPECT_EQ(list->getLines().size(), lines);
    // The lines are kept as texts of bar number and count, for example "5/2", and not as pointers,
    // because doSortSteel makes the list again before the comparison.
    std::vector<std::string> viaWorker;
    for (auto* l : doc.sortTable->getLines())
        viaWorker.push_back(static_cast<CVor_SortTabrixLine*>(l)->m_bar.getSteelId().GetString() +
                            std::string("/") + std::to_string(static_cast<CVor_SortTabrixLine*>(l)->m_bar.getNum()));
    doc.doSortSteel();
    std::vector<std::string> inPlace;
    for (auto* l : doc.sortTable->getLines())
        inPlace.push_back(static_cast<CVor_SortTabrixLine*>(l)->m_bar.getSteelId().GetString() +
                          std::string("/") + std::to_string(static_cast<CVor_SortTabrixLine*>(l)->m_bar.getNum()));
    // Two empty lists would compare equal, so the first is checked to hold something.
    EXPECT_FALSE(viaWorker.empty());
    EXPECT_EQ(viaWorker, inPlace);
}

// ---- a program killed at a bad moment ----
//
// The test program itself plays the program being killed: started again with KORVO_SETUPDOC_CHILD
// set, it runs only SetUpDocChild.Run, which does what the variable says.

namespace {
// A bar list of n lines for the save loop: a bar numbered "<prefix>k" every tenth line, text lines
// between.
void fillList(CVor_SetupTable& t, int n, const char* prefix)
{
    // For n = 20000 the bars stand at i = 0, 10, ... 19990, which makes 2000 bars; with the prefix
    // "a" they are numbered "a1", "a11" up to "a19991".
    emptyTable(t);
    for (int i = 0; i < n; ++i) {
        if (i % 10 == 0) {
            addBar(t, {prefix + std::to_string(i + 1), 3000 + i % 500, 16.0f, 3, 2});
        } else {
            CStringArray texts;
            texts.Add(CString(("说明 " + std::to_string(i)).c_str()));
            t.Add(texts);
        }
    }
}

// Returns a process object that the caller owns. The child reads its mode and file from the
// environment, as the test program's own arguments are left to gtest.
QProcess* startChild(const QString& mode, const QString& path)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVO_SETUPDOC_CHILD"), mode);
    env.insert(QStringLiteral("KORVO_SETUPDOC_PATH"), path);
    // The child's sanitizers need not report what a killed process leaves behind.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:detect_odr_violation=0"));
    p->setProcessEnvironment(env);
    // Error output goes straight to this program's own, while standard output stays in the pipe,
    // where waitFor reads it.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts the same executable again through its real path. The filter names the test below, so
    // renaming that test means changing this text as well.
    p->start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
             {QStringLiteral("--gtest_filter=SetUpDocChild.Run")});
    return p;
}

// Waits until the child wrote a line with the word.
bool waitFor(QProcess* p, const QByteArray& word, int ms = 60000)
{
    // The output is collected over the rounds because the word may arrive in pieces. Waiting in
    // steps of 100 ms lets the loop notice an ended child early, instead of sitting out the whole
    // time limit.
    QByteArray seen;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (!p->waitForReadyRead(100) && p->state() == QProcess::NotRunning)
            return false;
        seen += p->readAllStandardOutput();
        if (seen.contains(word))
            return true;
    }
    return false;
}
}

// In a normal run the variable is not set and the test is skipped. In the child it prepares the
// state and then waits to be killed; if an ASSERT fails first, the child ends and waitFor returns
// false in the parent.
TEST(SetUpDocChild, Run)
{
    const QByteArray mode = qgetenv("KORVO_SETUPDOC_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as the child of the kill tests";
    const CString path = Vor_FromQString(QString::fromLocal8Bit(qgetenv("KORVO_SETUPDOC_PATH")));
    CWinApp app{"柯沃算料表"};
    app.SetRegistryKey("柯沃算料");
    PromptRecorder rec;
    if (mode == "crash") {
        // Edits, a timed save to the recovery copy, then the kill.
        app.WriteProfileInt("settings", "autoSaveType", 1);
        // The document is neither closed nor deleted: a close would remove the recovery copy that
        // the parent looks for.
        auto* doc = new TestDoc;
        ASSERT_TRUE(doc->OnOpenDocument(path));
        doc->SetPathName(path, FALSE);
        addBar(*doc->setupTable, {"edit1"});
        addBar(*doc->setupTable, {"edit2"});
        doc->setupTable->setModified(1);
        doc->SetModifiedFlag(TRUE);
        doc->autoSave();
        // Printed after autoSave has returned, so the parent cannot kill the child before the copy
        // is complete.
        std::printf("saved\n");
        // Output to a pipe is buffered in blocks and this process never exits normally, so without
        // the flush the word would not reach the parent.
        std::fflush(stdout);
        // pause returns when a signal handler has run; the loop keeps the process alive until it
        // is killed.
        for (;;)
            ::pause();
    }
}

TEST_F(SetUpDoc, KilledAfterAnAutoSaveTheEditsComeBack)
{
    const QString x = file("crash.pld");
    writeList(x, 2);
    std::unique_ptr<QProcess> child(startChild(QStringLiteral("crash"), x));
    ASSERT_TRUE(waitFor(child.get(), "saved"));
    // On this platform the signal is SIGKILL, which the child cannot handle. No destructor or
    // close code runs, so the recovery copy is left as after a crash.
    child->kill();
    // The child must be gone before its file and copy are opened here.
    child->waitForFinished();
    rec.answerMessage(IDYES);
    TestDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(gbk(x)));
    // The two edits were never saved to crash.pld itself, so they can only come from the recovery
    // copy.
    EXPECT_EQ(barNumbers(doc.setupTable), (std::vector<std::string>{"1", "2", "edit1", "edit2"}));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].type & 0xF, UINT(MB_YESNO));
}

TEST_F(SetUpDoc, AKillDuringASaveLeavesTheOldOrTheNewFile)
{
    // One list of 20 000 bars in two versions (the third header field "A" or "B").
    const QString x = file("big.pld");
    TestDoc doc;
    fillList(*doc.setupTable, 20000, "a");
    // The "B" version is saved to a separate file to get its exact bytes. The "A" version then
    // goes to x as the starting state, and that save is timed to scale the delays below.
    doc.setupTable->m_varHead3.m_formula = "B";
    ASSERT_TRUE(doc.OnSaveDocument(gbk(file("newer.pld"))));
    const QByteArray newer = bytesOf(file("newer.pld"));
    doc.setupTable->m_varHead3.m_formula = "A";
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(doc.OnSaveDocument(gbk(x)));
    const int saveMs = int(clock.elapsed());
    const QByteArray older = bytesOf(x);
    // If both versions had the same bytes, the check after each kill could not tell an old file
    // from a new one.
    ASSERT_NE(older, newer);
    // A forked copy of this process saves the versions in turn, starting with the newer one, and
    // is killed at a random moment of its first two saves.
    const QByteArray native = QFile::encodeName(x);
    // The fixed seed repeats the same random sequence in every run; the delays still scale with
    // the measured save time.
    std::mt19937 random(20261217);
    // The range reaches a quarter beyond one save: with a save of 80 ms the delays run from 0 to
    // 100 ms, so kills can fall before, during and just after the first save.
    std::uniform_int_distribution<int> delay(0, saveMs * 5 / 4);
    int sawOld = 0, sawNew = 0;
    // The counter hides the function of the same name in this scope, hence the ::kill below.
    for (int kill = 0; kill < 20; ++kill) {
        // The child gets the filled table with the copied memory and can start saving at once,
        // without building or loading 20 000 lines.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The loop has no end, so the child never returns into gtest and runs none of the
            // parent's remaining code. Even rounds save "B", odd ones "A".
            for (int i = 0;; ++i) {
                doc.setupTable->m_varHead3.m_formula = i % 2 ? "A" : "B";
                doc.OnSaveDocument(gbk(x));
            }
        }
        QThread::msleep(unsigned(delay(random)));
        ::kill(pid, SIGKILL);
        // Waiting for the child makes sure that it has stopped writing before the file is read,
        // and leaves no zombie process behind.
        int status = 0;
        ::waitpid(pid, &status, 0);
        const QByteArray now = bytesOf(x);
        // A half-written file matches neither version, and a missing one reads as empty bytes, so
        // both fail here.
        ASSERT_TRUE(now == older || now == newer) << "kill " << kill << " after a save of " << saveMs << " ms";
        (now == older ? sawOld : sawNew)++;
        // The next round starts from the older version again.
        if (now != older)
            writeBytes(x, older);
    }
    std::printf("%d kills left the older file, %d the newer (one save: %d ms)\n", sawOld, sawNew, saveMs);
    TestDoc last;
    ASSERT_TRUE(last.OnOpenDocument(gbk(x)));
    // 20000 lines with a bar in every tenth give 2000 bars; the text lines between them are
    // covered by the line count that follows.
    EXPECT_EQ(barNumbers(last.setupTable).size(), 2000u);
    EXPECT_EQ(last.setupTable->getLineCount(), doc.setupTable->getLineCount());
    // The temporary files of the killed saves do not pile up: the next save removes them.
    ASSERT_TRUE(last.OnSaveDocument(gbk(x)));
    // The temporary names start with a dot, so the Hidden filter is needed to list them.
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral(".big.pld.*")}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(SetUpDoc, ThePurchaseHeaderIsTakenOnlyOnOk)
{
    TestDoc doc;
    addBar(*doc.setupTable, {"1"});
    for (int i = 0; i < 8; ++i)
        doc.setupTable->m_jinhuoHead[i] = CString(std::to_string(i).c_str());
    CString seen[8];
    bool answer = false;
    // Stands in for the header dialog. It captures answer by reference, so changing the variable
    // below switches from Cancel to OK without installing a new editor.
    auto old = CVEXASetUpDoc::setHeaderEditor([&](CString (&texts)[8]) {
        for (int i = 0; i < 8; ++i)
            seen[i] = texts[i];
        // The text is changed even when the editor reports Cancel. A document that handed out its
        // own fields, or ignored the answer, would then show the new text.
        texts[2] = "客户甲";
        return answer;
    });
    doc.editTiHuoHeader();
    EXPECT_EQ(seen[7], CString("7"));
    EXPECT_EQ(doc.setupTable->m_jinhuoHead[2], CString("2"));
    EXPECT_FALSE(doc.IsModified());
    answer = true;
    doc.editTiHuoHeader();
    EXPECT_EQ(doc.setupTable->m_jinhuoHead[2], CString("客户甲"));
    EXPECT_TRUE(doc.IsModified());
    // After OK the purchase table has been made as well, not just the header stored.
    EXPECT_GT(doc.jinHuoTable->getLineCount(), 0);
    // The editor is shared by all documents and refers to local variables of this test, so it has
    // to be replaced before they go out of scope.
    CVEXASetUpDoc::setHeaderEditor(old);
}

// ---- the agent bridge's view of the program ----

TEST_F(SetUpDoc, TheBridgeSeesTheOpenBarLists)
{
    CMykorvoApp korvo;
    ASSERT_TRUE(korvo.InitInstance({}));
    CVEXABridgeHost host(korvo);
    EXPECT_TRUE(host.documents().empty());
    EXPECT_EQ(host.activeDocument(), nullptr); // the start page
    const QString a = file("bridge.pld");
    writeList(a, 2);
    auto* doc = dynamic_cast<CVEXASetUpDoc*>(korvo.OpenDocumentFile(gbk(a)));
    ASSERT_NE(doc, nullptr);
    BridgeDocument* b = host.activeDocument();
    ASSERT_EQ(b, doc->bridgeDocument());
    EXPECT_EQ(b->table(), doc->setupTable);
    EXPECT_EQ(b->title(), CString("bridge.pld"));
    EXPECT_EQ(b->pathName(), gbk(a));
    EXPECT_FALSE(b->isModified());
    // An edit in the window moves the stamp.
    const unsigned long long stamp = b->changeStamp();
    auto* view = dynamic_cast<CVor_TableViewBase*>(korvo.mainFrame()->MDIGetActive()->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->setModify(1);
    EXPECT_NE(b->changeStamp(), stamp);
    EXPECT_TRUE(b->isModified());
    // A new list from the bridge is a bar list document with its window.
    BridgeDocument* made = host.newDocument();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(host.documents().size(), 2u);
    EXPECT_EQ(host.activeDocument(), made);
    EXPECT_TRUE(made->pathName().IsEmpty());
    // The pointer must not be used after this call; the document count shows that the list has
    // left the program.
    made->close();
    EXPECT_EQ(host.documents().size(), 1u);
    const QString xlsx = file("bridge.xlsx");
    EXPECT_TRUE(host.writeWorkbook(*doc->setupTable, xlsx));
    // The bar list's own workbook: its four sheets, not a bare page frame.
    const xlsxtest::Book book = xlsxtest::readBook(xlsx.toStdString());
    ASSERT_TRUE(book.ok);
    std::vector<std::string> names;
    for (const xlsxtest::Sheet& s : book.sheets)
        names.push_back(s.name);
    // The order of the sheets is checked along with their names.
    EXPECT_EQ(names, (std::vector<std::string>{u8"钢筋配料单", u8"规格排序", u8"用量汇总", u8"接头汇总"}));
}

TEST_F(SetUpDoc, AnUndoInTheViewMarksTheDocumentAndMovesItsChangeStamp)
{
    const QString a = file("undo.pld");
    writeList(a, 2);
    TestDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(gbk(a)));
    CVor_SetupView2 view;
    view.setTable(doc.setupTable);
    view.SetDocument(&doc);
    // Recording the state before and after the inserted row gives the undo a step to go back over.
    doc.setupTable->AddUndo();
    doc.setupTable->InsertRow(0);
    doc.setupTable->AddUndo();
    ASSERT_NE(doc.setupTable->CanUndo(), 0);
    // The flag is cleared after the edit, so if it is set later, the undo has set it.
    doc.SetModifiedFlag(FALSE);
    const unsigned long long stamp = doc.changeStamp();
    view.doUndo();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_NE(doc.changeStamp(), stamp);
    // The redo is compared with the stamp after the undo: it is a change of its own and must move
    // the stamp again.
    const unsigned long long undone = doc.changeStamp();
    view.doRedo();
    EXPECT_NE(doc.changeStamp(), undone);
    // The view is detached from table and document before either of them is destroyed at the end
    // of the test.
    view.setTable(nullptr);
    view.SetDocument(nullptr);
}

TEST_F(SetUpDoc, OpeningShowsTheNewListInTheViews)
{
    const QString a = file("views.pld");
    writeList(a, 2);
    TestDoc doc;
    CVor_SetupView2 view;
    // The view gets the table that the document has before the open. The open replaces that table,
    // so the document must hand the new one to its views, or this one would keep pointing at the
    // old table.
    view.setTable(doc.setupTable);
    view.SetDocument(&doc);
    ASSERT_TRUE(doc.OnOpenDocument(gbk(a)));
    EXPECT_EQ(view.getTable(), doc.setupTable);
    view.setTable(nullptr);
    view.SetDocument(nullptr);
}
