// The main frame's settings, default-template and help commands.
#include "SetrixInfo.h"
#include "SetrixSettings.h"
#include "activetable.h"
#include "codec.h"
#include "docframes.h"
#include "habitdlg.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "promptrecorder.h"
#include "shellids.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// What the settings library's dialogs were asked to open.
std::vector<std::pair<int, std::string>> g_dialogs;
// The answer recordDialog gives: 1 stands for OK, 0 for Cancel.
int g_dialogAnswer = 0;
// Takes the place of the settings dialogs: it notes the dialog number and its argument and returns
// at once, so no modal window holds up a test. It keeps its state in globals, which SetUp has to
// reset for each test.
int recordDialog(int dialog, const CString& arg)
{
    g_dialogs.emplace_back(dialog, arg.GetString());
    return g_dialogAnswer;
}

// A view that counts how often it was painted.
struct PaintCounter : QWidget
{
    int paints = 0;
    using QWidget::QWidget;
    // Draws nothing. The count rises only when Qt delivers a paint event, so it tells a finished
    // paint from one that is merely scheduled.
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// The current table as the frame's commands see it; only a repaint is of interest here.
struct RepaintTable : CVor_ActiveTable
{
    int repaints = 0;
    // The answers from here on are fixed: there is a table and it can be copied, but nothing can
    // be pasted, undone or redone.
    bool canCopy() override { return true; }
    bool canPaste() override { return false; }
    bool canUndo() override { return false; }
    bool canRedo() override { return false; }
    int getViewType() override { return 1; }
    bool showsCover() override { return false; }
    bool hasTable() override { return true; }
    void OnDeleteRow() override {}
    void OnCopy() override {}
    void OnCutRow() override {}
    void OnPaste() override {}
    void OnUndo() override {}
    void OnRedo() override {}
    void SearchAndReplace(int) override {}
    void doTextbig() override {}
    void doTextsmall() override {}
    void setSelLineTextColor(COLORREF) override {}
    void setSelLineHighNum(int) override {}
    void repaint() override { ++repaints; }
    LRESULT SendMessage(UINT, WPARAM, LPARAM) override { return 0; }
    void PostMessage(UINT, WPARAM, LPARAM) override {}
    int getPages() override { return 1; }
    int getCurPage() override { return 1; }
    void pageTo(int) override {}
    void ZoomScale(double) override {}
    double getsellineWeight() override { return 0; }
    void showDlg(int) override {}
};

// A child frame that hands its own RepaintTable to the main frame's commands as the current table.
// The table is a member, so it must not be used after the frame is gone.
class ViewsFrame : public CVEXADocFrame
{
public:
    RepaintTable table;
    // Both views stay null until openViews creates them.
    PaintCounter* left = nullptr;
    PaintCounter* right = nullptr;
    CVor_ActiveTable* activeTable() override { return &table; }
};

// Starts a whole application for each test, with the settings dialogs and the opening of URLs
// replaced by recorders. TearDown has to take both out again, because they are not part of the
// application object that goes away with the fixture.
struct Commands : ::testing::Test
{
    CMykorvoApp app;
    SetrixDialogHandler before = nullptr;
    std::vector<QUrl> opened;

    CMainFrame* frame() { return app.mainFrame(); }
    void SetUp() override
    {
        // The file has to go before the reload; otherwise the values an earlier test stored would
        // be read back in.
        QFile::remove(Setrix_SettingsFile());
        Setrix_Reload();
        g_dialogs.clear();
        g_dialogAnswer = 0;
        // Returning true reports that the URL was opened. The lambda holds this fixture's address,
        // so it must be removed before the fixture dies.
        CMainFrame::setOpenUrlHook([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        ASSERT_TRUE(app.InitInstance({}));
        // After the start, which installs the program's own dialogs.
        before = Setrix_SetDialogHandler(&recordDialog);
        // The default template lives in the application's profile and not in the settings file
        // removed above, so it is emptied separately.
        if (CWinApp* a = AfxGetApp())
            a->WriteProfileString(kTemplateSection, kTemplateBarList, "");
    }
    void TearDown() override
    {
        Setrix_SetDialogHandler(before);
        CMainFrame::setOpenUrlHook(nullptr);
    }
    // Asks for a command's state the way a menu does, by sending a CCmdUI through the frame. In
    // MFC the TRUE argument disables a command for which no handler is found, so a missing handler
    // shows up here as false.
    bool enabled(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(frame(), TRUE);
        return ui.m_bEnabled;
    }
    // Puts a document and a child frame with two paint counters side by side into the main frame.
    // The active view is their common parent, host, so a repaint has to reach the children of the
    // active view to be counted.
    ViewsFrame* openViews()
    {
        auto* f = new ViewsFrame;
        auto* doc = new CVEXAPendingDoc;
        doc->SetTitle("表");
        app.setUpTemplate->AddDocument(doc);
        f->SetDocument(doc);
        doc->AddFrame(f);
        auto* host = new QWidget(f);
        auto* lay = new QHBoxLayout(host);
        f->left = new PaintCounter(host);
        f->right = new PaintCounter(host);
        lay->addWidget(f->left);
        lay->addWidget(f->right);
        auto* frameLay = new QVBoxLayout(f);
        frameLay->setContentsMargins(0, 0, 0, 0);
        frameLay->addWidget(host);
        f->SetActiveView(host, nullptr);
        frame()->AddChildFrame(f);
        // Lets the posted layout, show and first paint events run out. Left in the queue, they
        // could be counted later as paints caused by a command.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return f;
    }
    CString storedDefault()
    {
        return AfxGetApp()->GetProfileString(kTemplateSection, kTemplateBarList, "");
    }
};
} // namespace

TEST_F(Commands, SettingsCommandsOpenTheirDialogs)
{
    const struct
    {
        UINT id;
        int dialog;
    } cases[] = {
        {ID_STEEL_WEIGHT, SETRIX_DLG_STEEL_WEIGHT},   {ID_STEEL_WEISHU, SETRIX_DLG_WEISHU},
        {ID_STEEL_LENCALC, SETRIX_DLG_LEN_CAL_TYPE},  {ID_STEEL_WANZHE, SETRIX_DLG_WANZHE_R},
        {ID_STEEL_JINGYAN, SETRIX_DLG_WANZHE_JINGYAN}, {ID_GU_WANZHE, SETRIX_DLG_GU_WANZHE_R},
        {ID_GU_JINGYAN, SETRIX_DLG_GU_WANZHE_JINGYAN}, {ID_YUANCAI, SETRIX_DLG_YUANCAI},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared for each case, so that the size check below sees the calls of this command
        // alone.
        g_dialogs.clear();
        EXPECT_TRUE(enabled(c.id));
        frame()->ExecuteCommand(c.id);
        // Must stop the test on failure, since the next lines read element 0.
        ASSERT_EQ(g_dialogs.size(), 1u);
        EXPECT_EQ(g_dialogs[0].first, c.dialog);
        EXPECT_EQ(g_dialogs[0].second, ""); // the default raw-material library, not a project's
    }
}

TEST_F(Commands, OkInTheRoundingDialogRepaintsEveryViewAtOnce)
{
    ViewsFrame* f = openViews();
    // Qt sends no paint events to a hidden or empty widget. Without these two checks the counts of
    // 0 expected below could hold for the wrong reason.
    ASSERT_TRUE(f->left->isVisible());
    ASSERT_FALSE(f->left->size().isEmpty());
    // Cancelled: nothing is painted before the next event.
    f->left->paints = f->right->paints = 0;
    g_dialogAnswer = 0;
    // No events are processed between the command and the check, here and below, so only a paint
    // made inside the command itself can be counted.
    frame()->ExecuteCommand(ID_STEEL_WEISHU);
    EXPECT_EQ(f->left->paints + f->right->paints, 0);
    // OK: both views are painted before the command returns.
    g_dialogAnswer = 1;
    frame()->ExecuteCommand(ID_STEEL_WEISHU);
    // At least one, since a view may be painted more than once. Each view is checked by itself
    // because a sum could hide one that was left out.
    EXPECT_GE(f->left->paints, 1);
    EXPECT_GE(f->right->paints, 1);
    // Other settings dialogs leave the views to their next paint.
    f->left->paints = f->right->paints = 0;
    // The dialog answer is still 1 here, so it is the choice of command and not a cancel that
    // leaves the views unpainted.
    frame()->ExecuteCommand(ID_STEEL_WANZHE);
    EXPECT_EQ(f->left->paints + f->right->paints, 0);
}

TEST_F(Commands, TableBackgroundColour)
{
    ViewsFrame* f = openViews();
    frame()->ExecuteCommand(ID_TABLE_BK_GREY);
    EXPECT_EQ(Info_UserCustomTableBkColor(), 1);
    // The count is not reset between the commands: 1 after grey and 2 after white means exactly
    // one repaint for each.
    EXPECT_EQ(f->table.repaints, 1);
    frame()->ExecuteCommand(ID_TABLE_BK_WHITE);
    EXPECT_EQ(Info_UserCustomTableBkColor(), 0);
    EXPECT_EQ(f->table.repaints, 2);
}

TEST_F(Commands, DefaultTemplateWithoutADocument)
{
    PromptRecorder rec;
    const CString chosen = "/tmp/模板/梁.vtm";
    // Answers are queued before the command runs, because the command asks for them while it
    // executes.
    rec.answerFile(chosen);
    frame()->ExecuteCommand(ID_TEMPLATE_DEFAULT);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, CString("设置默认模板"));
    EXPECT_EQ(rec.prompts()[0].defaultExt, CString("vtm"));
    EXPECT_EQ(storedDefault(), chosen);

    // A cancelled file dialog keeps the default.
    rec.clear();
    // An empty file name stands for a cancelled file dialog.
    rec.answerFile(CString());
    frame()->ExecuteCommand(ID_TEMPLATE_DEFAULT);
    EXPECT_EQ(storedDefault(), chosen);

    // Cancelling the default asks first; No keeps it, Yes empties it.
    rec.clear();
    // The answers are used up in order: the first cancel command gets No, the second Yes. That the
    // second one asks again also shows that No kept the default.
    rec.answerMessage(IDNO);
    rec.answerMessage(IDYES);
    frame()->ExecuteCommand(ID_TEMPLATE_CANCEL);
    EXPECT_EQ(storedDefault(), chosen);
    frame()->ExecuteCommand(ID_TEMPLATE_CANCEL);
    EXPECT_EQ(storedDefault(), CString());
    ASSERT_EQ(rec.prompts().size(), 2u);
    EXPECT_EQ(rec.prompts()[0].text, CString("确定要取消“/tmp/模板/梁.vtm”作为新建配料单的默认模板"));

    // Without a default there is nothing to ask.
    rec.clear();
    frame()->ExecuteCommand(ID_TEMPLATE_CANCEL);
    EXPECT_TRUE(rec.prompts().empty());
}

TEST_F(Commands, HelpDocumentsAndWebPages)
{
    const struct
    {
        UINT id;
        // Only the end of the path is compared, since the folder in front of it depends on where
        // the program runs.
        QString endsWith;
    } files[] = {{ID_HELP, QStringLiteral("/help/vexa.html")},
                 {ID_TUTORIAL, QStringLiteral("/help/30.html")},
                 {ID_RELEASE_NOTES, QStringLiteral("/help/releasenotes.html")}};
    for (const auto& c : files) {
        SCOPED_TRACE(c.id);
        opened.clear();
        EXPECT_TRUE(enabled(c.id));
        frame()->ExecuteCommand(c.id);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].isLocalFile());
        EXPECT_TRUE(opened[0].toLocalFile().endsWith(c.endsWith)) << opened[0].toLocalFile().toStdString();
        // The command must point to a document that is really there, not just form a plausible
        // path.
        EXPECT_TRUE(QFileInfo::exists(opened[0].toLocalFile()));
    }
    opened.clear();
    frame()->ExecuteCommand(ID_WEB_HELP);
    frame()->ExecuteCommand(ID_WEB_HOME);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(QString::fromUtf8(CMainFrame::kWebHelpUrl)));
    EXPECT_EQ(opened[1], QUrl(QString::fromUtf8(CMainFrame::kWebHomeUrl)));
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));

    // A desktop without a program for the document says so.
    CMainFrame::setOpenUrlHook([](const QUrl&) { return false; });
    // The hook now reports failure, so the command has to show a message, and the recorder takes
    // it in place of a message box. The text must end with the path, so that the user can find the
    // document by hand.
    PromptRecorder rec;
    frame()->ExecuteCommand(ID_HELP);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_TRUE(Vor_ToQString(rec.prompts()[0].text).contains(QStringLiteral("没有可以打开它的程序")));
    EXPECT_TRUE(Vor_ToQString(rec.prompts()[0].text).endsWith(QStringLiteral("/help/vexa.html")));
}

TEST_F(Commands, UserHabitsOpenTheirDialog)
{
    QString title;
    // Has to be set before the command, which does not return while its modal dialog is open. The
    // timer fires in the dialog's own event loop, reads the title and rejects the dialog, which
    // lets the command return. The title can be captured by reference because the test is still
    // inside ExecuteCommand at that moment.
    QTimer::singleShot(0, [&title] {
        // If no dialog of this class is active, the title stays empty and the comparison at the
        // end fails.
        if (auto* d = qobject_cast<CVor_Custom1Dlg*>(QApplication::activeModalWidget())) {
            title = d->windowTitle();
            d->reject();
        }
    });
    frame()->ExecuteCommand(ID_USER_HABIT);
    EXPECT_EQ(title, QStringLiteral("用户习惯定制"));
}
