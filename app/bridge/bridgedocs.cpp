/*
 * Carries out bridge requests on the open bar lists. dispatch first answers what needs no
 * document, then brings the bookkeeping of open documents up to date, finds the one asked for and
 * lets reads through; edits, saves and exports must first pass the busy, revision and read-only
 * checks. A revision is the hash of the table's stored form plus a counter, so a client that read
 * an older state is refused. The maps for ids, fingerprints, counters and cached hashes are keyed
 * by document pointer, which is why closed documents are removed before the maps are used.
 */
#include "bridgedocs.h"

#include "bridgerows.h"

#include "afxarchive.h"
#include "bridgecatalog.h"
#include "bridgeedit.h"
#include "afxfile.h"
#include "bridgehost.h"
#include "bridgepath.h"
#include "bridgerows.h"
#include "bridgeshapeedit.h"
#include "bridgetext.h"
#include "bridgevalidate.h"
#include "codec.h"
#include "setuptable.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using nlohmann::json;

namespace {

bool g_opening = false;

// Reported by status and used for nothing else: adding a name here does not make dispatch handle
// it.
const char* const kCapabilities[] = {
    "new_table",       "open_table",          "list_documents",     "active_document",
    "get_table",       "list_rows",           "get_row",            "find_rows",
    "append_rows",     "update_cells",        "copy_rows",          "delete_rows",
    "set_locked",      "get_shape_variables", "set_shape_variables", "set_length_mode",
    "list_shape_categories", "list_shapes",   "get_shape",          "preview_shapes",
    "apply_shape",     "preview_custom_shape", "apply_custom_shape", "set_custom_shape_label_scale",
    "save_user_shape", "get_row_shape",       "renumber",           "recalculate",
    "summary",         "validate",            "undo",               "redo",
    "save",            "export_xlsx",
};

// Methods that are answered without a document. get_row_shape is not among them because it needs a
// table.
const char* const kShapeTools[] = {"preview_custom_shape", "save_user_shape", "list_shape_categories",
                                   "list_shapes",          "get_shape",       "preview_shapes"};

template <size_t N>
bool among(const char* const (&names)[N], const std::string& method)
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return method == n; });
}

// Clears the flag also when opening throws. It does not nest: the end of an inner one would clear
// the flag for the outer one too.
struct OpeningFlag
{
    OpeningFlag() { g_opening = true; }
    ~OpeningFlag() { g_opening = false; }
};

// The table's stored form read into a fresh table.
std::unique_ptr<CVor_SetupTable> copyTable(const std::string& bytes)
{
    CMemFile mem(1024);
    mem.Write(bytes.data(), UINT(bytes.size()));
    mem.SeekToBegin();
    auto copy = std::make_unique<CVor_SetupTable>();
    // The new table's own lines are removed before the stored ones are read in.
    copy->clearnAllLineOnly();
    CArchive ar(&mem, CArchive::load, 4096);
    copy->Serialize(ar);
    ar.Close();
    return copy;
}

} // namespace

// The fingerprint, the saved file and the copy used for the export are all made from these bytes.
std::string Vor_BridgeTableBytes(CVor_SetupTable& table)
{
    CMemFile mem(1024);
    {
        CArchive ar(&mem, CArchive::store, 4096);
        table.Serialize(ar);
        ar.Close();
    }
    const size_t n = size_t(mem.GetLength());
    BYTE* p = mem.Detach();
    std::string bytes(reinterpret_cast<const char*>(p), n);
    std::free(p);
    return bytes;
}

// Covers just what the table stores: a change that does not reach the stored form leaves the
// fingerprint as it was.
std::string fingerprintTable(CVor_SetupTable& table)
{
    const std::string bytes = Vor_BridgeTableBytes(table);
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string newDocumentId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

// True means the bridge has to wait. With no application or main window, a disabled main window or
// an open modal dialog it answers true without looking at the focus; after that the type of the
// focused widget decides.
bool Vor_QtEditInProgress(QWidget* mainWindow)
{
    if (!qApp || !mainWindow || !mainWindow->isEnabled() || QApplication::activeModalWidget())
        return true;
    // Only a text box the user can type into holds an edit open; a read-only one (a page shown in
    // a text browser, a field for copying) and every other widget leave the bridge free.
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(focus))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(focus))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(focus))
        return !spin->isReadOnly();
    // An editable drop-down list keeps the focus itself while its text box takes the keys.
    if (const auto* combo = qobject_cast<const QComboBox*>(focus))
        return combo->isEditable() && combo->lineEdit() && !combo->lineEdit()->isReadOnly();
    return false;
}

BridgeDocuments::BridgeDocuments(const BridgeWorkspace& workspace, BridgeHost* host)
    : m_workspace(workspace), m_host(host)
{
    // A workbook is written only of a table that validates.
    m_exportCheck = [](CVor_SetupTable& table) { return validateTable(table).at("valid").get<bool>(); };
}

bool BridgeDocuments::openingDocument()
{
    return g_opening;
}

// Without a host this counts as busy, so editing, saving and opening are refused.
bool BridgeDocuments::gate() const
{
    return !m_host || m_host->editInProgress();
}

// Gives new documents an id and forgets closed ones. It has to run before ids are looked up, and
// again after a document was created, because documentToJson takes the id from the map filled
// here.
std::vector<BridgeDocument*> BridgeDocuments::refreshDocuments()
{
    std::vector<BridgeDocument*> docs;
    if (m_host)
        for (BridgeDocument* d : m_host->documents())
            if (d && d->table())
                docs.push_back(d);
    for (BridgeDocument* d : docs) {
        // An empty id means the bridge has not met this document yet. Its address may have
        // belonged to a closed one, so whatever is kept under the pointer is dropped and the
        // counter starts at 0.
        if (d->bridgeId().IsEmpty()) {
            d->setBridgeId(utf8ToAnsi(newDocumentId()));
            m_fingerprints.erase(d);
            m_cache.erase(d);
            m_revisionCounters[d] = 0;
        }
        m_documentIds[d] = ansiToUtf8(d->bridgeId());
    }
    const auto listed = [&](BridgeDocument* d) { return std::find(docs.begin(), docs.end(), d) != docs.end(); };
    // These two maps have the same type and share one loop; the counters and the cache hold other
    // values and get loops of their own.
    for (auto* m : {&m_documentIds, &m_fingerprints})
        for (auto it = m->begin(); it != m->end();)
            it = listed(it->first) ? std::next(it) : m->erase(it);
    for (auto it = m_revisionCounters.begin(); it != m_revisionCounters.end();)
        it = listed(it->first) ? std::next(it) : m_revisionCounters.erase(it);
    for (auto it = m_cache.begin(); it != m_cache.end();)
        it = listed(it->first) ? std::next(it) : m_cache.erase(it);
    return docs;
}

// Serialises and hashes the table only when its change stamp differs from the cached one, so it
// relies on the stamp moving with changes made outside the bridge.
std::string BridgeDocuments::fingerprint(BridgeDocument* doc)
{
    const unsigned long long stamp = doc->changeStamp();
    const auto it = m_cache.find(doc);
    if (it != m_cache.end() && it->second.stamp == stamp)
        return it->second.fingerprint;
    ++m_hashCount;
    const std::string f = fingerprintTable(*doc->table());
    m_cache[doc] = Cached{stamp, f};
    return f;
}

// The counter goes up whenever the fingerprint differs from the one last seen. Content A is first
// reported as A-1, a change in the window gives B-2, and changing it back gives A-3 if a call saw
// B in between, so a client still holding A-1 is refused.
std::string BridgeDocuments::documentRevision(BridgeDocument* doc)
{
    const std::string f = fingerprint(doc);
    auto it = m_fingerprints.find(doc);
    if (it == m_fingerprints.end() || it->second != f) {
        ++m_revisionCounters[doc];
        m_fingerprints[doc] = f;
    }
    return f + "-" + std::to_string(m_revisionCounters[doc]);
}

json BridgeDocuments::documentToJson(BridgeDocument* doc)
{
    const std::string revision = documentRevision(doc);
    json j = tableToJson(*doc->table(), &revision);
    j["document_id"] = m_documentIds[doc];
    j["title"] = ansiToUtf8(doc->title());
    j["path"] = ansiToUtf8(doc->pathName());
    return j;
}

json BridgeDocuments::dispatch(const std::string& method, const json& params)
{
    if (method == "status") {
        json caps = json::array();
        for (const char* c : kCapabilities)
            caps.push_back(c);
        return {{"application", "pemsaral-mfc"},
                {"bridge_version", 2},
                {"length_policy_version", 1},
                {"pid", unsigned(getpid())},
                {"workspace", m_workspace.path().toStdString()},
                {"supported_kinds", {1}},
                {"capabilities", caps}};
    }
    // Saving a shape is the one catalog method that waits for the user; listings and previews also
    // run during an edit.
    if (method == "save_user_shape" && gate())
        throwBridgeError("EDIT_IN_PROGRESS", "Close the current editor or dialog before saving to the user library.");
    // Shape catalog, previews and the user library: no document.
    if (among(kShapeTools, method))
        return dispatchShapeTool(method, params);

    const std::vector<BridgeDocument*> docs = refreshDocuments();
    if (method == "list_documents") {
        json list = json::array();
        for (BridgeDocument* d : docs)
            list.push_back(documentToJson(d));
        return {{"documents", list}, {"supported_kinds", {1}}};
    }
    if (method == "active_document") {
        // The host's active document must also be in the refreshed list, which leaves out
        // documents without a table.
        BridgeDocument* active = m_host ? m_host->activeDocument() : nullptr;
        if (!active || std::find(docs.begin(), docs.end(), active) == docs.end())
            throwBridgeError("NO_ACTIVE_TABLE",
                             "Activate a material list (.pld). Other document kinds are not exposed by this bridge version.");
        return documentToJson(active);
    }
    if (method == "new_table" || method == "open_table") {
        if (gate())
            throwBridgeError("EDIT_IN_PROGRESS", "Finish the current UI edit/dialog first.");
        OpeningFlag opening;
        return method == "new_table" ? newTable(params) : openTable(params);
    }

    const std::string id = requireString(params, "document_id");
    BridgeDocument* doc = nullptr;
    for (BridgeDocument* d : docs)
        if (m_documentIds[d] == id)
            doc = d;
    if (!doc)
        throwBridgeError("DOCUMENT_NOT_FOUND", "Read list_documents again; closed document IDs cannot be reused.");
    if (method == "get_table")
        return documentToJson(doc);
    // Reads are answered while the user is editing and on read-only tables; they need no
    // expected_revision.
    if (isReadMethod(method)) {
        json result = dispatchRead(*doc->table(), method, params);
        result["document_id"] = id;
        result["revision"] = documentRevision(doc);
        return result;
    }

    // From here on the request changes the table or writes a file. Saves and exports pass the same
    // three checks as edits, so a read-only table can be neither saved nor exported, and both need
    // the current revision.
    if (gate())
        throwBridgeError("EDIT_IN_PROGRESS", "Finish the current UI edit/dialog, then read the document revision again.");
    if (requireString(params, "expected_revision") != documentRevision(doc))
        throwBridgeError("REVISION_CONFLICT", "Read the document and reconsider changes before retrying.");
    if (doc->table()->isReadOnly())
        throwBridgeError("READ_ONLY_DOCUMENT", "The table is read-only.");
    if (method == "save" || method == "export_xlsx")
        return write(doc, method, params);
    return edit(doc, method, params);
}

json BridgeDocuments::edit(BridgeDocument* doc, const std::string& method, const json& params)
{
    json checked = params;
    // The edit runner works with the bare fingerprint, without the counter. The full revision was
    // compared in dispatch, so a copy of the parameters gets the fingerprint in its place.
    checked["expected_revision"] = fingerprint(doc);
    // Shapes on a bar row: steps of the same edit runner.
    const json result = isShapeEditMethod(method) ? runBridgeEdit(*doc->table(), checked, shapeEditStep(method))
                                                  : dispatchEdit(*doc->table(), method, checked);
    // A preview leaves the modified flag, the counter and the views alone; length_review is null
    // when the result has none.
    const auto preview = result.find("preview_only");
    if (preview != result.end() && preview->get<bool>()) {
        json j = documentToJson(doc);
        j["preview_only"] = true;
        j["length_review"] = result.value("length_review", json());
        return j;
    }
    // The table changed under the same change stamp: the result carries its new fingerprint.
    m_cache[doc] = Cached{doc->changeStamp(), result.at("revision").get<std::string>()};
    // Raised here so that an edit which leaves the content the same still gives a new revision.
    // When the fingerprint did change, documentRevision raises it once more: from 1 an edit leads
    // to 3, or to 2 if nothing changed.
    ++m_revisionCounters[doc];
    doc->setModified(true);
    doc->updateAllViews();
    json j = documentToJson(doc);
    if (result.contains("length_review"))
        j["length_review"] = result.at("length_review");
    return j;
}

json BridgeDocuments::newTable(const json& params)
{
    const auto kind = params.find("kind");
    // A missing kind is accepted, and so are 1 and 1.0; the string "1" is refused.
    if (kind != params.end() && !(kind->is_number() && kind->get<double>() == 1))
        throwBridgeError("UNSUPPORTED_KIND", "This bridge version exposes material lists (kind=1) only.");
    BridgeDocument* doc = m_host ? m_host->newDocument() : nullptr;
    if (!doc || !doc->table())
        throwBridgeError("OPEN_FAILED", "Cannot create the material list document.");
    resetNewTable(*doc->table());
    refreshDocuments();
    return documentToJson(doc);
}

json BridgeDocuments::openTable(const json& params)
{
    const BridgePath p = m_workspace.resolve(params, true, ".pld");
    const int fd = m_workspace.openFile(p);
    // Closes the descriptor on every way out, including the early return for a file that is
    // already open. It has to stay open until the second read below, which goes through its
    // number.
    struct Closer
    {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throwBridgeError("OPEN_FAILED", "The file is not a readable native .pld table.");

    // The same file open already (by device and inode, whatever the name): nothing is reloaded.
    for (BridgeDocument* d : refreshDocuments()) {
        struct stat other;
        // A document that was never saved has no path and cannot be the same file.
        const CString path = d->pathName();
        if (!path.IsEmpty() && stat(Vor_ToQString(path).toUtf8().constData(), &other) == 0 &&
            other.st_dev == st.st_dev && other.st_ino == st.st_ino)
            return documentToJson(d);
    }

    // Read through the descriptor opened above, so no link swapped in meanwhile is followed.
    const CString through(QStringLiteral("/proc/self/fd/%1").arg(fd).toUtf8().constData());
    {
        // A trial read into a table that is thrown away: a damaged file is refused before the host
        // has created a document for it.
        CVor_SetupTable scratch;
        if (!scratch.OpenFile(through))
            throwBridgeError("OPEN_FAILED", "The file is not a readable native .pld table.");
    }
    BridgeDocument* doc = m_host ? m_host->newDocument() : nullptr;
    if (!doc || !doc->table())
        throwBridgeError("OPEN_FAILED", "Cannot create the material list document.");
    // Opening the /proc name again starts at the beginning of the file, so the trial read does not
    // affect this one. If it fails, the document just created is closed again.
    if (!doc->table()->OpenFile(through)) {
        doc->close();
        throwBridgeError("OPEN_FAILED", "Cannot create the material list document.");
    }
    // The table was read under the /proc name, so the document is given the real path here, and is
    // then marked unmodified.
    doc->setPathName(Vor_FromQString(p.path));
    doc->setModified(false);
    doc->table()->setPageTo(1, 1);
    doc->updateAllViews();
    refreshDocuments();
    return documentToJson(doc);
}

json BridgeDocuments::write(BridgeDocument* doc, const std::string& method, const json& params)
{
    const bool save = method == "save";
    const BridgePath p = m_workspace.resolve(params, false, save ? ".pld" : ".xlsx");
    const bool overwrite = params.value("overwrite", false);
    if (!overwrite && p.exists)
        throwBridgeError("FILE_EXISTS", "Choose a new path or explicitly request overwrite=true.");
    CVor_SetupTable* table = doc->table();
    // Only the export depends on validation; a table with validation issues can still be saved.
    if (!save && m_exportCheck && !m_exportCheck(*table))
        throwBridgeError("VALIDATION_FAILED", "Fix validate issues before exporting.");

    // Kept so that a failure further down leaves the modified state as it was before the request.
    const int wasModified = table->isModified();
    try {
        const std::string bytes = Vor_BridgeTableBytes(*table);
        std::string out;
        if (save) {
            // What is written must read back as a table.
            if (!Vor_ReadSetupTable(bytes.data(), bytes.size()))
                throwBridgeError("WRITE_FAILED",
                                 "Cannot write output (destination may exist, be locked, or native export failed).");
            out = bytes;
        } else {
            // The workbook is written from a copy, so whatever the export does to its table does
            // not touch the open one.
            std::unique_ptr<CVor_SetupTable> copy = copyTable(bytes);
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("export.xlsx"));
            QFile f(file);
            // The order matters: f can be opened only after writeWorkbook has made the file. Its
            // content is read into memory before the temporary folder is deleted at the end of the
            // block.
            if (!dir.isValid() || !m_host || !m_host->writeWorkbook(*copy, file) || !f.open(QIODevice::ReadOnly))
                throwBridgeError("WRITE_FAILED",
                                 "Cannot write output (destination may exist, be locked, or native export failed).");
            out = f.readAll().toStdString();
        }
        m_workspace.writeFile(p, out, overwrite);
    } catch (...) {
        table->setModified(wasModified);
        m_cache.erase(doc);
        throw;
    }
    // After a save the document belongs to the new path and counts as unmodified; an export
    // changes neither. Dropping the cached hash makes the next revision come from the table as it
    // is after saving.
    if (save) {
        doc->setPathName(Vor_FromQString(p.path));
        doc->setModified(false);
        table->markSaved();
        m_cache.erase(doc);
    }
    json j = documentToJson(doc);
    j["output_path"] = p.path.toStdString();
    return j;
}
