// The main frame's settings, library, default-template and help commands. The settings live in the
// settings library, which brings its own dialogs; the shape libraries are managed by Kurvel's
// dialogs; the help documents ship in data/help/ and open in the desktop's viewer.
#include "mainframe.h"

#include "SetrixInfo.h"
#include "activetable.h"
#include "codec.h"
#include "folders.h"
#include "habitdlg.h"
#include "kurvel.h"
#include "mykorvoapp.h"
#include "prompts.h"
#include "setuptemplates.h"
#include "shellids.h"

#include <QDesktopServices>
#include <QMdiArea>
#include <QUrl>

#ifndef KORVO_WEB_HELP_URL
#define KORVO_WEB_HELP_URL "https://www.korvo.example/help/"
#endif
#ifndef KORVO_WEB_HOME_URL
#define KORVO_WEB_HOME_URL "https://www.korvo.example/"
#endif

namespace {
std::function<bool(const QUrl&)>& openUrlHook()
{
    static std::function<bool(const QUrl&)> hook;
    return hook;
}

// Opens a document or page with the desktop's program for it; says so when the desktop has none.
void openUrl(const QUrl& url)
{
    const bool opened = openUrlHook() ? openUrlHook()(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        const QString what = url.isLocalFile() ? url.toLocalFile() : url.toString();
        AfxMessageBox("系统中没有可以打开它的程序：\n" + Vor_FromQString(what), MB_OK | MB_ICONWARNING);
    }
}

// A help document beside the program; a missing one opens nothing and says nothing.
void openHelpFile(const char* name)
{
    const CString path = Vor_FindResource(CString("help/") + name);
    if (!path.IsEmpty())
        openUrl(QUrl::fromLocalFile(Vor_ToQString(path)));
}

CString defaultBarListTemplate()
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(kTemplateSection, kTemplateBarList, "") : CString();
}

void setDefaultBarListTemplate(const CString& path)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(kTemplateSection, kTemplateBarList, path);
}
} // namespace

const char* const CMainFrame::kHelpFile = "vexa.html";
const char* const CMainFrame::kTutorialFile = "30.html";
const char* const CMainFrame::kReleaseNotesFile = "releasenotes.html";
const char* const CMainFrame::kWebHelpUrl = KORVO_WEB_HELP_URL;
const char* const CMainFrame::kWebHomeUrl = KORVO_WEB_HOME_URL;

void CMainFrame::setOpenUrlHook(std::function<bool(const QUrl&)> hook)
{
    openUrlHook() = std::move(hook);
}

void CMainFrame::repaintAllViews()
{
    QMdiArea* mdi = mdiArea();
    if (!mdi)
        return;
    for (QWidget* w : mdi->findChildren<QWidget*>())
        w->update();
    mdi->repaint();
    for (QWidget* w : mdi->findChildren<QWidget*>())
        if (w->isVisible())
            w->repaint();
}

void CMainFrame::registerSettingCommands()
{
    // The settings dialogs of the settings library; only the rounding of dimensions changes what
    // every table shows at once.
    const std::pair<UINT, int (*)()> settings[] = {
        {ID_STEEL_WEIGHT, &Info_SteelWeight},           {ID_STEEL_LENCALC, &Info_SetSteelLenCalType},
        {ID_STEEL_WANZHE, &Info_SetSteelWanzheR},       {ID_STEEL_JINGYAN, &Info_SetSteelWanzheJingYan},
        {ID_GU_WANZHE, &Info_SetGuSteelWanzheR},        {ID_GU_JINGYAN, &Info_SetGuSteelWanzheJingYan},
    };
    for (const auto& s : settings)
        ON_COMMAND(s.first, [open = s.second] { open(); });
    ON_COMMAND(ID_STEEL_WEISHU, [this] {
        if (Info_SetSteelWeishu() == 1)
            repaintAllViews();
    });
    ON_COMMAND(ID_YUANCAI, [] { Info_SETYuanCai(CString()); });
    for (UINT id : {ID_TABLE_BK_WHITE, ID_TABLE_BK_GREY})
        ON_COMMAND(id, [this, id] {
            Info_UserCustomSetTableBkColor(id == ID_TABLE_BK_WHITE ? 0 : 1);
            if (CVor_ActiveTable* v = activeTable())
                v->repaint();
        });
    ON_COMMAND(ID_USER_HABIT, [this] {
        CVor_Custom1Dlg dlg(this);
        dlg.DoModal();
    });
    ON_COMMAND(ID_LIB_MANAGE, [] { manageLib(0); });
    ON_COMMAND(ID_STARTLIB_MANAGE, [] { manageStartLib(0); });

    // The default bar-list template, when no document took the command.
    ON_COMMAND(ID_TEMPLATE_DEFAULT, [] {
        const CString folder = getSetupTemplateFolder();
        const CString path = Vor_OpenFileDialog("表格模板(*.vtm)|*.vtm||", "vtm", folder, "设置默认模板");
        if (!path.IsEmpty())
            setDefaultBarListTemplate(path);
    });
    ON_COMMAND(ID_TEMPLATE_CANCEL, [] {
        const CString current = defaultBarListTemplate();
        if (current.IsEmpty())
            return;
        CString question;
        question.Format("确定要取消“%s”作为新建配料单的默认模板", current.GetString());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
            setDefaultBarListTemplate("");
    });

    ON_COMMAND(ID_HELP, [] { openHelpFile(kHelpFile); });
    ON_COMMAND(ID_TUTORIAL, [] { openHelpFile(kTutorialFile); });
    ON_COMMAND(ID_RELEASE_NOTES, [] { openHelpFile(kReleaseNotesFile); });
    ON_COMMAND(ID_WEB_HELP, [] { openUrl(QUrl(QString::fromUtf8(kWebHelpUrl))); });
    ON_COMMAND(ID_WEB_HOME, [] { openUrl(QUrl(QString::fromUtf8(kWebHomeUrl))); });

    for (UINT id : {ID_STEEL_WEIGHT, ID_STEEL_WEISHU, ID_STEEL_LENCALC, ID_STEEL_WANZHE, ID_STEEL_JINGYAN,
                    ID_GU_WANZHE, ID_GU_JINGYAN, ID_YUANCAI, ID_TABLE_BK_WHITE, ID_TABLE_BK_GREY, ID_USER_HABIT,
                    ID_LIB_MANAGE, ID_STARTLIB_MANAGE, ID_TEMPLATE_DEFAULT, ID_TEMPLATE_CANCEL, ID_HELP, ID_TUTORIAL,
                    ID_RELEASE_NOTES, ID_WEB_HELP, ID_WEB_HOME})
        ON_UPDATE_COMMAND_UI(id, [](CCmdUI* ui) { ui->Enable(TRUE); });
}
