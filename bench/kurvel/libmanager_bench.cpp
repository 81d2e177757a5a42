// The library manager's paste and delete in a user category of 500 shapes and in one of 50, each
// command with its refill of the thumbnails, in the same run; prints the time per command, the
// refills per command (at most 1) and the ratio (near 10 when a command grows with the category).
//   libmanager_bench [repetitions]
#include "prompts.h"
#include "recordlistctrl.h"
#include "steelmodellibdlg.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {
using Clock = std::chrono::steady_clock;
using M = CVor_LibManagerModel;

// Every question answered Yes.
class Yes : public CVor_PromptHandler
{
public:
    int MessageBox(const CString&, const CString&, UINT) override { return IDYES; }
    int Question(const CString&, const CString&, CString&) override { return IDOK; }
    CString FileDialog(bool, const CString&, const CString&, const CString&, const CString&) override { return CString(); }
};

CVor_ModelRecord* makeRecord(int tag, int mainId)
{
    auto* r = new CVor_ModelRecord;
    r->AddLSide(150, 60, 150, 240, 1, 0, 0x0000FF);
    r->AddLSide(150, 240, 1350, 240 - tag % 50, 1, 0, 0x0000FF);
    r->AddLSide(1350, 240 - tag % 50, 1350, 60, 1, 0, 0x0000FF);
    r->AddVar("L", 2, "", 750, 225, 40, 6, 0, 0);
    r->AddVar("H", 2, "", 140, 150, 40, 2, 0, 0);
    CString formula;
    formula.Format("L+%d", tag);
    r->m_sides[1]->m_lengthFormula = formula;
    r->m_id = CSteelRecordId(mainId, tag + 1);
    return r;
}

// Cuts the middle shape of the shown category and pastes it back: one delete and one paste.
double commandSeconds(CVor_SteelModelLibDlg& dlg, int repetitions, int* refills)
{
    const int before = dlg.refillCount();
    const auto t0 = Clock::now();
    for (int i = 0; i < repetitions; ++i) {
        dlg.model()->selectShape(int(dlg.model()->shapes().size()) / 2);
        dlg.runCommand(M::ID_CUT);
        dlg.runCommand(M::ID_PASTE);
    }
    *refills = dlg.refillCount() - before;
    return std::chrono::duration<double>(Clock::now() - t0).count() / (2.0 * repetitions);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Yes yes;
    Vor_SetPromptHandler(&yes);
    {
        CVor_ModelRecordMainLib lib;
        for (int mainId : {201, 202}) {
            auto* sub = new CVor_ModelRecordSubLib(CString("bench"));
            sub->m_mainId = mainId;
            for (int i = 0; i < (mainId == 201 ? 500 : 50); ++i)
                sub->m_records.Add(makeRecord(i, mainId));
            lib.getUselibArray()->Add(sub);
        }
        lib.saveLib("", 0);
    }
    CVor_SteelModelLibDlg dlg;
    dlg.OnInitDialog();
    dlg.model()->openPane(M::USER);
    int refills50 = 0, refills500 = 0;
    dlg.model()->selectCategory(M::USER, 1);
    commandSeconds(dlg, 1, &refills50); // warm up
    const double s50 = commandSeconds(dlg, repetitions * 10, &refills50);
    dlg.model()->selectCategory(M::USER, 0);
    const double s500 = commandSeconds(dlg, repetitions, &refills500);
    std::printf("paste or delete, 50 shapes:  %.3f ms, %.2f refills per command\n", s50 * 1e3,
                refills50 / (20.0 * repetitions));
    std::printf("paste or delete, 500 shapes: %.3f ms, %.2f refills per command\n", s500 * 1e3,
                refills500 / (2.0 * repetitions));
    std::printf("ratio 500/50:                %.2f\n", s500 / s50);
    Vor_SetPromptHandler(nullptr);
    return 0;
}
