// Resolves 100 000 shape ids across 300 distinct records of a user library through the table of
// records in use, and measures in the same run a plain hash-map lookup of the same ids and the
// library lookup that reads the library file each time; prints the time per lookup, the ratios
// and how many library files were opened after the first load (must be 0).
//   shapeid_bench [lookups]
#include "folders.h"
#include "modellib.h"
#include "modeluse.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

CVor_ModelRecord* makeRecord(int tag)
{
    auto* r = new CVor_ModelRecord;
    r->AddLSide(150, 60, 150, 240, 1, 0, 0x0000FF);
    r->AddLSide(150, 240, 1350, 240, 1, 0, 0x0000FF);
    r->AddLSide(1350, 240, 1350, 60, 1, 0, 0x0000FF);
    CString formula;
    formula.Format("L+%d", tag);
    r->m_sides[1]->m_lengthFormula = formula;
    r->AddVar("L", 2, "", 750, 225, 40, 6, 0, 0);
    r->AddVar("H", 2, "", 140, 150, 40, 2, 0, 0);
    return r;
}

volatile long long g_sink = 0;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int lookups = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    // 300 records in three user sub-libraries of 100.
    std::vector<CSteelRecordId> ids;
    {
        CVor_ModelRecordMainLib lib;
        for (int s = 0; s < 3; ++s) {
            CVor_ModelRecordSubLib* sub = lib.AddNewSubLib("bench", 0);
            for (int i = 0; i < 100; ++i) {
                CVor_ModelRecord* r = makeRecord(s * 100 + i);
                ids.push_back(sub->Add_Copy(r));
                delete r;
            }
        }
        if (!lib.saveLib("", 0)) {
            std::fprintf(stderr, "cannot write the library\n");
            return 1;
        }
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> pick(0, ids.size() - 1);
    std::vector<CSteelRecordId> order(static_cast<size_t>(lookups));
    for (auto& id : order)
        id = ids[pick(rng)];

    clearTheUseRecordArray();
    const long long reads0 = Armix_LibraryReadCount();
    const auto t0 = Clock::now();
    for (const CSteelRecordId& id : ids)
        g_sink += reinterpret_cast<long long>(Armix_UseModel(id));
    const double firstPass = secondsSince(t0);
    const long long readsFirst = Armix_LibraryReadCount() - reads0;

    const auto t1 = Clock::now();
    for (const CSteelRecordId& id : order)
        g_sink += reinterpret_cast<long long>(Armix_UseModel(id));
    const double resolve = secondsSince(t1);
    const long long readsAfter = Armix_LibraryReadCount() - reads0 - readsFirst;

    // Reference 1: a plain hash map from id to record.
    std::unordered_map<long long, CVor_ModelRecord*> plain;
    for (const CSteelRecordId& id : ids)
        plain[(static_cast<long long>(id.mainId) << 32) | unsigned(id.subId)] = Armix_UseModel(id);
    const auto t2 = Clock::now();
    for (const CSteelRecordId& id : order)
        g_sink += reinterpret_cast<long long>(plain[(static_cast<long long>(id.mainId) << 32) | unsigned(id.subId)]);
    const double hashRef = secondsSince(t2);

    // Reference 2: a fresh library per lookup, reading the file every time (a few hundred).
    const int freshCount = 300;
    const auto t3 = Clock::now();
    for (int i = 0; i < freshCount; ++i) {
        CVor_ModelRecordMainLib lib;
        g_sink += reinterpret_cast<long long>(lib.getModel(order[size_t(i)], 0));
    }
    const double fresh = secondsSince(t3);

    const double perLookup = resolve / lookups * 1e9;
    std::printf("first resolve of %zu ids           %9.1f us/id   library files read %lld\n", ids.size(),
                firstPass / ids.size() * 1e6, readsFirst);
    std::printf("resolve %d ids through the table %9.1f ns/lookup\n", lookups, perLookup);
    std::printf("plain hash map, same ids           %9.1f ns/lookup   ratio %6.2f\n", hashRef / lookups * 1e9,
                resolve / hashRef);
    std::printf("library file read per lookup       %9.1f ns/lookup   ratio %6.5f\n", fresh / freshCount * 1e9,
                (resolve / lookups) / (fresh / freshCount));
    std::printf("library files opened after the first load: %lld\n", readsAfter);
    return readsAfter == 0 ? 0 : 2;
}
