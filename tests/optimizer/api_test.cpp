// The C function table: version negotiation, contexts, busy and cancel, progress, buffers.
#include "odl_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// The definition is compiled as C, so the declaration needs C linkage; without it the linker would
// look for a mangled C++ name.
extern "C" int odl_c_header_check(void);

using odl_test::api;
using odl_test::solve;

namespace {

// Three pieces of 3000 fill a 9000 mm bar exactly, and two of 2000 go on a second bar with 5000 mm
// left. The progress test depends on these figures.
const std::string kWorked = R"({"schemaVersion":"1.0","requestId":"r1","demands":[)"
                            R"({"itemId":"A","lengthMm":3000,"quantity":3},{"itemId":"B","lengthMm":2000,"quantity":2}],)"
                            R"("newStockTypes":[{"typeId":"S9","lengthMm":9000}]})";

// Has no lock: the test reads it only after solve_json has returned.
struct Events {
    std::vector<int> perMille;
    std::vector<std::string> stages;
    bool layoutOk = true;
};

// The user pointer is the one given to set_progress_callback. The text is built from pointer and
// length, so the stored stage does not depend on the terminator.
void record(void* user, const odl_progress_event* e)
{
    auto* ev = static_cast<Events*>(user);
    ev->perMille.push_back(e->progressPerMille);
    ev->stages.emplace_back(e->stageText, e->stageTextLength);
    // The terminator must stand just past the stated length. The flag is only ever lowered here,
    // so one bad event among many still fails the test.
    if (e->structSize != 32 || e->structVersion != 1 || e->stageText[e->stageTextLength] != '\0')
        ev->layoutOk = false;
}

} // namespace

TEST(OdlApi, TableNegotiation)
{
    // A size of 63 is one byte short of the 64-byte table and is refused; 128 stands for a caller
    // with a larger struct, which is accepted but gets only the first 64 bytes filled.
    struct Case {
        uint32_t abi;
        uint32_t size;
        bool nullTable;
        int rc;
    } cases[] = {
        {ODL_ABI_VERSION, 63, false, ODL_INVALID_ARGUMENT},
        {0x10001, 64, false, ODL_ABI_MISMATCH},
        {0x10001, 64, true, ODL_INVALID_ARGUMENT}, // the null table is tested first
        {ODL_ABI_VERSION, 64, false, ODL_OK},
        {ODL_ABI_VERSION, 128, false, ODL_OK},
    };
    for (const Case& c : cases) {
        unsigned char buf[128];
        // The fill pattern makes stray writes visible: a byte that no longer reads 0xAB was
        // written by the call.
        std::memset(buf, 0xAB, sizeof buf);
        const int rc = odl_get_api(c.abi, c.size, c.nullTable ? nullptr : reinterpret_cast<odl_api*>(buf));
        EXPECT_EQ(rc, c.rc) << c.abi << " " << c.size;
        odl_api t;
        // Copied out because buf is a plain byte array. After a refusal t holds only the fill
        // pattern, so its members are read only when rc is ODL_OK.
        std::memcpy(&t, buf, sizeof t);
        if (rc == ODL_OK) {
            EXPECT_EQ(t.structSize, 64u);
            EXPECT_EQ(t.abiVersion, 0x10000u);
            EXPECT_STREQ(t.get_version(), "Sekto/0.1.0 abi/1.0 schema/1.0");
            EXPECT_TRUE(t.create_context && t.destroy_context && t.solve_json && t.cancel && t.free_buffer &&
                        t.set_progress_callback);
        } else {
            // A refused call must leave the table alone; its first and last bytes stand for the
            // rest.
            EXPECT_EQ(buf[0], 0xAB);
            EXPECT_EQ(buf[63], 0xAB);
        }
        for (int i = 64; i < 128; ++i)
            ASSERT_EQ(buf[i], 0xAB) << "byte " << i << " written";
    }
}

TEST(OdlApi, HeaderCompilesAndWorksFromC)
{
    // The C function returns -1, -2 or -3 for its own checks and otherwise the solver's code, so
    // the failing value tells how far it came.
    EXPECT_EQ(odl_c_header_check(), ODL_OK);
}

TEST(OdlApi, NullArgumentsAndZeroLength)
{
    const odl_api& a = api();
    EXPECT_EQ(a.destroy_context(nullptr), ODL_INVALID_ARGUMENT);
    EXPECT_EQ(a.cancel(nullptr), ODL_INVALID_ARGUMENT);
    EXPECT_EQ(a.set_progress_callback(nullptr, nullptr, nullptr), ODL_INVALID_ARGUMENT);
    // Allocated by the test itself and freed by it below, which is valid only because the call
    // with a null context refuses before it releases anything.
    char* kept = static_cast<char*>(std::malloc(4));
    EXPECT_EQ(a.free_buffer(nullptr, kept), ODL_INVALID_ARGUMENT); // the buffer stays allocated
    std::free(kept);

    odl_context* ctx = a.create_context();
    ASSERT_NE(ctx, nullptr);
    // Recognisable start values show that a call refused for its arguments leaves both outputs as
    // they were. A busy context behaves differently: it sets them to null and 0.
    char sentinel = 0;
    char* out = &sentinel;
    size_t length = 77;
    EXPECT_EQ(a.solve_json(ctx, kWorked.data(), 0, &out, &length), ODL_INVALID_ARGUMENT);
    EXPECT_EQ(out, &sentinel);
    EXPECT_EQ(length, 77u);
    EXPECT_EQ(a.solve_json(nullptr, kWorked.data(), kWorked.size(), &out, &length), ODL_INVALID_ARGUMENT);
    EXPECT_EQ(a.solve_json(ctx, nullptr, kWorked.size(), &out, &length), ODL_INVALID_ARGUMENT);
    EXPECT_EQ(a.solve_json(ctx, kWorked.data(), kWorked.size(), nullptr, &length), ODL_INVALID_ARGUMENT);
    EXPECT_EQ(a.solve_json(ctx, kWorked.data(), kWorked.size(), &out, nullptr), ODL_INVALID_ARGUMENT);
    EXPECT_EQ(out, &sentinel);
    // Freeing null succeeds, so callers can release the output without testing it first.
    EXPECT_EQ(a.free_buffer(ctx, nullptr), ODL_OK);
    EXPECT_EQ(a.cancel(ctx), ODL_OK); // idle: dropped, the next solve runs to its end
    // This solve opens a context of its own. The call on ctx below is the one that shows the idle
    // cancel was not kept for later.
    const odl_test::Reply r = solve(kWorked);
    EXPECT_EQ(r.rc, ODL_OK);
    char* buf = nullptr;
    EXPECT_EQ(a.solve_json(ctx, kWorked.data(), kWorked.size(), &buf, &length), ODL_OK);
    ASSERT_NE(buf, nullptr);
    // The terminator is not counted in length; the strlen comparison also rules out a NUL inside
    // the text.
    EXPECT_EQ(buf[length], '\0');
    EXPECT_EQ(std::strlen(buf), length);
    EXPECT_NE(std::string(buf).find(R"("status":"FEASIBLE")"), std::string::npos);
    // A buffer is not bound to the context that produced it.
    odl_context* other = a.create_context();
    EXPECT_EQ(a.free_buffer(other, buf), ODL_OK);
    EXPECT_EQ(a.destroy_context(other), ODL_OK);
    EXPECT_EQ(a.destroy_context(ctx), ODL_OK);
}

TEST(OdlApi, RequestLengthBoundsTheText)
{
    // Only requestLength bytes are read; a NUL inside the range is part of the text.
    std::string padded = kWorked + "garbage";
    odl_context* ctx = api().create_context();
    char* out = nullptr;
    size_t length = 0;
    // The length passed ends at the closing brace, so "garbage" lies in memory but outside the
    // request, and the solve succeeds.
    EXPECT_EQ(api().solve_json(ctx, padded.data(), kWorked.size(), &out, &length), ODL_OK);
    api().free_buffer(ctx, out);
    // Built with a count, because appending the literal "\0" would add nothing.
    std::string withNul = kWorked + std::string(1, '\0');
    // The code is the same as for a null argument, but this time the text was read, so an error
    // document comes with it.
    EXPECT_EQ(api().solve_json(ctx, withNul.data(), withNul.size(), &out, &length), ODL_INVALID_ARGUMENT);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(std::string(out).find(R"("code":"INVALID_JSON")"), std::string::npos);
    api().free_buffer(ctx, out);
    api().destroy_context(ctx);
}

TEST(OdlApi, ProgressEventsOfTheWorkedExample)
{
    odl_context* ctx = api().create_context();
    Events ev;
    ASSERT_EQ(api().set_progress_callback(ctx, &record, &ev), ODL_OK);
    char* out = nullptr;
    size_t length = 0;
    ASSERT_EQ(api().solve_json(ctx, kWorked.data(), kWorked.size(), &out, &length), ODL_OK);
    api().free_buffer(ctx, out);
    // The figures follow pieces, not length: after the first bar 3 of 5 pieces are placed, which
    // gives 600, while 9000 of 13000 mm would give 692. The second bar brings 1000, and the
    // completion event repeats it.
    EXPECT_EQ(ev.perMille, (std::vector<int>{0, 600, 1000, 1000}));
    EXPECT_EQ(ev.stages, (std::vector<std::string>{"phase-one heuristic started", "phase-one heuristic progress",
                                                   "phase-one heuristic progress", "phase-one heuristic completed"}));
    EXPECT_TRUE(ev.layoutOk);

    // A refused request sends nothing; removing the callback stops the events.
    ev = Events{};
    const std::string bad = R"({"requestId":"x"})";
    EXPECT_EQ(api().solve_json(ctx, bad.data(), bad.size(), &out, &length), ODL_INVALID_ARGUMENT);
    api().free_buffer(ctx, out);
    EXPECT_TRUE(ev.perMille.empty());
    // ev is still passed as the user pointer, so a callback left in place would show up as new
    // entries in it.
    ASSERT_EQ(api().set_progress_callback(ctx, nullptr, &ev), ODL_OK);
    EXPECT_EQ(api().solve_json(ctx, kWorked.data(), kWorked.size(), &out, &length), ODL_OK);
    api().free_buffer(ctx, out);
    EXPECT_TRUE(ev.perMille.empty());
    api().destroy_context(ctx);
}

namespace {

// Holds a solve inside its first progress event until the test lets it go.
struct Gate {
    // inside is set by the solving thread and release by the test. perMille has no lock, so the
    // test must join the worker before reading it.
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::vector<int> perMille;
};

// Only the first event blocks, as the size is 1 just once; later events are recorded and pass. The
// value is stored before inside is raised, so a waiting test knows the first event is recorded.
void hold(void* user, const odl_progress_event* e)
{
    auto* g = static_cast<Gate*>(user);
    g->perMille.push_back(e->progressPerMille);
    if (g->perMille.size() == 1) {
        g->inside = true;
        while (!g->release)
            std::this_thread::yield();
    }
}

} // namespace

TEST(OdlApi, BusyContextRefusesAndCancelStopsTheSolve)
{
    // Small in itself: the gate, not the work, keeps this solve running.
    const std::string slow = R"({"schemaVersion":"1.0","requestId":"t","demands":[{"itemId":"A","lengthMm":3000,"quantity":3}],)"
                             R"("newStockTypes":[{"typeId":"S9","lengthMm":9000}]})";
    for (const bool cancelIt : {false, true}) {
        odl_context* ctx = api().create_context();
        Gate gate;
        ASSERT_EQ(api().set_progress_callback(ctx, &hold, &gate), ODL_OK);
        int rc = -1;
        char* out = nullptr;
        size_t length = 0;
        std::thread worker([&] { rc = api().solve_json(ctx, slow.data(), slow.size(), &out, &length); });
        // Once inside is set, the worker is within solve_json, so the context is certainly busy
        // and the checks below do not depend on timing.
        while (!gate.inside)
            std::this_thread::yield();

        // Non-null and non-zero, so that the clearing of both outputs on ODL_BUSY can be seen.
        char* out2 = reinterpret_cast<char*>(1);
        size_t length2 = 9;
        // EXPECT rather than ASSERT until the join: an early return would destroy a joinable
        // thread, which ends the process, and would leave the worker spinning at the gate.
        EXPECT_EQ(api().solve_json(ctx, kWorked.data(), kWorked.size(), &out2, &length2), ODL_BUSY);
        EXPECT_EQ(out2, nullptr);
        EXPECT_EQ(length2, 0u);
        EXPECT_EQ(api().destroy_context(ctx), ODL_BUSY);
        EXPECT_EQ(api().set_progress_callback(ctx, nullptr, nullptr), ODL_BUSY); // the snapshot stays
        // The cancel has to come before the release; a solve of three pieces could otherwise
        // finish first.
        if (cancelIt) {
            EXPECT_EQ(api().cancel(ctx), ODL_OK);
        }
        gate.release = true;
        // rc, out, length and gate.perMille belong to the worker until this join.
        worker.join();

        ASSERT_NE(out, nullptr);
        const nlohmann::json r = nlohmann::json::parse(std::string(out, length));
        api().free_buffer(ctx, out);
        if (cancelIt) {
            EXPECT_EQ(rc, ODL_CANCELLED);
            // The whole text is compared, so a cancelled reply carries no patterns or summary. The
            // keys appear sorted because nlohmann::json orders object keys.
            EXPECT_EQ(r.dump(), R"({"isProvenOptimal":false,"meetsQualityRequirement":false,"requestId":"t",)"
                                R"("schemaVersion":"1.0","status":"CANCELLED"})");
            EXPECT_EQ(gate.perMille, std::vector<int>{0});
        } else {
            EXPECT_EQ(rc, ODL_OK);
            EXPECT_EQ(r["status"], "FEASIBLE");
            // This also shows that the refused attempt to remove the callback had no effect:
            // events kept coming until the end.
            EXPECT_EQ(gate.perMille.back(), 1000);
        }
        EXPECT_EQ(api().destroy_context(ctx), ODL_OK);
    }
}

TEST(OdlApi, CancelDuringASearch)
{
    // Long bars and many chunks: one search takes far longer than the cancel needs to arrive.
    nlohmann::json demands = nlohmann::json::array();
    // Lengths run from 1000 to 3587 mm with 1000 pieces each, 200000 pieces in all.
    for (int i = 0; i < 200; ++i)
        demands.push_back({{"itemId", "D" + std::to_string(i)}, {"lengthMm", 1000 + 13 * i}, {"quantity", 1000}});
    const std::string text =
        odl_test::request(demands, {{{"typeId", "L1"}, {"lengthMm", 1000000}}, {{"typeId", "L2"}, {"lengthMm", 999999}}},
                          {{"kerfMm", 1}})
            .dump();
    odl_context* ctx = api().create_context();
    Gate gate;
    // The gate serves only as a signal that the solve has started.
    gate.release = true; // the first event passes straight through
    ASSERT_EQ(api().set_progress_callback(ctx, &hold, &gate), ODL_OK);
    int rc = -1;
    char* out = nullptr;
    size_t length = 0;
    std::thread worker([&] { rc = api().solve_json(ctx, text.data(), text.size(), &out, &length); });
    while (!gate.inside)
        std::this_thread::yield();
    // Gives the worker time to get from the start event into the search, so the cancel lands in
    // the middle of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(api().cancel(ctx), ODL_OK);
    worker.join();
    EXPECT_EQ(rc, ODL_CANCELLED);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(std::string(out, length).find(R"("status":"CANCELLED")"), std::string::npos);
    // No pattern was applied: only the start, and the same per mille again if the step ran long.
    ASSERT_FALSE(gate.perMille.empty());
    for (int p : gate.perMille)
        EXPECT_EQ(p, 0);
    api().free_buffer(ctx, out);
    EXPECT_EQ(api().destroy_context(ctx), ODL_OK);
}

namespace {

// The mutex guards the two vectors; count is atomic so that the test can poll it without taking
// the lock.
struct Watch {
    std::mutex mutex;
    std::vector<int> perMille;
    std::vector<std::string> stages;
    std::atomic<int> count{0};
};

void watch(void* user, const odl_progress_event* e)
{
    auto* w = static_cast<Watch*>(user);
    std::lock_guard<std::mutex> lock(w->mutex);
    w->perMille.push_back(e->progressPerMille);
    w->stages.emplace_back(e->stageText, e->stageTextLength);
    // Raised after both vectors have grown, so a count of 3 means three complete entries.
    ++w->count;
}

} // namespace

TEST(OdlApi, ALongStepReportsProgressWhileItRuns)
{
    // Three thousand lengths of a hundred pieces on long bars with a kerf (fewer than fit one bar,
    // so that every length is added in chunks): the first step runs far longer than the progress
    // interval, and the solver says so while it runs.
    nlohmann::json demands = nlohmann::json::array();
    // Even the longest kind fits whole on one bar: 100 pieces of 3999 mm with 1 mm kerf take
    // 400000 of 1000000 mm.
    for (int i = 0; i < 3000; ++i)
        demands.push_back({{"itemId", "D" + std::to_string(i)}, {"lengthMm", 1000 + i}, {"quantity", 100}});
    const std::string text =
        odl_test::request(demands, {{{"typeId", "L1"}, {"lengthMm", 1000000}}, {{"typeId", "L2"}, {"lengthMm", 999999}}},
                          {{"kerfMm", 1}})
            .dump();
    odl_context* ctx = api().create_context();
    Watch w;
    ASSERT_EQ(api().set_progress_callback(ctx, &watch, &w), ODL_OK);
    int rc = -1;
    char* out = nullptr;
    size_t length = 0;
    std::thread worker([&] { rc = api().solve_json(ctx, text.data(), text.size(), &out, &length); });
    // The limit turns missing events into a failed size check below instead of an endless wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Three events are the start and at least two reports from within the first step.
    while (w.count < 3 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(api().cancel(ctx), ODL_OK);
    worker.join();
    EXPECT_EQ(rc, ODL_CANCELLED);
    std::lock_guard<std::mutex> lock(w.mutex);
    ASSERT_GE(w.perMille.size(), 3u);
    EXPECT_EQ(w.stages[0], "phase-one heuristic started");
    for (std::size_t i = 1; i < w.stages.size(); ++i) {
        EXPECT_EQ(w.stages[i], "phase-one heuristic progress");
        EXPECT_EQ(w.perMille[i], 0); // no pattern yet
    }
    api().free_buffer(ctx, out);
    EXPECT_EQ(api().destroy_context(ctx), ODL_OK);
}
