// Saving custom shapes into the user library: ids, the files a save leaves, every refusal with the
// library untouched, a lock held by another process, and a save killed on its way.
#include "bridgecatalog.h"
#include "childlock.h"
#include "librarylock.h"
#include "shapefixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

using nlohmann::json;
using namespace bridge_test;

namespace {

// Each test here sends save requests through dispatchShapeTool to the user library that the base
// fixture provides, then looks at the reply, the library's bytes and the names left in the data
// folder. saveParams builds a request that is accepted as it stands, so a test for a refusal
// spoils one field of it and knows which field was refused. folderEntries and backups show what a
// save, a refusal or a kill leaves on disk.
class UserLibrary : public ShapeLibraries
{
protected:
    // Reads the library revision at the moment of the call, so the request is good for one
    // successful save: that save changes the file and with it the revision. A test that saves
    // again has to call this again. The hash is taken from the same definition that is sent, so
    // the two agree until a test edits one of them.
    json saveParams(int category, const json& definition = straightDefinition(700))
    {
        const std::string revision = dispatchShapeTool("list_shape_categories", json::object()).at("user_library_revision");
        return {{"definition", definition},
                {"draft_hash", customShapeHash(definition)},
                {"category_id", category},
                {"expected_library_revision", revision}};
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot is noticed. Sorting
    // by plain string order lets the tests compare with a fixed list.
    QStringList folderEntries() const
    {
        QStringList names = QDir(Vor_ToQString(Vor_UserDataPath())).entryList(QDir::Files | QDir::Hidden);
        std::sort(names.begin(), names.end());
        return names;
    }
    // The pattern covers the whole name: the library's name, an upper-case GUID in braces and
    // .bak. Any other leftover is therefore not counted as a backup and shows up only in
    // folderEntries.
    QStringList backups() const
    {
        return folderEntries().filter(
            QRegularExpression(QStringLiteral("^RIdodAdoziZav\\.vlb\\.\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}\\.bak$")));
    }
};

TEST_F(UserLibrary, SaveTakesTheSmallestFreeIdAndKeepsABackup)
{
    const QByteArray before = fileBytes(userLibraryFile());
    const json r = dispatchShapeTool("save_user_shape", saveParams(201));
    // Numbers 1, 2 and 4 of category 201 are taken at the start, so the gap at 3 is filled before
    // the end is extended.
    EXPECT_EQ(r.at("shape_id"), "201-003");
    EXPECT_EQ(r.at("segments").size(), 1u);

    const QByteArray after = fileBytes(userLibraryFile());
    // The revision is the SHA-256 of the library file in lower-case hex. The reply carries the one
    // for the file after the save, so it must match both the bytes on disk and what the catalog
    // now reports.
    EXPECT_EQ(r.at("user_library_revision"), QCryptographicHash::hash(after, QCryptographicHash::Sha256).toHex().toStdString());
    EXPECT_EQ(dispatchShapeTool("list_shape_categories", json::object()).at("user_library_revision"),
              r.at("user_library_revision"));
    const QStringList b = backups();
    ASSERT_EQ(b.size(), 1);
    // The name is appended without a separator, so the data path has to end in one.
    EXPECT_EQ(r.at("backup_path"), (Vor_ToQString(Vor_UserDataPath()) + b[0]).toStdString());
    EXPECT_EQ(fileBytes(Vor_UserDataPath() + Vor_FromQString(b[0])), before);
    // Nothing else is left in the folder: no staging file, no lock file.
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("RIdodAdoziZav.vlb"), b[0], QStringLiteral("ZAvudUrereDad.vlb")}));

    const json stored = dispatchShapeTool("get_shape", {{"shape_id", "201-003"}});
    EXPECT_EQ(stored.at("shape_hash"), r.at("shape_hash"));
    EXPECT_EQ(stored.at("variables")[5].at("name"), "A");
    const json listed = dispatchShapeTool("list_shapes", {{"category_id", 201}});
    EXPECT_EQ(listed.at("total"), 4);
    // The listing keeps the order of storage, not of ids: the new shape is last of the four,
    // behind the one with number 4.
    EXPECT_EQ(listed.at("items")[3].at("shape_id"), "201-003");

    // With 1 to 4 now taken the next number is 5. Category 205 has its number 1 still free, so its
    // count starts there, independent of 201.
    EXPECT_EQ(dispatchShapeTool("save_user_shape", saveParams(201)).at("shape_id"), "201-005");
    EXPECT_EQ(dispatchShapeTool("save_user_shape", saveParams(205)).at("shape_id"), "205-001");
    EXPECT_EQ(backups().size(), 3);
}

TEST_F(UserLibrary, OfTwoCategoriesWithOneIdTheFirstTakesTheShape)
{
    // The first 201 holds 1, 2 and 4, the second holds 3. The free number is sought in the first
    // alone, which gives 3; counting both categories together would give 5.
    writeLibrary(userLibraryFile(), CVor_ModelRecordMainLib::USER_PART, {{201, "我的", {1, 2, 4}}, {201, "重号", {3}}});
    const json r = dispatchShapeTool("save_user_shape", saveParams(201));
    EXPECT_EQ(r.at("shape_id"), "201-003");
    // Found again where it was put, not as the second category's 201-003.
    EXPECT_EQ(dispatchShapeTool("get_shape", {{"shape_id", "201-003"}}).at("shape_hash"), r.at("shape_hash"));
    // Three old shapes and the new one make 4; the second category's shape is not in the listing.
    EXPECT_EQ(dispatchShapeTool("list_shapes", {{"category_id", 201}}).at("total"), 4);
}

TEST_F(UserLibrary, RefusalsLeaveTheLibraryAsItWas)
{
    const QByteArray before = fileBytes(userLibraryFile());
    // Each case starts from a fresh valid request and changes only what its edit touches. The
    // revision in it stays right for the whole list, because a refused request leaves the
    // library's bytes alone.
    const auto with = [&](std::function<void(json&)> edit) {
        json p = saveParams(201);
        edit(p);
        return p;
    };
    // 150 and 400 fail as arguments, while 202 is an acceptable id that has no category in the
    // library, hence the different code. 201.0 has the right value but is a floating-point number
    // in JSON, and that alone is refused.
    const std::pair<json, const char*> cases[] = {
        {with([](json& p) { p["category_id"] = 150; }), "INVALID_ARGUMENT: category_id"},
        {with([](json& p) { p["category_id"] = 400; }), "INVALID_ARGUMENT: category_id"},
        {with([](json& p) { p["category_id"] = 201.0; }), "INVALID_ARGUMENT: category_id"},
        {with([](json& p) { p.erase("category_id"); }), "USER_CATEGORY_REQUIRED: Choose an existing user category."},
        {with([](json& p) { p["category_id"] = 202; }), "CATEGORY_NOT_FOUND: Choose an existing user category."},
        {with([](json& p) { p["expected_library_revision"] = std::string(64, '0'); }),
         "LIBRARY_CONFLICT: Read the user catalog and reconsider the addition."},
        {with([](json& p) { p.erase("expected_library_revision"); }), "INVALID_ARGUMENT: expected_library_revision"},
        {with([](json& p) { p["definition"]["variables"][0]["value"] = 701; }),
         "DRAFT_CHANGED: Preview the current definition before applying or saving it."},
        {with([](json& p) { p.erase("draft_hash"); }), "INVALID_ARGUMENT: draft_hash"},
        {with([](json& p) {
             // The hash is taken again after the edit. With the old hash the request would stop at
             // DRAFT_CHANGED, as in the case with 701 above, and the steel type would not be what
             // is refused.
             p["definition"]["steel_type"] = "beam";
             p["draft_hash"] = customShapeHash(p["definition"]);
         }),
         "INVALID_CUSTOM_SHAPE: Unknown steel type."},
    };
    for (const auto& [params, message] : cases) {
        EXPECT_EQ(errorOf([&] { dispatchShapeTool("save_user_shape", params); }), message) << params.dump();
        // Compared after each case and not once at the end, so a failure names the request that
        // touched the file.
        EXPECT_EQ(fileBytes(userLibraryFile()), before) << message;
    }
    // No backup, staging file or lock file may remain after the refusals either.
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("RIdodAdoziZav.vlb"), QStringLiteral("ZAvudUrereDad.vlb")}));
}

TEST_F(UserLibrary, UnwritableOrMissingLibrary)
{
    // Built while the library is still in place, since the revision comes from the catalog. The
    // same request then meets three states of the path: read-only, a link and nothing at all.
    const json params = saveParams(201);
    const QString path = Vor_ToQString(userLibraryFile());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_EQ(errorOf([&] { dispatchShapeTool("save_user_shape", params); }),
              "USER_LIBRARY_UNAVAILABLE: The user library must be an existing writable regular file.");
    QFile::remove(path);
    // The link leads to the system library, so a save that followed it would aim at that file. The
    // path itself has to be a regular file.
    ASSERT_TRUE(QFile::link(Vor_ToQString(systemLibraryPath()), path));
    EXPECT_EQ(errorOf([&] { dispatchShapeTool("save_user_shape", params); }),
              "USER_LIBRARY_UNAVAILABLE: The user library must be an existing writable regular file.");
    QFile::remove(path);
    EXPECT_EQ(errorOf([&] { dispatchShapeTool("save_user_shape", params); }),
              "USER_LIBRARY_UNAVAILABLE: The user library must be an existing writable regular file.");
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(UserLibrary, ALockHeldByAnotherProcessIsBusy)
{
    const QByteArray before = fileBytes(userLibraryFile());
    const json params = saveParams(201);
    korvo_test::ChildLockHolder holder(userLibraryFile());
    // Without this check a holder that failed to take the lock would let the save through, and the
    // failure below would point at the wrong place.
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(errorOf([&] { dispatchShapeTool("save_user_shape", params); }),
              "USER_LIBRARY_BUSY: The user catalog is busy or not writable.");
    EXPECT_EQ(fileBytes(userLibraryFile()), before);
    holder.stop();
    // The request from before is still good: the busy answer left the file as it was, so the
    // expected revision matches. After the save the lock file is gone as well.
    EXPECT_EQ(dispatchShapeTool("save_user_shape", params).at("shape_id"), "201-003");
    EXPECT_FALSE(QFile::exists(Vor_ToQString(CVor_LibraryLock::lockPath(userLibraryFile()))));
}

// Run as a child process by the next test: saves shape after shape until it is killed.
TEST(UserLibraryChild, SaveLoop)
{
    // The parent's data folder (the test main gives every process a fresh one of its own).
    const QByteArray home = qgetenv("KORVO_BRIDGE_SAVE_LOOP");
    // In an ordinary run of the suite the variable is not set and the test is skipped, so the
    // endless-looking loop runs only when the parent asks for it.
    if (home.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledDuringASave";
    // Has to come before the first catalog call, so that the saves go to the parent's library and
    // not to this process's own folder.
    qputenv("XDG_DATA_HOME", home);
    // The bound makes the child end by itself some day if the parent does not kill it. The lengths
    // run from 500 to 899 and then start again.
    for (int i = 0; i < 100000; ++i) {
        const json d = straightDefinition(500 + i % 400);
        // Read anew in each round, because the save before it changed the revision.
        const std::string revision =
            dispatchShapeTool("list_shape_categories", json::object()).at("user_library_revision");
        try {
            dispatchShapeTool("save_user_shape", {{"definition", d},
                                                  {"draft_hash", customShapeHash(d)},
                                                  {"category_id", 201},
                                                  {"expected_library_revision", revision}});
        } catch (const BridgeError&) {
            // A lock left by a killed save never lasts; try again.
        }
    }
}

TEST_F(UserLibrary, KilledDuringASaveTheLibraryIsTheOldOrTheNewOne)
{
    const int kills = 3;
    for (int k = 0; k < kills; ++k) {
        // Backups of earlier rounds stay in the folder, so each round counts from what it finds.
        const int before = backups().size();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVO_BRIDGE_SAVE_LOOP"), m_home);
        child.setProcessEnvironment(env);
        // /proc/self/exe is the running test binary, so the child needs no path; the filter limits
        // it to the save loop.
        child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=UserLibraryChild.SaveLoop")});
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer t;
        t.start();
        // A new backup proves that the child has started saving. The wait ends after 180 seconds
        // at the latest.
        while (backups().size() <= before && t.elapsed() < 180000)
            QThread::msleep(2);
        // A random pause of up to 20 ms lets the kill fall at a different point of a save each
        // time.
        QThread::usleep(QRandomGenerator::global()->bounded(20000));
        // On Linux this is SIGKILL, so the child runs no cleanup of its own. Waiting for its end
        // makes sure nothing is written any more when the files are counted.
        child.kill();
        child.waitForFinished();
    }
    // Each save adds one shape and one backup; a save killed between the two leaves a backup more.
    CVor_ModelRecordMainLib lib;
    readUserLibrary(userLibraryFile(), lib);
    // Category 201 began with 3 shapes, so what exceeds 3 was added by the child processes.
    const int added = (*lib.partArray(0))[0]->getModelArray()->GetSize() - 3;
    const int kept = backups().size();
    // Each round waited for at least one new backup. Each kill can leave at most one backup
    // without its shape: with 3 kills and 20 backups, between 17 and 20 shapes were added.
    EXPECT_GE(kept, kills);
    EXPECT_LE(added, kept);
    EXPECT_GE(added, kept - kills);
    // The lock died with its holder.
    {
        // The block ends this lock's life before the save below, which needs the lock itself.
        CVor_LibraryLock lock;
        EXPECT_EQ(lock.acquire(userLibraryFile()), CVor_LibraryLock::LOCKED);
    }
    // A save killed before its rename left its temporary file beside the library; the next save
    // removes it, so the folder holds the libraries and the backups only.
    dispatchShapeTool("save_user_shape", saveParams(201));
    // The number and the GUIDs of the backups differ from run to run, so the expected list starts
    // from the backups found. Any other file in the folder makes the comparison fail.
    QStringList expected = backups();
    expected << QStringLiteral("RIdodAdoziZav.vlb") << QStringLiteral("ZAvudUrereDad.vlb");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(), expected);
}

} // namespace
