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

struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The staging file's name is removed at the end unless the rename took it.
struct Staging
{
    QByteArray path;
    ~Staging()
    {
        if (!path.isEmpty())
            ::unlink(path.constData());
    }
};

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

bool writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

std::string userPartBytes(CVor_ModelRecordMainLib& lib)
{
    CMemFile mem(1024);
    {
        CArchive ar(&mem, CArchive::store, 4096);
        lib.Serialize(ar, CVor_ModelRecordMainLib::USER_PART);
        ar.Close();
    }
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
    in.fd = ::open(library.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
        throwBridgeError("USER_LIBRARY_UNAVAILABLE", "The user library must be an existing writable regular file.");
    std::string current;
    if (!readAll(in.fd, current))
        throwBridgeError("USER_LIBRARY_UNAVAILABLE", "The user library must be an existing writable regular file.");
    CVor_ModelRecordMainLib lib;
    const std::string revision = readUserLibraryBytes(current, lib);
    if (stringParam(params, "expected_library_revision", 200, false) != revision)
        throwBridgeError("LIBRARY_CONFLICT", "Read the user catalog and reconsider the addition.");

    CVor_ModelRecordSubLib* category = findCategory(*lib.partArray(CVor_ModelRecordMainLib::USER_PART), categoryId);
    if (!category)
        throwBridgeError("CATEGORY_NOT_FOUND", "Choose an existing user category.");
    CVor_ModelRecordArray& records = *category->getModelArray();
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
    CVor_ModelRecord* added = record.release();
    records.Add(added);

    // Staging file in the library's own folder, so that the rename stays within one file system.
    const int slash = library.lastIndexOf('/');
    const QByteArray folder = slash >= 0 ? library.left(slash + 1) : QByteArray("./");
    Staging staging;
    QByteArray pattern = folder + "vlbXXXXXX";
    Fd out;
    out.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (out.fd < 0)
        writeFailed("Cannot create staging file.");
    staging.path = pattern;
    const std::string bytes = userPartBytes(lib);
    if (!writeAll(out.fd, bytes) || ::fsync(out.fd) != 0 || ::close(out.fd) != 0) {
        out.fd = -1;
        writeFailed("Cannot create staging file.");
    }
    out.fd = -1;
    ::chmod(staging.path.constData(), st.st_mode & 07777);

    // Read back what is on disk now, not what was meant to be written.
    CVor_ModelRecordMainLib staged;
    const std::string newRevision =
        readUserLibrary(CString(Vor_FromQString(QFile::decodeName(staging.path))), staged);
    CVor_ModelRecord* readBack = nullptr;
    CVor_ModelRecordSubLibArray& stagedPart = *staged.partArray(CVor_ModelRecordMainLib::USER_PART);
    for (int i = 0; i < stagedPart.GetSize() && !readBack; ++i)
        readBack = stagedPart[i]->getModel(id);
    if (!readBack || shapeFingerprint(*readBack) != shapeFingerprint(*added))
        writeFailed("Staged user shape failed read-back.");

    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    const QByteArray backup = library + "." + guid.toLatin1() + ".bak";
    json result = shapeToJson(*readBack, true);
    result["user_library_revision"] = newRevision;
    result["backup_path"] = QFile::decodeName(backup).toStdString();

    // The old file keeps a second name as the backup; then the staged file takes the library's name.
    if (::link(library.constData(), backup.constData()) != 0)
        writeFailed("Cannot replace user library; check permissions and file locks.");
    if (::rename(staging.path.constData(), library.constData()) != 0) {
        ::unlink(backup.constData());
        writeFailed("Cannot replace user library; check permissions and file locks.");
    }
    staging.path.clear();
    Fd dir;
    dir.fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd >= 0)
        ::fsync(dir.fd);
    return result;
}
