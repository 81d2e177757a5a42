// Parses 1 000 000 typed specifications and evaluates 1 000 000 formulas, and reads the same texts
// with plain strtod in the same run; prints the time per call and the ratio to strtod.
//   model_bench [count]
#include "formula.h"
#include "steelgrade.h"

#include <QCoreApplication>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// What users type into a specification cell, typed and table forms, some refused.
const char* const kSpecs[] = {
    "4E20", "C4 20", "320", "425", "20", "3", "B100", "HRB400E 25", "%%w25", "C25",
    "5E/32", "6.5", "4，25", "C70", "B105", "HRBF500E 16", "D28", "12.3", "X20", "A8",
};

// Side lengths, computed variables and cell arithmetic.
const char* const kFormulas[] = {
    "L1+2*H", "sqrt(square a+square b)", "(L-2*a)/3", "12*(3+4)", "L/2", "int(L/H)+1",
    "2*L1+2*H+2*a", "H-2*25", "sin30*L", "(L1+H)*2-a/4",
};

// A sink the optimiser cannot see through.
volatile double g_sink = 0;

template <class F>
double timeIt(int count, F f)
{
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i)
        f(i);
    return secondsSince(t0);
}

void report(const char* what, int count, double t, double ref)
{
    std::printf("%-34s %9.1f ns/call   strtod %6.1f ns/call   ratio %7.1f\n", what, t / count * 1e9,
                ref / count * 1e9, t / ref);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;

    std::vector<CString> specs;
    std::vector<CString> formulas;
    specs.reserve(size_t(count));
    formulas.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        specs.emplace_back(kSpecs[i % (sizeof(kSpecs) / sizeof(kSpecs[0]))]);
        formulas.emplace_back(kFormulas[i % (sizeof(kFormulas) / sizeof(kFormulas[0]))]);
    }

    CVor_FormulaVarList vars;
    vars.add("L", 3000, 3600, 200);
    vars.add("L1", 1200);
    vars.add("H", 450);
    vars.add("a", 40);
    vars.add("b", 30);

    // warm up the settings and the codec
    int grade = 0;
    float d = 0;
    Steel_ParseInput("4E20", grade, d);

    const double specRef = timeIt(count, [&](int i) { g_sink = g_sink + std::strtod(specs[size_t(i)], nullptr); });
    int accepted = 0;
    const double specT = timeIt(count, [&](int i) {
        int g = 0;
        float dd = 0;
        accepted += Steel_ParseInput(specs[size_t(i)], g, dd);
        g_sink = g_sink + dd;
    });
    int tableAccepted = 0;
    const double tableT = timeIt(count, [&](int i) {
        int g = 0;
        float dd = 0;
        tableAccepted += transStringToGuige(specs[size_t(i)], g, dd);
        g_sink = g_sink + dd;
    });

    const double formulaRef =
        timeIt(count, [&](int i) { g_sink = g_sink + std::strtod(formulas[size_t(i)], nullptr); });
    CVor_Formula f;
    double sum = 0;
    const double formulaT = timeIt(count, [&](int i) { sum += f.FormulaValue(formulas[size_t(i)], vars, 0); });

    std::printf("%d texts each; %d specifications accepted by Steel_ParseInput, %d by transStringToGuige; "
                "formula sum %.3f\n",
                count, accepted, tableAccepted, sum);
    report("Steel_ParseInput", count, specT, specRef);
    report("transStringToGuige", count, tableT, specRef);
    report("CVor_Formula::FormulaValue", count, formulaT, formulaRef);
    return 0;
}
