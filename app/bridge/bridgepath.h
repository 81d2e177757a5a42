#pragma once
// Paths of the agent bridge: every file it reads or writes lies below one folder, the workspace,
// and is reached through a descriptor of that folder, never through a link.
//
// A path is absolute, shorter than 260 characters, normalised lexically ("." and ".." resolved,
// repeated and trailing "/" dropped); no component may end in "." or a blank or be a symbolic
// link. A path is inside the workspace when it continues the workspace's bytes after a "/"
// (case matters). Every access below the workspace goes through the workspace's descriptor with
// openat2 (beneath it, no links); where the kernel lacks openat2 each folder is opened with
// openat and O_NOFOLLOW, one component at a time.
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

// Checks and normalises an absolute path; raises bridge errors.
QString normalizePath(const QString& text);
// True when `path` lies strictly below `workspace`.
bool isInsideWorkspace(const QString& path, const QString& workspace);

// A file named by a request, checked against the workspace.
struct BridgePath
{
    QString path;       // normalised absolute path
    std::string folder; // its folder relative to the workspace ("" for the workspace itself)
    std::string name;   // its last component
    bool exists = false;
};

class BridgeWorkspace
{
public:
    // Normalises the folder, refuses "/" and anything that is no existing folder
    // (INVALID_WORKSPACE) and keeps a descriptor of it.
    explicit BridgeWorkspace(const QString& text);
    ~BridgeWorkspace();
    BridgeWorkspace(const BridgeWorkspace&) = delete;
    BridgeWorkspace& operator=(const BridgeWorkspace&) = delete;

    const QString& path() const { return m_path; }
    int descriptor() const { return m_fd; }

    // The `path` parameter of a request: UTF-8 text within code page 936, normalised, inside the
    // workspace, with the extension (".pld", ".xlsx"; any case), no folder, an existing folder
    // around it, and existing when `mustExist`. Nothing is created or altered.
    BridgePath resolve(const nlohmann::json& params, bool mustExist, const char* extension) const;

    // The folder (relative to the workspace) opened for reading, beneath the workspace and with
    // no link on the way; -1 with errno set when that is not possible.
    int openFolder(const std::string& folder) const;
    // The file opened for reading, no link; raises PATH_REPARSE_POINT, FILE_NOT_FOUND.
    int openFile(const BridgePath& p) const;

    // Writes `bytes` as the file: a staging file "mcp<hex>.tmp" in the file's folder, written
    // whole and flushed to the disk, then renamed onto the name (refused when the name exists
    // unless `overwrite`), then the folder flushed. Raises WRITE_FAILED (or the path errors when
    // the folder changed into a link meanwhile); a failure leaves no staging file, and staging
    // files that writers killed halfway left in the folder are removed first.
    void writeFile(const BridgePath& p, const std::string& bytes, bool overwrite) const;

    // Tests: use the per-component walk even where openat2 exists.
    static void setForceComponentWalk(bool on);
    // Tests: called after the checks of writeFile, before its folder is opened.
    static void setBeforeWriteHook(void (*hook)());

private:
    QString m_path;
    int m_fd = -1;
};

// Writes `data` into a new staging file in the folder `dirfd` and renames it onto `name`
// (RENAME_NOREPLACE unless `overwrite`); only system calls, so a process may be killed anywhere
// inside it. Answers 0 or the errno of the step that failed; a failure removes the staging file.
// The staging file is locked (flock) until the rename; first, every file of the staging name
// pattern in the folder that no live process holds locked is removed.
int Vor_BridgeReplaceFile(int dirfd, const char* name, const char* data, size_t size, bool overwrite);
