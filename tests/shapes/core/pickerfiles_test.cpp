// Group, list and recent files of the pickers, read and written through the picker models.
#include "grouplist.h"
#include "pickermodel.h"
#include "promptrecorder.h"
#include "shapeidfile.h"
#include "shapetest_util.h"

#include <QDir>

using namespace shapetest;

namespace {
// Tests write their input files into the user folder, let a model work on them and compare the
// result. The helpers build inputs and expected bytes alike, so order and line ends are part of
// the comparison.
class PickerFiles : public ShapeFolder
{
protected:
    // A list file of the bar-shape mode with the groups (caption, file) given.
    void writeSteelList(const std::vector<std::pair<const char*, const char*>>& groups)
    {
        // Names and files grow together, so one index means the same group in both. Without groups
        // a list file is still written, just with no group in it.
        CVor_GroupList list;
        for (const auto& g : groups) {
            list.names.push_back(g.first);
            list.files.push_back(g.second);
        }
        writeUserFile("steelLib.xml", Kurvel_FormatGroupList(list));
    }
    // Ends every id with CR LF, the last one too: {"101-001"} gives 9 bytes.
    static QByteArray idLines(const std::vector<const char*>& ids)
    {
        QByteArray out;
        for (const char* id : ids)
            out += QByteArray(id) + "\r\n";
        return out;
    }
    // Both ends are included: 10 to 29 gives the twenty ids 101-010 to 101-029. The returned
    // pointers lead into the static strings below and hold only until the next call, which clears
    // them.
    static std::vector<const char*> range101(int from, int to)
    {
        // Static because the result carries bare pointers; local strings would be gone by the time
        // the caller reads them.
        static std::vector<std::string> texts;
        texts.clear();
        for (int i = from; i <= to; ++i) {
            CString t;
            t.Format("101-%.3d", i);
            texts.push_back(t.GetString());
        }
        // Pointers are taken after the last push_back, since a growing vector moves its strings
        // and would leave earlier pointers dangling.
        std::vector<const char*> out;
        for (const auto& t : texts)
            out.push_back(t.c_str());
        return out;
    }
};
} // namespace

TEST(ShapeIdText, ReadsAroundTheFirstHyphenAfterTheFirstCharacter)
{
    // -1 in both halves means no separator was found, 0 means a half without a leading number.
    // "-5" counts as having no separator because its only hyphen is the first character, while
    // "1-2-3" splits into 1 and "2-3", of which 2 is read.
    struct Case
    {
        const char* text;
        int main, sub;
    } cases[] = {
        {"101-001", 101, 1}, {" 201-8", 201, 8},   {"abc-def", 0, 0}, {"101001", -1, -1},
        {"-5", -1, -1},      {"106-026x", 106, 26}, {"1-2-3", 1, 2},   {"", -1, -1},
    };
    for (const Case& c : cases) {
        const CSteelRecordId id = parseShapeIdText(c.text);
        EXPECT_EQ(id.mainId, c.main) << c.text;
        EXPECT_EQ(id.subId, c.sub) << c.text;
    }
}

TEST_F(PickerFiles, GroupFileLinesGiveTheirShapesInOrderAndSkipWhatIsNoId)
{
    writeSteelList({{"常用", "g0.dat"}, {"梁", "g1.dat"}});
    // Mixes CR LF, a blank line, a bare LF and a last line without an end; each id must still come
    // out.
    writeUserFile("g1.dat", "101-001\r\n\r\n201-008\n106-026");
    // The first three lines hold no usable id, and 999-001 is well formed but not in the test
    // library. That leaves 101-002 twice.
    writeUserFile("g0.dat", "101001\r\n-5\r\nabc-def\r\n101-002\r\n999-001\r\n101-002\r\n");
    CVor_QuickPickerModel model(0);
    model.readGroupList();
    ASSERT_EQ(model.groupCount(), 2);
    // Group 1 is loaded before group 0, so loading must not depend on the order of the groups.
    model.loadGroup(1);
    EXPECT_EQ(idTexts(*model.group(1)), (std::vector<std::string>{"101-001", "201-008", "106-026"}));
    model.loadGroup(0);
    // The same id twice shows the same held record twice; unknown ids are left out.
    ASSERT_EQ(idTexts(*model.group(0)), (std::vector<std::string>{"101-002", "101-002"}));
    // Compares pointers, not ids. Code that deleted records by walking a group would free this one
    // twice.
    EXPECT_EQ((*model.group(0))[0], (*model.group(0))[1]);
    // Reading changes no file.
    EXPECT_EQ(userFile("g1.dat"), QByteArray("101-001\r\n\r\n201-008\n106-026"));
}

TEST_F(PickerFiles, AMissingGroupFileIsEmptyAndNotCreated)
{
    writeSteelList({{"常用", "g0.dat"}, {"梁", "none.dat"}});
    CVor_QuickPickerModel model(0);
    model.readGroupList();
    model.loadGroup(1);
    EXPECT_TRUE(model.group(1)->empty());
    EXPECT_FALSE(exists(userDir() + "none.dat"));
}

TEST_F(PickerFiles, ALibraryPickGoesFirstIntoGroupZeroWhichKeepsSeventeen)
{
    writeSteelList({{"常用", "g0.dat"}, {"梁", "g1.dat"}});
    // Twenty ids, three more than group zero keeps once a pick is added.
    writeUserFile("g0.dat", idLines(range101(10, 29)));
    CVor_QuickPickerModel model(0);
    model.readGroupList();
    // The test stays the owner: the model gets a bare pointer and must not delete the record.
    std::unique_ptr<CVor_ModelRecord> pick(makeRecord(201005, CSteelRecordId(201, 5)));
    // No loadGroup call comes first, so taking the pick has to bring in the ids of g0.dat by
    // itself; otherwise the rewritten file would lose them.
    const CSteelRecordId id = model.takeLibraryPick(pick.get());
    EXPECT_EQ(id, CSteelRecordId(201, 5));
    std::vector<const char*> expected = {"201-005"};
    // 101-010 to 101-025 are sixteen ids, seventeen with the pick in front; 101-026 to 101-029
    // fall off the end. Another range101 call before the comparison would invalidate these
    // pointers.
    for (const char* t : range101(10, 25))
        expected.push_back(t);
    EXPECT_EQ(userFile("g0.dat"), idLines(expected));
    EXPECT_EQ(userFile("g0.dat").count("\r\n"), 17);
}

TEST_F(PickerFiles, ALibraryPickWhoseDrawingIsThereLeavesTheFileAndIsReturned)
{
    writeSteelList({{"常用", "g0.dat"}});
    const QByteArray before = idLines(range101(10, 29));
    writeUserFile("g0.dat", before);
    CVor_QuickPickerModel model(0);
    model.readGroupList();
    // Another id, the drawing of 101-012.
    std::unique_ptr<CVor_ModelRecord> pick(makeRecord(101012, CSteelRecordId(201, 7)));
    // The drawing decides whether the shape is already there, not the id: 201-007 is not in the
    // group, yet nothing is added. The answer is the pick's own id, not 101-012.
    EXPECT_EQ(model.takeLibraryPick(pick.get()), CSteelRecordId(201, 7));
    EXPECT_EQ(userFile("g0.dat"), before);
    // All twenty stay, although the limit is seventeen: the cut belongs to adding a pick, not to
    // reading the file.
    EXPECT_EQ(model.group(0)->size(), 20u);
}

TEST_F(PickerFiles, ALibraryPickWithoutGroupsIsReturnedAndStoredNowhere)
{
    writeSteelList({});
    CVor_QuickPickerModel model(0);
    model.readGroupList();
    EXPECT_EQ(model.groupCount(), 0);
    // The library tab comes on top of the groups, so there is one tab even with none.
    EXPECT_EQ(model.tabCount(), 1);
    std::unique_ptr<CVor_ModelRecord> pick(makeRecord(1, CSteelRecordId(201, 5)));
    EXPECT_EQ(model.takeLibraryPick(pick.get()), CSteelRecordId(201, 5));
    // Counts every .dat file in the user folder, so a group file made up under some other name
    // would show too.
    EXPECT_EQ(QDir(Vor_ToQString(userDir())).entryList({QStringLiteral("*.dat")}, QDir::Files).size(), 0);
}

TEST_F(PickerFiles, TheRecentListKeepsTwelveWithNewPicksFirst)
{
    // Fifteen ids, 101-010 to 101-024, so the limit of twelve has something to cut.
    writeUserFile("recentSteel.dat", idLines(range101(10, 24)));
    CVor_CategoryPickerModel model;
    std::unique_ptr<CVor_ModelRecord> pick(makeRecord(201005, CSteelRecordId(201, 5)));
    EXPECT_EQ(model.takeLibraryPick(pick.get()), CSteelRecordId(201, 5));
    std::vector<const char*> expected = {"201-005"};
    // Eleven old ids follow the pick, which makes twelve; 101-021 to 101-024 are dropped.
    for (const char* t : range101(10, 20))
        expected.push_back(t);
    EXPECT_EQ(userFile("recentSteel.dat"), idLines(expected));

    // A pick already in the list keeps its place; the file still holds 12.
    CVor_CategoryPickerModel again;
    // A second model has only the file to go by, so this also shows that the shortened list can be
    // read back.
    CVor_RecordList* recent = again.list(0);
    ASSERT_EQ(recent->size(), 12u);
    // Index 3 is 101-012, since 201-005, 101-010 and 101-011 stand before it. Unlike a new library
    // pick, it is not moved to the front.
    EXPECT_EQ(again.takePick((*recent)[3]), CSteelRecordId(101, 12));
    EXPECT_EQ(userFile("recentSteel.dat"), idLines(expected));
    // OK without a pick answers the null id.
    EXPECT_TRUE(again.takePick(nullptr).isNull());
}

TEST_F(PickerFiles, CategoryFilesComeFromTheShippedDefaultsUntilTheUserHasACopy)
{
    // Our own defaults beside the program hold ids of the shipped library; here the test library
    // holds few of them, so only the file name matters: it is found, and not copied.
    CVor_CategoryPickerModel model;
    EXPECT_EQ(CVor_CategoryPickerModel::tabFile(1), CString("beamSteel.dat"));
    EXPECT_EQ(CVor_CategoryPickerModel::tabFile(7), CString("recentSteel.dat"));
    // Written after the model was made and still found below, so a category list is read when it
    // is asked for, not in the constructor.
    writeUserFile("columnsteel.dat", "106-026\r\n101-001\r\n");
    // The ids stay in file order and are not sorted.
    EXPECT_EQ(idTexts(*model.list(2)), (std::vector<std::string>{"106-026", "101-001"}));
    // The category picker hides the auxiliary geometry of its thumbnails.
    EXPECT_EQ((*model.list(2))[0]->m_showLine, 0);
    EXPECT_FALSE(exists(userDir() + "beamSteel.dat"));
}

TEST_F(PickerFiles, ARenamedGroupRewritesBothNamesAndKeepsItsFile)
{
    writeSteelList({{"常用", "g0.dat"}, {"梁", "g1.dat"}});
    writeUserFile("g1.dat", "101-001\r\n");
    CVor_QuickPickerModel model(0);
    model.readGroupList();
    model.loadGroup(1);
    // Copies the list but not the records, so the argument is not the very list that the edit
    // replaces.
    CVor_RecordList records = *model.group(1);
    // The caption holds characters that XML must escape. The quote matters because the caption is
    // also written as an attribute value.
    model.applyGroupEdit(1, "柱 & <墙> \"新\"", records);

    const QByteArray bytes = userFile("steelLib.xml");
    EXPECT_EQ(bytes.left(5), QByteArray("\x3C\x3F\x78\x6D\x6C"));
    const int eol = int(bytes.indexOf('\n'));
    // indexOf gives -1 when there is no line end; stopping here keeps the offsets below
    // meaningful.
    ASSERT_GT(eol, 0);
    EXPECT_EQ(bytes.mid(eol - 1, 2), QByteArray("\r\n"));
    EXPECT_EQ(bytes.left(eol + 1), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const QByteArray escaped = QStringLiteral("柱 &amp; &lt;墙&gt; &quot;新&quot;").toUtf8();
    // The caption stands in the file twice, as attribute and as child element, and a rename has to
    // change both.
    EXPECT_TRUE(bytes.contains("<LIB NAME=\"" + escaped + "\">")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<NAME>" + escaped + "</NAME>"));
    EXPECT_TRUE(bytes.contains("<FILE>g1.dat</FILE>"));

    // A fresh model reads the file, so the caption compared below has gone through escaping and
    // back.
    CVor_QuickPickerModel reread(0);
    reread.readGroupList();
    ASSERT_EQ(reread.groupCount(), 2);
    EXPECT_EQ(Vor_ToQString(reread.m_groupNames[1]), QStringLiteral("柱 & <墙> \"新\""));
    EXPECT_EQ(reread.m_groupFiles[1], CString("g1.dat"));
}

TEST(GroupListFile, MalformedListsLeaveOutTheGroupsButNotTheLibraryTab)
{
    // Names and files are counted apart because a list can parse (1) and still be unpaired, as
    // with one name and no file. In the last case only one of four names remains: an entry whose
    // FILE is a path goes with its name, whereas an entry lacking FILE keeps it.
    struct Case
    {
        const char* what;
        QByteArray bytes;
        int parsed;
        size_t names, files;
    } cases[] = {
        {"FILE before NAME",
         "<?xml version=\"1.0\"?><STEELCHANGYONG><LIB><FILE>a.dat</FILE><NAME>A</NAME></LIB></STEELCHANGYONG>", 1, 1, 0},
        {"no FILE", "<STEELCHANGYONG><LIB><NAME>A</NAME></LIB></STEELCHANGYONG>", 1, 1, 0},
        {"not XML", "STEELCHANGYONG", 0, 0, 0},
        {"other root", "<ROOT><LIB><NAME>A</NAME><FILE>a.dat</FILE></LIB></ROOT>", 0, 0, 0},
        {"unclosed", "<STEELCHANGYONG><LIB><NAME>A</NAME><FILE>a.dat</FILE></LIB>", 0, 0, 0},
        {"path in FILE",
         "<STEELCHANGYONG><LIB><NAME>A</NAME><FILE>../x.dat</FILE></LIB><LIB><NAME>B</NAME><FILE>/etc/passwd</FILE></LIB>"
         "<LIB><NAME>C</NAME><FILE>..</FILE></LIB><LIB><NAME>D</NAME><FILE>d.dat</FILE></LIB></STEELCHANGYONG>",
         1, 1, 1},
    };
    for (const Case& c : cases) {
        CVor_GroupList list;
        EXPECT_EQ(Kurvel_ParseGroupList(c.bytes, list), c.parsed) << c.what;
        EXPECT_EQ(list.names.size(), c.names) << c.what;
        EXPECT_EQ(list.files.size(), c.files) << c.what;
    }
}

TEST_F(PickerFiles, AListFileWithFileBeforeNameGivesOnlyTheLibraryTab)
{
    writeUserFile("steelLib.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<STEELCHANGYONG><LIB NAME=\"A\">"
                                  "<FILE>g0.dat</FILE><NAME>A</NAME></LIB></STEELCHANGYONG>");
    CVor_QuickPickerModel model(0);
    model.readGroupList();
    // The list parses to one name and no file, so an index no longer pairs the two. The model then
    // takes over no group at all.
    EXPECT_EQ(model.groupCount(), 0);
    EXPECT_EQ(model.tabCount(), 1);
    EXPECT_EQ(model.libraryCaption(), CString("从钢筋库调用"));
}

TEST_F(PickerFiles, AFailedWriteIsReportedAndTheFileKept)
{
    writeSteelList({{"常用", "g0.dat"}, {"梁", "g1.dat"}});
    writeUserFile("g1.dat", "101-001\r\n");
    CVor_QuickPickerModel model(0);
    model.readGroupList();
    // Loads the group while its file still exists, so there is a record in memory to write.
    model.loadGroup(1);
    // Something that cannot be replaced stands where the group file goes.
    QDir().remove(Vor_ToQString(userDir() + "g1.dat"));
    // The inner folder keeps the outer one from being empty, so neither a rename onto it nor a
    // plain folder removal clears the way.
    ASSERT_TRUE(QDir().mkpath(Vor_ToQString(userDir() + "g1.dat/keep")));
    // Has to exist before the write, or the prompt would not be recorded.
    PromptRecorder rec;
    EXPECT_EQ(model.writeGroupFile(1), 0);
    ASSERT_EQ(rec.prompts().size(), 1u);
    // Find gives -1 when the text is absent, so 0 or more means the prompt names the file.
    EXPECT_GE(rec.prompts()[0].text.Find("g1.dat"), 0);
    EXPECT_TRUE(QFileInfo(Vor_ToQString(userDir() + "g1.dat/keep")).isDir());
}

TEST_F(PickerFiles, TheGroupEditorsRecordsComeBackByIdFromHeldOrLibrary)
{
    writeSteelList({{"常用", "g0.dat"}, {"梁", "g1.dat"}});
    writeUserFile("g1.dat", "101-001\r\n101-002\r\n");
    CVor_QuickPickerModel model(0);
    model.readGroupList();
    model.loadGroup(1);
    // Keeps the pointer to 101-002 to show later that the edit reuses the held record instead of
    // fetching another.
    CVor_ModelRecord* held = (*model.group(1))[1];
    std::unique_ptr<CVor_ModelRecord> fromLib(makeRecord(0, CSteelRecordId(106, 26)));
    std::unique_ptr<CVor_ModelRecord> unknown(makeRecord(0, CSteelRecordId(150, 1)));
    // The new list replaces the old: 101-001 is not in it and goes, 106-026 is looked up by id,
    // and 150-001 is dropped because neither the group nor the library has it.
    model.applyGroupEdit(1, model.m_groupNames[1], {held, fromLib.get(), unknown.get()});
    EXPECT_EQ(idTexts(*model.group(1)), (std::vector<std::string>{"101-002", "106-026"}));
    EXPECT_EQ((*model.group(1))[0], held);
    EXPECT_EQ(userFile("g1.dat"), QByteArray("101-002\r\n106-026\r\n"));
}

TEST(ShippedDefaults, EveryGroupAndCategoryNamesShapesOfTheSystemLibrary)
{
    const QString folder = QString::fromUtf8(KORVO_SOURCE_DIR) + QStringLiteral("/data/shapes");
    CVor_ModelRecordMainLib lib;
    ASSERT_EQ(lib.loadLib(GetVEXAFilePath() + "data/" + VOR_LIB_SYSTEM_FILE, 1), 1);
    // Runs over both list files, for bar shapes (0) and for start points (1).
    for (int start = 0; start < 2; ++start) {
        CVor_GroupList list;
        ASSERT_EQ(Kurvel_ParseGroupList(readAll(Vor_FromQString(folder + QLatin1Char('/')) +
                                                Kurvel_GroupListFileName(start)),
                                        list),
                  1);
        ASSERT_TRUE(list.paired());
        EXPECT_FALSE(list.names.empty());
    }
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.dat")}, QDir::Files);
    // A missing folder gives an empty list, and the loop below would then pass without checking
    // anything.
    EXPECT_GE(files.size(), 13);
    for (const QString& name : files) {
        if (name.startsWith(QStringLiteral("start")))
            continue; // start points: no shipped start-point library yet
        const QByteArray bytes = readAll(Vor_FromQString(folder + QLatin1Char('/') + name));
        const std::vector<CSteelRecordId> ids = Kurvel_ParseIdFile(bytes);
        // Ties ids to line ends: a blank or unreadable line gives fewer ids than line ends, a last
        // line without an end gives one more.
        EXPECT_EQ(int(ids.size()), bytes.count("\r\n")) << name.toStdString();
        EXPECT_FALSE(ids.empty()) << name.toStdString();
        for (const CSteelRecordId& id : ids)
        {
            bool found = false;
            // The library is split into groups, and getModel answers null for an id its group
            // lacks, so the search goes on until one has it.
            for (int i = 0; i < lib.getSyslibArray()->GetSize() && !found; ++i)
                found = lib.getSyslibArray()->GetAt(i)->getModel(id) != nullptr;
            EXPECT_TRUE(found) << name.toStdString() << " " << id.ToString().GetString();
        }
    }
}
