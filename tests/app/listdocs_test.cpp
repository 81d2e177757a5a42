// The processing list and quantity list documents: opening (or refusing) a file, saving, the
// proposed names, templates, the grade bar, auto-save and a kill during a save.
#include "listdocs_util.h"

#include "afxarchive.h"
#include "archivefile.h"
#include "derived/sorttabrix.h"
#include "folders.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "processdoc.h"
#include "promptrecorder.h"
#include "quantitydoc.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace listdocs;

namespace {
CString gbk(const QString& s)
{
    return Vor_FromQString(s);
}

// Both kinds behind one face.
struct Kind
{
    const char* name;
    const char* ext;
    std::function<CDocTemplate*(CMykorvoApp&)> tpl;
    std::function<CDocument*()> make;
    // The static casts behind table and fill are unchecked, so a document may go only to the
    // callbacks of the entry that made it.
    std::function<CVor_TableBase*(CDocument*)> table;
    std::function<void(CDocument*, int, int)> fill;
    // Number written into the low byte of the body version to make a file look newer than the
    // program accepts; opening such a file must end in versionText.
    int bodyVersionAbove;
    const char16_t* versionText;
};

// The order matters: some tests take kKinds[0] as the processing list and kKinds[1] as the
// quantity list and cast the documents without a check.
const Kind kKinds[] = {
    {"processing", "jgd", [](CMykorvoApp& a) { return a.processTemplate; },
     [] { return static_cast<CDocument*>(new CVEXAProcessDoc); },
     [](CDocument* d) -> CVor_TableBase* { return static_cast<CVEXAProcessDoc*>(d)->processTable; },
     [](CDocument* d, int e, int b) { fillProcess(*static_cast<CVEXAProcessDoc*>(d)->processTable, e, b); }, 5,
     u"此文件版本与您使用的程序版本不符，无法正常显示。\n若想正常显示表格内容，请升级柯沃算料表到最新的版本！"},
    {"quantity", "ylb", [](CMykorvoApp& a) { return a.slTemplate; },
     [] { return static_cast<CDocument*>(new CVEXASLDoc); },
     [](CDocument* d) -> CVor_TableBase* { return static_cast<CVEXASLDoc*>(d)->slTable; },
     [](CDocument* d, int e, int b) { fillQuantity(*static_cast<CVEXASLDoc*>(d)->slTable, e, b); }, 10,
     u"此文件版本与您使用的程序版本不符，无法正常显示。\n若想正常显示表格内容，请升级柯沃算料表到最新版本！"},
};

struct ListDocs : ::testing::Test
{
    CMykorvoApp app;
    QString dir;
    PromptRecorder rec;
    void SetUp() override
    {
        // Settings stored by an earlier test, such as a default template or the auto-save type,
        // would change how documents behave here, so the profile is removed before the program
        // starts.
        QFile::remove(app.ProfilePath());
        ASSERT_TRUE(app.InitInstance({}));
        dir = korvo_test::freshDir("listdocs");
    }
    QString file(const QString& name) const { return dir + QLatin1Char('/') + name; }
    // A document on its own (no window), deleted at the end of the test.
    CDocument* loose(const Kind& k)
    {
        CDocument* d = k.make();
        // With auto-delete on, closing would free the document and leave a dangling pointer in
        // m_loose; the unique_ptr is the owner here.
        d->m_bAutoDelete = FALSE;
        m_loose.emplace_back(d);
        return d;
    }
    // A file of the kind with the list.
    QString saved(const Kind& k, const QString& name, int elements, int bars)
    {
        CDocument* d = loose(k);
        k.fill(d, elements, bars);
        const QString path = file(name);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this function has to
        // return the path; a failed save is reported and the test goes on.
        EXPECT_TRUE(d->OnSaveDocument(gbk(path)));
        return path;
    }
    int windows() { return app.mainFrame()->childFrames().size(); }
    // Declared last, so these documents are destroyed first, while app and rec still exist.
    std::vector<std::unique_ptr<CDocument>> m_loose;
};

// The byte offset of the body version: the length of the table's template part.
qsizetype templatePartSize(CVor_TableBase& t, const QString& scratch)
{
    // The qualified call bypasses the virtual Serialize, so the scratch file holds just the base
    // part. If that comes to 300 bytes, the derived table's body, starting with its version, is
    // taken to begin at offset 300.
    EXPECT_TRUE(Vor_StoreArchive(gbk(scratch), [&](CArchive& ar) { t.CVor_TableBase::Serialize(ar); }));
    return QFileInfo(scratch).size();
}
}

TEST_F(ListDocs, ANewerOrDamagedFileOpensNoWindowAndStaysAsItIs)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const QString good = saved(k, QStringLiteral("good.") + QLatin1String(k.ext), 2, 3);
        const QByteArray bytes = bytesOf(good);
        // Measured on a new, unfilled list, which works as long as the base part is as long there
        // as in the saved file.
        const qsizetype at = templatePartSize(*k.table(loose(k)), file(QStringLiteral("head.bin")));
        ASSERT_LT(at + 4, bytes.size());
        // Just the low byte is replaced below, so the byte above it must be 0 for the number to
        // become exactly bodyVersionAbove: 5 for the processing list, 10 for the quantity list.
        ASSERT_EQ(bytes[at + 1], 0); // a small version number, little-endian
        QByteArray newer = bytes;
        newer[at] = char(k.bodyVersionAbove);
        const struct
        {
            const char* what;
            QByteArray content;
            // Tells the two refusals apart: a newer body gets the upgrade text, while a file cut
            // to two thirds (600 of 900 bytes) gets the general message that it cannot be opened.
            bool versionMessage;
        } cases[] = {{"newer body", newer, true}, {"truncated", bytes.left(bytes.size() * 2 / 3), false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const QString path = file(QStringLiteral("bad.") + QLatin1String(k.ext));
            ASSERT_TRUE(writeBytes(path, c.content));
            // Compared with a count taken just before, because the good file of the previous kind
            // is still open in its window.
            const int before = windows();
            rec.clear();
            EXPECT_EQ(k.tpl(app)->OpenDocumentFile(gbk(path)), nullptr);
            EXPECT_EQ(windows(), before);
            ASSERT_EQ(rec.prompts().size(), 1u);
            const QString text = Vor_ToQString(rec.prompts()[0].text);
            if (c.versionMessage)
                EXPECT_EQ(text, QString::fromUtf16(k.versionText));
            else
                EXPECT_TRUE(text.contains(QStringLiteral("无法打开文件"))) << text.toStdString();
            EXPECT_EQ(rec.prompts()[0].type & 0xF0, UINT(MB_ICONERROR));
            EXPECT_EQ(bytesOf(path), c.content);
        }
        // The good file opens in a window with its bars.
        rec.clear();
        CDocument* doc = k.tpl(app)->OpenDocumentFile(gbk(good));
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(numbers(*k.table(doc)), "1 2 3 1 2 3 ");
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(rec.prompts().empty());
    }
}

TEST_F(ListDocs, ProposedNamesOfAnUnnamedProcessingList)
{
    const struct
    {
        // The rows fix how the parts join: blanks and underscores at the outer ends drop out, and
        // an underscore links the parts when both have text, so "  A" and "  7" give A_7 while
        // "_A_" and "_" give A.
        const char *project, *number, *proposal;
    } cases[] = {{"A", " ", "A"},      {" ", " ", ""},        {"  A", "  7", "A_7"},
                 {"_A_", "_", "A"},    {" ", "B", "B"},       {"桥1", "J-02", "桥1_J-02"}};
    auto* doc = static_cast<CVEXAProcessDoc*>(app.processTemplate->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposal);
        doc->processTable->m_varHead1.m_formula = c.project;
        doc->processTable->m_varHead2.m_formula = c.number;
        // An empty proposal stands for the document's title, since both heads are blank in that
        // row.
        const CString expected = *c.proposal ? CString(c.proposal) : doc->GetTitle();
        EXPECT_EQ(doc->proposedFileName(), expected);
    }
    // The save dialog proposes it in the project folder, titled after the document.
    app.currentProjectPath = gbk(dir);
    doc->processTable->m_varHead1.m_formula = "A";
    doc->processTable->m_varHead2.m_formula = " ";
    rec.clear();
    doc->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr, nullptr);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].kind, PromptRecorder::SaveFilePrompt);
    EXPECT_EQ(Vor_ToQString(rec.prompts()[0].value), file(QStringLiteral("A")));
    EXPECT_EQ(rec.prompts()[0].text, doc->GetTitle() + "  保存为");
    EXPECT_EQ(rec.prompts()[0].filter, CString("钢筋加工明细单(*.jgd)|*.jgd||"));
    EXPECT_TRUE(doc->GetPathName().IsEmpty());

    // A quantity list proposes its title.
    auto* sl = static_cast<CVEXASLDoc*>(app.slTemplate->OpenDocumentFile(nullptr));
    ASSERT_NE(sl, nullptr);
    EXPECT_TRUE(Vor_ToQString(sl->GetTitle()).startsWith(QStringLiteral("汇总对量")));
    rec.clear();
    sl->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr, nullptr);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(Vor_ToQString(rec.prompts()[0].value), file(Vor_ToQString(sl->GetTitle())));
    EXPECT_EQ(rec.prompts()[0].filter, CString("钢筋用量明细表(*.ylb)|*.ylb||"));
}

TEST_F(ListDocs, AnUnnamedSaveTakesThePathOnlyWhenItSucceeded)
{
    QSignalSpy told(app.mainFrame(), &CMainFrame::fileSaved);
    const QString locked = file(QStringLiteral("locked"));
    QDir().mkpath(locked);
    // Read and execute without write: the folder can be entered, but no file can be created in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root passes over permission bits, so a save into the locked folder would succeed and that
    // case is left out.
    const bool root = ::geteuid() == 0;
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const QString ext = QLatin1String(k.ext);
        // A read-only target file, a folder that does not exist and (unless root ignores it) a
        // read-only folder.
        const QString readOnlyFile = file(QStringLiteral("ro.") + ext);
        ASSERT_TRUE(writeBytes(readOnlyFile, "old"));
        QFile::setPermissions(readOnlyFile, QFileDevice::ReadOwner);
        QStringList targets = {readOnlyFile, file(QStringLiteral("missing/x.") + ext)};
        if (!root)
            targets << locked + QStringLiteral("/x.") + ext;
        CDocument* doc = k.tpl(app)->OpenDocumentFile(nullptr);
        ASSERT_NE(doc, nullptr);
        k.fill(doc, 1, 2);
        doc->SetModifiedFlag(TRUE);
        // One document serves all the targets: a refused save leaves it without a path, so the
        // next ID_FILE_SAVE asks for a file again.
        for (const QString& target : targets) {
            SCOPED_TRACE(target.toStdString());
            rec.clear();
            rec.answerFile(gbk(target));
            doc->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr, nullptr);
            ASSERT_EQ(rec.prompts().size(), 2u);
            EXPECT_EQ(rec.prompts()[1].kind, PromptRecorder::MessagePrompt);
            EXPECT_EQ(rec.prompts()[1].type & 0xF0, UINT(MB_ICONERROR));
            EXPECT_TRUE(doc->GetPathName().IsEmpty());
            EXPECT_TRUE(doc->IsModified());
            EXPECT_EQ(told.count(), 0);
        }
        EXPECT_EQ(bytesOf(readOnlyFile), QByteArray("old"));
        // A good path: taken, the project tree told once, the list no longer modified.
        const QString good = file(QStringLiteral("good.") + ext);
        rec.clear();
        rec.answerFile(gbk(good));
        doc->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(Vor_ToQString(doc->GetPathName()), good);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(told.count(), 1);
        // Back to zero, because the refused saves of the next kind expect a count of 0.
        told.clear();
        CDocument* back = loose(k);
        ASSERT_TRUE(back->OnOpenDocument(gbk(good)));
        EXPECT_EQ(numbers(*k.table(back)), "1 2 ");
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ListDocs, QuantityTemplateSetAndTheDefaultQuestion)
{
    auto* doc = static_cast<CVEXASLDoc*>(loose(kKinds[1]));
    // Four different margins mark the four tables, so a template file loaded into the wrong table
    // would show in the checks.
    doc->slTable->m_marginTop = 31;
    doc->summaryTable->m_marginTop = 32;
    doc->jointTable->m_marginTop = 33;
    doc->sortTable->m_marginTop = 34;
    const QString q = file(QStringLiteral("q.vstm"));
    // The answers are queued ahead because the command asks while it runs: first for the file,
    // then whether the set becomes the default.
    rec.answerFile(gbk(q));
    rec.answerMessage(IDYES);
    doc->OnCmdMsg(32821, CN_COMMAND, nullptr, nullptr);
    for (const char* ext : {"vstm", "vstm2", "vstm3", "vstm4"})
        EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("q.") + QLatin1String(ext)))) << ext;
    ASSERT_EQ(rec.prompts().size(), 2u);
    EXPECT_EQ(rec.prompts()[0].filter, CString("算量单模板(*.vstm)|*.vstm||"));
    EXPECT_TRUE(Vor_ToQString(rec.prompts()[0].value).endsWith(QStringLiteral("模板/算量表/")));
    EXPECT_EQ(rec.prompts()[1].text, CString("是否设为默认模板？"));
    EXPECT_EQ(rec.prompts()[1].type & 0xF, UINT(MB_YESNO));
    EXPECT_EQ(app.GetProfileString("模板", "算量单", ""), gbk(q));
    // A new quantity list takes the set.
    CVEXASLDoc fresh;
    EXPECT_EQ(fresh.slTable->m_marginTop, 31);
    EXPECT_EQ(fresh.summaryTable->m_marginTop, 32);
    EXPECT_EQ(fresh.jointTable->m_marginTop, 33);
    EXPECT_EQ(fresh.sortTable->m_marginTop, 34);
    EXPECT_FALSE(fresh.IsModified());
    // Loading a set is a change of the list.
    CVEXASLDoc other;
    rec.clear();
    rec.answerFile(gbk(q));
    other.OnCmdMsg(32822, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(other.jointTable->m_marginTop, 33);
    EXPECT_TRUE(other.IsModified());
    // Cancelling the default asks naming it; No keeps it, Yes clears it.
    for (int answer : {IDNO, IDYES}) {
        rec.clear();
        rec.answerMessage(answer);
        doc->OnCmdMsg(32913, CN_COMMAND, nullptr, nullptr);
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_TRUE(Vor_ToQString(rec.prompts()[0].text).contains(QStringLiteral("新建算量单的默认模板")));
    }
    EXPECT_TRUE(app.GetProfileString("模板", "算量单", "").IsEmpty());
    rec.clear();
    doc->OnCmdMsg(32913, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(rec.prompts().empty());
}

TEST_F(ListDocs, ProcessingTemplatePairAndTheDefaultWithoutADot)
{
    auto* doc = static_cast<CVEXAProcessDoc*>(loose(kKinds[0]));
    doc->processTable->m_marginTop = 21;
    doc->processListTable->m_marginTop = 22;
    const QString a = file(QStringLiteral("a.vptm"));
    rec.answerFile(gbk(a));
    doc->OnCmdMsg(32821, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("a.vptm2"))));
    ASSERT_EQ(rec.prompts().size(), 1u); // no question about the default
    EXPECT_TRUE(Vor_ToQString(rec.prompts()[0].value).endsWith(QStringLiteral("模板/加工表/")));

    // The default from the profile, with and without a '.' after the first character: the
    // companion is read only with one. The names are relative to a folder without dots.
    const QString plain = file(QStringLiteral("nodots"));
    QDir().mkpath(plain);
    QFile::copy(a, plain + QStringLiteral("/tpl"));
    QFile::copy(a, plain + QStringLiteral("/tpl.vptm"));
    QFile::copy(file(QStringLiteral("a.vptm2")), plain + QStringLiteral("/tpl.vptm2"));
    // If a companion name were built by adding the extension without its dot, this file would be
    // found and the "tpl" case would show 22 instead of the default margin.
    QFile::copy(file(QStringLiteral("a.vptm2")), plain + QStringLiteral("/tplvptm2"));
    const QString cwd = QDir::currentPath();
    // Relative names are resolved from here, so the dot in a case is its own; an absolute path
    // could bring in dots from parent folders.
    ASSERT_TRUE(QDir::setCurrent(plain));
    const struct
    {
        const char* path;
        // "tpl.vptm" finds tpl.vptm2 and gets 22; "tpl" reads no companion, so its sheet keeps the
        // margin of a newly made table.
        int sheetMargin;
    } cases[] = {{"tpl.vptm", 22}, {"tpl", CVor_ProcessListTable().m_marginTop}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        app.WriteProfileString("模板", "加工单", c.path);
        CVEXAProcessDoc fresh;
        EXPECT_EQ(fresh.processTable->m_marginTop, 21);
        EXPECT_EQ(fresh.processListTable->m_marginTop, c.sheetMargin);
    }
    // The working directory belongs to the whole process, so later tests need the old one back.
    QDir::setCurrent(cwd);
    // "取消默认模板" with none set says nothing.
    app.WriteProfileString("模板", "加工单", "");
    rec.clear();
    doc->OnCmdMsg(32913, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(rec.prompts().empty());
    // Loading the pair marks the list modified.
    EXPECT_FALSE(doc->IsModified());
    rec.answerFile(gbk(a));
    doc->OnCmdMsg(32822, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ListDocs, GradeBarCommandsChangeTheSelectedLines)
{
    // The first bar starts with grade 2, diameter 12 and type 0, and a row differs from that in
    // one value: 32828 makes the grade 4, 32839 the diameter 25, 32851 the type 1.
    const struct
    {
        UINT command;
        int grade;
        float dn;
        int type;
    } cases[] = {{32828, 4, 12, 0}, {32853, 53, 12, 0}, {33036, 56, 12, 0}, {32839, 2, 25, 0}, {32851, 2, 12, 1}};
    for (const Kind& k : kKinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(c.command));
            CDocument* doc = loose(k);
            k.fill(doc, 1, 2);
            CVor_TableBase* t = k.table(doc);
            t->setModified(0);
            t->clearSelect();
            t->AddSelect(2, 1); // the first bar under the heading
            doc->OnCmdMsg(c.command, CN_COMMAND, nullptr, nullptr);
            // AddSelect counts rows from 1 and getLines() from 0: row 2 is index 1, and index 0 is
            // the heading.
            CVor_Armix* first = t->getLines()[1]->getSteel();
            CVor_Armix* second = t->getLines()[2]->getSteel();
            EXPECT_EQ(first->getGrade(), c.grade);
            EXPECT_FLOAT_EQ(first->getDN(), c.dn);
            EXPECT_EQ(first->getSteelType(), c.type);
            EXPECT_EQ(second->getGrade(), 3); // not selected
            EXPECT_TRUE(doc->IsModified());
        }
    }
}

TEST_F(ListDocs, AutoSaveInPlaceOrToTheRecoveryCopyAndTheOfferOnOpen)
{
    const CString autosaveFolder = Vor_UserDataSubPath("autosave");
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const QString ext = QLatin1String(k.ext);
        for (int type : {0, 1}) {
            SCOPED_TRACE(type);
            // 0 writes over the list's own file; 1 writes a copy beside it and leaves the file
            // alone.
            app.WriteProfileInt("settings", "autoSaveType", type);
            const QString path = saved(k, QStringLiteral("auto%1.").arg(type) + ext, 1, 2);
            const QByteArray before = bytesOf(path);
            rec.clear();
            CDocument* doc = loose(k);
            ASSERT_TRUE(doc->OnOpenDocument(gbk(path)));
            // OnOpenDocument is called directly, outside the template that would record the path,
            // so the path is set by hand to give autoSave its target. FALSE keeps it out of the
            // recent files.
            doc->SetPathName(gbk(path), FALSE);
            k.fill(doc, 2, 3);
            k.table(doc)->setModified(1);
            doc->SetModifiedFlag(TRUE);
            if (auto* p = dynamic_cast<CVEXAProcessDoc*>(doc))
                p->autoSave();
            else
                static_cast<CVEXASLDoc*>(doc)->autoSave();
            const QString copy = path + QStringLiteral("$$$");
            if (type == 0) {
                EXPECT_NE(bytesOf(path), before);
                EXPECT_FALSE(QFileInfo::exists(copy));
                EXPECT_FALSE(doc->IsModified());
                continue;
            }
            EXPECT_EQ(bytesOf(path), before);
            ASSERT_TRUE(QFileInfo::exists(copy));
            // The file at path still lacks the changes, so both the document and its table must go
            // on counting as modified.
            EXPECT_TRUE(doc->IsModified());
            EXPECT_TRUE(k.table(doc)->isModified());
            // Opened again: the copy is offered and Yes takes it.
            rec.clear();
            rec.answerMessage(IDYES);
            CDocument* again = loose(k);
            ASSERT_TRUE(again->OnOpenDocument(gbk(path)));
            ASSERT_EQ(rec.prompts().size(), 1u);
            EXPECT_EQ(rec.prompts()[0].type & 0xF, UINT(MB_YESNO));
            // The copy has two elements of three bars; the file itself would give "1 2 ".
            EXPECT_EQ(numbers(*k.table(again)), "1 2 3 1 2 3 ");
            EXPECT_TRUE(again->IsModified());
            // A normal save removes the copy.
            ASSERT_TRUE(again->OnSaveDocument(gbk(path)));
            EXPECT_FALSE(QFileInfo::exists(copy));
        }
        // Unnamed: a file of its own in the auto-save folder, kept until closed unsaved.
        const int files = QDir(Vor_ToQString(autosaveFolder)).entryList(QDir::Files).size();
        CDocument* doc = k.tpl(app)->OpenDocumentFile(nullptr);
        ASSERT_NE(doc, nullptr);
        k.fill(doc, 1, 1);
        doc->SetModifiedFlag(TRUE);
        if (auto* p = dynamic_cast<CVEXAProcessDoc*>(doc))
            p->autoSave();
        else
            static_cast<CVEXASLDoc*>(doc)->autoSave();
        const QStringList now = QDir(Vor_ToQString(autosaveFolder)).entryList(QDir::Files);
        EXPECT_EQ(now.size(), files + 1);
        EXPECT_EQ(now.filter(QStringLiteral(".$") + ext).size(), 1);
        rec.answerMessage(IDNO);
        // Closing deletes a document made by the template, so doc is not used after this.
        doc->OnCloseDocument();
        EXPECT_EQ(QDir(Vor_ToQString(autosaveFolder)).entryList(QDir::Files).size(), files);
    }
}

TEST_F(ListDocs, AKillDuringAQuantityListSaveLeavesTheOldOrTheNewFile)
{
    const QString x = file(QStringLiteral("big.ylb"));
    auto* doc = static_cast<CVEXASLDoc*>(loose(kKinds[1]));
    // 200 elements of 20 bars, 4000 in all, make a save long enough for kills to land within it.
    fillQuantity(*doc->slTable, 200, 20);
    doc->slTable->m_varHead3.m_formula = "B";
    ASSERT_TRUE(doc->OnSaveDocument(gbk(file(QStringLiteral("newer.ylb")))));
    const QByteArray newer = bytesOf(file(QStringLiteral("newer.ylb")));
    doc->slTable->m_varHead3.m_formula = "A";
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(doc->OnSaveDocument(gbk(x)));
    // A save under a millisecond would measure as 0 and leave a delay range of 0 to 0.
    const int saveMs = std::max(1, int(clock.elapsed()));
    const QByteArray older = bytesOf(x);
    ASSERT_NE(older, newer);
    // A forked copy of this process saves the versions in turn, starting with the newer one, and
    // is killed at a random moment of its first two saves.
    std::mt19937 random(20261217);
    // Up to two save times: a 40 ms save gives delays from 0 to 80 ms.
    std::uniform_int_distribution<int> delay(0, saveMs * 2);
    int sawOld = 0, sawNew = 0;
    for (int kill = 0; kill < 20; ++kill) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child must never leave this loop, or it would run on through the rest of the
            // test as a second copy; SIGKILL ends it.
            for (int i = 0;; ++i) {
                // i = 0 saves B over the older file on disk and i = 1 saves A again, so the first
                // completed save already changes the content.
                doc->slTable->m_varHead3.m_formula = i % 2 ? "A" : "B";
                doc->OnSaveDocument(gbk(x));
            }
        }
        QThread::msleep(unsigned(delay(random)));
        ::kill(pid, SIGKILL);
        // Waiting for the child's end makes sure that nothing writes to x any more when it is
        // read, and leaves no zombie.
        int status = 0;
        ::waitpid(pid, &status, 0);
        const QByteArray now = bytesOf(x);
        ASSERT_TRUE(now == older || now == newer) << "kill " << kill << " after a save of " << saveMs << " ms";
        (now == older ? sawOld : sawNew)++;
        // The next child has to start from the older file again; otherwise its first save of B
        // would change nothing that can be seen.
        if (now != older)
            writeBytes(x, older);
    }
    std::printf("%d kills left the older file, %d the newer (one save: %d ms)\n", sawOld, sawNew, saveMs);
    auto* last = static_cast<CVEXASLDoc*>(loose(kKinds[1]));
    ASSERT_TRUE(last->OnOpenDocument(gbk(x)));
    EXPECT_EQ(last->slTable->getLineCount(), doc->slTable->getLineCount());
    ASSERT_TRUE(last->OnSaveDocument(gbk(x)));
    // A killed save can leave its temporary file behind; after the save just made, none of big.ylb
    // may remain. Names with a leading dot are hidden on Unix, hence QDir::Hidden.
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral(".big.ylb.*")}, QDir::Files | QDir::Hidden).size(), 0);
}
