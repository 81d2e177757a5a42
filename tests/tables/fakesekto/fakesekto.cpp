// A stand-in optimiser library for the client's tests: it hands out the function table, records
// the request and the calls, and answers what the test told it to.
#include "odl_api.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One instance serves the whole library. The fields rc, response, deliver and nullContext are what
// the test sets, while request and calls are what the client's calls leave behind.
struct State
{
    int rc = 0;
    std::string response;
    bool deliver = true;
    bool nullContext = false;
    std::string request;
    std::string calls;
} g;

struct odl_context_impl
{
    int dummy = 0;
};

// Joins the names with commas in call order, for example "create,solve,free".
void note(const char* call)
{
    if (!g.calls.empty())
        g.calls += ',';
    g.calls += call;
}

const char* ODL_CALL getVersion()
{
    return "fake-sekto 1.0";
}

odl_context* ODL_CALL createContext()
{
    note("create");
    // The call is noted before this check, so a refused creation still appears in the list.
    if (g.nullContext)
        return nullptr;
    return reinterpret_cast<odl_context*>(new odl_context_impl);
}

int ODL_CALL destroyContext(odl_context* ctx)
{
    note("destroy");
    delete reinterpret_cast<odl_context_impl*>(ctx);
    return 0;
}

// The result code and the buffer are independent, so a failing code can come with a response and
// ODL_OK without one. The buffer is allocated with malloc and has to come back through freeBuffer.
// It has a closing zero that the length leaves out: a two-character response takes three bytes and
// reports 2.
int ODL_CALL solveJson(odl_context*, const char* request, size_t length, char** out, size_t* outLength)
{
    note("solve");
    g.request.assign(request, length);
    *out = nullptr;
    *outLength = 0;
    if (g.deliver) {
        char* buffer = static_cast<char*>(std::malloc(g.response.size() + 1));
        std::memcpy(buffer, g.response.c_str(), g.response.size() + 1);
        *out = buffer;
        *outLength = g.response.size();
    }
    return g.rc;
}

int ODL_CALL cancelJob(odl_context*)
{
    note("cancel");
    return 0;
}

int ODL_CALL freeBuffer(odl_context*, char* buffer)
{
    note("free");
    std::free(buffer);
    return 0;
}

int ODL_CALL setProgress(odl_context*, odl_progress_callback, void*)
{
    note("progress");
    return 0;
}

} // namespace

extern "C" {

ODL_EXPORT int ODL_CALL odl_get_api(uint32_t abi, uint32_t size, odl_api* out)
{
    // Checked before the version, so a short table is refused as an invalid argument even when the
    // version is wrong too. A larger size is accepted and still reported as 64.
    if (!out || size < 64)
        return ODL_INVALID_ARGUMENT;
    if (abi != ODL_ABI_VERSION)
        return ODL_ABI_MISMATCH;
    out->structSize = 64;
    out->abiVersion = ODL_ABI_VERSION;
    out->get_version = &getVersion;
    out->create_context = &createContext;
    out->destroy_context = &destroyContext;
    out->solve_json = &solveJson;
    out->cancel = &cancelJob;
    out->free_buffer = &freeBuffer;
    out->set_progress_callback = &setProgress;
    return ODL_OK;
}

// What the next solve answers: its result, its response (null: no buffer), a null context.
ODL_EXPORT void fake_sekto_answer(int rc, const char* response, int nullContext)
{
    g.rc = rc;
    // A null response means no buffer at all, while an empty string still delivers a buffer, with
    // length 0.
    g.deliver = response != nullptr;
    g.response = response ? response : "";
    g.nullContext = nullContext != 0;
}

// The pointer goes into the recorded string and holds only until the next solve or reset changes
// it.
ODL_EXPORT const char* fake_sekto_request()
{
    return g.request.c_str();
}

ODL_EXPORT const char* fake_sekto_calls()
{
    return g.calls.c_str();
}

ODL_EXPORT void fake_sekto_reset()
{
    // Puts back the defaults as well as dropping the records: result 0, an empty response that is
    // delivered, and a context that is not null.
    g = State();
}
}
