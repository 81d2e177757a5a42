// Cutting lengths of 100 000 bars over 300 shapes, and merging 1 000 to 5 000 bars.
//
// Lengths: the first pass evaluates every bar from its shape; the second asks the same bars again
// (as tables do on every redraw) and must answer from each bar's last result; the same for getLength,
// the pieces of each bar that tables read. The reference is the
// plain evaluation of the same side-length formulas over the same values with CVor_Formula, the
// least any length computation has to do; the ratios compare against it.
//
// Merging: each bar is compared with the first bar of every group found so far (isSame), the way a
// list merges equal bars; the lists repeat marks as bar lists do (30 shapes, 3 diameters, 4 lengths
// and at most 360 distinct bars). Printed: time per bar, full shape evaluations per bar (must stay near 1,
// not grow with the list), and the time ratio of 5 000 to 1 000 bars divided by 5 (near 1 is linear).
//   armix_bench [bars]
#include "armix.h"
#include "formula.h"
#include "modeluse.h"

#include "SetrixSettings.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Shape n: 1 to 5 sides at 90 or 135 degrees over variables A..E, some with a splice mark.
CVor_ModelRecord* makeShape(int n)
{
    auto* r = new CVor_ModelRecord;
    const int sides = 1 + n % 5;
    const char names[] = "ABCDE";
    for (int i = 0; i < sides; ++i) {
        auto* s = new CVor_Side;
        s->m_type = VOR_CURVE_LINE;
        CString f;
        f.Format("%c+%d", names[i], n % 7);
        s->m_lengthFormula = f;
        s->m_angleFormula = i == 0 ? "180" : ((n + i) % 3 == 0 ? "135" : "90");
        r->m_sides.Add(s);
        if (i == 0 && n % 11 == 0) {
            auto* m = new CVor_Side;
            m->m_type = VOR_CURVE_MARK;
            m->m_markKind = 8;
            m->m_markText = "1";
            r->m_sides.Add(m);
            auto* rest = new CVor_Side;
            rest->m_type = VOR_CURVE_LINE;
            rest->m_lengthFormula = "A";
            rest->m_angleFormula = "180";
            r->m_sides.Add(rest);
        }
    }
    for (int i = 0; i < 5; ++i) {
        char name[2] = {names[i], 0};
        r->AddVar(CString(name), 2, CString(), 100, 20 + 50 * i, 40, 0, 0, 0);
        CVor_Variable* v = r->getVar(CString(name));
        v->m_value = v->m_valueE = 500 + 100 * i;
    }
    r->m_id = CSteelRecordId(150, n + 1);
    return r;
}

void makeBar(CVor_Armix& bar, std::mt19937& rng, int shapes, int variants, int diameters)
{
    const float ds[] = {8, 10, 12, 16, 20, 25};
    bar.setRecordId(CSteelRecordId(150, 1 + int(rng() % unsigned(shapes))));
    bar.setSteel(diameters > 3 && rng() % 2 ? 1 : 3, ds[rng() % unsigned(diameters)], 0);
    const int variant = int(rng() % unsigned(variants));
    bar.setVarValue(CString("A"), 1000.0 + 50 * variant);
    if (variant % 3 == 0) {
        CVor_Hook h;
        h.m_hook = 1;
        bar.setHookLeft(h);
        bar.setHookRight(h);
    }
}

volatile double g_sink = 0;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const int shapes = 300;
    for (int n = 0; n < shapes; ++n)
        Armix_UseModelArray()->Add(makeShape(n));

    // --- Lengths ---
    std::mt19937 rng(7);
    std::vector<std::unique_ptr<CVor_Armix>> bars;
    bars.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        bars.push_back(std::make_unique<CVor_Armix>());
        makeBar(*bars.back(), rng, shapes, 40, 6);
    }

    // Reference: the side formulas of each bar's shape over the bar's own values.
    auto t0 = Clock::now();
    CVor_Formula formula;
    for (auto& bar : bars) {
        CVor_ModelRecord* r = bar->getRecord();
        double sum = 0;
        for (int s = 0; s < r->m_sides.GetSize(); ++s)
            if (!r->m_sides[s]->isConnect())
                sum += formula.FormulaValue(r->m_sides[s]->m_lengthFormula, bar->m_varArray, 0);
        g_sink = g_sink + sum;
    }
    const double ref = secondsSince(t0);

    long long evals0 = CVor_Armix::lengthEvaluationCount();
    t0 = Clock::now();
    for (auto& bar : bars)
        g_sink = g_sink + bar->calculateLength(0, 1.0);
    const double first = secondsSince(t0);
    const long long evalsFirst = CVor_Armix::lengthEvaluationCount() - evals0;

    evals0 = CVor_Armix::lengthEvaluationCount();
    t0 = Clock::now();
    for (auto& bar : bars)
        g_sink = g_sink + bar->calculateLength(0, 1.0);
    const double again = secondsSince(t0);
    const long long evalsAgain = CVor_Armix::lengthEvaluationCount() - evals0;

    // What tables read: getLength (the pieces of each bar), first and repeated.
    double pieces[2] = {0, 0};
    long long pieceEvals[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        const long long e0 = CVor_Armix::lengthEvaluationCount();
        t0 = Clock::now();
        for (auto& bar : bars)
            g_sink = g_sink + bar->getLength(0, 1.0);
        pieces[pass] = secondsSince(t0);
        pieceEvals[pass] = CVor_Armix::lengthEvaluationCount() - e0;
    }

    std::printf("lengths of %d bars over %d shapes\n", count, shapes);
    std::printf("  reference (side formulas only): %.3f us/bar\n", ref / count * 1e6);
    std::printf("  first pass:  %.3f us/bar, %.2f x reference, %lld evaluations\n", first / count * 1e6,
                first / ref, evalsFirst);
    std::printf("  second pass: %.3f us/bar, %.2f x reference, %lld evaluations\n", again / count * 1e6,
                again / ref, evalsAgain);

    std::printf("  getLength first:    %.3f us/bar, %.2f x reference, %lld evaluations\n", pieces[0] / count * 1e6,
                pieces[0] / ref, pieceEvals[0]);
    std::printf("  getLength repeated: %.3f us/bar, %.2f x reference, %lld evaluations\n", pieces[1] / count * 1e6,
                pieces[1] / ref, pieceEvals[1]);

    // --- Merging ---
    double perBar1000 = 0;
    double perBar5000 = 0;
    for (int n : {1000, 2000, 5000}) {
        std::mt19937 mrng(11);
        std::vector<std::unique_ptr<CVor_Armix>> list;
        for (int i = 0; i < n; ++i) {
            list.push_back(std::make_unique<CVor_Armix>());
            makeBar(*list.back(), mrng, 30, 4, 3);
        }
        const long long e0 = CVor_Armix::lengthEvaluationCount();
        t0 = Clock::now();
        std::vector<CVor_Armix*> groups;
        std::vector<int> counts;
        for (auto& bar : list) {
            bool merged = false;
            for (size_t g = 0; g < groups.size(); ++g) {
                if (groups[g]->isSame(bar.get())) {
                    ++counts[g];
                    merged = true;
                    break;
                }
            }
            if (!merged) {
                groups.push_back(bar.get());
                counts.push_back(1);
            }
        }
        const double t = secondsSince(t0);
        const long long evals = CVor_Armix::lengthEvaluationCount() - e0;
        std::printf("merging %d bars: %zu groups, %.3f us/bar, %.2f evaluations/bar\n", n, groups.size(),
                    t / n * 1e6, double(evals) / n);
        if (n == 1000)
            perBar1000 = t / n;
        if (n == 5000)
            perBar5000 = t / n;
    }
    std::printf("merging scale 1000 -> 5000: time per bar ratio %.2f (1.0 is linear)\n", perBar5000 / perBar1000);
    Armix_UseModelArray()->RemoveAll();
    return 0;
}
