/* Uses the function table from plain C: the header must compile as C. */
#include "odl_api.h"

#include <string.h>

/* Returns -1 when the table is refused or has another size, -2 without a context, -3 for a
   malformed success reply, and otherwise the solver's own code. */
int odl_c_header_check(void)
{
    odl_api api;
    const char request[] = "{\"schemaVersion\":\"1.0\",\"requestId\":\"c\",\"demands\":[{\"itemId\":\"A\","
                           "\"lengthMm\":3000,\"quantity\":3}],\"newStockTypes\":[{\"typeId\":\"S9\",\"lengthMm\":9000}]}";
    odl_context* ctx;
    char* out = NULL;
    size_t outLength = 0;
    int rc;
    if (odl_get_api(ODL_ABI_VERSION, (uint32_t)sizeof api, &api) != ODL_OK || api.structSize != 64)
        return -1;
    ctx = api.create_context();
    if (!ctx)
        return -2;
    rc = api.solve_json(ctx, request, strlen(request), &out, &outLength);
    /* strlen must agree with the reported length, so the text is terminated and has no NUL inside. */
    if (rc == ODL_OK && (out == NULL || strlen(out) != outLength || strstr(out, "\"status\":\"FEASIBLE\"") == NULL))
        rc = -3;
    api.free_buffer(ctx, out);
    api.destroy_context(ctx);
    return rc;
}
