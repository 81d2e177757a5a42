// Documents, templates and the application's registry of them.
#include "afxarchive.h"
#include "afxdoc.h"
#include "afxframe.h"
#include "codec.h"
#include "promptrecorder.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {
// A document that stores one integer.
class NumberDoc : public CDocument
{
public:
    int value = 0;
    // Counts living instances, those on the stack included, so a test can tell whether a closed or
    // failed document was really destroyed.
    static int alive;
    NumberDoc() { ++alive; }
    ~NumberDoc() override { --alive; }
    // One function serves both directions, so a value must be read back in the order and type in
    // which it was written.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
};
int NumberDoc::alive = 0;

CString cs(const QString& s)
{
    return Vor_FromQString(s);
}

struct Docs : ::testing::Test
{
    CWinApp app{"docs"};
    CMDIFrameWnd* frame = nullptr;
    CDocTemplate* bars = nullptr;
    CDocTemplate* quantities = nullptr;
    QString dir;

    void SetUp() override
    {
        dir = korvo_test::freshDir("docs");
        frame = new CMDIFrameWnd;
        app.m_pMainWnd = frame;
        // The string is a list of fields separated by newlines. It starts with a newline, so the
        // first field, the window title, is empty and the second, the document name, is "翻样任务". A
        // field left out would shift those after it.
        bars = new CDocTemplate(129, "\n翻样任务\n翻样任务\n钢筋配料单 (*.pld)\n.pld\nvexa.pld\n柯沃配料单文件",
                                [] { return new NumberDoc; }, nullptr, nullptr);
        quantities = new CDocTemplate(132, "\n汇总对量\n汇总对量\n钢筋用量表 (*.ylb)\n.ylb\nvexa.ylb\n柯沃用量表文件",
                                      [] { return new NumberDoc; }, nullptr, nullptr);
        app.AddDocTemplate(bars);
        app.AddDocTemplate(quantities);
    }
    void TearDown() override
    {
        // Documents are closed while the main frame still exists, because their child windows live
        // in it.
        app.CloseAllDocuments(TRUE);
        delete frame;
    }
    // Writes the test file through a temporary document, with the same Serialize that reads it
    // later, and without a template or a window. The temporary is gone on return, so it does not
    // disturb the count in alive.
    QString file(const char* name, int value)
    {
        const QString path = dir + QLatin1Char('/') + QString::fromUtf8(name);
        NumberDoc d;
        d.value = value;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a string.
        EXPECT_TRUE(d.OnSaveDocument(cs(path)));
        return path;
    }
};
}

TEST_F(Docs, DocStringFieldsAndFilters)
{
    EXPECT_EQ(bars->GetDocString(CDocTemplate::docName), CString("翻样任务"));
    EXPECT_EQ(bars->GetDocString(CDocTemplate::filterExt), CString(".pld"));
    EXPECT_EQ(bars->GetDocString(CDocTemplate::regFileTypeName), CString("柯沃配料单文件"));
    EXPECT_EQ(bars->GetDocString(CDocTemplate::windowTitle), CString());
    // The open dialog lists the templates in the order they were registered.
    EXPECT_EQ(app.GetOpenFilter(),
              CString("钢筋配料单 (*.pld)|*.pld|钢筋用量表 (*.ylb)|*.ylb|所有文件 (*.*)|*.*||"));
}

TEST_F(Docs, FilesOpenWithTheTemplateOfTheirExtension)
{
    // The upper-case extension must still find the template registered for ".pld", while the title
    // keeps the spelling of the file.
    const QString pld = file("a.PLD", 7);
    const QString ylb = file("b.ylb", 9);
    CDocument* d1 = app.OpenDocumentFile(cs(pld));
    CDocument* d2 = app.OpenDocumentFile(cs(ylb));
    ASSERT_NE(d1, nullptr);
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(d1->GetDocTemplate(), bars);
    EXPECT_EQ(d2->GetDocTemplate(), quantities);
    // The cast holds because the factories of both templates create a NumberDoc.
    EXPECT_EQ(static_cast<NumberDoc*>(d1)->value, 7);
    EXPECT_EQ(d1->GetTitle(), CString("a.PLD"));
    EXPECT_EQ(d1->GetPathName(), cs(pld));
    EXPECT_EQ(frame->childFrames().size(), 2);
    // Opening the same path again brings the open document back.
    EXPECT_EQ(app.OpenDocumentFile(cs(pld)), d1);
    // The second file was opened last and was in front, so this shows that the first window was
    // activated and not merely found.
    EXPECT_EQ(frame->MDIGetActive()->GetActiveDocument(), d1);
    EXPECT_EQ(frame->childFrames().size(), 2);
}

TEST_F(Docs, AFileThatCannotBeReadIsReportedAndLeavesNoWindow)
{
    // Takes the place of the user for prompts and records them, so it must exist before the files
    // are opened.
    PromptRecorder rec;
    const QString bad = dir + QStringLiteral("/bad.pld");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ab", 2); // shorter than the stored integer
    f.close();
    EXPECT_EQ(app.OpenDocumentFile(cs(bad)), nullptr);
    EXPECT_EQ(app.OpenDocumentFile(cs(dir + QStringLiteral("/missing.pld"))), nullptr);
    // One message for the file that is too short and one for the missing file.
    EXPECT_EQ(rec.prompts().size(), 2u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->childFrames().isEmpty());
    EXPECT_EQ(NumberDoc::alive, 0);
}

TEST_F(Docs, NewDocumentsAreNumberedByTheirName)
{
    // A null path asks for a new, empty document. It gets a title made of the document name and a
    // running number, and no path.
    CDocument* a = bars->OpenDocumentFile(nullptr);
    CDocument* b = bars->OpenDocumentFile(nullptr);
    EXPECT_EQ(a->GetTitle(), CString("翻样任务1"));
    EXPECT_EQ(b->GetTitle(), CString("翻样任务2"));
    EXPECT_TRUE(a->GetPathName().IsEmpty());
}

TEST_F(Docs, SaveChangesQuestion)
{
    // Answer, whether the frame may close, whether the file was written.
    const struct
    {
        int answer;
        bool closes;
        bool written;
    } cases[] = {{IDYES, true, true}, {IDNO, true, false}, {IDCANCEL, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Written anew with 1 in each round; otherwise the 42 saved in the IDYES round would still
        // be there for IDNO.
        const QString path = file("q.pld", 1);
        auto* d = static_cast<NumberDoc*>(app.OpenDocumentFile(cs(path)));
        ASSERT_NE(d, nullptr);
        d->value = 42;
        d->SetModifiedFlag();
        PromptRecorder rec;
        rec.answerMessage(c.answer);
        CMDIChildWnd* f = d->GetFrames().front();
        // This asks the question and saves if told to, but leaves the window open, so the round
        // has to close the document itself.
        EXPECT_EQ(d->CanCloseFrame(f) != 0, c.closes);
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(rec.prompts()[0].text, CString("是否保存对“q.pld”的修改？"));
        // The mask keeps the bits for the buttons and drops others, such as the icon.
        EXPECT_EQ(rec.prompts()[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
        // A second document reads the file from disk, because the one in memory holds 42 whatever
        // the answer was.
        NumberDoc check;
        ASSERT_TRUE(check.OnOpenDocument(cs(path)));
        EXPECT_EQ(check.value, c.written ? 42 : 1);
        d->SetModifiedFlag(FALSE);
        // The document must be gone before the next round: opening a path that is still open
        // returns the existing document, not the file's content.
        d->OnCloseDocument();
        QCoreApplication::processEvents();
    }
}

TEST_F(Docs, ClosingTheTabOfAModifiedDocumentAsksAndCancelKeepsIt)
{
    auto* d = static_cast<NumberDoc*>(bars->OpenDocumentFile(nullptr));
    d->SetModifiedFlag();
    QMdiSubWindow* sub = d->GetFrames().front()->subWindow();
    ASSERT_NE(sub, nullptr);
    {
        // Each close has its own recorder, so the count of one prompt belongs to that close alone.
        PromptRecorder rec;
        rec.answerMessage(IDCANCEL);
        sub->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(frame->childFrames().size(), 1);
        EXPECT_EQ(NumberDoc::alive, 1);
    }
    {
        PromptRecorder rec;
        rec.answerMessage(IDNO);
        // The same window can be closed again because the cancelled close left it in place. After
        // this one d must not be used.
        sub->close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->childFrames().isEmpty());
        EXPECT_EQ(NumberDoc::alive, 0);
    }
}

TEST_F(Docs, SaveAsAsksForAPathWithTheTemplatesFilter)
{
    auto* d = static_cast<NumberDoc*>(bars->OpenDocumentFile(nullptr));
    d->value = 5;
    d->SetModifiedFlag();
    PromptRecorder rec;
    const QString target = dir + QStringLiteral("/新.pld");
    rec.answerFile(cs(target));
    // A new document has no path, so saving turns into asking for one. The filter names this
    // template's files alone, without the "all files" entry of the open dialog.
    EXPECT_TRUE(d->DoFileSave());
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].kind, PromptRecorder::SaveFilePrompt);
    EXPECT_EQ(rec.prompts()[0].filter, CString("钢筋配料单 (*.pld)|*.pld||"));
    EXPECT_EQ(d->GetPathName(), cs(target));
    EXPECT_EQ(d->GetTitle(), CString("新.pld"));
    EXPECT_FALSE(d->IsModified());
    // Cancelling the dialog saves nothing.
    d->ClearPathName();
    d->SetModifiedFlag();
    EXPECT_FALSE(d->DoFileSave());
    EXPECT_TRUE(d->IsModified());
}
