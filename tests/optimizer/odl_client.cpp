/*
 * Fetches the function table once and runs each solve on a context of its own, so no callback or
 * cancel carries over between calls.
 */
#include "odl_client.h"

#include <stdexcept>

namespace odl_test {

const odl_api& api()
{
    // Initialised once, even with several threads; after a throw the next call tries again.
    static const odl_api table = [] {
        odl_api t{};
        if (odl_get_api(ODL_ABI_VERSION, sizeof t, &t) != ODL_OK)
            throw std::runtime_error("no function table");
        return t;
    }();
    return table;
}

Reply solve(const std::string& request)
{
    Reply r;
    odl_context* ctx = api().create_context();
    char* out = nullptr;
    size_t length = 0;
    r.rc = api().solve_json(ctx, request.data(), request.size(), &out, &length);
    // Copied before free_buffer releases it.
    if (out) {
        r.text.assign(out, length);
        r.delivered = true;
    }
    api().free_buffer(ctx, out);
    api().destroy_context(ctx);
    return r;
}

nlohmann::json request(const nlohmann::json& demands, const nlohmann::json& stock, const nlohmann::json& settings)
{
    nlohmann::json r = {{"schemaVersion", "1.0"}, {"requestId", "t"}, {"demands", demands}, {"newStockTypes", stock}};
    // Null leaves the key out altogether.
    if (!settings.is_null())
        r["settings"] = settings;
    return r;
}

} // namespace odl_test
