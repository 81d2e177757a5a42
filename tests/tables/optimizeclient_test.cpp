// The optimiser client against a stand-in library built by the tests, and once against the real
// library beside the program.
#include "optimizeclient.h"

#include "codec.h"
#include "folders.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Fake
{
    void (*answer)(int, const char*, int) = nullptr;
    const char* (*request)() = nullptr;
    const char* (*calls)() = nullptr;
    void (*reset)() = nullptr;
};

// The binding is shared by the tests of this process and made on first use; while it has not
// succeeded, a further call tries again. It must exist before fake() is called, which merely looks
// up a library that is already loaded.
const CVor_OptimizerApi& fakeBinding()
{
    static CVor_OptimizerApi binding;
    if (!binding.loaded)
        Vor_BindOptimizer(KORVO_FAKE_SEKTO, binding);
    return binding;
}

Fake fake()
{
    // RTLD_NOLOAD gives a handle just when the library is already in the process, so the test
    // steers the same instance, with the same state, that the client calls. Without one the empty
    // Fake is returned.
    void* h = dlopen(KORVO_FAKE_SEKTO, RTLD_NOW | RTLD_NOLOAD);
    Fake f;
    if (!h)
        return f;
    f.answer = reinterpret_cast<void (*)(int, const char*, int)>(dlsym(h, "fake_sekto_answer"));
    f.request = reinterpret_cast<const char* (*)()>(dlsym(h, "fake_sekto_request"));
    f.calls = reinterpret_cast<const char* (*)()>(dlsym(h, "fake_sekto_calls"));
    f.reset = reinterpret_cast<void (*)()>(dlsym(h, "fake_sekto_reset"));
    // This gives back the reference taken by dlopen above. The function pointers stay usable as
    // long as the binding keeps the library loaded.
    dlclose(h);
    return f;
}

std::string logPath()
{
    return Vor_ToQString(Vor_OptimizerLogPath()).toStdString();
}

// The log lines from the outcome word on, without the time and process id.
std::vector<std::string> logLines()
{
    // A log file that does not exist yields an empty list, which is how the tests recognise a
    // silent outcome.
    std::vector<std::string> out;
    std::ifstream in(logPath());
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find("outcome=");
        EXPECT_EQ(line.back(), '\r');
        EXPECT_NE(line.find(" pid="), std::string::npos);
        // Lines end in a carriage return and a line feed; getline removes the latter, and the
        // length here leaves out the former. A line without "outcome=" would make substr throw.
        out.push_back(line.substr(at, line.size() - at - 1));
    }
    return out;
}

class OptimizerClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::unlink(logPath().c_str());
        ASSERT_TRUE(fakeBinding().loaded);
        // The order matters: the binding above loads the library, then the controls are looked up,
        // and the reset clears what earlier tests left in it.
        f = fake();
        ASSERT_TRUE(f.answer && f.request && f.calls && f.reset);
        f.reset();
        ::unlink(logPath().c_str()); // the binding's own "loaded" line
        // The arguments are length, count, bent and id. The piece of length 0 stands in the middle
        // on purpose: it is not sent, so D1 stands for the third piece, with id 9, and not for the
        // second.
        pieces = {CVor_OptimizeUnit(2500, 4, 0, 7), CVor_OptimizeUnit(0, 3, 0, 8), CVor_OptimizeUnit(1800, 2, 1, 9)};
        // A count of -1 means as many bars as needed; the request then has no maxQuantity.
        stock = {CVor_SteelYuanCai(12000, -1)};
    }

    // An entry is put into the result before the call, so an empty list afterwards proves that the
    // client cleared it.
    int run()
    {
        out.push_back(CVor_OptimizeCombine()); // whatever was there goes
        return OptimizeSteelExternal(fakeBinding(), pieces, stock, out);
    }

    Fake f;
    std::list<CVor_OptimizeUnit> pieces;
    std::list<CVor_SteelYuanCai> stock;
    std::list<CVor_OptimizeCombine> out;
};

// The request is compared as text, so the order of the keys counts. The two closing braces end the
// settings and the request itself, which makes this the tail of the expected string.
const char* const kSettings =
    R"("settings":{"algorithmEngine":"HEURISTIC","fallbackPolicy":"SAFE_FALLBACK","headTrimMm":0,"kerfMm":0,)"
    R"("objectiveProfile":"MIN_NEW_BARS","qualityRequirement":"BEST_WITHIN_LIMIT","reusableThresholdMm":0,"tailTrimMm":0}})";

TEST_F(OptimizerClient, RequestTextLeavesOutEmptyPiecesAndGivesMaxQuantityOnlyForCounts)
{
    // The arguments are the return code of the solve call, the response text and a switch that,
    // when 1, makes the creation of the context fail.
    f.answer(0, R"({"status":"INFEASIBLE"})", 0);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(std::string(f.request()),
              std::string(R"({"demands":[{"itemId":"D0","lengthMm":2500,"quantity":4},)"
                          R"({"itemId":"D1","lengthMm":1800,"quantity":2}],)"
                          R"("newStockTypes":[{"lengthMm":12000,"typeId":"N0"}],)"
                          R"("requestId":"tolm-optimize-tab","schemaVersion":"1.0",)") +
                  kSettings);
    // The response buffer is freed before the context that produced it is destroyed.
    EXPECT_EQ(std::string(f.calls()), "create,solve,free,destroy");
    EXPECT_TRUE(logLines().empty()) << "an infeasible job is silent";

    // Stock: a length of 0 and a count of 0 are left out, the ids stay consecutive.
    struct Case
    {
        std::list<CVor_SteelYuanCai> stock;
        const char* types;
    } cases[] = {
        {{CVor_SteelYuanCai(9000, 3)}, R"([{"lengthMm":9000,"maxQuantity":3,"typeId":"N0"}])"},
        {{CVor_SteelYuanCai(0, 5), CVor_SteelYuanCai(6000, 0), CVor_SteelYuanCai(9000, 0),
          CVor_SteelYuanCai(12000, -1), CVor_SteelYuanCai(6000, 1)},
         R"([{"lengthMm":12000,"typeId":"N0"},{"lengthMm":6000,"maxQuantity":1,"typeId":"N1"}])"},
    };
    for (const Case& c : cases) {
        stock = c.stock;
        run();
        const std::string req = f.request();
        // The 16 is the length of the key with its quotes and colon, so the text compared runs
        // from the opening bracket up to the next key, requestId.
        const size_t a = req.find("\"newStockTypes\":") + 16;
        EXPECT_EQ(req.substr(a, req.find(",\"requestId\"") - a), c.types);
    }
}

TEST_F(OptimizerClient, NothingToCutCallsNoLibrary)
{
    // A length of 0 or a count of 0 is enough to make an entry drop out, so neither list leaves
    // anything to send.
    const std::list<CVor_OptimizeUnit> noPieces = {CVor_OptimizeUnit(0, 4), CVor_OptimizeUnit(2500, 0)};
    const std::list<CVor_SteelYuanCai> noStock = {CVor_SteelYuanCai(0, -1), CVor_SteelYuanCai(12000, 0)};
    for (int k = 0; k < 2; ++k) {
        pieces = k == 0 ? noPieces : pieces;
        stock = k == 1 ? noStock : stock;
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(out.empty());
    }
    // Not even a context is created, and the log stays silent as well.
    EXPECT_EQ(std::string(f.calls()), "");
    EXPECT_TRUE(logLines().empty());
}

TEST_F(OptimizerClient, AcceptedAnswerGivesThePatterns)
{
    // The pattern is cut from two bars, which gives 2 x 2 = 4 of D0 and 1 x 2 = 2 of D1, exactly
    // what was asked for. The unknown key "extra" does not lead to a refusal.
    f.answer(0,
             R"({"status":"FEASIBLE","patterns":[{"sourceId":"N0","repeatCount":2,"pieces":[)"
             R"({"itemId":"D0","quantityPerBar":2},{"itemId":"D1","quantityPerBar":1}]}],"extra":[1,2]})",
             0);
    ASSERT_EQ(run(), 1);
    ASSERT_EQ(out.size(), 1u);
    CVor_OptimizeCombine& c = out.front();
    EXPECT_EQ(c.m_multiplier, 2);
    EXPECT_EQ(c.m_stock.m_length, 12000);
    ASSERT_EQ(c.m_units.size(), 2u);
    EXPECT_EQ(c.m_units.front().m_length, 2500);
    EXPECT_EQ(c.m_units.front().m_count, 2);
    EXPECT_EQ(c.m_units.front().m_id, 7);
    // D1 is translated back to the caller's id 9, past the piece of length 0 that was never sent.
    EXPECT_EQ(c.m_units.back().m_id, 9);
    EXPECT_EQ(c.m_units.back().m_bent, 1);
    // One bar holds 2 x 2500 + 1800 = 6800, which leaves 5200 of the 12000.
    EXPECT_EQ(c.getlistSLlen(), 12000 - 6800);
    EXPECT_EQ(std::string(f.calls()), "create,solve,free,destroy");
    EXPECT_EQ(logLines(), std::vector<std::string>{"outcome=success status=FEASIBLE demands=2 stocks=1 patterns=1"});
}

TEST_F(OptimizerClient, RefusedAnswersFallBackWithTheirLogLines)
{
    // This pattern meets the whole demand by itself, so the case that uses it is refused for its
    // second pattern alone.
    const std::string good = R"({"sourceId":"N0","repeatCount":2,"pieces":[{"itemId":"D0","quantityPerBar":2},)"
                             R"({"itemId":"D1","quantityPerBar":1}]})";
    // A nonzero return code logs the code and message of the first error, or just the status if
    // the text cannot be read. Text that is no JSON, lacks the patterns or has a string for a
    // number is logged as rejected, and a wrong total, such as 3 x 2 = 6 of D0 instead of 4, as a
    // failed balance. Other refusals are silent, like a fifth 2500 on a bar with 2000 left.
    struct Case
    {
        int rc;
        std::string response;
        const char* line; // expected log line, null for none
    } cases[] = {
        // one piece too many
        {0,
         R"({"status":"FEASIBLE","patterns":[{"sourceId":"N0","repeatCount":2,"pieces":[{"itemId":"D0","quantityPerBar":3},)"
         R"({"itemId":"D1","quantityPerBar":1}]}]})",
         "outcome=fallback result failed demand-balance validation"},
        // a demand left out altogether
        {0,
         R"({"status":"OPTIMAL","patterns":[{"sourceId":"N0","repeatCount":2,"pieces":[{"itemId":"D0","quantityPerBar":2}]}]})",
         "outcome=fallback result failed demand-balance validation"},
        // the second pattern names a stock that was not sent
        {0, R"({"status":"FEASIBLE","patterns":[)" + good + R"(,{"sourceId":"N7","repeatCount":1,"pieces":[]}]})",
         nullptr},
        {0, R"({"status":"FEASIBLE","patterns":[{"sourceId":"N0","repeatCount":0,"pieces":[]}]})", nullptr},
        {0,
         R"({"status":"FEASIBLE","patterns":[{"sourceId":"N0","repeatCount":1,"pieces":[{"itemId":"D5","quantityPerBar":1}]}]})",
         nullptr},
        {0,
         R"({"status":"FEASIBLE","patterns":[{"sourceId":"N0","repeatCount":1,"pieces":[{"itemId":"D0","quantityPerBar":0}]}]})",
         nullptr},
        // a piece that no longer fits into the offcut
        {0,
         R"({"status":"FEASIBLE","patterns":[{"sourceId":"N0","repeatCount":1,"pieces":[{"itemId":"D0","quantityPerBar":4},)"
         R"({"itemId":"D0","quantityPerBar":1},{"itemId":"D0","quantityPerBar":1}]}]})",
         nullptr},
        {0, R"({"status":"INFEASIBLE","patterns":[]})", nullptr},
        {0, R"({"patterns":[]})", nullptr},
        {1, R"({"status":"INVALID_INPUT","errors":[{"code":"INVALID_INPUT","message":"bad demand"},{"code":"X"}]})",
         "outcome=fallback solve_json failed apiStatus=1 code=INVALID_INPUT message=bad demand"},
        {5, R"({"errors":[{"message":"m"}]})", "outcome=fallback solve_json failed apiStatus=5 code= message=m"},
        {3, "not json", "outcome=fallback solve_json failed apiStatus=3"},
        {0, "not json", "outcome=fallback adapter rejected the response"},
        {0, R"({"status":"FEASIBLE"})", "outcome=fallback adapter rejected the response"},
        {0, R"({"status":"FEASIBLE","patterns":[{"sourceId":"N0","repeatCount":"2","pieces":[]}]})",
         "outcome=fallback adapter rejected the response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response);
        ::unlink(logPath().c_str());
        f.answer(c.rc, c.response.c_str(), 0);
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(out.empty());
        // The log is removed before each case, so a leftover line from the previous one cannot
        // satisfy or spoil the comparison.
        EXPECT_EQ(logLines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }
    // No buffer at all, and a context that cannot be made.
    ::unlink(logPath().c_str());
    f.reset();
    f.answer(4, nullptr, 0);
    EXPECT_EQ(run(), 0);
    // With no buffer returned there is nothing to free, but the context is still destroyed.
    EXPECT_EQ(std::string(f.calls()), "create,solve,destroy");
    f.reset();
    f.answer(0, "{}", 1);
    EXPECT_EQ(run(), 0);
    // If the context cannot be created, neither solve nor destroy is called. It logs nothing
    // either: the single line checked below comes from the run before, with status 4.
    EXPECT_EQ(std::string(f.calls()), "create");
    EXPECT_EQ(logLines(), std::vector<std::string>{"outcome=fallback solve_json failed apiStatus=4"});
}

TEST_F(OptimizerClient, MissingLibraryLogsEveryJobAndNeverLoaded)
{
    CVor_OptimizerApi none;
    Vor_BindOptimizer(CString("/nonexistent-folder/") + VOR_OPTIMIZER_LIBRARY, none);
    EXPECT_FALSE(none.loaded);
    Vor_BindOptimizer(VOR_OPTIMIZER_LIBRARY, none); // not an absolute path: never searched for
    EXPECT_FALSE(none.loaded);
    // Two jobs give two equal lines, so the message is repeated per job; the failed attempts to
    // bind above add no line of their own.
    EXPECT_EQ(OptimizeSteelExternal(none, pieces, stock, out), 0);
    EXPECT_EQ(OptimizeSteelExternal(none, pieces, stock, out), 0);
    const std::string line = std::string("outcome=fallback ") + VOR_OPTIMIZER_LIBRARY + " is unavailable";
    EXPECT_EQ(logLines(), (std::vector<std::string>{line, line}));
    EXPECT_EQ(std::string(f.calls()), "");
}

TEST_F(OptimizerClient, LogIsPrivateAndALinkInItsPlaceIsNotFollowed)
{
    f.answer(0, R"({"status":"INFEASIBLE"})", 0);
    LogOptimizerFallback("first");
    struct stat st;
    // lstat reports on the entry itself and would not follow a link. The comparison is exact: read
    // and write for the owner and no rights for anyone else.
    ASSERT_EQ(::lstat(logPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string victim = logPath() + ".victim";
    { std::ofstream(victim) << "keep\n"; }
    ::unlink(logPath().c_str());
    // The link takes the place of the log and points to an existing file. Both ways of logging are
    // then tried, through a failing job and directly, and the target must keep its one line.
    ASSERT_EQ(::symlink(victim.c_str(), logPath().c_str()), 0);
    CVor_OptimizerApi none;
    OptimizeSteelExternal(none, pieces, stock, out);
    WriteOptimizerLog(nullptr, nullptr);
    std::stringstream s;
    s << std::ifstream(victim).rdbuf();
    EXPECT_EQ(s.str(), "keep\n");
    ::unlink(logPath().c_str());
    ::unlink(victim.c_str());

    // With the link gone the same call does write, which shows that the link was what stopped it
    // before. Null arguments give the word "unknown" and an empty text, hence the trailing space.
    WriteOptimizerLog(nullptr, nullptr);
    EXPECT_EQ(logLines(), std::vector<std::string>{"outcome=unknown "});
}

// The library built beside the program answers a real job; its patterns cover the demand exactly.
TEST(OptimizerClientReal, LibraryBesideTheProgramSolves)
{
    ::unlink(logPath().c_str());
    const QString lib = Vor_ToQString(GetVEXAFilePath() + VOR_OPTIMIZER_LIBRARY);
    ASSERT_TRUE(QFileInfo::exists(lib)) << lib.toStdString();
    std::list<CVor_OptimizeUnit> pieces = {CVor_OptimizeUnit(2500, 4, 0, 1), CVor_OptimizeUnit(1800, 2, 1, 2),
                                           CVor_OptimizeUnit(5100, 3, 0, 3)};
    std::list<CVor_SteelYuanCai> stock = {CVor_SteelYuanCai(12000, -1)};
    std::list<CVor_OptimizeCombine> out;
    // The log was removed before this first use of the shared binding, because the first line
    // expected below is the one written when the library is loaded.
    ASSERT_TRUE(GetOptimizerApi().loaded);
    ASSERT_EQ(OptimizeSteelExternal(pieces, stock, out), 1);
    // Pieces are added up by id, with the count on one bar times the number of bars cut that way.
    // How the solver spreads them is left open; the totals must match the demand exactly.
    std::map<int, long long> cut;
    for (CVor_OptimizeCombine& c : out) {
        EXPECT_GE(c.getlistSLlen(), 0);
        for (const CVor_OptimizeUnit& u : c.m_units)
            cut[u.m_id] += (long long)u.m_count * c.m_multiplier;
    }
    EXPECT_EQ(cut, (std::map<int, long long>{{1, 4}, {2, 2}, {3, 3}}));
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    // Searching backwards from position 0 tests for a prefix, so the status after it may be any
    // that the client accepts.
    EXPECT_EQ(lines[0].rfind("outcome=loaded ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("outcome=success status=", 0), 0u);
}

} // namespace
