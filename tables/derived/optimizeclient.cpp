/*
 * Hands the cutting job to an external optimizer library and turns its answer back into patterns.
 * The library is bound once per process, after its function table has been checked. A solve gives
 * each usable piece and stock length an id, sends them as JSON and reads the answer back through
 * maps from those ids. The answer counts only when it makes each demand exactly; otherwise the
 * patterns are left empty and the result is 0. Some of these exits also write a fallback line to
 * the log.
 */
#include "optimizeclient.h"

#include "codec.h"
#include "folders.h"
#include "jobstop.h"
#include "odl_api.h"

#include <QDateTime>
#include <QFile>

#include <nlohmann/json.hpp>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

const char* const VOR_OPTIMIZER_LIBRARY = "libSekto.so";

namespace {

// Objects keep their keys in byte order, so the request text is the same for the same job.
using Json = nlohmann::json;

const char* const kLogName = "tolm-sekto.log";

std::string unavailableText()
{
    return std::string(VOR_OPTIMIZER_LIBRARY) + " is unavailable";
}

// A refused answer: the output is emptied and nothing is logged.
struct Refused
{
};

// While a solve runs for a job that can be stopped (see jobstop.h), a helper thread watches the
// job's stop flag and, once it is set, asks the library to cancel the solve; it asks again until
// the solve has returned, since a cancel that comes before the solve has begun is not kept.
class CancelWatch
{
public:
    CancelWatch(const odl_api& api, odl_context* context) : m_flag(Vor_JobStopFlag())
    {
        // Without a stop flag the job cannot be stopped, and without a cancel function the library
        // cannot be asked; no thread is started then and the destructor has nothing to join.
        if (!m_flag || !api.cancel)
            return;
        // The thread works on this object's members, so the object must stay where it is until the
        // join; that is why copying is deleted.
        m_thread = std::thread([this, cancel = api.cancel, context] {
            std::unique_lock<std::mutex> lock(m_lock);
            // m_done is read and set under the lock, so the destructor's wake-up cannot fall
            // between this test and the wait.
            while (!m_done) {
                if (m_flag->load(std::memory_order_relaxed))
                    cancel(context);
                // Waiting gives up the lock. Nothing wakes the thread when the stop flag is set,
                // so the flag is looked at about every 20 ms.
                m_wake.wait_for(lock, std::chrono::milliseconds(20));
            }
        });
    }
    ~CancelWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;

private:
    const std::atomic<bool>* m_flag;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

CString Vor_OptimizerLogPath()
{
    return Vor_UserDataPath() + kLogName;
}

void WriteOptimizerLog(const char* outcome, const char* detail)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    char line[1024];
    // The line holds at most 1023 characters; a longer detail is cut.
    std::snprintf(line, sizeof line, "%04u-%02u-%02u %02u:%02u:%02u.%03u pid=%lu outcome=%s %s\r\n", unsigned(d.year()),
                  unsigned(d.month()), unsigned(d.day()), unsigned(t.hour()), unsigned(t.minute()),
                  unsigned(t.second()), unsigned(t.msec()), (unsigned long)getpid(), outcome ? outcome : "unknown",
                  detail ? detail : "");
    // Written before the file is opened, so the message appears here even when the log cannot be.
    std::fprintf(stderr, "Sekto: %s", line);

    // Only the user's own file: a link put in its place is not followed, and nobody else may read it.
    const QByteArray path = QFile::encodeName(Vor_ToQString(Vor_OptimizerLogPath()));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const size_t len = std::strlen(line);
    size_t done = 0;
    // A write may take only part of the bytes, so the rest is sent from where it stopped; an error
    // ends the loop and the line is given up.
    while (done < len) {
        const ssize_t n = ::write(fd, line + done, len - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
}

void LogOptimizerFallback(const char* detail)
{
    WriteOptimizerLog("fallback", detail);
}

void Vor_BindOptimizer(const CString& path, CVor_OptimizerApi& out)
{
    // Reset first, so that each early return leaves the binding unbound.
    out = CVor_OptimizerApi();
    // Only an absolute path is taken: for a bare name dlopen would search the system's library
    // folders and might find another file of that name.
    if (path.IsEmpty() || path[0] != '/')
        return;
    const QByteArray file = QFile::encodeName(Vor_ToQString(path));
    void* module = ::dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return;
    auto getApi = reinterpret_cast<odl_get_api_fn>(::dlsym(module, "odl_get_api"));
    odl_api table{};
    // The library gets the version and table size expected here and can refuse them. The table is
    // looked at only after the call has filled it. Four functions are required; cancel and
    // get_version may be missing, and their callers test for that.
    if (!getApi || getApi(ODL_ABI_VERSION, sizeof(odl_api), &table) != ODL_OK || !table.create_context ||
        !table.solve_json || !table.destroy_context || !table.free_buffer) {
        ::dlclose(module);
        return;
    }
    static_assert(sizeof(odl_api) == sizeof(out.table), "the function table is 64 bytes");
    std::memcpy(out.table, &table, sizeof table);
    out.api = reinterpret_cast<const odl_api*>(out.table);
    // The module stays open from here on, since the function pointers lead into it.
    out.module = module;
    out.loaded = 1;
    const char* version = table.get_version ? table.get_version() : nullptr;
    WriteOptimizerLog("loaded", version ? version : "version=unknown");
}

const CVor_OptimizerApi& GetOptimizerApi()
{
    // Initialised once, even when several threads come here together. A failed load is kept as
    // well and is not tried again.
    static const CVor_OptimizerApi binding = [] {
        CVor_OptimizerApi b;
        const CString folder = GetVEXAFilePath();
        if (!folder.IsEmpty())
            Vor_BindOptimizer(folder + VOR_OPTIMIZER_LIBRARY, b);
        return b;
    }();
    return binding;
}

int OptimizeSteelExternal(std::list<CVor_OptimizeUnit>& pieces, std::list<CVor_SteelYuanCai>& stock,
                          std::list<CVor_OptimizeCombine>& patterns)
{
    return OptimizeSteelExternal(GetOptimizerApi(), pieces, stock, patterns);
}

int OptimizeSteelExternal(const CVor_OptimizerApi& binding, std::list<CVor_OptimizeUnit>& pieces,
                          std::list<CVor_SteelYuanCai>& stock, std::list<CVor_OptimizeCombine>& patterns)
{
    // Emptied before the first exit, so a result of 0 never leaves the patterns of an earlier
    // call.
    patterns.clear();
    if (!binding.loaded || !binding.api) {
        LogOptimizerFallback(unavailableText().c_str());
        return 0;
    }
    const odl_api& api = *binding.api;
    try {
        // The answer names only ids; these maps lead back to the full piece or stock entry.
        std::map<std::string, CVor_OptimizeUnit> demands;
        std::map<std::string, CVor_SteelYuanCai> stocks;
        Json request = Json::object();
        request["requestId"] = "tolm-optimize-tab";
        request["schemaVersion"] = "1.0";
        Json demandArray = Json::array();
        for (const CVor_OptimizeUnit& p : pieces) {
            if (p.m_count < 1 || p.m_length < 1)
                continue;
            // The number is the count of pieces accepted so far, so skipped ones leave no gap: D0,
            // D1, D2.
            const std::string id = "D" + std::to_string(demands.size());
            demands.emplace(id, p);
            demandArray.push_back({{"itemId", id}, {"lengthMm", p.m_length}, {"quantity", p.m_count}});
        }
        request["demands"] = std::move(demandArray);
        Json stockArray = Json::array();
        for (const CVor_SteelYuanCai& s : stock) {
            if (s.m_length < 1 || s.m_count == 0)
                continue;
            const std::string id = "N" + std::to_string(stocks.size());
            stocks.emplace(id, s);
            Json entry = {{"lengthMm", s.m_length}, {"typeId", id}};
            // A negative count means no limit and sends no maximum, while 5 sends a maximum of 5;
            // a count of 0 was skipped above.
            if (s.m_count >= 0)
                entry["maxQuantity"] = s.m_count;
            stockArray.push_back(std::move(entry));
        }
        request["newStockTypes"] = std::move(stockArray);
        // All trims and the kerf are 0, so the request sets no length aside for cutting.
        request["settings"] = {{"algorithmEngine", "HEURISTIC"},   {"fallbackPolicy", "SAFE_FALLBACK"},
                               {"headTrimMm", 0},                  {"kerfMm", 0},
                               {"objectiveProfile", "MIN_NEW_BARS"}, {"qualityRequirement", "BEST_WITHIN_LIMIT"},
                               {"reusableThresholdMm", 0},         {"tailTrimMm", 0}};
        // With nothing to cut, or nothing to cut from, the library is not called and nothing is
        // logged.
        if (demands.empty() || stocks.empty())
            return 0;

        const std::string text = request.dump();
        odl_context* context = api.create_context();
        if (!context)
            return 0;
        char* buffer = nullptr;
        size_t length = 0;
        int rc = ODL_INTERNAL_ERROR;
        {
            // The block ends the watch and joins its thread, so no cancel call can still be using
            // the context when it is destroyed below.
            CancelWatch watch(api, context);
            rc = api.solve_json(context, text.data(), text.size(), &buffer, &length);
        }
        std::string response;
        // The text is copied by its length and the buffer given back while its context still
        // exists. This comes before the look at rc, because a failed solve may return a buffer
        // too.
        if (buffer) {
            response.assign(buffer, length);
            api.free_buffer(context, buffer);
        }
        api.destroy_context(context);

        // Cancelled because the job was stopped: the caller stops too, with nothing to log.
        if (rc == ODL_CANCELLED && Vor_JobStopRequested())
            return 0;
        // A cancel that the job did not ask for is logged as a failure like any other code.
        if (rc != ODL_OK) {
            std::string detail = "solve_json failed apiStatus=" + std::to_string(rc);
            // Parsed without exceptions, since a failed solve may leave an empty or broken text;
            // the log then has the status code alone.
            const Json answer = Json::parse(response, nullptr, false);
            if (!answer.is_discarded() && answer.is_object()) {
                const auto errors = answer.find("errors");
                if (errors != answer.end() && errors->is_array() && !errors->empty()) {
                    const Json& first = errors->front();
                    const auto textOf = [&first](const char* key) {
                        if (!first.is_object())
                            return std::string();
                        const auto it = first.find(key);
                        // A missing key gives an empty text. A value that is not a string throws,
                        // and the outer catch logs its general message instead.
                        return it == first.end() ? std::string() : it->get<std::string>();
                    };
                    detail += " code=" + textOf("code");
                    detail += " message=" + textOf("message");
                }
            }
            LogOptimizerFallback(detail.c_str());
            return 0;
        }

        // From here on a broken answer throws and ends in the outer catch.
        const Json answer = Json::parse(response);
        const auto statusIt = answer.find("status");
        const std::string status = statusIt == answer.end() ? std::string() : statusIt->get<std::string>();
        if (status != "FEASIBLE" && status != "OPTIMAL")
            return 0;

        // Pieces made per demand id, summed over all patterns for the balance test at the end.
        std::map<std::string, long long> produced;
        try {
            for (const Json& pattern : answer.at("patterns")) {
                const auto source = stocks.find(pattern.at("sourceId").get<std::string>());
                if (source == stocks.end())
                    throw Refused();
                const long long repeat = pattern.at("repeatCount").get<long long>();
                // Checked in the wide type first, so the conversion to int below cannot change the
                // value.
                if (repeat < 1 || repeat > INT_MAX)
                    throw Refused();
                CVor_OptimizeCombine combine;
                combine.m_stock = source->second;
                combine.m_multiplier = int(repeat);
                for (const Json& piece : pattern.at("pieces")) {
                    const auto demand = demands.find(piece.at("itemId").get<std::string>());
                    if (demand == demands.end())
                        throw Refused();
                    const long long perBar = piece.at("quantityPerBar").get<long long>();
                    if (perBar < 1 || perBar > INT_MAX)
                        throw Refused();
                    CVor_OptimizeUnit unit = demand->second;
                    // The copy keeps the piece's other data, but its count now means pieces per
                    // bar instead of the number demanded.
                    unit.m_count = int(perBar);
                    if (!combine.addUnit(unit))
                        throw Refused();
                    long long& sum = produced[demand->first];
                    // The room left is divided by repeat, which is at least 1, so the sum is known
                    // to fit before it is formed. 3 per bar repeated 40 times adds 120.
                    if (perBar > (LLONG_MAX - sum) / repeat)
                        throw Refused();
                    sum += perBar * repeat;
                }
                patterns.push_back(combine);
            }
        } catch (const Refused&) {
            // Patterns taken before the refusal are dropped too. A missing key or a wrong type is
            // not a Refused and passes on to the outer catch, which logs it.
            patterns.clear();
            return 0;
        }

        for (const auto& [id, piece] : demands) {
            const auto it = produced.find(id);
            // The match must be exact: for a demand of 10, 4 bars of 2 and 2 bars of 1 pass, while
            // a total of 9 or 11 fails, as does a demand no pattern names.
            if (it == produced.end() || it->second != piece.m_count) {
                patterns.clear();
                LogOptimizerFallback("result failed demand-balance validation");
                return 0;
            }
        }

        const std::string detail = "status=" + status + " demands=" + std::to_string(demands.size()) +
                                   " stocks=" + std::to_string(stocks.size()) +
                                   " patterns=" + std::to_string(patterns.size());
        WriteOptimizerLog("success", detail.c_str());
        return 1;
    } catch (...) {
        // No exception leaves this function: the caller gets 0 and an empty list, as for any other
        // failure.
        patterns.clear();
        LogOptimizerFallback("adapter rejected the response");
        return 0;
    }
}
