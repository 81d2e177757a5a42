#pragma once
// The client of the cutting optimiser Sekto: one cutting job (pieces of one grade and diameter and
// the stock bars they may be cut from) becomes a JSON request to the library, whose answer is
// checked strictly and turned into cutting patterns. The library is loaded at run time from the
// program folder, once per process; when it is missing or its answer is refused, the caller runs
// the built-in OptimizeSteel on the same lists.
//
// Every outcome that matters is one line of the log "tolm-sekto.log" in the per-user data folder
// (and of standard error): the library loaded, a job solved, a job handed back to the caller.
#include "optimize.h"

#include "CString.h"

#include <list>

struct odl_api;

// The binding to the library: its module, its function table and whether it is usable.
struct CVor_OptimizerApi
{
    void* module = nullptr;
    const odl_api* api = nullptr; // points into `table` once loaded
    alignas(8) unsigned char table[64] = {};
    int loaded = 0;
};

// The file name of the library beside the program.
extern const char* const VOR_OPTIMIZER_LIBRARY;

// The binding of the process, made on the first call from the library beside the program and kept
// until the process ends.
const CVor_OptimizerApi& GetOptimizerApi();

// Binds the library at the absolute path into `out` (tests bind their own libraries this way):
// loads it, takes its function table and logs "loaded" with its version. A library that cannot be
// loaded or gives no table leaves `out` unloaded, without a log line.
void Vor_BindOptimizer(const CString& path, CVor_OptimizerApi& out);

// One job. 1 when `patterns` holds the optimiser's patterns; 0 (and `patterns` empty) when the
// caller must fall back. The piece and stock lists are only read.
int OptimizeSteelExternal(std::list<CVor_OptimizeUnit>& pieces, std::list<CVor_SteelYuanCai>& stock,
                          std::list<CVor_OptimizeCombine>& patterns);
// The same job through a given binding.
int OptimizeSteelExternal(const CVor_OptimizerApi& binding, std::list<CVor_OptimizeUnit>& pieces,
                          std::list<CVor_SteelYuanCai>& stock, std::list<CVor_OptimizeCombine>& patterns);

// One log line: outcome ("unknown" when null) and detail (empty when null). Never fails loudly.
void WriteOptimizerLog(const char* outcome, const char* detail);
void LogOptimizerFallback(const char* detail);

// The log file: "tolm-sekto.log" in the per-user data folder.
CString Vor_OptimizerLogPath();
