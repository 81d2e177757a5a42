// One update_cells of the agent bridge on a bar list of 100 000 lines:
//
//   bridge_edit_bench [lines] [repeats]     (100000, 3)
//
// An edit serialises the table, checks its fingerprint, loads a scratch copy, edits it, swaps the
// line lists, records an undo snapshot and hashes the result for the new revision. The reference
// is one get_table after a change (one serialisation and hash of the same table), and the same
// edit on a tenth of the lines shows how the time grows with the table.
#include "bridgedocs.h"
#include "bridgepath.h"
#include "plainhost.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

using nlohmann::json;

namespace {

void fill(CVor_SetupTable& t, int lines)
{
    t.clearnAllLineOnly();
    for (int i = 0; t.getLineCount() < lines; ++i) {
        CVor_Steel bar;
        CString id;
        id.Format("%d", i % 50);
        bar.setSteelId(id);
        bar.setSteel(3, float(8 + 2 * (i % 12)), 0);
        bar.setNum(1 + i % 7);
        bar.setAutoLength(0);
        bar.setLength(1000 + i % 5000);
        bar.setJianju("100/200");
        bar.setRemark("梁底筋|通长");
        t.Add(bar);
    }
}

double ms(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Timing
{
    double edit = 1e300;
    double hash = 1e300;
    bool ok = true;
};

Timing measure(const BridgeWorkspace& ws, int lines, int repeats)
{
    bridge_test::PlainHost host;
    BridgeDocuments docs(ws, &host);
    const std::string id = docs.dispatch("new_table", json::object()).at("document_id");
    auto* doc = host.doc(0);
    fill(doc->m_table, lines);
    doc->m_table.AddUndo();
    Timing t;
    for (int r = 0; r < repeats; ++r) {
        ++doc->m_stamp;
        std::string revision;
        t.hash = std::min(t.hash, ms([&] {
            revision = docs.dispatch("get_table", {{"document_id", id}}).at("revision");
        }));
        const json params = {{"document_id", id},
                             {"expected_revision", revision},
                             {"changes", {{{"row", lines / 2}, {"column", "remark"}, {"value", std::to_string(r)}}}}};
        json result;
        t.edit = std::min(t.edit, ms([&] { result = docs.dispatch("update_cells", params); }));
        t.ok = t.ok && result.at("row_count") == unsigned(lines) && result.at("revision") != revision;
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    const BridgeWorkspace ws(dir.path());

    const Timing small = measure(ws, lines / 10, repeats);
    const Timing big = measure(ws, lines, repeats);
    std::printf("update_cells, one change, on a bar list of %d lines\n", lines);
    std::printf("  one hash of the table (get_table):  %10.2f ms\n", big.hash);
    std::printf("  update_cells:                       %10.2f ms   ratio to one hash %.2f\n", big.edit,
                big.edit / big.hash);
    std::printf("  update_cells at %d lines:       %10.2f ms   ratio %d lines / %d lines %.2f\n", lines / 10,
                small.edit, lines, lines / 10, big.edit / small.edit);
    std::printf("  edits committed: %s\n", small.ok && big.ok ? "yes" : "NO");
    return small.ok && big.ok ? 0 : 1;
}
