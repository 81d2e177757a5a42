/*
 * Answers the shape catalog requests as JSON: it lists categories and shapes, describes one shape
 * and describes the shape of a table row. A catalog request makes its own library set on the
 * stack, loadCatalogLibrary fills the system or user part on first use, and a record found there
 * is valid only while that set lives. Row shapes take another path, through the bar's own record
 * or the library record shared by the open tables. Failures leave as bridge errors with a code and
 * a text.
 */
#include "bridgecatalog.h"

#include "afxarchive.h"
#include "afxfile.h"
#include "armix.h"
#include "bridgedraft.h"
#include "bridgepreview.h"
#include "bridgerows.h"
#include "bridgetext.h"
#include "bridgeuserlib.h"
#include "codec.h"
#include "folders.h"
#include "modeluse.h"
#include "setuptable.h"
#include "SetrixInfo.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>

using nlohmann::json;

namespace {

// An empty string passes too; parseShapeId calls this after it has made sure that both parts have
// at least one character.
bool allDigits(const std::string& s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

json point(const CVor_Point& p)
{
    const CPoint q = p.ToPoint();
    return json::array({q.x, q.y});
}

json catalogHookToJson(const CVor_Hook& hook)
{
    json j = hookToJson(hook);
    j["direction_note"] = "Direction is in the native shape's local coordinates; inspect the preview.";
    return j;
}

const char* sideType(int type)
{
    switch (type) {
    case VOR_CURVE_LINE:
        return "line";
    case VOR_CURVE_ARC:
        return "arc";
    case VOR_CURVE_MARK:
        return "connection";
    default:
        return "other";
    }
}

json categoryList(CVor_ModelRecordSubLibArray& part, const char* library)
{
    json out = json::array();
    for (int i = 0; i < part.GetSize(); ++i)
        out.push_back({{"category_id", part[i]->MainId()},
                       {"name", ansiToUtf8(part[i]->name())},
                       {"library", library},
                       {"count", part[i]->getModelArray()->GetSize()}});
    return out;
}

// A library whose file does not exist is left out instead of failing the request, and with no user
// library the revision stays an empty string. A file that exists but cannot be read still fails
// the whole request.
json listShapeCategories()
{
    CatalogLibrarySet set;
    json categories = json::array();
    for (bool system : {true, false}) {
        if (!catalogLibraryExists(system))
            continue;
        for (json& c : categoryList(*loadCatalogLibrary(set, system), system ? "system" : "user"))
            categories.push_back(std::move(c));
    }
    return {{"categories", categories}, {"user_library_revision", set.userRevision}};
}

json listShapes(const json& params)
{
    const long long categoryId = intParam(params, "category_id", 1, 999999, 0);
    const long long offset = intParam(params, "offset", 0, 1000000, 0);
    const long long limit = intParam(params, "limit", 1, 20, 10);
    CatalogLibrarySet set;
    // The main id alone decides the library: ids below m_UseStartIndex are looked up in the system
    // part, the others in the user part. findShapeRecord splits them the same way.
    CVor_ModelRecordSubLib* sub =
        findCategory(*loadCatalogLibrary(set, categoryId < CVor_ModelRecordMainLib::m_UseStartIndex), int(categoryId));
    if (!sub)
        throwBridgeError("CATEGORY_NOT_FOUND", "Read list_shape_categories first.");
    CVor_ModelRecordArray& records = *sub->getModelArray();
    const long long total = records.GetSize();
    json items = json::array();
    // With 25 records and a limit of 10, offset 10 gives records 10 to 19 and next_offset 20;
    // offset 20 gives the last 5 and a null next_offset. An offset past the end gives an empty
    // page, also with null.
    for (long long i = offset; i < total && (long long)items.size() < limit; ++i)
        items.push_back(shapeToJson(*records[int(i)], false));
    const long long next = offset + (long long)items.size();
    return {{"category_id", categoryId},
            {"category_name", ansiToUtf8(sub->name())},
            {"items", items},
            {"total", total},
            {"next_offset", next < total ? json(next) : json(nullptr)}};
}

json getShape(const json& params)
{
    const CSteelRecordId id = parseShapeId(stringParam(params, "shape_id", 200, false));
    CatalogLibrarySet set;
    return shapeToJson(*findShapeRecord(set, id), true);
}

} // namespace

json variablesToJson(CVor_ModelRecord& record)
{
    json out = json::array();
    for (int i = 0; i < record.getVarArraySize(); ++i) {
        const CVor_Variable* v = record.m_vars[i];
        const std::string name = ansiToUtf8(v->m_text);
        // The caller has to supply editable and count variables, except the one named d; the
        // others are listed with required_input false and without a label height.
        const bool required = (v->m_varType == VOR_VAR_EDITABLE || v->m_varType == VOR_VAR_COUNT) && name != "d";
        json j = {{"name", name},
                  {"unit", v->m_varType == VOR_VAR_COUNT ? "count" : v->getVarUnit() == VOR_UNIT_DEGREE ? "degree" : "mm"},
                  {"required_input", required},
                  {"native_type", v->m_varType},
                  {"formula", ansiToUtf8(v->m_formula)}};
        if (required)
            j["label_height_sketch"] = v->m_txtHigh;
        out.push_back(j);
    }
    return out;
}

// For "101-001" the dash is at 3 and three characters follow, so the id becomes 101 and 1. In
// "1-2-3" the second part is "2-3", which fails the digit check, and "1234567-1" fails on its
// length. Six digits at most also keep atoi within the range of an int.
CSteelRecordId parseShapeId(const std::string& text)
{
    const size_t dash = text.find('-');
    const bool shaped = dash != std::string::npos && dash >= 1 && dash <= 6 && text.size() - dash - 1 >= 1 &&
                        text.size() - dash - 1 <= 6;
    const std::string mainText = shaped ? text.substr(0, dash) : std::string();
    const std::string subText = shaped ? text.substr(dash + 1) : std::string();
    if (!shaped || !allDigits(mainText) || !allDigits(subText) || std::atoi(mainText.c_str()) <= 0 ||
        std::atoi(subText.c_str()) <= 0)
        throwBridgeError("INVALID_SHAPE_ID", "Read a shape ID from the native catalog.");
    return CSteelRecordId(std::atoi(mainText.c_str()), std::atoi(subText.c_str()));
}

// Asks just whether a file is there, not whether it can be read; a folder of that name does not
// count. For the user library it throws when there is no user data folder.
bool catalogLibraryExists(bool system)
{
    CVor_ModelRecordMainLib probe;
    const QFileInfo info(Vor_ToQString(system ? probe.readPath(CVor_ModelRecordMainLib::SYSTEM_PART) : userLibraryPath()));
    return info.exists() && !info.isDir();
}

CString userLibraryPath()
{
    const CString folder = Vor_UserDataPath();
    if (folder.IsEmpty())
        throwBridgeError("LIBRARY_UNAVAILABLE", "Cannot locate user library.");
    return folder + VOR_LIB_USER_FILE;
}

std::string readUserLibraryBytes(const std::string& bytes, CVor_ModelRecordMainLib& lib)
{
    std::int32_t format = 0;
    // The format number is copied out with memcpy because the string's bytes need not be aligned
    // for an int. Fewer than four bytes leave it at 0 and are refused below.
    if (bytes.size() >= 4)
        std::memcpy(&format, bytes.data(), 4);
    if (bytes.size() < 4 || (format != 1 && format != 2))
        throwBridgeError("INVALID_USER_LIBRARY", "Unsupported user library format.");
    // Hashed from the raw bytes, before and apart from the parsing, so the same file content gives
    // the same revision.
    const std::string revision = bridgeSha256(bytes);
    // A damaged or newer library is a library that cannot be read, answered here as such.
    try {
        CMemFile mem(1024);
        mem.Write(bytes.data(), UINT(bytes.size()));
        mem.SeekToBegin();
        CArchive ar(&mem, CArchive::load, 4096);
        // If this throws, lib may already hold a part of the file, so a caller should drop the
        // library and not go on with it.
        lib.Serialize(ar, CVor_ModelRecordMainLib::USER_PART);
        ar.Close();
    } catch (const CException&) {
        throwBridgeError("LIBRARY_UNAVAILABLE", "The native shape library could not be read.");
    } catch (int) {
        throwBridgeError("LIBRARY_UNAVAILABLE", "The native shape library could not be read.");
    } catch (const std::bad_alloc&) {
        throwBridgeError("LIBRARY_UNAVAILABLE", "The native shape library could not be read.");
    }
    return revision;
}

std::string readUserLibrary(const CString& path, CVor_ModelRecordMainLib& lib)
{
    QFile file(Vor_ToQString(path));
    if (!file.open(QIODevice::ReadOnly))
        throwBridgeError("LIBRARY_UNAVAILABLE", "The requested native shape library is missing.");
    // The file is read once as a whole, so the revision and the parsed shapes come from the same
    // bytes even if the file is replaced afterwards.
    const QByteArray bytes = file.readAll();
    return readUserLibraryBytes(bytes.toStdString(), lib);
}

// The array belongs to the set, so the pointer must not outlive it. A part that is already loaded
// is returned at once, without looking at the file again.
CVor_ModelRecordSubLibArray* loadCatalogLibrary(CatalogLibrarySet& set, bool system)
{
    const int part = system ? CVor_ModelRecordMainLib::SYSTEM_PART : CVor_ModelRecordMainLib::USER_PART;
    if (system ? set.systemLoaded : set.userLoaded)
        return set.lib.partArray(part);
    if (!catalogLibraryExists(system))
        throwBridgeError("LIBRARY_UNAVAILABLE", "The requested native shape library is missing.");
    if (system) {
        if (!set.lib.loadLib(CString(), part))
            throwBridgeError("LIBRARY_UNAVAILABLE", "The native shape library could not be read.");
        set.systemLoaded = true;
    } else {
        set.userRevision = readUserLibrary(userLibraryPath(), set.lib);
        // Set after the read has succeeded; if readUserLibrary throws, the part stays marked as
        // not loaded.
        set.userLoaded = true;
    }
    return set.lib.partArray(part);
}

CVor_ModelRecordSubLib* findCategory(CVor_ModelRecordSubLibArray& part, int mainId)
{
    for (int i = 0; i < part.GetSize(); ++i)
        if (part[i]->MainId() == mainId)
            return part[i];
    return nullptr;
}

CVor_ModelRecord* findShapeRecord(CatalogLibrarySet& set, CSteelRecordId id)
{
    CVor_ModelRecordSubLibArray& part = *loadCatalogLibrary(set, id.mainId < CVor_ModelRecordMainLib::m_UseStartIndex);
    // Asks the sub-libraries of the part in order and takes the first record found, without
    // comparing their main ids with the wanted one first.
    for (int i = 0; i < part.GetSize(); ++i)
        if (CVor_ModelRecord* r = part[i]->getModel(id))
            return r;
    throwBridgeError("SHAPE_NOT_FOUND", "Read the current native shape catalog; do not guess IDs.");
}

// Hashes the record in its stored form, as it is in memory at the time of the call.
std::string shapeFingerprint(CVor_ModelRecord& record)
{
    CMemFile mem(1024);
    {
        CArchive ar(&mem, CArchive::store, 4096);
        record.Serialize(ar);
        ar.Close();
    }
    // The length has to be read before Detach, which leaves the memory file empty and hands its
    // buffer to this function to free.
    const size_t n = size_t(mem.GetLength());
    BYTE* p = mem.Detach();
    const std::string bytes(reinterpret_cast<const char*>(p), n);
    std::free(p);
    return bridgeSha256(bytes);
}

// A null record, a multi-value or group record, kind 2 and the three main ids below are
// unsupported. Such shapes are still listed, with supported false.
bool isSupportedShape(const CVor_ModelRecord* record)
{
    if (!record || record->m_multiVal != 0 || record->m_steelGroup != 0 || record->m_kind == 2)
        return false;
    const int main = record->m_id.mainId;
    return main != 109 && main != 110 && main != 112;
}

// Kind 1 follows its own setting and the other kinds follow the general one; 0 means outside and
// any other value inside.
std::string activeDimensionBasis(const CVor_ModelRecord& record)
{
    const int type = record.m_kind == 1 ? Info_GetGuSteelDimType() : Info_GetSteelDimType();
    return type ? "inside" : "outside";
}

json shapeToJson(CVor_ModelRecord& record, bool withSegments)
{
    const CSteelRecordId id = record.getID();
    json j = {{"shape_id", id.isNull() ? json(nullptr) : json(ansiToUtf8(id.ToString()))},
              {"shape_hash", shapeFingerprint(record)},
              {"supported", isSupportedShape(&record)},
              {"is_group", record.m_steelGroup != 0},
              {"steel_type", record.m_kind},
              {"has_left_hook", record.m_leftHook.m_hook != 0},
              {"has_right_hook", record.m_rightHook.m_hook != 0},
              {"hooks", {{"left", catalogHookToJson(record.m_leftHook)}, {"right", catalogHookToJson(record.m_rightHook)}}},
              {"library_dimension_basis", record.m_outDim ? "outside" : "inside"},
              {"active_dimension_basis", activeDimensionBasis(record)},
              {"variables", variablesToJson(record)}};
    // Lists pass false here, so a page of shapes carries no geometry; the sides come with the
    // requests for a single shape.
    if (withSegments) {
        json segments = json::array();
        for (int i = 0; i < record.getSideArraySize(); ++i) {
            const CVor_Side* s = record.m_sides[i];
            segments.push_back({{"type", sideType(s->getType())},
                                {"start", point(s->m_start)},
                                {"end", point(s->m_end)},
                                {"third_point_raw", point(s->m_mid)},
                                {"length_formula", ansiToUtf8(s->m_lengthFormula)},
                                {"angle_formula", ansiToUtf8(s->m_angleFormula)}});
        }
        j["segments"] = segments;
        j["coordinate_note"] =
            "Sketch coordinates are for preview only, not millimetres; formulas are native library data.";
    }
    return j;
}

// These names and the chain in dispatchShapeTool have to be kept alike: a name added only here
// would end in UNKNOWN_METHOD.
bool isShapeToolMethod(const std::string& method)
{
    for (const char* m : {"list_shape_categories", "list_shapes", "get_shape", "preview_shapes", "preview_custom_shape",
                          "save_user_shape"})
        if (method == m)
            return true;
    return false;
}

json dispatchShapeTool(const std::string& method, const json& params)
{
    if (method == "list_shape_categories")
        return listShapeCategories();
    if (method == "list_shapes")
        return listShapes(params);
    if (method == "get_shape")
        return getShape(params);
    if (method == "preview_shapes")
        return previewShapes(params);
    if (method == "preview_custom_shape")
        return previewCustomShape(params);
    if (method == "save_user_shape")
        return saveUserShape(params);
    throwBridgeError("UNKNOWN_METHOD", "Unsupported shape catalog operation.");
}

json getRowShape(CVor_SetupTable& table, const json& params)
{
    const BridgeRows rows = logicalRows(table);
    // Logical rows count from 0, so a table of 3 rows passes 0 to 2 as the bounds.
    const long long index = intParam(params, "row", 0, (long long)rows.size() - 1, -1);
    CVor_SetupTableLine* line = rows[size_t(index)];
    if (!line->isSteelLine())
        throwBridgeError("NOT_STEEL", "Select a steel row.");
    CVor_Armix* bar = line->getSteel();
    // A record of the bar's own is described as it stands, with its outer-dimension flag
    // untouched.
    if (bar && bar->m_ownRecord)
        return shapeToJson(*bar->m_ownRecord, true);
    // The library record as bars see it: the outer-dimension flag of bars and stirrups follows the
    // active setting. The record is shared by every open table, so the flag is set only for the
    // time of this answer.
    CVor_ModelRecord* record = bar && bar->m_type == 0 && !bar->getRecordId().isNull()
                                   ? Armix_UseModel(bar->getRecordId())
                                   : nullptr;
    if (!record)
        throwBridgeError("NO_SHAPE", "This row does not contain a shape.");
    // The destructor restores the flag also when shapeToJson throws, so the changed value cannot
    // stay behind in the shared record.
    struct KeepFlag
    {
        int& flag;
        int old;
        ~KeepFlag() { flag = old; }
    } keep{record->m_outDim, record->m_outDim};
    // A setting of 0 gives flag 1, so library_dimension_basis reads "outside", the same as
    // active_dimension_basis. Records of other kinds keep the stored flag.
    if (record->m_kind == 1)
        record->m_outDim = Info_GetGuSteelDimType() == 0 ? 1 : 0;
    else if (record->m_kind == 0)
        record->m_outDim = Info_GetSteelDimType() == 0 ? 1 : 0;
    // The answer is built completely before the destructor of keep puts the old flag back.
    return shapeToJson(*record, true);
}
