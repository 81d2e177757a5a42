// Table template sets of the bar list: the main ".vtm" file and the companions "vtm2" (sorted
// list), "vtm3" (summary), "vtm4" (joint summary) and "vtm5" (purchase list); the default set for
// new bar lists in the profile ("模板"/"配料单").
#include "setupdoc.h"

#include "folders.h"
#include "mykorvoapp.h"
#include "prompts.h"
#include "quantity/sltable.h"
#include "jinhuotable.h"
#include "setuptable.h"
#include "sorttabrix.h"

namespace {
// The companion tables in the order they are written.
struct Companion
{
    CVor_TableBase* table;
    const char* ext;
};

// The path up to and including its last '.', when that '.' comes after the first character.
bool companionStem(const CString& path, CString& stem)
{
    const int dot = path.ReverseFind('.');
    if (dot < 1)
        return false;
    stem = path.Left(dot + 1);
    return true;
}

CString defaultTemplate()
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(kTemplateSection, kTemplateBarList, "") : CString();
}

void setDefaultTemplate(const CString& path)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(kTemplateSection, kTemplateBarList, path);
}

const char* const kFilter = "表格模板(*.vtm)|*.vtm||";
}

CString getSetupTemplateFolder()
{
    return Vor_UserDataSubPath("模板");
}

CString getCoverTemplateFolder()
{
    return Vor_UserDataSubPath("封面模板/配料单");
}

void CVEXASetUpDoc::registerTemplateCommands()
{
    ON_COMMAND(32821, [this] { OnSaveTemplate(); });
    ON_COMMAND(32822, [this] { OnLoadTemplate(); });
    ON_COMMAND(32823, [this] { OnDefaultTemplate(); });
    ON_COMMAND(32913, [this] { OnCancelDefaultTemplate(); });
}

void CVEXASetUpDoc::saveTemplateSet(const CString& path)
{
    setupTable->saveTemplateFile(path);
    CString stem;
    if (!companionStem(path, stem))
        return;
    const Companion companions[] = {{sortTable, "vtm2"}, {summaryTable, "vtm3"}, {jointTable, "vtm4"}, {jinHuoTable, "vtm5"}};
    for (const Companion& c : companions)
        c.table->saveTemplateFile(stem + c.ext);
}

void CVEXASetUpDoc::loadTemplateSet(const CString& path)
{
    try {
        setupTable->loadTemplateFromFile(path);
    } catch (int) {
    }
    loadCompanionTemplates(path);
}

void CVEXASetUpDoc::loadCompanionTemplates(const CString& mainTemplate)
{
    CString stem;
    if (!companionStem(mainTemplate, stem))
        return;
    const Companion companions[] = {{sortTable, "vtm2"}, {summaryTable, "vtm3"}, {jointTable, "vtm4"}, {jinHuoTable, "vtm5"}};
    for (const Companion& c : companions) {
        try {
            c.table->loadTemplateFromFile(stem + c.ext);
        } catch (int) {
        }
    }
}

void CVEXASetUpDoc::OnSaveTemplate()
{
    const CString path = Vor_SaveFileDialog("配料单表格模板(*.vtm)|*.vtm||", "vtm", getSetupTemplateFolder());
    if (path.IsEmpty())
        return;
    saveTemplateSet(path);
    if (AfxMessageBox("是否设为默认模板？", MB_YESNO | MB_ICONQUESTION) == IDYES)
        setDefaultTemplate(path);
}

void CVEXASetUpDoc::OnLoadTemplate()
{
    const CString path = Vor_OpenFileDialog(kFilter, "vtm", getSetupTemplateFolder());
    if (path.IsEmpty())
        return;
    loadTemplateSet(path);
    // The pages look different now: the list has changed and is shown again.
    setupTable->setModified(1);
    SetModifiedFlag(TRUE);
    UpdateAllViews();
}

void CVEXASetUpDoc::OnDefaultTemplate()
{
    const CString path = Vor_OpenFileDialog(kFilter, "vtm", getSetupTemplateFolder(), "设置默认模板");
    if (!path.IsEmpty())
        setDefaultTemplate(path);
}

void CVEXASetUpDoc::OnCancelDefaultTemplate()
{
    const CString current = defaultTemplate();
    if (current.IsEmpty())
        return;
    CString question;
    question.Format("确定要取消“%s”作为新建配料单的默认模板", current.GetString());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
        setDefaultTemplate("");
}
