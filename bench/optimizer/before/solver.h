// The phase-one cutting heuristic over whole millimetres.
#pragma once

#include "odl_types.h"

namespace odl {

// Pattern after pattern until every demanded piece is placed. Raises Cancelled when the cancel
// flag is seen, InfeasibleError when the stock runs out, std::invalid_argument for internal
// failures and std::bad_alloc when the tables cannot be had. Reports progress 0 and after every
// applied pattern.
std::vector<Pattern> run_phase_one(const Instance& inst, const SolveControl& control);

// The fullest layout of one stock type for the open pieces; an empty candidate (usedLengthMm 0)
// when nothing fits. Sets cancelled and returns early when the cancel flag is seen.
Candidate best_pattern_for_stock(const StockType& stock, int stockIndex, const std::vector<Demand>& demands,
                                 const Settings& settings, const SolveControl& control, bool& cancelled);

bool is_better_candidate(const Candidate& a, const Candidate& b, const std::vector<StockType>& stockTypes);

} // namespace odl
