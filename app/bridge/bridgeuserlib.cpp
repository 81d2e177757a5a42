/*
 * Adds one custom shape to the user library by rewriting the whole library file. The definition is
 * checked and parsed first; then, under the library lock, the current bytes are read, matched
 * against the client's revision and extended in memory with the new record. The result is staged
 * through CVor_SaveFile, read back and compared by fingerprint, and only then put in place of the
 * old file. Failures before the final step leave the library file itself unreplaced.
 */
#include "bridgeuserlib.h"

#include "afxarchive.h"
#include "afxfile.h"
#include "bridgecatalog.h"
#include "bridgedraft.h"
#include "bridgerows.h"
#include "bridgetext.h"
#include "codec.h"
#include "librarylock.h"
#include "modellib.h"
#include "safesave.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// Closes its descriptor on every way out of the scope, thrown BridgeErrors included; -1 means
// nothing was opened. A copy would close the same descriptor twice.
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Appends to out until end of file. A read interrupted by a signal is repeated; on any other error
// the result is false and out may hold part of the file.
bool readAll(int fd, std::string& out)
{
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.append(buffer, size_t(n));
    }
}

std::string userPartBytes(CVor_ModelRecordMainLib& lib)
{
    CMemFile mem(1024);
    {
        // The archive buffers its output, so it is closed within this block, before the memory
        // file's length is taken.
        CArchive ar(&mem, CArchive::store, 4096);
        lib.Serialize(ar, CVor_ModelRecordMainLib::USER_PART);
        ar.Close();
    }
    // The length is read before Detach, which takes the buffer away from the memory file and
    // leaves this function to free it.
    const size_t n = size_t(mem.GetLength());
    BYTE* p = mem.Detach();
    const std::string bytes(reinterpret_cast<const char*>(p), n);
    std::free(p);
    return bytes;
}

[[noreturn]] void writeFailed(const char* message)
{
    throwBridgeError("LIBRARY_WRITE_FAILED", message);
}

} // namespace

json saveUserShape(const json& params)
{
    const json& definition = params.at("definition");
    checkDraftHash(params, definition);
    auto record = std::make_unique<CVor_ModelRecord>();
    parseCustomShape(definition, *record);
    if (!params.contains("category_id"))
        throwBridgeError("USER_CATEGORY_REQUIRED", "Choose an existing user category.");
    const int categoryId = int(intParam(params, "category_id", 201, 399, 0));

    const CString libraryPath = userLibraryPath();
    const QByteArray library = QFile::encodeName(Vor_ToQString(libraryPath));
    CVor_LibraryLock lock;
    if (lock.acquire(libraryPath) != CVor_LibraryLock::LOCKED)
        throwBridgeError("USER_LIBRARY_BUSY", "The user catalog is busy or not writable.");

    Fd in;
    // O_NOFOLLOW refuses a library path whose last component is a symbolic link. The type and
    // permission tests then use the open descriptor, so they describe the very file that is read.
    in.fd = ::open(library.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
        throwBridgeError("USER_LIBRARY_UNAVAILABLE", "The user library must be an existing writable regular file.");
    std::string current;
    if (!readAll(in.fd, current))
        throwBridgeError("USER_LIBRARY_UNAVAILABLE", "The user library must be an existing writable regular file.");
    CVor_ModelRecordMainLib lib;
    // The revision comes from the bytes just read under the lock, not from an earlier reading, so
    // a change made since the client's last read shows up as a conflict.
    const std::string revision = readUserLibraryBytes(current, lib);
    if (stringParam(params, "expected_library_revision", 200, false) != revision)
        throwBridgeError("LIBRARY_CONFLICT", "Read the user catalog and reconsider the addition.");

    CVor_ModelRecordSubLib* category = findCategory(*lib.partArray(CVor_ModelRecordMainLib::USER_PART), categoryId);
    if (!category)
        throwBridgeError("CATEGORY_NOT_FOUND", "Choose an existing user category.");
    CVor_ModelRecordArray& records = *category->getModelArray();
    // Finds the lowest free sub-ID from 1 up. With 3 records the vector has indexes 0 to 4; the
    // records can take at most three of 1 to 4, so the search below stops inside the vector. IDs
    // 1, 2 and 7 give 3, the 7 being out of range and ignored.
    std::vector<bool> taken(records.GetSize() + 2, false);
    for (int i = 0; i < records.GetSize(); ++i) {
        const int sub = records[i]->getID().subId;
        if (sub >= 1 && sub < int(taken.size()))
            taken[size_t(sub)] = true;
    }
    int n = 1;
    while (taken[size_t(n)])
        ++n;
    if (n > 999999)
        throwBridgeError("CATEGORY_FULL", "No free shape ID.");
    const CSteelRecordId id(categoryId, n);
    record->m_id = id;
    // The unique_ptr gives up the record here; the plain pointer is kept for the fingerprint
    // comparison after staging.
    CVor_ModelRecord* added = record.release();
    records.Add(added);

    // The new library goes through the safe save: a temporary file beside the library (a save killed
    // halfway leaves one, which the next save removes), flushed to the disk and read back before it
    // takes the library's name.
    CVor_SaveFile out;
    if (!out.Open(libraryPath))
        writeFailed("Cannot create staging file.");
    const std::string bytes = userPartBytes(lib);
    try {
        out.Write(bytes.data(), UINT(bytes.size()));
        out.Flush();
    } catch (const CException&) {
        writeFailed("Cannot create staging file.");
    }

    // Read back what is on disk now, not what was meant to be written.
    CVor_ModelRecordMainLib staged;
    const std::string newRevision = readUserLibrary(out.GetTempPath(), staged);
    CVor_ModelRecord* readBack = nullptr;
    CVor_ModelRecordSubLibArray& stagedPart = *staged.partArray(CVor_ModelRecordMainLib::USER_PART);
    for (int i = 0; i < stagedPart.GetSize() && !readBack; ++i)
        readBack = stagedPart[i]->getModel(id);
    if (!readBack || shapeFingerprint(*readBack) != shapeFingerprint(*added))
        writeFailed("Staged user shape failed read-back.");

    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    const QByteArray backup = library + "." + guid.toLatin1() + ".bak";
    // The reply describes the record as read back from the staged file, and is built before the
    // backup name is created.
    json result = shapeToJson(*readBack, true);
    result["user_library_revision"] = newRevision;
    result["backup_path"] = QFile::decodeName(backup).toStdString();

    // The old file keeps a second name as the backup; then the staged file takes the library's name.
    if (::link(library.constData(), backup.constData()) != 0)
        writeFailed("Cannot replace user library; check permissions and file locks.");
    // The backup link has to exist before this call, since the commit takes the library's name
    // from the old file. If the commit fails, the extra name is removed again.
    if (!out.Commit()) {
        ::unlink(backup.constData());
        writeFailed("Cannot replace user library; check permissions and file locks.");
    }
    return result;
}
