// The C boundary: the function table, contexts, busy and cancel flags, the progress callback and
// the response buffers. No exception leaves an entry.
#include "odl_api.h"

#include "response.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

// busyFlag is 1 from the moment solve_json claims the context until it finishes, and
// cancelRequested is the flag the solver gets through SolveControl. The mutex guards just the
// callback pair, so that the function and its user pointer change together.
struct odl_context {
    std::atomic<std::uint8_t> busyFlag{0};
    std::atomic<std::uint8_t> cancelRequested{0};
    std::mutex callbackMutex;
    odl_progress_callback progressCallback = nullptr;
    void* progressUser = nullptr;
};

// Two 4-byte fields and seven 8-byte pointers make 64, so the build stops on a target with 32-bit
// pointers. Hosts rely on these offsets: a reordered field would make them call the wrong entry.
static_assert(sizeof(odl_api) == 64, "the function table is 64 bytes");
static_assert(offsetof(odl_api, get_version) == 8 && offsetof(odl_api, set_progress_callback) == 56,
              "function table layout");
static_assert(sizeof(odl_progress_event) == 32, "the progress event is 32 bytes");
static_assert(offsetof(odl_progress_event, progressPerMille) == 8 && offsetof(odl_progress_event, stageText) == 16 &&
                  offsetof(odl_progress_event, stageTextLength) == 24,
              "progress event layout");

namespace odl {

// Hands one progress event to the host's callback, when there is one.
void report_progress(odl_progress_callback callback, void* user, int perMille, const std::string& stage)
{
    if (!callback)
        return;
    odl_progress_event event;
    event.structSize = sizeof(odl_progress_event);
    event.structVersion = 1;
    event.progressPerMille = perMille;
    event.stageText = stage.c_str();
    event.stageTextLength = stage.size();
    callback(user, &event);
}

} // namespace odl

namespace {

constexpr const char kVersionText[] = "Sekto/0.1.0 abi/1.0 schema/1.0";

const char* ODL_CALL get_version()
{
    return kVersionText;
}

odl_context* ODL_CALL create_context()
{
    return new (std::nothrow) odl_context;
}

int ODL_CALL destroy_context(odl_context* ctx)
{
    if (!ctx)
        return ODL_INVALID_ARGUMENT;
    // A running solve still uses the flags inside the context, so a busy one is refused and stays
    // valid; the host has to wait for solve_json to return and call again.
    if (ctx->busyFlag.load() != 0)
        return ODL_BUSY;
    delete ctx;
    return ODL_OK;
}

int ODL_CALL solve_json(odl_context* ctx, const char* requestJson, size_t requestLength, char** outJson,
                        size_t* outLength)
{
    if (!ctx || !requestJson || !outJson || !outLength || requestLength == 0)
        return ODL_INVALID_ARGUMENT;
    *outJson = nullptr;
    *outLength = 0;
    std::uint8_t idle = 0;
    // The exchange tests and claims in one atomic step: of two simultaneous calls one turns 0 into
    // 1 and the other gets ODL_BUSY. A solve started from inside the progress callback is refused
    // the same way.
    if (!ctx->busyFlag.compare_exchange_strong(idle, 1))
        return ODL_BUSY;
    try {
        // Cleared after the claim, so that a cancel meant for the previous solve does not stop
        // this one.
        ctx->cancelRequested.store(0);
        odl_progress_callback callback;
        void* user;
        {
            // The pair is copied under the lock but called without it, so host code does not run
            // with the mutex held.
            std::lock_guard<std::mutex> lock(ctx->callbackMutex);
            callback = ctx->progressCallback;
            user = ctx->progressUser;
        }
        const std::string request(requestJson, requestLength);
        odl::SolveControl control;
        control.cancelFlag = &ctx->cancelRequested;
        if (callback)
            control.progressReporter = [callback, user](int perMille, const std::string& stage) {
                odl::report_progress(callback, user, perMille, stage);
            };
        const odl::SolveOutcome outcome = odl::solve_request(request, control);
        // The extra byte holds a NUL that outLength does not count: a 10-byte response takes 11
        // bytes and reports 10.
        char* buffer = static_cast<char*>(std::malloc(outcome.responseJson.size() + 1));
        if (!buffer) {
            ctx->busyFlag.store(0);
            return ODL_INTERNAL_ERROR;
        }
        std::memcpy(buffer, outcome.responseJson.data(), outcome.responseJson.size());
        buffer[outcome.responseJson.size()] = '\0';
        *outJson = buffer;
        *outLength = outcome.responseJson.size();
        ctx->busyFlag.store(0);
        return outcome.resultCode;
    } catch (...) {
        ctx->busyFlag.store(0);
        return ODL_INTERNAL_ERROR;
    }
}

int ODL_CALL cancel(odl_context* ctx)
{
    if (!ctx)
        return ODL_INVALID_ARGUMENT;
    if (ctx->busyFlag.load() != 0)
        ctx->cancelRequested.store(1);
    return ODL_OK;
}

int ODL_CALL free_buffer(odl_context* ctx, char* responseBuffer)
{
    if (!ctx)
        return ODL_INVALID_ARGUMENT;
    // Pairs with the malloc in solve_json, so hosts must return responses here and not to their
    // own allocator. A null buffer is accepted, as free ignores it.
    std::free(responseBuffer);
    return ODL_OK;
}

int ODL_CALL set_progress_callback(odl_context* ctx, odl_progress_callback callbackFn, void* callbackUser)
{
    if (!ctx)
        return ODL_INVALID_ARGUMENT;
    if (ctx->busyFlag.load() != 0)
        return ODL_BUSY;
    std::lock_guard<std::mutex> lock(ctx->callbackMutex);
    // A solve may have claimed the context while this call waited for the lock, hence the second
    // test.
    if (ctx->busyFlag.load() != 0)
        return ODL_BUSY;
    ctx->progressCallback = callbackFn;
    ctx->progressUser = callbackUser;
    return ODL_OK;
}

} // namespace

extern "C" ODL_EXPORT int ODL_CALL odl_get_api(uint32_t requestedAbi, uint32_t tableSize, odl_api* tableOut)
{
    if (!tableOut || tableSize < sizeof(odl_api))
        return ODL_INVALID_ARGUMENT;
    if (requestedAbi != ODL_ABI_VERSION)
        return ODL_ABI_MISMATCH;
    // Filled locally and copied last, so a refused call leaves the host's table untouched.
    odl_api table;
    table.structSize = sizeof(odl_api);
    table.abiVersion = ODL_ABI_VERSION;
    table.get_version = &get_version;
    table.create_context = &create_context;
    table.destroy_context = &destroy_context;
    table.solve_json = &solve_json;
    table.cancel = &cancel;
    table.free_buffer = &free_buffer;
    table.set_progress_callback = &set_progress_callback;
    std::memcpy(tableOut, &table, sizeof(odl_api));
    return ODL_OK;
}
