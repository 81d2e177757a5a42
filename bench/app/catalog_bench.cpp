// list_shapes of the agent bridge's shape catalog on a user library of 2 000 shapes against one of
// 200 (ten categories of 200 against one):
//
//   catalog_bench [large] [small] [requests]     (2000, 200, 50)
//
// Nothing is cached between requests, so each request reads, hashes and loads the whole user
// library file; the time per request grows with the file. Both libraries are written by the
// program's own library code into a temporary per-user data folder.
#include "bridgecatalog.h"
#include "bridgedraft.h"
#include "folders.h"
#include "modellib.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

using nlohmann::json;

namespace {

json definition(int i)
{
    json d = json::parse(R"({
        "steel_type": "bar", "dimension_basis": "outside", "start_hook": null, "end_hook": null,
        "start": [100, 250],
        "segments": [{"type": "line", "to": [1400, 250], "length_formula": "A", "joint_angle": 0},
                     {"type": "line", "to": [1400, 50], "length_formula": "B", "joint_angle": 90}],
        "variables": [{"name": "A", "unit": "mm", "value": 2000, "label_at": [750, 220]},
                      {"name": "B", "unit": "mm", "value": 400, "label_at": [1350, 150]}]})");
    d["variables"][0]["value"] = 1000 + i;
    return d;
}

void writeUserLibrary(int shapes)
{
    CVor_ModelRecordMainLib lib;
    for (int n = 0; n < shapes; ++n) {
        const int category = 201 + n / 200;
        if (lib.partArray(0)->GetSize() <= n / 200) {
            auto* sub = new CVor_ModelRecordSubLib(CString("分类"));
            sub->m_mainId = category;
            lib.partArray(0)->Add(sub);
        }
        auto* r = new CVor_ModelRecord;
        parseCustomShape(definition(n), *r);
        r->m_id = CSteelRecordId(category, n % 200 + 1);
        (*lib.partArray(0))[n / 200]->getModelArray()->Add(r);
    }
    if (!lib.saveLib(userLibraryPath(), 0)) {
        std::fprintf(stderr, "cannot write the user library\n");
        std::exit(1);
    }
}

// Milliseconds per list_shapes request, the middle page of the first category.
double perRequest(int requests)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < requests; ++i) {
        const json r = dispatchShapeTool("list_shapes", {{"category_id", 201}, {"offset", 100}, {"limit", 20}});
        if (r.at("items").size() != 20 || r.at("total") != 200) {
            std::fprintf(stderr, "unexpected answer\n");
            std::exit(1);
        }
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / requests;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int large = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int small = argc > 2 ? std::atoi(argv[2]) : 200;
    const int requests = argc > 3 ? std::atoi(argv[3]) : 50;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    writeUserLibrary(small);
    perRequest(2);
    const double smallMs = perRequest(requests);
    writeUserLibrary(large);
    perRequest(2);
    const double largeMs = perRequest(requests);

    std::printf("list_shapes, page of 20, library read per request (%d requests each)\n", requests);
    std::printf("  %5d shapes: %8.3f ms per request\n", small, smallMs);
    std::printf("  %5d shapes: %8.3f ms per request\n", large, largeMs);
    std::printf("  ratio %d/%d shapes: %.2f (shapes ratio %.2f)\n", large, small, largeMs / smallMs,
                double(large) / small);
    return 0;
}
