#pragma once
// The shape catalog of the agent bridge: the categories and shapes of the system shape library and
// of the user's shape library, one shape JSON form with a fingerprint of the stored record, and the
// catalog methods (list_shape_categories, list_shapes, get_shape, get_row_shape) with the preview
// and save methods they dispatch to.
//
// Nothing is cached: every request reads the library files it needs once, so every answer shows
// the files as they are now. The system library is the one the shape pickers read (the user's
// downloaded copy, else the one in data/ beside the program); the user library is the file in the
// per-user data folder. When several sub-libraries share a category id, the first one counts for
// finding, listing and saving alike.
#include "CString.h"
#include "modellib.h"

#include <nlohmann/json.hpp>

#include <string>

class CVor_SetupTable;

// The libraries one request reads, each at most once.
struct CatalogLibrarySet
{
    CVor_ModelRecordMainLib lib;
    std::string userRevision; // SHA-256 of the user library file; empty until it is read
    bool systemLoaded = false;
    bool userLoaded = false;
};

// "101-001", "101-1": 1 to 6 digits, "-", 1 to 6 digits, both above 0; else INVALID_SHAPE_ID.
CSteelRecordId parseShapeId(const std::string& text);
// The record of the id (owned by the set) in the library its main id belongs to; SHAPE_NOT_FOUND.
CVor_ModelRecord* findShapeRecord(CatalogLibrarySet& set, CSteelRecordId id);
CVor_ModelRecordSubLibArray* loadCatalogLibrary(CatalogLibrarySet& set, bool system);
bool catalogLibraryExists(bool system);
// The user library file in the per-user data folder (it need not exist).
CString userLibraryPath();
// Appends the user part stored in `bytes` to the library and answers the revision (SHA-256 of the
// bytes); INVALID_USER_LIBRARY when the first four bytes are not format 1 or 2, LIBRARY_UNAVAILABLE
// "The native shape library could not be read." when the rest is damaged or of a newer version.
std::string readUserLibraryBytes(const std::string& bytes, CVor_ModelRecordMainLib& lib);
std::string readUserLibrary(const CString& path, CVor_ModelRecordMainLib& lib);
// The first sub-library of the part with that main id, or null.
CVor_ModelRecordSubLib* findCategory(CVor_ModelRecordSubLibArray& part, int mainId);

std::string shapeFingerprint(CVor_ModelRecord& record);
// The record's variables as get_shape lists them (name, unit, required_input, ...).
nlohmann::json variablesToJson(CVor_ModelRecord& record);
nlohmann::json shapeToJson(CVor_ModelRecord& record, bool withSegments);
bool isSupportedShape(const CVor_ModelRecord* record);
std::string activeDimensionBasis(const CVor_ModelRecord& record);

// The catalog methods and the preview and save methods; UNKNOWN_METHOD for any other name.
bool isShapeToolMethod(const std::string& method);
nlohmann::json dispatchShapeTool(const std::string& method, const nlohmann::json& params);
// get_row_shape on the table's logical row `row`.
nlohmann::json getRowShape(CVor_SetupTable& table, const nlohmann::json& params);
