// Opening and saving bar list files: older bodies, refused files that leave table and file as they
// were, the limits shared by open and save, and the safe save.
#include "pastedgraphic.h"
#include "setuptable.h"
#include "tabletest_util.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tabletest;

namespace {

// Shifting the unsigned value, lowest byte first, makes the result independent of the machine's
// byte order: 100001 is 0x186A1 and gives the bytes A1 86 01 00.
std::string le32(int v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char((unsigned(v) >> (8 * i)) & 0xFF);
    return s;
}

// One length byte and then the characters, without a terminator: "KL1" becomes 03 4B 4C 31. The
// text must stay below 255 bytes, since a single byte cannot hold a longer length.
std::string str(const std::string& s)
{
    return std::string(1, char(s.size())) + s;
}

// The template part of a new bar list.
std::string templatePart()
{
    CVor_SetupTable t;
    // The qualified call runs the base class's Serialize alone, although t is a bar list, so the
    // bytes end where the tests append their own body.
    return store([&](CArchive& ar) { t.CVor_TableBase::Serialize(ar); });
}

// The three line builders start with the same seven integers, the second being the line kind. An
// element line adds its name, an integer and another string, so "KL1" takes 28 + 4 + 4 + 1 = 37
// bytes. Fields are found by position, so leaving one out would shift everything after it.
std::string elementLine(const std::string& name)
{
    return le32(7) + le32(VOR_LINE_ELEMENT) + le32(0) + le32(0) + le32(1) + le32(1) + le32(0) + str(name) + le32(2) +
           str("");
}

// A text line claiming `cells` cells and holding `held` empty ones.
std::string textLine(int cells, int held)
{
    // An empty cell is a single zero byte, the length of an empty string. Claim and content are
    // separate arguments, so the two can be made to disagree.
    return le32(7) + le32(VOR_LINE_TEXT) + le32(0) + le32(0) + le32(1) + le32(1) + le32(0) + le32(cells) +
           std::string(size_t(held), '\0');
}

std::string trussLine()
{
    return le32(7) + le32(VOR_LINE_HENGJIA) + le32(0) + le32(0) + le32(1) + le32(1) + le32(0);
}

// A body of version 2 with the given lines.
std::string bodyV2(const std::vector<std::string>& lines)
{
    // The order is version, default element number, unit names, a second name list (empty here)
    // and the line count. The count comes from the vector, so it matches the lines that follow.
    std::string b = le32(2) + le32(4) + le32(1) + str("U1") + le32(0) + le32(int(lines.size()));
    for (const std::string& l : lines)
        b += l;
    return b;
}

CString folder(const char* name)
{
    return CString(korvo_test::freshDir(name).toUtf8().constData());
}

std::string storedTable(CVor_SetupTable& t)
{
    return store([&](CArchive& ar) { t.Serialize(ar); });
}

QStringList filesIn(const CString& dir)
{
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be seen.
    return QDir(QString::fromUtf8(dir.GetString())).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A table with content of its own, to see that a refused file leaves it alone.
void fillOwn(CVor_SetupTable& t)
{
    CVor_Steel bar;
    bar.setSteelId("own");
    t.Add(bar);
    t.setExVarVal("保护层", 30.0);
    t.m_varHead1.m_formula = "own project";
    t.setModified(1);
}

} // namespace

TEST(BarListFile, OlderBodiesLoadWithTheirFields)
{
    const std::string tpl = templatePart();
    {
        SCOPED_TRACE("version 2");
        const std::string file = tpl + bodyV2({elementLine("KL1"), trussLine()});
        auto t = Vor_ReadSetupTable(file.data(), file.size());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->getLineCount(), 2);
        EXPECT_EQ(t->lineAt(0)->getElement(), CString("KL1"));
        EXPECT_EQ(t->m_defaultEleNum, 4);
        ASSERT_EQ(t->getUnitArray().GetSize(), 1);
        EXPECT_EQ(t->getUnitArray()[0], CString("U1"));
        // From here on the values are ones that a version 2 body does not carry, so they must be
        // those of a new list.
        EXPECT_EQ(t->getScale(), 1.0);
        EXPECT_EQ(t->getSortOrder(), 1u) << "the new list's rules";
        EXPECT_TRUE(t->m_jinhuoHead[0].IsEmpty());
        EXPECT_EQ(t->getLiaopaiType(), 1u);
        EXPECT_EQ(t->getLiaoPaiDirect(), 6u);
        EXPECT_TRUE(t->getExVars().empty());
        // The state just read is itself stored as the first undo entry, hence 1 and not 0.
        EXPECT_EQ(t->getUndoStore().undoCount(), 1);
    }
    {
        SCOPED_TRACE("version 7");
        CVor_SortRules rules;
        rules.m_sortDN = 0;
        rules.m_sortLen = 1;
        rules.m_lossBarPercent = 3.5;
        CVor_SteelYuanCaiDataLib stock;
        stock.AddData(CVor_SteelYuanCaiData());
        // The first name list is empty and the second holds A and B, the reverse of the version 2
        // body, so a reader that confused the two would be noticed.
        std::string body = le32(7) + le32(1) + le32(0) + le32(2) + str("A") + str("B") + le32(1) + trussLine();
        body += store([&](CArchive& ar) { ar << 2.0; });
        body += store([&](CArchive& ar) { rules.Serialize(ar); });
        // Eight strings with text in the last alone. Finding H8 at index 7 shows that the reader
        // takes all eight; stopping early would also shift the stock data behind them.
        for (int i = 0; i < 8; ++i)
            body += str(i == 7 ? "H8" : "");
        body += store([&](CArchive& ar) { stock.Serialize(ar); });
        body += le32(4) + le32(3);
        const std::string file = tpl + body;
        auto t = Vor_ReadSetupTable(file.data(), file.size());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->getUnitlocArray().GetSize(), 2);
        EXPECT_EQ(t->getScale(), 2.0);
        EXPECT_EQ(t->getSortOrder(), 0u);
        EXPECT_EQ(t->getSortOrderLen(), 1u);
        EXPECT_EQ(t->m_rules.m_lossBarPercent, 3.5);
        EXPECT_EQ(t->m_jinhuoHead[7], CString("H8"));
        EXPECT_EQ(t->getPriceLib().GetSize(), 1);
        EXPECT_EQ(t->getLiaopaiType(), 4u);
        EXPECT_EQ(t->getLiaoPaiDirect(), 3u);
        EXPECT_TRUE(t->getExVars().empty()) << "no design values before version 8";
    }
}

TEST(BarListFile, OpenTakesTheFileWholeAndRepairsIt)
{
    const CString dir = folder("barlist_open");
    const CString path = dir + "/damaged.pld";
    CVor_SetupTable src;
    auto* l = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
    l->setElement("? ?");
    l->setNull(0);
    src.addLine(l);
    src.setExVarVal("混凝土强度", 35.0);
    ASSERT_EQ(src.SaveFile(path), 1);

    CVor_SetupTable t;
    // Content of its own goes in first, so anything the open fails to replace shows up below.
    fillOwn(t);
    t.setPageTo(1, 1);
    ASSERT_EQ(t.OpenFile(path), 1);
    EXPECT_EQ(t.getLineCount() >= 2, true);
    EXPECT_EQ(t.lineAt(1)->getElement(), CString("这里输入构件编号"));
    EXPECT_EQ(t.isModified(), 0);
    EXPECT_EQ(t.CanUndo(), 0);
    // The one stored state is the loaded list itself; with nothing before it, CanUndo gives 0.
    EXPECT_EQ(t.getUndoStore().undoCount(), 1);
    EXPECT_EQ(t.getExVarVal("混凝土强度"), 35.0);
    EXPECT_EQ(t.getExVarVal("保护层"), -1) << "the file's design values replace the old ones";
    EXPECT_EQ(t.m_varHead1.m_formula, CString("XX工程"));
    // Nothing of the former content survives: the table stores as the file's own table does.
    auto fromFile = Vor_ReadSetupTable(readFile(path).data(), readFile(path).size());
    ASSERT_TRUE(fromFile);
    // The reader returns the table as stored, so the repair that OpenFile does by itself is
    // applied by hand before the comparison.
    fromFile->repairTableTexts();
    t.clearNullLineOfEnd();
    EXPECT_EQ(hex(storedTable(t)), hex(storedTable(*fromFile)));
}

TEST(BarListFile, RefusedFilesChangeNothing)
{
    const std::string tpl = templatePart();
    const CString dir = folder("barlist_refused");
    // Gives a line count with no line behind it. 100001 exceeds the line limit, while 5000 is
    // within it but more than the remaining bytes can hold.
    auto withCount = [&](unsigned count) {
        return tpl + le32(8) + le32(1) + le32(0) + le32(0) + le32(int(count));
    };
    std::string badColumns = templatePart();
    {
        CVor_SetupTable t;
        t.m_columnNum = 12;
        badColumns = store([&](CArchive& ar) { t.CVor_TableBase::Serialize(ar); });
    }
    // The short stream drops three bytes of this: the single byte of the closing empty string and
    // two of the four bytes of the integer before it, so it ends inside a field.
    const std::string good = tpl + bodyV2({elementLine("KL1")});
    // A picture record whose bytes are not a metafile.
    std::string badPicture = tpl + le32(8) + le32(1) + le32(0) + le32(0) + le32(1) + le32(8) + le32(5) + le32(0) +
                             le32(0) + le32(1) + le32(1) + le32(0) + le32(1) + le32(100) + le32(100) + le32(88) +
                             std::string(88, '\x01');
    struct Case
    {
        const char* what;
        std::string bytes;
        // 0 means that the bytes are used. 536 870 913 is one more than the 536 870 912 bytes (512
        // MiB) that the save test takes as its size limit.
        unsigned long long sparseLength; // a file of that length instead of bytes
    };
    // The oversized lists carry as many strings as they claim, so a lack of bytes cannot explain
    // their refusal: 100 001 names come with 100 001 zero bytes.
    const Case cases[] = {
        {"100 001 lines", withCount(100001), 0},
        {"a text line of 12 cells", tpl + bodyV2({textLine(12, 12)}), 0},
        {"a text line of a million cells", tpl + bodyV2({textLine(1000000, 1000000)}), 0},
        {"100 001 unit names", tpl + le32(8) + le32(1) + le32(100001) + std::string(100001, '\0') + le32(0) + le32(0), 0},
        {"a line count beyond the bytes", withCount(5000), 0},
        {"body version 9", tpl + le32(9) + le32(1), 0},
        {"a bad picture record", badPicture, 0},
        {"a short stream", good.substr(0, good.size() - 3), 0},
        {"a column count of 12", badColumns + bodyV2({}), 0},
        {"an empty file", std::string(), 0},
        {"a sparse file of 536 870 913 bytes", std::string(), 536870913ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CString path = dir + "/bad.pld";
        if (c.sparseLength) {
            QFile f(QString::fromUtf8(path.GetString()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Sets the length without writing data, so a file system with sparse files needs
            // hardly any disk space for it.
            ASSERT_TRUE(f.resize(qint64(c.sparseLength)));
            f.close();
        } else {
            writeFile(path, c.bytes);
        }
        CVor_SetupTable t;
        fillOwn(t);
        const std::string before = storedTable(t);
        const int undoBefore = t.getUndoStore().undoCount();
        EXPECT_EQ(t.OpenFile(path), 0);
        EXPECT_EQ(hex(storedTable(t)), hex(before));
        EXPECT_EQ(t.isModified(), 1);
        EXPECT_EQ(t.getUndoStore().undoCount(), undoBefore);
        if (!c.sparseLength) {
            EXPECT_EQ(readFile(path), c.bytes);
        }
        // The sparse case has no bytes, so here it repeats the empty file.
        auto read = Vor_ReadSetupTable(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(read) << "the reader over bytes refuses it too";
        QFile::remove(QString::fromUtf8(path.GetString()));
    }
    EXPECT_TRUE(filesIn(dir).isEmpty());
}

TEST(BarListFile, RefusedSavesLeaveTargetAndFlag)
{
    const CString dir = folder("barlist_save_refused");
    const CString target = dir + "/list.pld";
    writeFile(target, "old bytes");
    struct Case
    {
        const char* what;
        bool readOnly;
        unsigned long long maxBytes;
        unsigned maxLines;
    };
    const Case cases[] = {
        {"a read-only target", true, 536870912ull, 100000},
        {"past the size limit", false, 1000, 100000},
        {"past the line limit", false, 536870912ull, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set on each round, which also lifts the read-only state after the first case. On POSIX
        // systems, replacing a file by renaming needs write permission on the folder, not on the
        // file, so a save through a temporary file has to look at the target's own permission.
        QFile::setPermissions(QString::fromUtf8(target.GetString()),
                              c.readOnly ? QFileDevice::ReadOwner : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        CVor_SetupFileLimits lim;
        lim.maxBytes = c.maxBytes;
        lim.maxLines = c.maxLines;
        // The limits are not part of the table and outlive it, so the old ones are put back right
        // after the save, before the checks.
        const CVor_SetupFileLimits old = Vor_SetSetupFileLimits(lim);
        CVor_SetupTable t;
        for (int i = 0; i < 4; ++i) {
            CVor_Steel bar;
            t.Add(bar);
        }
        t.setModified(1);
        EXPECT_EQ(t.SaveFile(target), 0);
        Vor_SetSetupFileLimits(old);
        EXPECT_EQ(t.isModified(), 1);
        EXPECT_EQ(readFile(target), "old bytes");
        EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("list.pld")}) << "no temporary file left";
    }
    QFile::setPermissions(QString::fromUtf8(target.GetString()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(BarListFile, SaveReplacesALongerFileWhole)
{
    const CString dir = folder("barlist_save_over");
    const CString target = dir + "/list.pld";
    // Longer than the new list, so a save that wrote over the file without cutting it would leave
    // a tail of z behind.
    writeFile(target, std::string(200000, 'z'));
    CVor_SetupTable t;
    t.setModified(1);
    ASSERT_EQ(t.SaveFile(target), 1);
    EXPECT_EQ(t.isModified(), 0);
    const std::string saved = readFile(target);
    EXPECT_LT(saved.size(), 200000u);
    EXPECT_EQ(saved, storedTable(t));
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("list.pld")});
}

// A damaged element name is repaired by the save wherever it stands, in the list and on the
// disk alike, and a list with nothing to repair reaches the disk as stored.
TEST(BarListFile, SaveRepairsADamagedNameWhereverItStands)
{
    const CString dir = folder("barlist_save_repair");
    struct Case
    {
        const char* what;
        int damaged; // the line holding "? ?" as its element name, -1 none
    };
    const Case cases[] = {{"nothing to repair", -1}, {"first line", 0}, {"middle line", 3}, {"last line", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_SetupTable t;
        for (int i = 0; i < 7; ++i) {
            const unsigned kinds[] = {VOR_LINE_ELEMENT, VOR_LINE_TEXT, VOR_LINE_UNIT, VOR_LINE_HENGJIA};
            // The kinds take turns, but the damaged line is made an element line whatever its
            // turn: index 3 would otherwise be VOR_LINE_HENGJIA and index 6 VOR_LINE_UNIT.
            auto* l = new CVor_SetupTableLine(i == c.damaged ? VOR_LINE_ELEMENT : kinds[i % 4]);
            if (l->isElementLine()) {
                CString name;
                name.Format("KL%d", i);
                l->setElement(i == c.damaged ? CString("? ?") : name);
                l->setEleNum(i + 1);
            } else if (l->isTextLine()) {
                l->SetText(0, "说明");
            } else if (l->isUnitLine()) {
                l->setUnit("一单元", "二单元", 1);
            }
            l->setNull(0);
            t.addLine(l);
        }
        const std::string before = storedTable(t);
        const CString path = dir + "/list.pld";
        ASSERT_EQ(t.SaveFile(path), 1);
        const std::string saved = readFile(path);
        // The save repairs the list as well as the file, so storing the list afterwards gives the
        // file's bytes.
        EXPECT_EQ(hex(saved), hex(storedTable(t)));
        if (c.damaged < 0) {
            EXPECT_EQ(saved, before);
            continue;
        }
        EXPECT_NE(saved, before);
        // The line added as number i is found at index i + 1, here and in the reopened list.
        EXPECT_EQ(t.lineAt(c.damaged + 1)->getElement(), CString(VOR_DEFAULT_ELEMENT_NAME));
        CVor_SetupTable opened;
        ASSERT_EQ(opened.OpenFile(path), 1);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(opened.lineAt(i + 1)->getElement(), t.lineAt(i + 1)->getElement()) << "line " << i;
    }
}

TEST(BarListFile, SaveIntoTheCurrentFolder)
{
    const CString dir = folder("barlist_save_cwd");
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromUtf8(dir.GetString())));
    CVor_SetupTable t;
    // The name has no folder part, so the save must work in the current folder. A failed EXPECT
    // lets the test go on and restore the old folder.
    EXPECT_EQ(t.SaveFile("plain.pld"), 1);
    // The current folder belongs to the whole process, so it is put back before the remaining
    // checks.
    QDir::setCurrent(old);
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("plain.pld")});
    CVor_SetupTable back;
    EXPECT_EQ(back.OpenFile(dir + "/plain.pld"), 1);
}

// The accepted side of the limits: 11 cells and 100000 lines open, where 12 cells and 100001 lines
// are refused.
TEST(BarListFile, TheLargestListOpens)
{
    {
        SCOPED_TRACE("a text line of every column");
        const std::string file = templatePart() + bodyV2({textLine(11, 11)});
        auto t = Vor_ReadSetupTable(file.data(), file.size());
        ASSERT_TRUE(t);
        ASSERT_EQ(t->getLineCount(), 1);
        ASSERT_NE(t->lineAt(0)->getTextArray(), nullptr);
        EXPECT_EQ(t->lineAt(0)->getTextArray()->GetSize(), 11);
    }
    std::string file = templatePart() + le32(2) + le32(1) + le32(0) + le32(0) + le32(100000);
    const std::string line = trussLine();
    // 100000 lines of 28 bytes make 2.8 million bytes, reserved at once so that the string does
    // not regrow in the loop.
    file.reserve(file.size() + line.size() * 100000);
    for (int i = 0; i < 100000; ++i)
        file += line;
    auto t = Vor_ReadSetupTable(file.data(), file.size());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getLineCount(), 100000);
}
