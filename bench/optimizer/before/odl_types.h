// Internal records of the optimiser: the validated request, the solver's layouts, the control
// record between the C entry and the solver, and the failure kinds.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace odl {

using json = nlohmann::json;

// The plan cannot be made with the stock at hand; answered as "INFEASIBLE".
class InfeasibleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The solve was cancelled through the context; answered as "CANCELLED".
struct Cancelled {
};

struct Demand {
    std::string itemId;
    std::int64_t lengthMm = 0;
    std::int64_t remainingQuantity = 0;
    std::int64_t quantity = 0;
};

constexpr std::int64_t kUnlimitedStockCount = 100000000;

struct StockType {
    std::string typeId;
    std::int64_t lengthMm = 0;
    std::int64_t availableCount = 0;
    bool isUnlimited = false;
};

struct Settings {
    std::int64_t reusableThresholdMm = 0;
    std::int64_t kerfMm = 0;
    std::int64_t headTrimMm = 0;
    std::int64_t tailTrimMm = 0;
    std::string objectiveProfile = "MIN_NEW_BARS";
    std::string algorithmEngine = "HEURISTIC";
    std::string fallbackPolicy = "SAFE_FALLBACK";
};

// A request that passed every check. Demands are in solving order, stock types in request order.
struct Instance {
    std::string requestId;
    std::vector<Demand> demands;
    std::vector<StockType> stockTypes;
    Settings settings;
    std::int64_t demandPieceCount = 0;
    std::int64_t demandLengthMm = 0;
    // The request's qualityRequirement as given; only looked at when a plan is written.
    std::optional<json> qualityRequirement;
};

// The fullest single-bar layout of one stock type.
struct Candidate {
    int stockIndex = -1;
    std::int64_t usedLengthMm = 0;
    std::int64_t residualLengthMm = 0;
    std::int64_t cutCount = 0;
    std::vector<std::int64_t> pieceCounts;
};

// One applied layout and the number of bars cut to it.
struct Pattern {
    int stockIndex = -1;
    std::int64_t repeatCount = 0;
    std::int64_t usedLengthMm = 0;
    std::int64_t residualLengthMm = 0;
    std::int64_t cutCount = 0;
    std::vector<std::int64_t> pieceCounts;
};

using ProgressReporter = std::function<void(int perMille, const std::string& stage)>;

struct SolveControl {
    const std::atomic<std::uint8_t>* cancelFlag = nullptr;
    ProgressReporter progressReporter;

    bool cancelRequested() const { return cancelFlag && cancelFlag->load(std::memory_order_relaxed) != 0; }
    void progress(int perMille, const std::string& stage) const
    {
        if (progressReporter)
            progressReporter(perMille, stage);
    }
};

struct SolveOutcome {
    int resultCode = 0;
    std::string responseJson;
};

// Raises std::invalid_argument with the message when the condition is false.
void require(bool condition, const char* message);
// total + addend, refusing a sum beyond the signed 64-bit range ("integer overflow: <label>").
std::int64_t checked_add(std::int64_t total, std::int64_t addend, const char* label);

} // namespace odl
