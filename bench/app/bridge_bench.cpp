// list_documents of the agent bridge over ten bar lists of 100 000 lines against one:
//
//   bridge_bench [lines] [documents] [repeats]     (100000, 10, 3)
//
// Every revision is the SHA-256 of the table's stored form. Cold: each table is serialised and
// hashed. Warm: nothing changed since the last answer, so the kept fingerprints are used. After one
// change only the changed table is hashed again. The answers of the warm list are checked against a
// fresh dispatcher that hashes everything.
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
    for (int i = 0; t.getLineCount() < lines; ++i) {
        CVor_Steel bar;
        CString id;
        id.Format("%d", i % 50);
        bar.setSteelId(id);
        bar.setDN(float(8 + 2 * (i % 12)));
        bar.setNum(1 + i % 7);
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

// Document ids and fingerprints of a list_documents answer.
json essentials(const json& list)
{
    json out = json::array();
    for (const json& d : list.at("documents"))
        out.push_back({d.at("document_id"), d.at("revision").get<std::string>().substr(0, 64)});
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // The documents have no windows: no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int count = argc > 2 ? std::atoi(argv[2]) : 10;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
    QTemporaryDir dir;
    const BridgeWorkspace ws(dir.path());

    bridge_test::PlainHost one, many;
    fill(*one.newDocument()->table(), lines);
    for (int i = 0; i < count; ++i)
        fill(*many.newDocument()->table(), lines);

    double cold1 = 1e300, cold10 = 1e300, warm10 = 1e300, changed10 = 1e300;
    bool same = true;
    for (int r = 0; r < repeats; ++r) {
        BridgeDocuments d1(ws, &one), d10(ws, &many);
        cold1 = std::min(cold1, ms([&] { d1.dispatch("list_documents", json::object()); }));
        json first;
        cold10 = std::min(cold10, ms([&] { first = d10.dispatch("list_documents", json::object()); }));
        json warm;
        warm10 = std::min(warm10, ms([&] { warm = d10.dispatch("list_documents", json::object()); }));
        same = same && warm == first;
        many.doc(size_t(r % count))->userEdit("改");
        json after;
        changed10 = std::min(changed10, ms([&] { after = d10.dispatch("list_documents", json::object()); }));
        BridgeDocuments fresh(ws, &many);
        same = same && essentials(fresh.dispatch("list_documents", json::object())) == essentials(after);
    }
    std::printf("list_documents, %d documents of %d lines against one\n", count, lines);
    std::printf("  one document, hashed:           %10.2f ms\n", cold1);
    std::printf("  %2d documents, hashed:           %10.2f ms   ratio %.2f\n", count, cold10, cold10 / cold1);
    std::printf("  %2d documents, unchanged:        %10.2f ms   ratio %.4f\n", count, warm10, warm10 / cold1);
    std::printf("  %2d documents, one changed:      %10.2f ms   ratio %.2f\n", count, changed10, changed10 / cold1);
    std::printf("  answers equal to a fresh hash of every table: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}
