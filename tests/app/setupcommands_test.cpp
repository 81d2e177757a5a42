// The bar list document's line-attribute commands and its table template sets.
#include "setupdoc.h"

#include "../tables/barlist_test_util.h"
#include "afxwin.h"
#include "codec.h"
#include "folders.h"
#include "jinhuotable.h"
#include "mykorvoapp.h"
#include "promptrecorder.h"
#include "quantity/sltable.h"
#include "setuptable.h"
#include "sorttabrix.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

using namespace barlisttest;

namespace {
// Turns a Qt string into the CString that the prompts and the profile use, so that paths and
// Chinese texts can be compared with them directly.
CString gbk(const QString& s)
{
    return Vor_FromQString(s);
}

struct TestDoc : CVEXASetUpDoc
{
    // In MFC a document deletes itself when its last view goes. The documents here are members or
    // locals, so that deletion would hit memory that was never allocated with new.
    TestDoc() { m_bAutoDelete = FALSE; }
};

// A view that only counts the repaints it is asked for.
struct CountingView : CView
{
    // OnDraw is pure virtual in MFC's CView; the empty body is what allows the view to be created.
    void OnDraw(CDC*) override {}
};

// A document with three bars (rows 1 to 3 of page 1), all selected, and one view.
struct Lines : ::testing::Test
{
    // Declared first, so it is built before the document and the view and destroyed after them.
    CWinApp app{"柯沃算料表"};
    PromptRecorder rec;
    TestDoc doc;
    CountingView view;
    // Stands for the keyboard. The function installed in the constructor reads it at each call, so
    // a test can change the keys between two commands.
    Qt::KeyboardModifiers held = Qt::NoModifier;
    CVEXASetUpDoc::Modifiers before;
    Lines()
    {
        app.SetRegistryKey("柯沃算料");
        QFile::remove(app.ProfilePath());
        // The function set here is shared by all documents and holds this fixture's address. The
        // former one is kept and put back by the destructor.
        before = CVEXASetUpDoc::setModifiers([this] { return held; });
    }
    ~Lines() override { CVEXASetUpDoc::setModifiers(before); }
    // Brings the fixture back to three fresh, selected bars with the view attached. A test may
    // call it again for each of its cases, but must call TearDown in between to detach the view.
    void SetUp() override
    {
        emptyTable(*doc.setupTable);
        for (int i = 1; i <= 3; ++i)
            addBar(*doc.setupTable, {std::to_string(i)});
        select({1, 2, 3});
        view.SetDocument(&doc);
    }
    void TearDown() override { view.SetDocument(nullptr); }
    // Replaces the selection. The second argument of AddSelect is 1 for the first row and 0 for
    // the others: {1, 2, 3} gives (1, 1), (2, 0), (3, 0). The page is set first because the rows
    // are counted on it.
    void select(std::initializer_list<int> rows)
    {
        CVor_SetupTable* t = doc.setupTable;
        t->setPageTo(1, 1);
        t->clearSelect();
        bool first = true;
        for (int r : rows) {
            t->AddSelect(r, first ? 1 : 0);
            first = false;
        }
    }
    // The row must hold a bar: neither pointer is checked before it is followed.
    CVor_Steel& bar(int row) { return *doc.setupTable->getSetupLine(row)->getSteelBar(); }
    // For commands the document must handle itself. A failed ASSERT leaves only this helper, so
    // the test still goes on with its next line.
    void run(UINT id) { ASSERT_TRUE(doc.ExecuteCommand(id)); }
};
}

TEST_F(Lines, HooksGoToTheEndsTheKeysChoose)
{
    struct Case
    {
        const char* what;
        Qt::KeyboardModifiers keys;
        UINT command;
        int left, right;     // hook on the end after the command
        int ang, direction;  // of a set hook on the left end (the right one is direction 16)
    };
    const Case cases[] = {
        {"Ctrl: left", Qt::ControlModifier, 32904, 1, 0, 4, 8},
        {"Shift: right", Qt::ShiftModifier, 32904, 0, 1, 4, 8},
        {"both keys: both", Qt::ControlModifier | Qt::ShiftModifier, 32904, 1, 1, 4, 8},
        {"no key: both", Qt::NoModifier, 32904, 1, 1, 4, 8},
        {"135", Qt::NoModifier, 32905, 1, 1, 2, 8},
        {"90", Qt::NoModifier, 32906, 1, 1, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs fresh bars: the Shift case expects no hook on the left, where the Ctrl
        // case before it has just set one.
        SetUp();
        held = c.keys;
        run(c.command);
        for (int row = 1; row <= 3; ++row) {
            EXPECT_EQ(bar(row).m_hookLeft.m_hook, c.left);
            EXPECT_EQ(bar(row).m_hookRight.m_hook, c.right);
            // Angle and direction are compared only on an end that has a hook; on the other end
            // they are left open.
            if (c.left) {
                EXPECT_EQ(int(bar(row).m_hookLeft.m_ang), c.ang);
                EXPECT_EQ(int(bar(row).m_hookLeft.m_direct), 8);
            }
            if (c.right) {
                EXPECT_EQ(int(bar(row).m_hookRight.m_ang), c.ang);
                EXPECT_EQ(int(bar(row).m_hookRight.m_direct), 16);
            }
        }
        TearDown();
    }
    // Without a view the keys do not count: both ends.
    SetUp();
    // With the view attached, Ctrl would give 1 on the left and 0 on the right. Detached, the same
    // key gives 1 on both.
    view.SetDocument(nullptr);
    held = Qt::ControlModifier;
    run(32904);
    EXPECT_EQ(bar(1).m_hookLeft.m_hook, 1);
    EXPECT_EQ(bar(1).m_hookRight.m_hook, 1);
    // No hook on the left end only.
    view.SetDocument(&doc);
    // Ctrl is still held, so with the view back the command clears the left end and the right one
    // keeps its hook.
    run(32903);
    EXPECT_EQ(bar(1).m_hookLeft.m_hook, 0);
    EXPECT_EQ(bar(1).m_hookRight.m_hook, 1);
}

TEST_F(Lines, ConnectionsAndTheReverseThread)
{
    held = Qt::ShiftModifier;
    run(32935); // taper-thread sleeve, right end
    EXPECT_EQ(doc.selection().isSameConnect_Style_RightOfSelLine(), 7);
    // Only inequality is checked, since the left end merely has to stay untouched by the command
    // for the right one.
    EXPECT_NE(doc.selection().isSameConnect_Style_LeftOfSelLine(), 7);
    held = Qt::NoModifier;
    run(32932);
    EXPECT_EQ(doc.selection().isSameConnect_Style_LeftOfSelLine(), 4);
    EXPECT_EQ(doc.selection().isSameConnect_Style_RightOfSelLine(), 4);
    // Left ends set, right ends clear: both ends chosen give 0 and 1.
    doc.selection().setSelLineConnect_SiKou_Left(1);
    doc.selection().setSelLineConnect_SiKou_Right(0);
    run(32937);
    // Each end is switched by its own state: the left goes from 1 to 0 and the right from 0 to 1.
    // Had one end decided for both, they would now be equal.
    EXPECT_EQ(doc.selection().isSameConnect_SiKou_LeftOfSelLine(), 0);
    EXPECT_EQ(doc.selection().isSameConnect_SiKou_RightOfSelLine(), 1);
    // A mixed left end counts as set: it becomes 0.
    select({1});
    // Only row 1 is set here, while row 2 still has the 0 from the command above, so selecting
    // both gives the mixed state. If mixed counted as clear, the command would make it 1.
    doc.selection().setSelLineConnect_SiKou_Left(1);
    select({1, 2});
    held = Qt::ControlModifier;
    run(32937);
    EXPECT_EQ(doc.selection().isSameConnect_SiKou_LeftOfSelLine(), 0);
}

TEST_F(Lines, GradesDiametersAndTheEmptyCommand)
{
    struct Case
    {
        UINT command;
        // Reads the one value a command should change, so that grades, diameters and the bar type
        // can share the loop below.
        std::function<int(CVor_Steel&)> field;
        int expected;
    };
    const Case cases[] = {
        {32828, [](CVor_Steel& b) { return b.getGrade(); }, 4},
        {33036, [](CVor_Steel& b) { return b.getGrade(); }, 56},
        {32993, [](CVor_Steel& b) { return b.getGrade(); }, 33},
        {33027, [](CVor_Steel& b) { return b.getGrade(); }, 54},
        {32839, [](CVor_Steel& b) { return int(b.getDN()); }, 25},
        {32848, [](CVor_Steel& b) { return int(b.getDN()); }, 6},
        {32851, [](CVor_Steel& b) { return b.getSteelType(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Cleared for each case; otherwise the flag left by the previous command would satisfy the
        // check at the end of the loop.
        doc.SetModifiedFlag(FALSE);
        run(c.command);
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(c.field(bar(row)), c.expected);
        EXPECT_TRUE(doc.IsModified());
    }
    // 32998, between the grades' ids, is the help menu's shape library update: the document
    // leaves it to the main frame and changes nothing.
    doc.SetModifiedFlag(FALSE);
    // The table has a modified flag of its own, so both are cleared before the command that must
    // change nothing.
    doc.setupTable->setModified(0);
    const int grade = bar(1).getGrade();
    // Called directly and not through run, which demands TRUE. FALSE is what tells the caller to
    // pass the command on.
    EXPECT_FALSE(doc.ExecuteCommand(32998));
    EXPECT_EQ(bar(1).getGrade(), grade);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(Lines, AutomaticLengthOfAMixedSelectionBecomesAutomatic)
{
    // Only row 1 is automatic. Switching each row by itself would give 0, 1, 1; the command is
    // expected to give 1, 1, 1.
    bar(1).setAutoLength(1);
    run(32972);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(bar(row).isAutoLength(), 1);
    EXPECT_TRUE(doc.IsModified());
    // All automatic: all manual, the length column current.
    run(32972);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(bar(row).isAutoLength(), 0);
    EXPECT_EQ(doc.setupTable->getCurCol(), 5);
}

TEST_F(Lines, MirroringMarksTheListChanged)
{
    // Both table flags are lowered first, so that the checks below can only pass if the command
    // raises them.
    doc.setupTable->setModified(0);
    doc.setupTable->setSortSteel(0);
    run(32971);
    EXPECT_TRUE(doc.setupTable->isModified());
    EXPECT_TRUE(doc.setupTable->isCanSortSteel());
    EXPECT_EQ(doc.setupTable->getCurCol(), 4);
    EXPECT_TRUE(doc.IsModified());
}

// ---- template sets ----

namespace {
// A fixture for template files: each test gets an empty profile, and so no default template, and a
// fresh folder for its files. Documents are created inside the tests because a new one reads the
// default from the profile.
struct Templates : ::testing::Test
{
    CWinApp app{"柯沃算料表"};
    PromptRecorder rec;
    QString dir;
    void SetUp() override
    {
        app.SetRegistryKey("柯沃算料");
        QFile::remove(app.ProfilePath());
        dir = korvo_test::freshDir("templates");
    }
    QString file(const char* name) const { return dir + QLatin1Char('/') + QString::fromUtf8(name); }
};
}

TEST_F(Templates, ASetIsWrittenWithItsCompanionsAndLoadedAsNewDefault)
{
    const QString my = file("my.vtm");
    {
        TestDoc doc;
        // The values differ from table to table, with paper 8, 12 and 11, so a companion file
        // loaded into the wrong table would be noticed.
        doc.setupTable->m_rowNum = 23;
        doc.setupTable->m_fixedRows = 1;
        doc.sortTable->setTitle("排序样式");
        doc.summaryTable->m_paper = 8;
        doc.jointTable->m_paper = 12;
        doc.jinHuoTable->m_paper = 11;
        // Queued in the order OnSaveTemplate asks: first the file name, then whether the set
        // becomes the default.
        rec.answerFile(gbk(my));
        rec.answerMessage(IDYES);
        doc.OnSaveTemplate();
        ASSERT_GE(rec.prompts().size(), 2u);
        EXPECT_EQ(rec.prompts()[0].defaultExt, CString("vtm"));
        EXPECT_EQ(rec.prompts()[0].value, getSetupTemplateFolder());
        EXPECT_EQ(rec.prompts()[1].text, CString("是否设为默认模板？"));
    }
    for (const char* name : {"my.vtm", "my.vtm2", "my.vtm3", "my.vtm4", "my.vtm5"})
        EXPECT_TRUE(QFileInfo::exists(file(name))) << name;
    // Yes stores the path of the main file alone; the names of the companions follow from it by
    // adding 2 to 5.
    EXPECT_EQ(app.GetProfileString("模板", "配料单", ""), gbk(my));
    // A new document takes the set.
    TestDoc fresh;
    EXPECT_EQ(fresh.setupTable->m_rowNum, 23);
    EXPECT_EQ(fresh.sortTable->m_varTitle.m_formula, CString("排序样式"));
    EXPECT_EQ(fresh.summaryTable->m_paper, 8u);
    EXPECT_EQ(fresh.jointTable->m_paper, 12u);
    EXPECT_EQ(fresh.jinHuoTable->m_paper, 11u);
    // Without its companions the main layout still applies; the others keep their own.
    for (const char* name : {"my.vtm2", "my.vtm3", "my.vtm4", "my.vtm5"})
        QFile::remove(file(name));
    // The default still names my.vtm, which was not removed. The other tables are compared with
    // newly built ones, so the test needs no copy of their built-in values.
    TestDoc bare;
    EXPECT_EQ(bare.setupTable->m_rowNum, 23);
    EXPECT_EQ(bare.summaryTable->m_paper, CVor_SLSumaryTable().m_paper);
    EXPECT_EQ(bare.sortTable->m_varTitle.m_formula, CVor_SortTabrix().m_varTitle.m_formula);
}

TEST_F(Templates, LoadingMarksTheDocumentModified)
{
    const QString my = file("load.vtm");
    {
        TestDoc doc;
        doc.setupTable->m_rowNum = 17;
        doc.setupTable->m_fixedRows = 1;
        // Writes the set without going through the save command, so the one answer queued below is
        // left for loading.
        doc.saveTemplateSet(gbk(my));
    }
    TestDoc doc;
    rec.answerFile(gbk(my));
    doc.OnLoadTemplate();
    EXPECT_EQ(doc.setupTable->m_rowNum, 17);
    EXPECT_TRUE(doc.IsModified());
    // Cancelled: nothing changes.
    TestDoc other;
    // The queued file name was used up by the first load. With none left, the recorder's answer
    // counts as a cancelled dialog.
    other.OnLoadTemplate();
    EXPECT_FALSE(other.IsModified());
}

TEST_F(Templates, TheDefaultIsSetAndCancelled)
{
    TestDoc doc;
    // No default: nothing is shown.
    doc.OnCancelDefaultTemplate();
    EXPECT_TRUE(rec.prompts().empty());
    // No file of this name is written in this test: setting the default stores the path without
    // needing the file.
    rec.answerFile(gbk(file("d.vtm")));
    doc.OnDefaultTemplate();
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, CString("设置默认模板"));
    EXPECT_EQ(app.GetProfileString("模板", "配料单", ""), gbk(file("d.vtm")));
    // No keeps it, Yes empties it.
    rec.clear();
    // One answer for each of the two cancel commands, No first. The profile is read after each of
    // them to tell the outcomes apart.
    rec.answerMessage(IDNO);
    rec.answerMessage(IDYES);
    doc.OnCancelDefaultTemplate();
    EXPECT_EQ(app.GetProfileString("模板", "配料单", ""), gbk(file("d.vtm")));
    doc.OnCancelDefaultTemplate();
    ASSERT_EQ(rec.prompts().size(), 2u);
    // The second question still names the same path, which shows that the No before it left the
    // default in place.
    EXPECT_EQ(rec.prompts()[1].text, gbk(QStringLiteral("确定要取消“%1”作为新建配料单的默认模板").arg(file("d.vtm"))));
    EXPECT_TRUE(app.GetProfileString("模板", "配料单", "").IsEmpty());
}
