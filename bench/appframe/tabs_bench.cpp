// The derived tabs of a bar list window, and the tabs of a processing list and a quantity list
// window of as many lines: from a click on each tab to its first page painted, for the first visit
// (the sheet is built from the list) and a second visit with the list unchanged, against the
// model's cut-length pass over the bar list (every bar's length computed once). Each figure is the
// best of three rounds; the list is marked edited before each round.
//
//   tabs_bench [lines] [members]     (20000, 200)
//
// Each time is also printed as a multiple of the length pass; the cutting plan's tab asks for a
// grade and diameter, answered here with HRB400 22 mm (the list shares its bars evenly over eight
// HRB400 specifications).
#include "mainframe.h"
#include "modelrecord.h"
#include "modeluse.h"
#include "mykorvoapp.h"
#include "setupdoc.h"
#include "setupframe.h"
#include "setuptable.h"
#include "derived/youhuatable.h"
#include "listframe.h"
#include "process/processtable.h"
#include "processdoc.h"
#include "quantity/sltable.h"
#include "quantitydoc.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A straight bar of length L: its cut length is computed from the variable.
CSteelRecordId straightShape()
{
    const CSteelRecordId rid(97, 904);
    if (!findRecordById(Armix_UseModelArray(), rid)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = rid;
        auto* side = new CVor_Side;
        side->m_start.set(0, 100);
        side->m_end.set(100, 100);
        side->m_type = VOR_CURVE_LINE;
        side->m_lengthFormula = CString("L");
        side->m_angleFormula = CString("180");
        r->m_sides.Add(side);
        r->AddVar(CString("L"), 2, CString(), 100, 20, 40, 0, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    return rid;
}

// Members of equal size; bars of twelve diameters and two grades, with computed lengths.
void fill(CVor_SetupTable& t, int lines, int members)
{
    t.clearnAllLineOnly();
    const CSteelRecordId shape = straightShape();
    const int per = std::max(2, lines / std::max(1, members));
    for (int i = 0; t.getLineCount() < lines; ++i) {
        if (i % per == 0) {
            auto* e = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
            CString name;
            name.Format("KL%d", i / per + 1);
            e->setElement(name);
            e->setEleNum(1 + i % 3);
            e->setNull(0);
            t.addLine(e);
            continue;
        }
        CVor_Steel bar;
        bar.setRecordId(shape);
        bar.setSteel(i % 3 == 0 ? 2 : 3, float(8 + 2 * (i % 12)), 0);
        bar.setVarValue("L", double(1000 + 10 * (i % 900)));
        bar.setAutoLength(1);
        bar.setNum(1 + i % 7);
        CString id;
        id.Format("%d", i % per);
        bar.setSteelId(id);
        t.Add(bar)->setNull(0);
    }
    t.setPageTo(1, 1);
}

void fillProcess(CVor_ProcessTable& t, int lines, int members)
{
    const CSteelRecordId shape = straightShape();
    const int per = std::max(2, lines / std::max(1, members));
    for (int i = 0; t.getLineCount() < lines; ++i) {
        if (i % per == 0) {
            auto* e = new CVor_ProcessTableEditLine(VOR_PEDIT_ELEMENT);
            CString name;
            name.Format("KL%d", i / per + 1);
            e->setEle(name);
            e->setSteelNull(1);
            t.addLine(e);
            continue;
        }
        CVor_ProcessSteel bar;
        bar.setRecordId(shape);
        bar.setSteel(i % 3 == 0 ? 2 : 3, float(8 + 2 * (i % 12)), 0);
        bar.setAutoLength(0);
        bar.setLength(1000 + 10 * (i % 900));
        bar.setNum(1 + i % 7);
        CString number;
        number.Format("%d", i % per);
        bar.setSteelId(number);
        bar.setNull(0);
        t.Add(&bar);
    }
    t.regenData();
}

void fillQuantity(CVor_SLTable& t, int lines, int members)
{
    const CSteelRecordId shape = straightShape();
    const int per = std::max(2, lines / std::max(1, members));
    for (int i = 0; t.getLineCount() < lines; ++i) {
        if (i % per == 0) {
            auto* element = new CVor_SLTableLine(VOR_SL_ELEMENT);
            element->setElement("KL");
            element->setEleNum(1 + i % 4);
            t.addLine(element);
            continue;
        }
        CVor_Steel bar;
        bar.setRecordId(shape);
        bar.setSteel(i % 3 == 0 ? 2 : 3, float(8 + 2 * (i % 12)), 0);
        bar.setAutoLength(0);
        bar.setLength(1000 + 10 * (i % 900));
        bar.setNum(1 + i % 7);
        bar.setSteelId("0");
        t.Add(&bar);
    }
}

// Clicks through the tabs of a window: every tab but the first, each chosen from the first tab
// twice; prints the best times of three rounds and their multiples of the pass. Before each round
// `changed` marks the list edited, so that the first visit of the round builds its sheet again.
void visitTabs(const char* window, QTabBar* bar, const std::function<QWidget*(int)>& viewOf,
               const std::function<void()>& changed, double pass)
{
    auto choose = [&](int tab) {
        const auto start = Clock::now();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QApplication::processEvents();
        if (QWidget* v = viewOf(tab))
            v->repaint();
        return msSince(start);
    };
    std::printf("%s\n", window);
    for (int tab = 1; tab < bar->count(); ++tab) {
        double first = 1e300, second = 1e300;
        for (int round = 0; round < 3; ++round) {
            choose(0);
            changed();
            first = std::min(first, choose(tab));
            choose(0);
            second = std::min(second, choose(tab));
        }
        std::printf("  %-18s %10.1f ms %7.2f x   second %10.1f ms %7.2f x\n", bar->tabText(tab).toUtf8().constData(),
                    first, first / pass, second, second / pass);
    }
}

VorTableDialogHandler g_views = nullptr;
int answerSpec(int dialog, CVor_TableBase* table, void* arg)
{
    if (dialog == VOR_DLG_YOUHUA_SPEC && arg) {
        auto* spec = static_cast<CVor_YouhuaSpec*>(arg);
        spec->grade = 3;
        spec->dn = 22.0f;
        return IDOK;
    }
    return g_views ? g_views(dialog, table, arg) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVO_NO_AUTO_UPDATE_CHECK", "1");
    QApplication qapp(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int lines = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const int members = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;

    CMykorvoApp app;
    if (!app.InitInstance({}))
        return 1;
    g_views = Vor_SetTableDialogHandler(answerSpec);
    app.mainFrame()->resize(1600, 1000);
    app.mainFrame()->show();
    auto* doc = dynamic_cast<CVEXASetUpDoc*>(app.setUpTemplate->OpenDocumentFile(nullptr));
    if (!doc)
        return 1;
    auto* frame = dynamic_cast<CVEXASetUpFrame*>(doc->GetFrames().front());
    fill(*doc->setupTable, lines, members);
    frame->attachTable(doc->setupTable);
    doc->setupTable->setSortSteel(1);
    doc->setupTable->setYouhuaSteel(1);
    QApplication::processEvents();

    // The reference: every bar's cut length once, on a copy whose bars have computed nothing yet.
    double pass = 1e300;
    for (int k = 0; k < 3; ++k) {
        CVor_SetupTable copy(CVor_UndoSnapshot{});
        copy.copy(doc->setupTable);
        const long long evaluations = CVor_Armix::lengthEvaluationCount();
        const auto start = Clock::now();
        double sum = 0;
        int bars = 0;
        for (CVor_TableBaseLine* l : copy.getLines())
            if (CVor_Steel* bar = static_cast<CVor_SetupTableLine*>(l)->getSteelBar()) {
                sum += bar->calculateLength(0, 1.0);
                ++bars;
            }
        pass = std::min(pass, msSince(start));
        if (sum <= 0)
            std::fprintf(stderr, "no lengths computed\n");
        // The reference computes every length: a copy that brought its lengths along would not.
        if (CVor_Armix::lengthEvaluationCount() - evaluations < bars)
            std::fprintf(stderr, "the length pass found lengths already computed\n");
    }

    CVEXA_SetUpMainView* mv = frame->mainView();
    std::printf("bar list of %d lines, %d members; length pass over its bars %.1f ms; the goal is 5 x\n",
                doc->setupTable->getLineCount(), members, pass);
    visitTabs(
        "bar list window", mv->tabCtrl()->tabBar(),
        [&](int tab) -> QWidget* { return mv->tabView(tab) ? mv->tabView(tab)->widget() : nullptr; },
        [&] {
            doc->setupTable->setModified(1);
            doc->SetModifiedFlag(TRUE);
        },
        pass);

    auto* process = dynamic_cast<CVEXAProcessDoc*>(app.processTemplate->OpenDocumentFile(nullptr));
    auto* quantity = dynamic_cast<CVEXASLDoc*>(app.slTemplate->OpenDocumentFile(nullptr));
    if (!process || !quantity)
        return 1;
    fillProcess(*process->processTable, lines, members);
    fillQuantity(*quantity->slTable, lines, members);
    for (CDocument* d : {static_cast<CDocument*>(process), static_cast<CDocument*>(quantity)}) {
        auto* f = dynamic_cast<CVEXAListFrame*>(d->GetFrames().front());
        if (!f)
            return 1;
        CVEXAListMainView* v = f->mainView();
        QApplication::processEvents();
        visitTabs(
            d == process ? "processing list window" : "quantity list window", v->tabCtrl()->tabBar(),
            [&](int tab) -> QWidget* { return v->tabView(tab) ? v->tabView(tab)->widget() : nullptr; },
            [&] {
                if (d == process) {
                    process->processTable->noteChange();
                    process->processTable->setModified(1);
                } else {
                    quantity->slTable->setModified(1);
                }
                d->SetModifiedFlag(TRUE);
            },
            pass);
        d->SetModifiedFlag(FALSE);
    }
    doc->SetModifiedFlag(FALSE);
    return 0;
}
