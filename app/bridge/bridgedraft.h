#pragma once
// Custom shape definitions of the agent bridge: a JSON object that describes a bar shape the
// libraries lack (kind, dimension basis, named dimensions, a chain of straight and arc segments on
// the 1500 x 300 sketch canvas with one length formula and one joint angle each, end hooks and a
// label size). The reader checks it with exact messages and fills a native shape record; the draft
// hash ties applying and saving to the definition the client previewed.
//
// The standard variables every record starts with (d, lae, lle, la, bhc) keep the type the record
// gives them: only the definition's own dimensions become editable variables.
#include <nlohmann/json.hpp>

#include <string>

class CVor_ModelRecord;

// Fills `record` (a freshly constructed one) from the definition; throws INVALID_CUSTOM_SHAPE with
// the first fault, or the JSON library's error for a missing member or a wrong value type. On a
// fault the record is half filled and must be discarded.
void parseCustomShape(const nlohmann::json& definition, CVor_ModelRecord& record);

// SHA-256 of "tolm-custom-layout-v2\n" and the definition's compact dump (members sorted by name,
// numbers as parsed), 64 lower-case hexadecimal digits.
std::string customShapeHash(const nlohmann::json& definition);

// The request's `draft_hash` (a string of 1 to 200 bytes without NUL, else INVALID_ARGUMENT) must
// equal the definition's hash, else DRAFT_CHANGED.
void checkDraftHash(const nlohmann::json& params, const nlohmann::json& definition);

// Sets the text height of every editable variable from the sketch's extent and the ratio (0.02 to
// 0.20) and answers it.
int sizeCustomLabels(CVor_ModelRecord& record, double ratio);

// SHA-256 of bytes as 64 lower-case hexadecimal digits.
std::string bridgeSha256(const std::string& bytes);
