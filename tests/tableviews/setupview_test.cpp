// The bar list view driven as a user drives it: typing into cells, Tab through shape variables,
// the pickers on Space, the data check report, the shortcut keys, undo and the frame notice; and
// the find and replace dialog it opens.
#include "../tables/barlist_test_util.h"
#include "../tables/tabletest_util.h"
#include "SetrixInfo.h"
#include "codec.h"
#include "promptrecorder.h"
#include "searchdlg.h"
#include "setupview.h"
#include "shapepicker.h"
#include "steelspec.h"
#include "variable.h"
#include "view_util.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace barlisttest;

namespace {

// Creates the folder on each call, since saving an image into a missing folder fails. mkpath also
// succeeds when the folder is already there, so tests can call this in any order.
QString pngDir()
{
    const QString dir = QStringLiteral(KORVO_BINARY_DIR "/tables-png");
    QDir().mkpath(dir);
    return dir;
}

// Registers a shape whose variable S is computed as A*2, while A and B have no formula; the Tab
// tests rely on S being passed over. The model array is shared by the whole test program, so the
// record is added just once: a later call finds it by its id and returns that same id.
CSteelRecordId varShape()
{
    const CSteelRecordId id(98, 90);
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        r->AddVar(CString("A"), 2, CString(), 10, 10, 30, 0, 0, 0);
        r->AddVar(CString("S"), 1, CString("A*2"), 10, 40, 30, 0, 0, 0);
        r->AddVar(CString("B"), 2, CString(), 10, 70, 30, 0, 0, 0);
        r->AddLSide(0, 0, 1000, 0, 1, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    return id;
}

// Stands in for the shape pickers: it counts how often each is asked and answers at once with
// `answer`, so no dialog opens. A test must set `answer` before the key that asks. It is installed
// for the life of the object, and the picker it replaced comes back when the object goes out of
// scope.
class FakePicker : public CVor_ShapePicker
{
public:
    FakePicker() { m_old = Kurvel_SetShapePicker(this); }
    ~FakePicker() override { Kurvel_SetShapePicker(m_old); }
    int pickSteel(CSteelRecordId* id) override
    {
        ++steelAsks;
        *id = answer;
        return 1;
    }
    int pickStart(CSteelRecordId* id) override
    {
        ++startAsks;
        *id = answer;
        return 1;
    }
    // Two separate counts, so a test can tell which of the two pickers a column asked, or that
    // neither was.
    int steelAsks = 0, startAsks = 0;
    CSteelRecordId answer;

private:
    CVor_ShapePicker* m_old;
};

// Records the files the desktop is asked to open.
class OpenedFiles
{
public:
    // Keeps a copy of the current opener and puts a recorder in its place. The lambda captures
    // `this`, so the destructor has to put the old opener back; otherwise the static opener would
    // go on pointing at a dead object.
    OpenedFiles()
    {
        m_old = CVor_SetupView2::reportOpener();
        CVor_SetupView2::reportOpener() = [this](const CString& path) { files << Vor_ToQString(path); };
    }
    ~OpenedFiles() { CVor_SetupView2::reportOpener() = m_old; }
    QStringList files;

private:
    std::function<void(const CString&)> m_old;
};

// Answers WM_PAINT by running OnDraw on a paint DC and passes every other message to the view
// unchanged, so keys and mouse clicks still take the real path.
class PaintingSetupView : public CVor_SetupView2
{
public:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_PAINT) {
            CPaintDC dc(this);
            OnDraw(&dc);
            return 0;
        }
        return CVor_SetupView2::WindowProc(m, w, l);
    }
};

// The bar list with its grid drawn and a few cells written (number, specification, count,
// remark), enough to click on and to look at.
class DrawnSetupTable : public CVor_SetupTable
{
public:
    // Works in three steps whose order matters: the base class draws first, then cell texts and
    // row colours are set on the form, and the form is drawn last so that it shows them.
    void Draw(CDC* dc, CRect& client) override
    {
        CVor_TableBase::Draw(dc, client);
        // Nothing can be written without a current page or a positive scale. Written as !(x > 0),
        // the test also stops on a scale that is not a number, which x <= 0 would let through.
        if (m_curPage <= 0 || !(m_unitsPer01 > 0))
            return;
        // Text height follows the scale and is cut to a whole number: a scale of 0.5 gives 17.5,
        // so 17.
        const int h = int(35 * m_unitsPer01);
        for (int i = 0; i < int(m_pageLines.size()); ++i) {
            auto* l = static_cast<CVor_SetupTableLine*>(m_pageLines[size_t(i)]);
            // Element lines and empty lines are left blank; steel() is called just for lines that
            // hold a bar.
            if (!l->isSteelLine() || l->isNull())
                continue;
            CVor_Steel& b = l->steel();
            CString count;
            count.Format("%d", b.getNum());
            m_form->setCellText(i + 1, VOR_COL_NUMBER, b.getSteelId(), 6, h, CPoint(), "宋体");
            m_form->setCellText(i + 1, VOR_COL_SPEC, Steel_SpecToString(b.getGrade(), b.getDN(), b.getSteelType()), 6,
                                h, CPoint(), "宋体");
            m_form->setCellText(i + 1, VOR_COL_PERMEMBER, count, 6, h, CPoint(), "宋体");
            m_form->setCellText(i + 1, VOR_COL_REMARK, b.getRemark(), 6, h, CPoint(), "宋体");
        }
        // The selected rows get their background here, before the form is drawn, so a saved image
        // shows the selection too.
        for (int row : getSelection()) {
            m_form->setRowDrawBk(row, 1);
            m_form->setRowBkColor(row, RGB(166, 202, 240));
        }
        m_form->OnDraw(dc);
    }
};

// Remembers the program-wide edit mode when it is constructed and writes it back when destroyed,
// so a test that changes the mode leaves the next one unaffected.
struct ModeGuard
{
    int mode = Info_GetUserCustomTableEditMode();
    ~ModeGuard() { Info_SetUserCustomTableEditMode(mode); }
};

// A bar list of bars "1" and "2" and empty lines, in a view inside a frame, with a document.
struct SetupFixture
{
    // The order counts. The bars go in before AddUndo, so the stored state that an undo returns to
    // already holds them, and the table is filled before the view gets it. The bars land in rows 1
    // and 2; the rows after them are empty lines.
    SetupFixture()
    {
        Info_SetUserCustomTableEditMode(1);
        emptyTable(table);
        addBar(table, {"1", 3000, 16.0f, 3, 2});
        addBar(table, {"2", 2000, 20.0f, 3, 4});
        table.setReadOnly(0);
        table.setPageTo(1, 1);
        table.AddUndo();
        frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0);
        view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 700), &frame, 1);
        view.SetDocument(&doc);
        view.setTable(&table);
        // Keyboard focus needs an active window: without one, QApplication::focusWidget() can be
        // null and the keys sent to focus() would have no target. The result of the wait is
        // dropped on purpose.
        frame.widget()->activateWindow();
        (void)QTest::qWaitForWindowActive(frame.widget());
        view.widget()->setFocus();
        QApplication::processEvents();
    }
    // Takes the document off the view while both still exist; the members are destroyed only after
    // this body has run.
    ~SetupFixture() { view.SetDocument(nullptr); }
    // Places the cursor without a mouse click. The old selection is cleared first, so a command
    // that works on the selected bars reaches this row alone. Focus goes back to the view because
    // an earlier editor may have taken it.
    void at(int row, int col)
    {
        table.clearSelect();
        table.AddSelect(row, 1);
        table.setCurRow(row);
        table.setCurCol(col);
        view.widget()->setFocus();
    }
    QWidget* focus() { return QApplication::focusWidget(); }
    // Two steps are needed: outside a running event loop processEvents() does not carry out
    // deleteLater(), so the deferred deletes are sent by hand. After this a closed editor or
    // dialog is really gone.
    void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Types text as a user does: the first key on the view, the rest where the focus went.
    void type(const char* text)
    {
        // The first key opens the in-place editor, which takes the focus, so the target is looked
        // up again for each key. With "4/20" the view gets "4" and the editor gets "/", "2" and
        // "0". Events are processed after each key so that the focus has moved before the next
        // one.
        for (const char* p = text; *p; ++p) {
            QTest::keyClicks(p == text ? view.widget() : focus(), QString(QLatin1Char(*p)));
            QApplication::processEvents();
        }
    }
    // Rows count from 1, and the row must hold a bar line, since the pointer is dereferenced
    // unchecked. Look the bar up again after an undo or an insert instead of keeping the
    // reference.
    CVor_Steel& bar(int row) { return *table.getSetupLine(row)->getSteelBar(); }

    // Must stay the first member: it then reads the mode before the constructor body sets it to 1,
    // and puts it back after the other members are gone.
    ModeGuard keep;
    CDocument doc;
    NoticeFrame frame;
    PaintingSetupView view;
    DrawnSetupTable table;
};

// Gives the bar in its stored form, so one comparison covers whatever the bar serializes instead
// of a list of single fields.
std::string barBytes(CVor_Steel& bar)
{
    return tabletest::store([&](CArchive& ar) { bar.Serialize(ar); });
}

} // namespace

// The bar starts with grade code 1 and diameter 8, so both halves of "4/20" have to change
// something. The typed 4 is not the stored code: it becomes grade code 3, and 20 becomes the
// diameter.
TEST(BarListView, TypingASpecificationAndEnterSetsGradeAndDiameter)
{
    SetupFixture f;
    f.bar(1).setSteel(1, 8.0f, 0);
    f.at(1, VOR_COL_SPEC);
    const int notices = f.frame.notices;
    f.type("4/20");
    // The cast gives null both when no editor is open and when an editor of another class is, so
    // the assert covers the two cases.
    auto* edit = dynamic_cast<CVor_InPlaceedit*>(f.view.getInPlaceEdit());
    ASSERT_NE(edit, nullptr);
    CString shown;
    edit->GetWindowText(shown);
    EXPECT_EQ(shown, CString("4/20"));
    QTest::keyClick(f.focus(), Qt::Key_Return);
    // Has to run before the checks below, so that the editor has closed and its deferred delete is
    // done.
    f.settle();
    EXPECT_EQ(f.bar(1).getGrade(), 3);
    EXPECT_FLOAT_EQ(f.bar(1).getDN(), 20.0f);
    EXPECT_EQ(f.view.getInPlaceEdit(), nullptr);
    EXPECT_GT(f.frame.notices, notices);
    EXPECT_TRUE(f.doc.IsModified());
    EXPECT_EQ(f.table.isModified(), 1);
    // The image is for looking at; nothing is compared with it and a failed save does not fail the
    // test.
    f.view.widget()->grab().toImage().save(pngDir() + QStringLiteral("/barlist-view.png"));
}

// Checks that shortcut characters are taken before the editor sees them. The "j" at the end is the
// counter-check: on the same cell an ordinary character does open the editor and becomes its first
// text, so the missing editor after "[" is not caused by the cell.
TEST(BarListView, ACharacterThatIsAShortcutOpensNoEditor)
{
    SetupFixture f;
    f.at(1, VOR_COL_SPEC);
    QTest::keyClick(f.view.widget(), '[');
    f.settle();
    EXPECT_EQ(f.view.getInPlaceEdit(), nullptr);
    // "]" on the specification column sets grade code 2 on the selected bars.
    QTest::keyClick(f.view.widget(), ']');
    f.settle();
    EXPECT_EQ(f.bar(1).getGrade(), 2);
    QTest::keyClick(f.view.widget(), 'j');
    f.settle();
    ASSERT_NE(f.view.getInPlaceEdit(), nullptr);
    CString shown;
    f.view.getInPlaceEdit()->GetWindowText(shown);
    EXPECT_EQ(shown, CString("j"));
}

// Two Tabs stop on A and then on B: S lies between them in the shape but is computed from A, so it
// is no stop. The column stays the same until the last variable has been passed.
TEST(BarListView, TabWalksTheShapeVariablesThenLeavesTheColumn)
{
    SetupFixture f;
    f.bar(1).setRecordId(varShape());
    f.at(1, VOR_COL_SHAPE);
    std::vector<std::string> walked;
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(f.view.widget(), Qt::Key_Tab);
        f.settle();
        ASSERT_NE(f.view.getCurEditVar(), nullptr);
        walked.push_back(f.view.getCurEditVar()->m_text.GetString());
        EXPECT_EQ(f.table.getCurCol(), VOR_COL_SHAPE);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"A", "B"}));
    // Typing now edits the variable Tab stopped on.
    f.type("750");
    QTest::keyClick(f.focus(), Qt::Key_Return);
    f.settle();
    EXPECT_DOUBLE_EQ(f.bar(1).getVarValue(CString("B")), 750);
    f.at(1, VOR_COL_SHAPE);
    // Puts the walk back before the first variable. It stood on B after the typing, so without
    // this call the three Tabs below would not be A, B and then the next column.
    f.table.setShapeVarStart();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(f.view.widget(), Qt::Key_Tab);
    f.settle();
    EXPECT_EQ(f.table.getCurCol(), VOR_COL_SHAPE + 1);
}

// The values of a shape are typed one after the other: Tab or Enter that ends a variable's value
// goes on to the next variable, so the second value lands in the second variable.
TEST(BarListView, TabAndEnterStepThroughTheShapeVariablesWhileTyping)
{
    // `first` moves onto variable A, `between` ends the value of A and moves to B, and `last` ends
    // the value of B. The third case mixes the keys to show that both continue the same walk.
    struct Case
    {
        const char* name;
        Qt::Key first, between, last;
    };
    const Case cases[] = {
        {"Tab", Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab},
        {"Enter", Qt::Key_Return, Qt::Key_Return, Qt::Key_Return},
        {"Enter then Tab", Qt::Key_Return, Qt::Key_Tab, Qt::Key_Return},
    };
    // Each case builds its own fixture, so no value, cursor or open editor is carried over from
    // the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupFixture f;
        f.bar(1).setRecordId(varShape());
        f.at(1, VOR_COL_SHAPE);
        f.table.setShapeVarStart();
        QTest::keyClick(f.view.widget(), c.first);
        f.settle();
        ASSERT_NE(f.view.getCurEditVar(), nullptr);
        EXPECT_EQ(f.view.getCurEditVar()->m_text, CString("A"));
        f.type("300");
        ASSERT_NE(f.view.getInPlaceEdit(), nullptr);
        // The box over the variable is at least a line of its font high.
        QWidget* box = f.view.getInPlaceEdit()->GetSafeHwnd();
        EXPECT_GE(box->height(), QFontMetrics(box->font()).height());
        QTest::keyClick(f.focus(), c.between);
        f.settle();
        EXPECT_DOUBLE_EQ(f.bar(1).getVarValue(CString("A")), 300);
        ASSERT_NE(f.view.getCurEditVar(), nullptr);
        EXPECT_EQ(f.view.getCurEditVar()->m_text, CString("B"));
        f.type("500");
        ASSERT_NE(f.view.getInPlaceEdit(), nullptr);
        QTest::keyClick(f.focus(), c.last);
        f.settle();
        // A is read a second time because a walk that failed to move on would write 500 over the
        // 300 typed before.
        EXPECT_DOUBLE_EQ(f.bar(1).getVarValue(CString("A")), 300);
        EXPECT_DOUBLE_EQ(f.bar(1).getVarValue(CString("B")), 500);
        EXPECT_EQ(f.view.getInPlaceEdit(), nullptr);
        // Tab after the last variable leaves the column; Enter goes round to the first one.
        if (c.last == Qt::Key_Tab) {
            EXPECT_EQ(f.table.getCurCol(), VOR_COL_SHAPE + 1);
        } else {
            EXPECT_EQ(f.table.getCurCol(), VOR_COL_SHAPE);
            ASSERT_NE(f.view.getCurEditVar(), nullptr);
            EXPECT_EQ(f.view.getCurEditVar()->m_text, CString("A"));
        }
    }
}

// Picking a shape on an empty line turns it into a bar with the picked shape and leaves the walk
// on its first variable A, with no editor open yet. On a locked line the pickers are not even
// asked, in the shape column as in the start column.
TEST(BarListView, SpaceOnAnEmptyLineAsksThePickerAndOnALockedLineDoesNot)
{
    SetupFixture f;
    FakePicker picker;
    picker.answer = varShape();
    const int emptyRow = 3;
    ASSERT_EQ(f.table.getSetupLine(emptyRow)->isNull(), 1);
    f.at(emptyRow, VOR_COL_SHAPE);
    QTest::keyClick(f.view.widget(), Qt::Key_Space);
    f.settle();
    EXPECT_EQ(picker.steelAsks, 1);
    EXPECT_EQ(f.table.getSetupLine(emptyRow)->isNull(), 0);
    EXPECT_EQ(f.bar(emptyRow).getRecordId(), varShape());
    ASSERT_NE(f.view.getCurEditVar(), nullptr);
    EXPECT_EQ(f.view.getCurEditVar()->m_text, CString("A"));
    EXPECT_EQ(f.view.getInPlaceEdit(), nullptr);

    // From here on the counts must not move: steelAsks keeps the 1 from the empty line and
    // startAsks stays 0. Comparing the stored bytes shows that the locked bar was not touched in
    // some other field either.
    f.table.getSetupLine(1)->setLock(1);
    const std::string before = barBytes(f.bar(1));
    f.at(1, VOR_COL_SHAPE);
    QTest::keyClick(f.view.widget(), Qt::Key_Space);
    f.at(1, VOR_COL_START);
    QTest::keyClick(f.view.widget(), Qt::Key_Space);
    f.settle();
    EXPECT_EQ(picker.steelAsks, 1);
    EXPECT_EQ(picker.startAsks, 0);
    EXPECT_EQ(barBytes(f.bar(1)), before);
}

// Insert on a bar line makes a new bar line that starts as the bar above it, less what the content
// options leave out.
TEST(BarListView, InsertStartsTheNewBarFromTheBarAbove)
{
    // `mask` is the set of content options switched on; the other fields are what the new bar must
    // then hold. `shape` tells whether it has the same shape as the bar above.
    struct Case
    {
        int mask;
        const char* number;
        float dn;
        const char* spacing;
        bool shape;
        int count;
        const char* remark;
    };
    // Mask 30 brings diameter, spacing and shape but no number, count or remark. Mask 255 brings
    // everything. Mask 65 brings number and count alone, so the diameter is 0 and the spacing
    // empty. A number is not copied but counted on: below bar "1" the new bar becomes "2". The
    // grade is 3 in all three cases.
    const Case cases[] = {
        {2 | 4 | 8 | 16, "", 16.0f, "150", true, 0, ""},
        {255, "2", 16.0f, "150", true, 3, "top"},
        {1 | 64, "2", 0.0f, "", false, 3, ""},
    };
    // The options are read one bit at a time and put together again as a mask: with options 1 and
    // 64 on, the result is 1 | 64 = 65. It is written back after the loop, because the setting
    // belongs to the whole program.
    int oldMask = 0;
    for (int bit = 1; bit < 256; bit <<= 1)
        oldMask |= Info_UserCustomContentIsClude(bit) ? bit : 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Info_UserCustomSetContent(c.mask);
        SetupFixture f;
        // Gives the upper bar values that a new bar would not have by itself, so a copied field
        // can be told from an empty one. Count 3 also differs from the fixture's 2.
        f.bar(1).m_jianju1 = CString("150");
        f.bar(1).setRemark(CString("top"));
        f.bar(1).setNum(3);
        // Row 2 is current, so the new line takes row 2, bar "1" is the one above it, and the old
        // bar "2" moves down to row 3.
        f.at(2, VOR_COL_NUMBER);
        QTest::keyClick(f.view.widget(), Qt::Key_Insert);
        f.settle();
        CVor_SetupTableLine* made = f.table.getSetupLine(2);
        ASSERT_TRUE(made && made->isSteelLine());
        ASSERT_EQ(made->isNull(), 0);
        CVor_Steel& bar = made->steel();
        EXPECT_EQ(bar.getSteelId(), CString(c.number));
        EXPECT_FLOAT_EQ(bar.getDN(), c.dn);
        EXPECT_EQ(bar.getGrade(), 3);
        EXPECT_EQ(bar.m_jianju1, CString(c.spacing));
        EXPECT_EQ(bar.getRecordId() == f.bar(1).getRecordId(), c.shape);
        EXPECT_EQ(bar.getNum(), c.count);
        EXPECT_EQ(bar.getRemark(), CString(c.remark));
        // The bar that was pushed down keeps its number, even when the new bar is also numbered
        // "2".
        EXPECT_EQ(f.bar(3).getSteelId(), CString("2"));
    }
    Info_UserCustomSetContent(oldMask);
}

// Presses F3 three times: for a table with a faulty bar, for the same table when the report file
// cannot be written, and for a table that passes. Just the first run may open a file.
TEST(BarListView, F3WritesTheCheckReportToTheUserFolderAndOpensIt)
{
    SetupFixture f;
    OpenedFiles opened;
    f.bar(2).setRecordId(CSteelRecordId()); // a bar without shape fails the check
    f.bar(2).setDN(0);
    // The number holds markup characters, so the report shows whether it escapes the text it takes
    // from a bar.
    f.bar(2).setSteelId(CString("<b>&"));
    const QString path = Vor_ToQString(CVor_SetupView2::checkReportPath());
    // A report left by an earlier run is removed, so what is read below was written by this key
    // press.
    QFile::remove(path);
    PromptRecorder rec;
    QTest::keyClick(f.view.widget(), Qt::Key_F3);
    f.settle();
    ASSERT_EQ(opened.files, QStringList{path});
    EXPECT_TRUE(path.startsWith(Vor_ToQString(Vor_UserDataPath())));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_TRUE(bytes.contains("<meta charset=\"UTF-8\">"));
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("检查报告")));
    // The bar's own text is escaped in the report.
    EXPECT_TRUE(bytes.contains("&lt;b&gt;&amp;"));
    EXPECT_FALSE(bytes.contains("<b>&"));
    EXPECT_TRUE(rec.prompts().empty());

    // A report that cannot be written is said, and nothing is opened.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    QTest::keyClick(f.view.widget(), Qt::Key_F3);
    f.settle();
    // Still the one file from the first run; the failed write shows up as a prompt instead.
    EXPECT_EQ(opened.files.size(), 1);
    ASSERT_EQ(rec.prompts().size(), 1u);
    // Write permission is given back so that later runs can replace the file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A table that passes only says so.
    f.bar(2).setRecordId(f.bar(1).getRecordId());
    // The missing shape and the zero diameter are both put right. The odd bar number stays, so it
    // does not count as a fault.
    f.bar(2).setDN(20);
    // Drops the prompt of the failed write, so the count of 1 below belongs to the last run.
    rec.clear();
    QTest::keyClick(f.view.widget(), Qt::Key_F3);
    f.settle();
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, CString("钢筋行数据检查通过！"));
}

// Tries three files: one that is no bar list, one with another shape unit and one that fits. The
// two refusals return 0 and leave the bars as they were; the last returns 1 and adds its bar at
// the end.
TEST(BarListView, ImportSaysWhatItCannotReadAndRefusesAnotherShapeUnit)
{
    SetupFixture f;
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.pld"));
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a bar list");
    }
    PromptRecorder rec;
    rec.answerFile(Vor_FromQString(bad));
    EXPECT_EQ(f.view.importFrom(), 0);
    // Two prompts are recorded: the question for the file, which the recorder answers, and then
    // the message. That is why the message is looked for at index 1.
    ASSERT_EQ(rec.prompts().size(), 2u);
    EXPECT_EQ(rec.prompts()[1].kind, PromptRecorder::MessagePrompt);
    EXPECT_TRUE(Vor_ToQString(rec.prompts()[1].text).contains(QStringLiteral("无法读取")));

    CVor_SetupTable other;
    emptyTable(other);
    addBar(other, {"9"});
    const QString good = dir.filePath(QStringLiteral("other.pld"));
    const int unit = f.table.m_units[VOR_COL_SHAPE];
    // Picks a unit that surely differs: 0 becomes 1 and anything else becomes 0.
    other.m_units[VOR_COL_SHAPE] = unit == 0 ? 1 : 0;
    ASSERT_EQ(other.SaveFile(Vor_FromQString(dir.filePath(QStringLiteral("unit.pld")))), 1);
    // The unit is set back before the second save, so the two files differ in the shape unit alone
    // and the refusal can have no other cause.
    other.m_units[VOR_COL_SHAPE] = unit;
    ASSERT_EQ(other.SaveFile(Vor_FromQString(good)), 1);
    rec.clear();
    rec.answerFile(Vor_FromQString(dir.filePath(QStringLiteral("unit.pld"))));
    EXPECT_EQ(f.view.importFrom(), 0);
    ASSERT_EQ(rec.prompts().size(), 2u);
    EXPECT_EQ(rec.prompts()[1].text, CString("导入的表格与本表钢筋形状单位不一致，无法导入！"));
    EXPECT_EQ(content(f.table), (std::vector<std::string>{"1", "2"}));

    rec.clear();
    rec.answerFile(Vor_FromQString(good));
    EXPECT_EQ(f.view.importFrom(), 1);
    EXPECT_EQ(content(f.table), (std::vector<std::string>{"1", "2", "9"}));
    EXPECT_TRUE(f.doc.IsModified());
}

TEST(BarListView, F12InsertsOneElementLine)
{
    SetupFixture f;
    CVor_TableViewBase::setCalculatorPath(CString());
    f.at(2, VOR_COL_NUMBER);
    // Counts the element lines of the whole table, so a second line inserted by the same key press
    // would be noticed wherever it stands.
    auto elements = [&] {
        int n = 0;
        for (auto* l : f.table.getLines())
            n += static_cast<CVor_SetupTableLine*>(l)->isElementLine();
        return n;
    };
    const int notices = f.frame.notices;
    QTest::keyClick(f.view.widget(), Qt::Key_F12);
    f.settle();
    EXPECT_EQ(elements(), 1);
    EXPECT_TRUE(f.table.getSetupLine(2)->isElementLine());
    EXPECT_GT(f.frame.notices, notices);
    EXPECT_TRUE(f.doc.IsModified());
}

// Compares stored bytes after the undo, so a field changed along with the count would show up as
// well. The bar is fetched again for each check, so no reference is held across undo or redo.
TEST(BarListView, UndoAfterAnEditRestoresTheBar)
{
    SetupFixture f;
    const std::string before = barBytes(f.bar(1));
    f.at(1, VOR_COL_PERMEMBER);
    f.type("17");
    QTest::keyClick(f.focus(), Qt::Key_Return);
    f.settle();
    ASSERT_EQ(f.bar(1).getNum(), 17);
    f.view.doUndo();
    EXPECT_EQ(barBytes(f.bar(1)), before);
    f.view.doRedo();
    EXPECT_EQ(f.bar(1).getNum(), 17);
}

TEST(BarListView, AClickSendsTheFrameNotice)
{
    SetupFixture f;
    // Renders the view once before a cell is asked for its position.
    f.view.widget()->grab();
    const int notices = f.frame.notices;
    CRect r = f.table.getRect(2, VOR_COL_REMARK);
    // The cell rectangle is in logical units while a mouse click needs pixels. The click goes to
    // the middle: edges at 100 and 200 give 150.
    f.view.LPtoDP(r);
    QTest::mouseClick(f.view.widget(), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    f.settle();
    EXPECT_GT(f.frame.notices, notices);
    EXPECT_EQ(f.table.getCurRow(), 2);
}

// ---- the find and replace dialog ----

namespace {
// Adds the handling of the dialog to the bar list fixture. Controls are reached by number and
// clicked, so the tests go through the dialog's own slots.
struct SearchFixture : SetupFixture
{
    // The cursor is put on the number of row 1 first, because the dialog takes its search field
    // and text from the current cell. Mode 0 opens find, any other mode replace. The result is
    // null when no such dialog is open, so callers assert on it.
    CVor_SearchDlg* open(int mode)
    {
        at(1, VOR_COL_NUMBER);
        // Ctrl+F and Ctrl+H type the control characters 6 and 8, as a keyboard does.
        QTest::sendKeyEvent(QTest::Click, view.widget(), mode ? Qt::Key_H : Qt::Key_F,
                            QString(QChar(mode ? 8 : 6)), Qt::ControlModifier);
        settle();
        return dynamic_cast<CVor_SearchDlg*>(view.getSearchDlg());
    }
    // The dialog names each control "c" plus its id, so id 1 is found as "c1". An unknown id or a
    // wrong type gives null, and the helpers below use the result unchecked.
    template <class T> T* control(CVor_SearchDlg* d, int id)
    {
        return d->GetSafeHwnd()->findChild<T*>(QStringLiteral("c%1").arg(id));
    }
    void click(CVor_SearchDlg* d, int id)
    {
        QTest::mouseClick(control<QPushButton>(d, id), Qt::LeftButton);
        settle();
    }
    // The field number is used directly as the index in the field list. The texts are set as
    // edited text, so they need not be entries of the lists. Leaving out `replace` clears the
    // replace box.
    void setFind(CVor_SearchDlg* d, unsigned field, const QString& text, const QString& replace = QString())
    {
        control<QComboBox>(d, CVor_SearchDlg::IDC_FIELD)->setCurrentIndex(int(field));
        control<QComboBox>(d, CVor_SearchDlg::IDC_FIND)->setEditText(text);
        control<QComboBox>(d, CVor_SearchDlg::IDC_REPLACE)->setEditText(replace);
    }
};
} // namespace

// Searching for "1" must find "1" and "12" but not "2", so hits are cells that contain the text.
TEST(BarListSearchDialog, OpensOnTheCurrentCellAndListsHits)
{
    SearchFixture f;
    CVor_SetupTableLine* twelve = addBar(f.table, {"12", 2000, 16.0f, 3, 4});
    // The line is taken out before it goes in again, so the table does not hold the same pointer
    // twice. Index 2 is row 3, right after the two fixture bars; the page is then set again for
    // the new order.
    f.table.takeLine(f.table.indexOfLine(twelve));
    f.table.insertLine(2, twelve);
    f.table.setPageTo(1, 1);
    CVor_SearchDlg* d = f.open(0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->GetSafeHwnd()->isVisible());
    EXPECT_EQ(d->field(), 1u);
    EXPECT_EQ(d->findText(), CString("1"));
    EXPECT_FALSE(f.control<QPushButton>(d, CVor_SearchDlg::IDC_REPLACEALL)->isVisible());
    f.click(d, CVor_SearchDlg::IDC_FINDALL);
    auto* list = f.control<QListWidget>(d, CVor_SearchDlg::IDC_RESULTS);
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("1、第1页，第1行——钢筋编号：1。")));
    d->GetSafeHwnd()->grab().save(pngDir() + QStringLiteral("/dialog-4028.png"));
    // Find next from the first hit goes to the second, then finds nothing (no wrap).
    f.table.setCurRow(1);
    f.click(d, CVor_SearchDlg::IDC_FINDNEXT);
    // Lines are indexed from 0 and rows from 1, so the hit at index 2 is row 3. Row 2 is passed
    // over because "2" does not match.
    EXPECT_EQ(d->currentHit(), f.table.getLines()[2]);
    EXPECT_EQ(f.table.getCurRow(), 3);
    f.click(d, CVor_SearchDlg::IDC_FINDNEXT);
    EXPECT_EQ(d->currentHit(), nullptr);
    // Closing forgets the dialog.
    f.click(d, 1);
    EXPECT_EQ(f.view.getSearchDlg(), nullptr);
}

TEST(BarListSearchDialog, ReplaceAllWorksOnListedUnlockedHitsOnly)
{
    SearchFixture f;
    CVor_SearchDlg* d = f.open(1);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(f.control<QPushButton>(d, CVor_SearchDlg::IDC_REPLACEALL)->isVisible());
    // Nothing listed: nothing replaced.
    f.setFind(d, 6, QStringLiteral("2"), QStringLiteral("5"));
    // Taken as a base line: replacing nothing must not leave an empty undo step, and replacing
    // several hits must add exactly one.
    const int undos = f.table.getUndoStore().undoCount();
    f.click(d, CVor_SearchDlg::IDC_REPLACEALL);
    EXPECT_EQ(d->lastReplaced(), 0);
    EXPECT_EQ(f.bar(1).getNum(), 2);
    EXPECT_EQ(f.table.getUndoStore().undoCount(), undos);

    // Both bars now have count 2 and match, but the second is locked. So two lines are listed and
    // one is replaced: bar 1 gets 5 and bar 2 keeps 2.
    f.bar(2).setNum(2);
    f.table.getSetupLine(2)->setLock(1);
    f.click(d, CVor_SearchDlg::IDC_FINDALL);
    ASSERT_EQ(d->entries().size(), 2u);
    f.click(d, CVor_SearchDlg::IDC_REPLACEALL);
    EXPECT_EQ(d->lastReplaced(), 1);
    EXPECT_EQ(f.bar(1).getNum(), 5);
    EXPECT_EQ(f.bar(2).getNum(), 2);
    EXPECT_EQ(f.table.getUndoStore().undoCount(), undos + 1);
    // The locked line still matches and stays listed.
    ASSERT_EQ(d->entries().size(), 1u);
    EXPECT_EQ(d->entries()[0], f.table.getLines()[1]);
    EXPECT_TRUE(f.doc.IsModified());
}

