// One solve from request text to response text: read, run the heuristic, write; every failure
// becomes the error response of its kind with its result code.
#include "request.h"
#include "response.h"
#include "solver.h"

namespace odl {

namespace {

SolveOutcome error_outcome(int resultCode, const std::string& requestId, const char* status, const char* code,
                           const std::string& message)
{
    json r = make_error_response(requestId, code, message);
    r["status"] = status;
    // nlohmann's dump throws on a string that is not valid UTF-8. As this runs inside a handler,
    // the sibling catch clauses do not see that throw and it leaves solve_request.
    return {resultCode, r.dump()};
}

} // namespace

SolveOutcome solve_request(const std::string& requestText, const SolveControl& control)
{
    // Declared outside the try block so that the handlers can still name the request.
    std::string requestId;
    try {
        const Instance inst = read_request(requestText, requestId);
        const std::vector<Pattern> patterns = run_phase_one(inst, control);
        std::string response = write_plan_response(inst, patterns);
        // Comes after the writing, so a response that fails to be written is never announced as
        // completed.
        control.progress(1000, "phase-one heuristic completed");
        return {0, std::move(response)};
    } catch (const Cancelled&) {
        return {4, make_cancelled_response(requestId).dump()};
    } catch (const InfeasibleError& e) {
        // Result code 0, as for a plan: only the status in the response tells the two apart.
        return error_outcome(0, requestId, "INFEASIBLE", "NO_FEASIBLE_PLAN", e.what());
    } catch (const json::exception& e) {
        // Also reached from write_plan_response, when qualityRequirement is not a string.
        return error_outcome(1, requestId, "INVALID_INPUT", "INVALID_JSON", e.what());
    } catch (const std::invalid_argument& e) {
        return error_outcome(1, requestId, "INVALID_INPUT", "INVALID_INPUT", e.what());
    } catch (const std::exception&) {
        // Must stay last, as a base class of the library exceptions above; the exception's own
        // text is left out of the response.
        return error_outcome(5, requestId, "INTERNAL_ERROR", "INTERNAL_ERROR", "internal solver error");
    }
}

} // namespace odl
