/* Sekto, the cutting optimiser: the C function table that hosts bind at run time.
 *
 * The library exports one function, odl_get_api, which fills a 64-byte table of entry points.
 * Requests and responses are UTF-8 JSON texts. This header compiles as C and as C++. */
#ifndef SEKTO_ODL_API_H
#define SEKTO_ODL_API_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(SEKTO_BUILDING)
#    define ODL_EXPORT __declspec(dllexport)
#  else
#    define ODL_EXPORT __declspec(dllimport)
#  endif
#  define ODL_CALL __cdecl
#else
#  define ODL_EXPORT __attribute__((visibility("default")))
#  define ODL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define ODL_ABI_VERSION 0x10000u

/* Result codes of every entry. */
#define ODL_OK 0
#define ODL_INVALID_ARGUMENT 1
#define ODL_ABI_MISMATCH 2
#define ODL_BUSY 3
#define ODL_CANCELLED 4
#define ODL_INTERNAL_ERROR 5

/* One solver context; opaque to the host. A context runs at most one solve at a time. */
typedef struct odl_context odl_context;

/* A progress event, built on the solver's stack for the duration of one callback. */
typedef struct odl_progress_event {
    uint32_t structSize;       /* 32 */
    uint32_t structVersion;    /* 1 */
    int32_t progressPerMille;  /* 0 to 1000 */
    uint32_t reserved;         /* not written */
    const char* stageText;     /* UTF-8, NUL-terminated, valid only during the call */
    uint64_t stageTextLength;  /* bytes of stageText without the NUL */
} odl_progress_event;

typedef void(ODL_CALL* odl_progress_callback)(void* user, const odl_progress_event* event);

typedef const char*(ODL_CALL* odl_get_version_fn)(void);
typedef odl_context*(ODL_CALL* odl_create_context_fn)(void);
typedef int(ODL_CALL* odl_destroy_context_fn)(odl_context* ctx);
typedef int(ODL_CALL* odl_solve_json_fn)(odl_context* ctx, const char* requestJson, size_t requestLength,
                                         char** outJson, size_t* outLength);
typedef int(ODL_CALL* odl_cancel_fn)(odl_context* ctx);
typedef int(ODL_CALL* odl_free_buffer_fn)(odl_context* ctx, char* responseBuffer);
typedef int(ODL_CALL* odl_set_progress_callback_fn)(odl_context* ctx, odl_progress_callback callbackFn,
                                                    void* callbackUser);

/* The function table; the host owns it and odl_get_api fills it. */
typedef struct odl_api {
    uint32_t structSize;  /* 64 */
    uint32_t abiVersion;  /* ODL_ABI_VERSION */
    odl_get_version_fn get_version;
    odl_create_context_fn create_context;
    odl_destroy_context_fn destroy_context;
    odl_solve_json_fn solve_json;
    odl_cancel_fn cancel;
    odl_free_buffer_fn free_buffer;
    odl_set_progress_callback_fn set_progress_callback;
} odl_api;

/* Fills *tableOut (64 bytes, whatever larger tableSize is given) for ABI ODL_ABI_VERSION.
 * Returns ODL_INVALID_ARGUMENT for a null table or a tableSize below 64, ODL_ABI_MISMATCH for
 * another ABI, else ODL_OK. */
ODL_EXPORT int ODL_CALL odl_get_api(uint32_t requestedAbi, uint32_t tableSize, odl_api* tableOut);

typedef int(ODL_CALL* odl_get_api_fn)(uint32_t requestedAbi, uint32_t tableSize, odl_api* tableOut);

#ifdef __cplusplus
}
#endif

#endif /* SEKTO_ODL_API_H */
