// The derived tabs of a bar list window: from a click on each tab to its first page painted, for the
// first visit (the sheet is built from the list) and a second visit with the list unchanged,
// against the model's cut-length pass over the same list (every bar's length computed once).
//
//   tabs_bench [lines] [members]     (20000, 200)
//
// Each time is also printed as a multiple of the length pass; the cutting plan's tab asks for a
// grade and diameter, answered here with the one most bars of the list have.
#include "mainframe.h"
#include "modelrecord.h"
#include "modeluse.h"
#include "mykorvoapp.h"
#include "setupdoc.h"
#include "setupframe.h"
#include "derived/youhuatable.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

CSteelRecordId straightShape()
{
    const CSteelRecordId rid(97, 903);
    if (!findRecordById(Armix_UseModelArray(), rid)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = rid;
        r->AddLSide(0, 0, 1000, 0, 1, 0, 0);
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

VorTableDialogHandler g_views = nullptr;
int answerSpec(int dialog, CVor_TableBase* table, void* arg)
{
    if (dialog == VOR_DLG_YOUHUA_SPEC && arg) {
        auto* spec = static_cast<CVor_YouhuaSpec*>(arg);
        spec->grade = 3;
        spec->dn = 20.0f;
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
        const auto start = Clock::now();
        double sum = 0;
        for (CVor_TableBaseLine* l : copy.getLines())
            if (CVor_Steel* bar = static_cast<CVor_SetupTableLine*>(l)->getSteelBar())
                sum += bar->calculateLength(0, 1.0);
        pass = std::min(pass, msSince(start));
        if (sum <= 0)
            std::fprintf(stderr, "no lengths computed\n");
    }

    CVEXA_SetUpMainView* mv = frame->mainView();
    QTabBar* bar = mv->tabCtrl()->tabBar();
    auto choose = [&](int tab) {
        const auto start = Clock::now();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QApplication::processEvents();
        if (CVor_TableViewBase* v = mv->tabView(tab))
            v->widget()->repaint();
        return msSince(start);
    };

    std::printf("bar list of %d lines, %d members; length pass over its bars %.1f ms\n",
                doc->setupTable->getLineCount(), members, pass);
    std::printf("%-12s %12s %8s %12s %8s\n", "tab", "first (ms)", "x pass", "second (ms)", "x pass");
    for (int tab = CVEXA_SetUpMainView::TabSort; tab < CVEXA_SetUpMainView::TabCount; ++tab) {
        choose(CVEXA_SetUpMainView::TabSetup);
        const double first = choose(tab);
        choose(CVEXA_SetUpMainView::TabSetup);
        const double second = choose(tab);
        std::printf("%-12s %12.1f %8.2f %12.1f %8.2f\n", bar->tabText(tab).toUtf8().constData(), first, first / pass,
                    second, second / pass);
    }
    doc->SetModifiedFlag(FALSE);
    return 0;
}
