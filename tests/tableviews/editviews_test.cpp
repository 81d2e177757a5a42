// The editing views of the detailed processing list and of the quantity list, and the bar tag view,
// driven offscreen as a user would: clicks, typing, keys, the row-kind list, the shape pick through
// a fake picker, the check report and the imports.
#include "liaopaiview.h"
#include "armix.h"
#include "processeditview.h"
#include "slview.h"

#include "../model/armix_util.h"
#include "afxdoc.h"
#include "barlist/setuptable.h"
#include "export/exportcommon.h"
#include "folders.h"
#include "inplaceedit.h"
#include "process/liaopaitable.h"
#include "process/processtable.h"
#include "promptrecorder.h"
#include "quantity/sltable.h"
#include "SetrixInfo.h"
#include "shapepicker.h"
#include "steelspec.h"
#include "tableeditdlg.h"
#include "variable.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using bartest::addShape;
using bartest::side;

const CSteelRecordId kStraight(94, 1);
// Differs from kStraight in the second number alone, which is why the pick test compares subId.
const CSteelRecordId kPicked(94, 2);

// Stands in for the shape dialog. An answer of 1 is OK and writes kPicked to the caller's id; with
// 2, a cancel, the id is left as it was. The call counter lets a test tell a cancelled pick from
// one that was never asked for.
class FakePicker : public CVor_ShapePicker
{
public:
    int answer = 2;
    int calls = 0;
    int pickSteel(CSteelRecordId* id) override
    {
        ++calls;
        if (answer == 1)
            *id = kPicked;
        return answer;
    }
    int pickStart(CSteelRecordId*) override { return 2; }
};

// The window of a document: the end of an in-place edit placed in it goes to the view.
class DocWindow : public CWnd
{
public:
    int notices = 0;
    CVor_TableViewBase* view = nullptr;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        // The view's notices are counted and end here, so a test can tell that an edit was
        // announced.
        if (m == VOR_WM_TABLENOTICE) {
            ++notices;
            return 0;
        }
        // An end without text, as after Esc, is not passed on as an edit and goes to the base
        // class. The view pointer is null until Host sets it, so notifications during window
        // creation fall through as well.
        if (m == WM_NOTIFY && view) {
            const auto* info = reinterpret_cast<const CVor_EditEndInfo*>(l);
            if (info && info->hdr.code == VOR_EDIT_END_CODE && info->text) {
                // The text is built from pointer and length, and the row and column come from the
                // editor, so the edit lands in the cell the box was opened for even if the current
                // cell has moved.
                view->EndCellEdit(info->row, info->col, CString(info->text, info->textLen));
                return 0;
            }
        }
        return CWnd::WindowProc(m, w, l);
    }
};

QString pngPath(const char* name)
{
    const QString dir = QStringLiteral(KORVO_BINARY_DIR "/tables-png");
    // mkpath() also succeeds when the folder exists, so each test can ask for its picture without
    // any set-up.
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QLatin1String(name);
}

template <class V>
class Painting : public V
{
public:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        // WM_PAINT is answered here by calling OnDraw() with a paint DC, in place of the paint
        // handling of V. The other messages reach V unchanged.
        if (m == WM_PAINT) {
            CPaintDC dc(this);
            this->OnDraw(&dc);
            return 0;
        }
        return V::WindowProc(m, w, l);
    }
};

struct ModeGuard
{
    // Saved on construction and restored by the destructor, also when an ASSERT ends the test
    // early.
    int edit = Info_GetUserCustomTableEditMode();
    ~ModeGuard() { Info_SetUserCustomTableEditMode(edit); }
};

// A document window holding a pane holding the view, the table on page 1.
template <class V, class T>
struct Host
{
    // Builds the windows from the outside in, since each needs its parent. The view gets its
    // document, its place in doc and the table before the first paint. The table is held by
    // reference and must outlive the host, so tests declare it first.
    explicit Host(T& t) : table(t)
    {
        doc.Create(nullptr, "doc", WS_VISIBLE, CRect(0, 0, 1000, 1300), nullptr, 0);
        pane.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 1300), &doc, 1);
        view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 1300), &pane, 1);
        view.SetDocument(&document);
        doc.view = &view;
        table.setReadOnly(0);
        table.setPageTo(1, 1);
        view.setTable(&table);
        doc.widget()->activateWindow();
        (void)QTest::qWaitForWindowActive(doc.widget());
        paint();
    }
    // grab() renders the widget into a pixmap at once, so the drawing code runs even when the
    // platform sends no paint event. The picture itself is thrown away.
    void paint()
    {
        (void)view.widget()->grab();
        settle();
    }
    static void settle()
    {
        // Deferred deletions are not part of processEvents() here. Without the second call an
        // ended editor could still be around when a test checks that it has gone.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QPoint cell(int row, int col)
    {
        // getRect() gives logical coordinates and the mouse needs device ones. The mapping may
        // turn an axis round, so the rectangle is normalized after the conversion and then its
        // centre is taken.
        CRect r = table.getRect(row, col);
        view.LPtoDP(r);
        r.NormalizeRect();
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Makes the cell current with one click.
    void select(int row, int col)
    {
        // A cell has to be current before keys or a second click act on it. The repaint brings the
        // view up to date for the next step.
        QTest::mouseClick(view.widget(), Qt::LeftButton, {}, cell(row, col));
        settle();
        paint();
    }
    // Types the text into the current cell: the first character opens the box, the others go to it,
    // Enter ends it.
    void type(const QString& text)
    {
        // The first character goes to the view itself and must be Latin-1, because it is sent as a
        // char. For "9.2" the view receives 9, and the box that opens gets ".2" and Enter.
        QTest::keyClick(view.widget(), text.at(0).toLatin1());
        settle();
        // The editor is found through the keyboard focus, so this works for any kind of box. If
        // the focus is still on the view, no editor was opened. A failed ASSERT leaves type() but
        // not the calling test.
        QWidget* box = QApplication::focusWidget();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box, view.widget());
        if (text.size() > 1)
            QTest::keyClicks(box, text.mid(1));
        QTest::keyClick(box, Qt::Key_Return);
        settle();
        paint();
    }

    // Members are destroyed in reverse order: the view goes before its pane, the pane before the
    // window, and the document last, after the view that points to it.
    CDocument document;
    DocWindow doc;
    CWnd pane;
    Painting<V> view;
    T& table;
};

class EditViews : public bartest::BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        // Both shapes are a single horizontal side with one variable L, from (150, 150) to (1350,
        // 150). They are registered before any bar refers to them.
        CVor_ModelRecord* r = addShape(kStraight, {side("L")}, {{"L", 1000}});
        r->m_sides[0]->m_start.set(150, 150);
        r->m_sides[0]->m_end.set(1350, 150);
        CVor_ModelRecord* p = addShape(kPicked, {side("L")}, {{"L", 2000}});
        p->m_sides[0]->m_start.set(150, 150);
        p->m_sides[0]->m_end.set(1350, 150);
        // The picker is a global hook. The one found here is kept for TearDown().
        m_previous = Kurvel_SetShapePicker(&m_picker);
    }
    void TearDown() override
    {
        // Put back before the fixture goes, because the hook would otherwise point to a destroyed
        // m_picker.
        Kurvel_SetShapePicker(m_previous);
        BarTest::TearDown();
    }

    static CVor_ProcessSteel bar(const char* number)
    {
        CVor_ProcessSteel b;
        b.setRecordId(kStraight);
        b.setSteel(3, 16.0f, 0);
        // Automatic length is switched off before the length is set, so the bar carries the fixed
        // 3000 and not a length worked out from its shape.
        b.setAutoLength(0);
        b.setLength(3000);
        b.setNum(2);
        b.setSteelId(CString(number));
        b.setNull(0);
        return b;
    }

    // Rows: 1 project "一号楼", 2 element "KL1", 3 bar "1", 4 and later empty bar lines.
    static void fillProcess(CVor_ProcessTable& t)
    {
        auto* project = new CVor_ProcessTableEditLine(VOR_PEDIT_PROJECT);
        project->setNull(0);
        // A heading is itself filled but has no bar, hence null 0 together with steel-null 1.
        project->setSteelNull(1);
        project->setProject(CString("一号楼"));
        t.addLine(project);
        auto* element = new CVor_ProcessTableEditLine(VOR_PEDIT_ELEMENT);
        element->setNull(0);
        element->setSteelNull(1);
        element->setEle(CString("KL1"));
        t.addLine(element);
        CVor_ProcessSteel b = bar("1");
        t.Add(&b);
        t.regenData();
        // Records the filled list as a state of its own, so that later changes are counted from
        // here.
        t.AddUndo();
    }

    static CVor_ProcessTableEditLine* processLine(CVor_ProcessTable& t, int row)
    {
        // The cast is unchecked: the row must exist and belong to a processing list. Rows count
        // from 1.
        return static_cast<CVor_ProcessTableEditLine*>(t.getLine(row));
    }

    FakePicker m_picker;
    CVor_ShapePicker* m_previous = nullptr;
};

TEST_F(EditViews, ProcessListCountsSpecificationAndShapePick)
{
    CVor_ProcessTable t;
    fillProcess(t);
    Host<CVor_ProcessTableEditView, CVor_ProcessTable> h(t);
    EXPECT_EQ(h.view.getViewType(), 3);
    CVor_ProcessSteel* b = processLine(t, 3)->getProcessSteel();

    struct Case
    {
        const char* typed;
        int group;
        int count;
    };
    // The cases run on one bar and build on each other. "2.5/10.3" gives group 2 and count 11: the
    // group drops its fraction and the count goes up. A plain number leaves the group at 2. "9.2"
    // goes down to 9 and "9.3" up to 10, so the count does not follow ordinary rounding.
    for (const Case& c : {Case{"2.5/10.3", 2, 11}, Case{"9.2", 2, 9}, Case{"9.3", 2, 10}}) {
        h.select(3, 5);
        h.type(QString::fromLatin1(c.typed));
        EXPECT_EQ(b->getNum(), c.count) << c.typed;
        EXPECT_EQ(b->getMultiGroup(), c.group) << c.typed;
    }
    EXPECT_GT(h.doc.notices, 0);
    EXPECT_TRUE(h.document.IsModified());

    // "4/20" sets grade and diameter; letters are refused with the message.
    int grade = 0;
    float d = 0;
    // The expected grade comes from the parser itself, so the test does not repeat its mapping
    // from the typed 4 to a grade.
    ASSERT_EQ(Steel_ParseInput(CString("4/20"), grade, d), 1);
    // The bar starts from another grade and diameter, so the values found afterwards must come
    // from the typed text.
    b->setSteel(1, 12.0f, 0);
    h.select(3, 2);
    h.type(QStringLiteral("4/20"));
    EXPECT_EQ(b->getGrade(), grade);
    EXPECT_EQ(b->getDN(), 20.0f);
    {
        PromptRecorder rec;
        rec.answerMessage(IDOK);
        // The change count is taken just before the bad input. A refusal must neither alter the
        // bar nor add a change.
        const auto changes = t.changeCount();
        h.type(QStringLiteral("xyz"));
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(rec.prompts()[0].text, Steel_BadInputMessage(CString("xyz")));
        EXPECT_EQ(b->getGrade(), grade);
        EXPECT_EQ(t.changeCount(), changes);
    }

    // Space on the shape cell of an empty bar line asks the picker; a cancel changes nothing.
    auto* empty = processLine(t, 4);
    // Row 4 must start as an unused bar line, otherwise the checks on isNull() below would show
    // nothing.
    ASSERT_TRUE(empty->isSteelLine());
    ASSERT_TRUE(empty->isNull());
    h.select(4, 3);
    const auto changes = t.changeCount();
    m_picker.answer = 2;
    QTest::keyClick(h.view.widget(), Qt::Key_Space);
    h.settle();
    EXPECT_EQ(m_picker.calls, 1);
    EXPECT_TRUE(empty->isNull());
    EXPECT_EQ(t.changeCount(), changes);
    // An OK gives the bar its shape and makes the line a bar of the list.
    m_picker.answer = 1;
    QTest::keyClick(h.view.widget(), Qt::Key_Space);
    h.settle();
    EXPECT_EQ(m_picker.calls, 2);
    EXPECT_EQ(empty->getProcessSteel()->getRecordId().subId, kPicked.subId);
    EXPECT_FALSE(empty->isNull());
    // The pick counts as one change, although it both sets the shape and turns the empty line into
    // a bar.
    EXPECT_EQ(t.changeCount(), changes + 1);
    // A double click on a shape cell picks too.
    QTest::mouseDClick(h.view.widget(), Qt::LeftButton, {}, h.cell(3, 3));
    h.settle();
    EXPECT_EQ(m_picker.calls, 3);
    EXPECT_TRUE(h.view.widget()->grab().toImage().save(pngPath("process-edit-view.png")));
}

TEST_F(EditViews, ProcessListHeadingsAndTheRowKindList)
{
    CVor_ProcessTable t;
    fillProcess(t);
    Host<CVor_ProcessTableEditView, CVor_ProcessTable> h(t);

    // Typing into column 0 of a heading edits its text, but only a row-kind name is taken.
    h.select(2, 0);
    // The count is read after the click, so selecting the cell cannot disturb the comparison.
    const auto changes = t.changeCount();
    h.type(QStringLiteral("KL9"));
    auto* element = processLine(t, 2);
    EXPECT_EQ(element->getType(), unsigned(VOR_PEDIT_ELEMENT));
    EXPECT_EQ(element->getEle(), "KL1");
    EXPECT_EQ(t.changeCount(), changes);
    // Column 1 of a heading takes the text.
    h.select(2, 1);
    h.type(QStringLiteral("KL2"));
    EXPECT_EQ(element->getEle(), "KL2");

    // Enter on column 0 of an empty bar line opens the row-kind list; choosing "构件类型" makes it
    // an element-type line.
    h.select(4, 0);
    QTest::keyClick(h.view.widget(), Qt::Key_Return);
    h.settle();
    // The view hands out the list as a general window pointer. The dynamic cast checks that a
    // row-kind list was opened and not a text box.
    auto* list = dynamic_cast<CVor_InPlaceList*>(h.view.getInPlaceList());
    ASSERT_NE(list, nullptr);
    auto* box = qobject_cast<QComboBox*>(list->widget());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemText(2), QStringLiteral(u"构件类型"));
    box->setCurrentIndex(2);
    // Setting the index does not finish the edit. endEdit() commits the choice, as leaving the
    // list would.
    list->endEdit();
    h.settle();
    EXPECT_EQ(processLine(t, 4)->getType(), unsigned(VOR_PEDIT_ELETYPE));

    // Tab moves to the next column.
    h.select(3, 1);
    // No editor is open at this point, so Tab acts on the view: the current column goes from 1 to
    // 2 and no box appears.
    QTest::keyClick(h.view.widget(), Qt::Key_Tab);
    h.settle();
    EXPECT_EQ(t.getCurCol(), 2);
    EXPECT_EQ(h.view.getInPlaceEdit(), nullptr);

    // A header field edited in the edit dialog is taken.
    ModeGuard keep;
    Info_SetUserCustomTableEditMode(0);
    t.m_varHead1.m_varType = VOR_VAR_TEXT;
    // The field has just been made a text field, so the page is painted again before an edit is
    // opened on it.
    h.paint();
    h.view.EditoutSideVar(VOR_ROW_FIELD, 1, CPoint(), &h.doc);
    CVor_TableEditDlg* dlg = h.view.getCellEditDlg();
    ASSERT_NE(dlg, nullptr);
    dlg->edit().SetWindowText("二号楼");
    dlg->endEdit();
    h.settle();
    // The 1 passed as column to EditoutSideVar() led to m_varHead1, and the text was stored as its
    // formula.
    EXPECT_EQ(t.m_varHead1.m_formula, "二号楼");
    EXPECT_EQ(h.view.getCellEditDlg(), nullptr);
}

TEST_F(EditViews, ProcessListCheckReport)
{
    QTemporaryDir dir;
    CString opened;
    const CVor_FileOpener previous = Vor_SetExportOpener([&](const QString& p) {
        opened = Vor_FromQString(p);
        return true;
    });
    CVor_ProcessTable t;
    fillProcess(t);
    Host<CVor_ProcessTableEditView, CVor_ProcessTable> h(t);
    // A report left by an earlier run would spoil the check that a list without findings writes no
    // file.
    QFile::remove(Vor_ToQString(CVor_ProcessTableEditView::reportPath()));
    {
        PromptRecorder rec;
        rec.answerMessage(IDOK);
        h.view.checkTable();
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(rec.prompts()[0].text, "表单检查通过！");
        EXPECT_FALSE(QFile::exists(Vor_ToQString(CVor_ProcessTableEditView::reportPath())));
    }
    // A bar without grade is a finding: the report goes to the user's data folder and opens.
    processLine(t, 3)->getProcessSteel()->m_grade = 0;
    {
        PromptRecorder rec;
        h.view.checkTable();
        EXPECT_TRUE(rec.prompts().empty());
        EXPECT_EQ(opened, CVor_ProcessTableEditView::reportPath());
        // Find() returning 0 means that the path begins with the user's data folder, not just that
        // it contains it.
        EXPECT_TRUE(opened.Find(Vor_UserDataPath()) == 0);
        QFile f(Vor_ToQString(opened));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.contains("charset=GBK"));
        // The closing tags at the very end show that the report was written to its last line.
        EXPECT_TRUE(bytes.endsWith("\n</BODY>\n</HTML>"));
    }
    // A report that cannot be written is said, and nothing opens.
    opened.Empty();
    QFile::remove(Vor_ToQString(CVor_ProcessTableEditView::reportPath()));
    // A folder with the report's name takes its place, so opening the file for writing fails
    // whatever rights the user has.
    QDir().mkpath(Vor_ToQString(CVor_ProcessTableEditView::reportPath()));
    {
        PromptRecorder rec;
        rec.answerMessage(IDOK);
        h.view.checkTable();
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_NE(rec.prompts()[0].text.Find("无法写入检查报告"), -1);
        EXPECT_TRUE(opened.IsEmpty());
    }
    QDir(Vor_ToQString(CVor_ProcessTableEditView::reportPath())).removeRecursively();
    Vor_SetExportOpener(previous);
}

TEST_F(EditViews, ProcessListImports)
{
    QTemporaryDir dir;
    CVor_ProcessTable other;
    CVor_ProcessSteel b = bar("7");
    other.Add(&b);
    const CString good = Vor_FromQString(dir.filePath(QStringLiteral("good.jgd")));
    ASSERT_EQ(other.SaveFile(good), 1);
    // The same table is saved twice. The good file is written before the shape unit changes, so
    // the two files differ in their unit and not in their bars.
    other.m_units[3] = 1;
    const CString cm = Vor_FromQString(dir.filePath(QStringLiteral("cm.jgd")));
    ASSERT_EQ(other.SaveFile(cm), 1);
    const CString junk = Vor_FromQString(dir.filePath(QStringLiteral("junk.jgd")));
    QFile f(Vor_ToQString(junk));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a list");
    f.close();

    CVor_ProcessTable t;
    fillProcess(t);
    Host<CVor_ProcessTableEditView, CVor_ProcessTable> h(t);
    const int lines = t.getLineCount();
    struct Case
    {
        CString path;
        const char* message; // null: imported
    };
    // Each refusal takes two prompts, the file choice and then the message, and must leave the
    // line count as it was.
    for (const Case& c : {Case{cm, "两个加工单钢筋形状单位不一致，无法导入！"}, Case{junk, "无法读取文件"}}) {
        PromptRecorder rec;
        rec.answerFile(c.path);
        rec.answerMessage(IDOK);
        h.view.importSteelFromProcess();
        ASSERT_EQ(rec.prompts().size(), 2u);
        EXPECT_EQ(rec.prompts()[0].filter, "钢筋加工明细单(*.jgd)|*.jgd||");
        EXPECT_NE(rec.prompts()[1].text.Find(c.message), -1);
        EXPECT_EQ(t.getLineCount(), lines);
    }
    PromptRecorder rec;
    // No message answer is prepared here, because an import that works has nothing to say.
    rec.answerFile(good);
    h.view.importSteelFromProcess();
    bool found = false;
    for (CVor_TableBaseLine* l : t.getLines()) {
        auto* e = static_cast<CVor_ProcessTableEditLine*>(l);
        // The bar is looked for on every line, so the test does not depend on where the import
        // inserts it. The line kind is tested before its bar is read.
        found = found || (e->isSteelLine() && e->getProcessSteel()->getSteelId() == "7");
    }
    EXPECT_TRUE(found);
}

// ---- the quantity list ----

class QuantityView : public EditViews
{
protected:
    // Rows: 1 element "KL1" of 1, 2 bar "1", then empty bar lines.
    static void fillSL(CVor_SLTable& t)
    {
        auto* element = new CVor_SLTableLine(VOR_SL_ELEMENT);
        element->setElement(CString("KL1"));
        t.addLine(element);
        auto* line = new CVor_SLTableLine(VOR_SL_STEEL);
        CVor_ProcessSteel b = bar("1");
        line->setSteel(&b);
        t.addLine(line);
        t.AddUndo();
    }
    static CVor_SLTableLine* slLine(CVor_SLTable& t, int row) { return static_cast<CVor_SLTableLine*>(t.getLine(row)); }
};

TEST_F(QuantityView, CountsElementCountAndColumnsWithoutEditor)
{
    ModeGuard keep;
    // Mode 1 edits in a box in the window. The edit dialog belongs to mode 0.
    Info_SetUserCustomTableEditMode(1);
    CVor_SLTable t;
    fillSL(t);
    Host<CVor_SLTableView, CVor_SLTable> h(t);
    EXPECT_EQ(h.view.getViewType(), 2);
    CVor_Armix* b = slLine(t, 2)->getSteel();
    h.select(2, 5);
    h.type(QStringLiteral("2.5/10.3"));
    // The same text gives group 3 here but 2 in the processing list: this list takes 2.5 up, the
    // other cuts it off. The count is 11 in both.
    EXPECT_EQ(b->getMultiGroup(), 3);
    EXPECT_EQ(b->getNum(), 11);
    h.select(1, 6);
    h.type(QStringLiteral("12.9"));
    // The element count drops its fraction, so 12.9 becomes 12 and not 13.
    EXPECT_EQ(slLine(t, 1)->getEleNum(), 12);
    EXPECT_TRUE(h.view.widget()->grab().toImage().save(pngPath("quantity-edit-view.png")));
    // The total length opens no editor.
    h.select(2, 7);
    QTest::keyClick(h.view.widget(), Qt::Key_Return);
    h.settle();
    EXPECT_EQ(h.view.getInPlaceEdit(), nullptr);
    EXPECT_EQ(h.view.getCellEditDlg(), nullptr);
    // A row-kind text other than the two names alters nothing.
    t.setModified(0);
    // Called directly, past any editor, since the row-kind list would not offer this text.
    h.view.EndCellEdit(1, 0, CString("工程行"));
    EXPECT_EQ(slLine(t, 1)->getKind(), unsigned(VOR_SL_ELEMENT));
    EXPECT_EQ(t.isModified(), 0);
}

TEST_F(QuantityView, EditModeChoosesDialogOrBoxInTheDocumentWindow)
{
    ModeGuard keep;
    CVor_SLTable t;
    fillSL(t);
    Host<CVor_SLTableView, CVor_SLTable> h(t);
    // The mode is switched twice on one living view, which shows that it is read for each edit and
    // not once at the start.
    Info_SetUserCustomTableEditMode(0);
    h.select(2, 1);
    QTest::keyClick(h.view.widget(), Qt::Key_Return);
    h.settle();
    ASSERT_NE(h.view.getCellEditDlg(), nullptr);
    EXPECT_EQ(h.view.getCellEditDlg()->getRecordType(), 1);
    h.view.getCellEditDlg()->edit().SetWindowText("B9");
    h.view.getCellEditDlg()->endEdit();
    h.settle();
    EXPECT_EQ(slLine(t, 2)->getSteel()->getSteelId(), "B9");

    Info_SetUserCustomTableEditMode(1);
    h.select(2, 1);
    QTest::keyClick(h.view.widget(), Qt::Key_Return);
    h.settle();
    auto* edit = dynamic_cast<CVor_InPlaceedit*>(h.view.getInPlaceEdit());
    ASSERT_NE(edit, nullptr);
    // The box is a child of the document window and not of the view. Its end notification
    // therefore arrives in DocWindow, which passes it to EndCellEdit(). Without that step the text
    // would be lost.
    EXPECT_EQ(edit->GetParent(), &h.doc);
    edit->SetWindowText("B10");
    QTest::keyClick(edit->widget(), Qt::Key_Return);
    h.settle();
    EXPECT_EQ(slLine(t, 2)->getSteel()->getSteelId(), "B10");
}

TEST_F(QuantityView, ImportOfAnotherShapeUnitIsRefused)
{
    QTemporaryDir dir;
    CVor_SLTable other;
    fillSL(other);
    // Index 3 holds the shape unit here, as in the processing list; the bar list keeps it at index
    // 4. The unit is changed before saving so that it is in the file.
    other.m_units[3] = 2;
    const CString path = Vor_FromQString(dir.filePath(QStringLiteral("m.ylb")));
    ASSERT_EQ(other.SaveFile(path), 1);
    CVor_SLTable t;
    fillSL(t);
    Host<CVor_SLTableView, CVor_SLTable> h(t);
    const int lines = t.getLineCount();
    PromptRecorder rec;
    rec.answerFile(path);
    rec.answerMessage(IDOK);
    h.view.importSteelFromSL();
    ASSERT_EQ(rec.prompts().size(), 2u);
    EXPECT_EQ(rec.prompts()[0].filter, "钢筋用量明细表(*.ylb)|*.ylb||");
    EXPECT_EQ(rec.prompts()[1].text, "两个钢筋用量明细表钢筋形状单位不一致，无法导入！");
    // The unit is compared before any line is inserted, so a refusal leaves the list at its old
    // length.
    EXPECT_EQ(t.getLineCount(), lines);
}

// ---- the tag view ----

TEST_F(EditViews, TagViewRebuildsOnlyAfterTheListChanged)
{
    CVor_ProcessTable t;
    fillProcess(t);
    // Host sets the page of the sheet it shows. The source list is not shown by any view here, so
    // its page is set by hand.
    t.setPageTo(1, 1);
    CVor_LiaoPaiTable sheet;
    Host<CVor_LiaoPaiView, CVor_LiaoPaiTable> h(sheet);
    EXPECT_EQ(h.view.getViewType(), 4);
    h.view.setTagSource(&t);
    h.paint();
    ASSERT_FALSE(sheet.getStore().empty());
    const CVor_LiaoPaiTableLine* first = &sheet.getStore().front();
    h.paint();
    // Tags that were not rebuilt keep their place in memory, so an unchanged address of the first
    // one stands for an unchanged store.
    EXPECT_EQ(&sheet.getStore().front(), first);
    // An edit of the list is seen at the next paint.
    processLine(t, 3)->getProcessSteel()->setSteelId(CString("X"));
    // The bar was altered directly, without the view. AddUndo() records this as a change of the
    // list, which the tag view notices at its next paint.
    t.AddUndo();
    h.paint();
    bool renamed = false;
    // Text 6 of a tag holds the bar number. The size is tested first because a tag may have fewer
    // texts.
    for (const CVor_LiaoPaiTableLine& tag : sheet.getStore())
        renamed = renamed || (tag.m_texts.GetSize() > 6 && tag.m_texts[6] == "X");
    EXPECT_TRUE(renamed);
    // A click on a card makes it current.
    CRect cardRect = sheet.getForm()->GetCellRect(0, 1);
    // The card rectangle is logical, so it is converted and normalized before its centre is used
    // for the click.
    h.view.LPtoDP(cardRect);
    cardRect.NormalizeRect();
    QTest::mouseClick(h.view.widget(), Qt::LeftButton, {}, QPoint(cardRect.CenterPoint().x, cardRect.CenterPoint().y));
    h.settle();
    EXPECT_EQ(sheet.getCurRow(), 1);
    EXPECT_TRUE(h.view.widget()->grab().toImage().save(pngPath("tag-view.png")));
}

} // namespace

namespace {

TEST_F(EditViews, ShapeVariableEditedOnItsLabel)
{
    CVor_ProcessTable t;
    fillProcess(t);
    t.setPageTo(1, 1);
    CVor_ProcessSteel* b = processLine(t, 3)->getProcessSteel();
    // A bar with several values, in a group of 4, can carry a start and an end value for L. The
    // last case below switches this off.
    b->setMultiVal(1);
    b->setMultiGroup(4);
    Host<CVor_ProcessTableEditView, CVor_ProcessTable> h(t);
    // Opens the box over the label of L with a click on the current shape cell, then enters the text.
    auto edit = [&](const char* text) {
        // The first click makes the shape cell current. The label is located after that and its
        // repaint, and the second click then opens the box on it.
        h.select(3, 3);
        CRect label;
        ASSERT_TRUE(b->LocateVarRect(b->getVar(CString("L")), label));
        h.view.LPtoDP(label);
        label.NormalizeRect();
        QTest::mouseClick(h.view.widget(), Qt::LeftButton, {}, QPoint(label.CenterPoint().x, label.CenterPoint().y));
        h.settle();
        auto* box = dynamic_cast<CVor_InPlaceedit*>(h.view.getInPlaceEdit());
        ASSERT_NE(box, nullptr);
        // The view must remember which variable is being edited, since one shape cell can hold
        // several labels.
        EXPECT_EQ(h.view.getCurEditVar(), b->getVar(CString("L")));
        box->SetWindowText(text);
        QTest::keyClick(box->widget(), Qt::Key_Return);
        h.settle();
        h.paint();
    };
    struct Case
    {
        const char* text;
        bool multi;
        double value, end;
    };
    // The cases run in order on one bar. "350~" changes the value alone, so its end is still the
    // 600 left by "300~600". "420" without a tilde sets both. For the single bar "250.6~" gives a
    // value from 250, while the end keeps 250.6.
    const Case cases[] = {{"300~600", true, 300, 600},
                          {"350~", true, 350, 600},     // only the value
                          {"420", true, 420, 420},      // both
                          {"250.6~", false, 250, 250.6}}; // a single bar: the end value unrounded
    for (const Case& c : cases) {
        b->setMultiVal(c.multi ? 1 : 0);
        edit(c.text);
        const CVor_Variable* L = b->getVar(CString("L"));
        // The expected number goes through the same rounding function as the program, so the check
        // holds for whatever rounding is set.
        EXPECT_DOUBLE_EQ(L->m_value, Info_GetSteelDataEnd(int(c.value), 0, 0)) << c.text;
        EXPECT_NEAR(L->m_valueE, c.multi ? Info_GetSteelDataEnd(int(c.end), 0, 0) : c.end, 1e-9) << c.text;
    }
}

} // namespace

namespace {

// A bar list with two equal bars "5" and "6" under element "L1", saved; its shape unit changed.
struct BarListFile
{
    explicit BarListFile(QTemporaryDir& dir, int shapeUnit)
    {
        CVor_SetupTable list;
        // Removes the lines a new table may start with, so the file holds just the element and its
        // two bars.
        list.clearnAllLineOnly();
        auto* element = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
        element->setElement(CString("L1"));
        element->setEleNum(1);
        element->setNull(0);
        list.addLine(element);
        for (const char* number : {"5", "6"}) {
            CVor_Steel b;
            b.setRecordId(kStraight);
            b.setSteel(3, 16.0f, 0);
            b.setAutoLength(0);
            b.setLength(2500);
            b.setNum(3);
            b.setSteelId(CString(number));
            list.Add(b)->setNull(0);
        }
        list.m_units[4] = shapeUnit;
        // The unit is part of the file name, so two files in one folder do not overwrite each
        // other.
        path = Vor_FromQString(dir.filePath(QStringLiteral("list%1.pld").arg(shapeUnit)));
        // gtest's ASSERT macros cannot be used in a constructor, so the result is kept in a flag
        // that the test checks.
        ok = list.SaveFile(path) == 1;
    }
    CString path;
    bool ok = false;
};

// Bars of the table's lines with their counts: "5:3 6:3".
std::string barsOf(const CVor_TableBase& t)
{
    // Headings and empty bar lines are skipped. Each bar is followed by a space, so a list that is
    // not empty ends in one, as in "5:3 6:3 ".
    std::string s;
    for (CVor_TableBaseLine* l : t.getLines())
        if (l->isSteelLine() && !l->isNull() && l->getSteel())
            s += std::string(l->getSteel()->getSteelId().GetString()) + ":" + std::to_string(l->getSteel()->getNum()) + " ";
    return s;
}

TEST_F(EditViews, BarListsImportIntoBothLists)
{
    QTemporaryDir dir;
    const BarListFile same(dir, 0), other(dir, 2);
    ASSERT_TRUE(same.ok && other.ok);

    // The processing list asks whether equal bars become one processed bar, then inserts the bars.
    {
        CVor_ProcessTable t;
        fillProcess(t);
        Host<CVor_ProcessTableEditView, CVor_ProcessTable> h(t);
        PromptRecorder rec;
        rec.answerFile(same.path);
        rec.answerMessage(IDYES);
        h.view.importSteelFromSetUp();
        ASSERT_EQ(rec.prompts().size(), 2u);
        EXPECT_EQ(rec.prompts()[0].filter, "钢筋配料单(*.pld)|*.pld||");
        EXPECT_EQ(rec.prompts()[1].text, "配料单中相同钢筋是否归并为一种加工钢筋？");
        // The list's own bar comes first with its count of 2, then the imported bars in file order
        // with 3 each.
        EXPECT_EQ(barsOf(t), "1:2 5:3 6:3 ");
    }
    {
        CVor_ProcessTable t;
        fillProcess(t);
        Host<CVor_ProcessTableEditView, CVor_ProcessTable> h(t);
        PromptRecorder rec;
        rec.answerFile(other.path);
        rec.answerMessage(IDOK);
        h.view.importSteelFromSetUp();
        ASSERT_EQ(rec.prompts().size(), 2u);
        // With another unit the message takes the place of the question about equal bars, so the
        // number of prompts is the same and the text has to be compared.
        EXPECT_EQ(rec.prompts()[1].text, "钢筋配料单与加工单钢筋形状单位不一致，无法导入！");
        EXPECT_EQ(barsOf(t), "1:2 ");
    }

    // The quantity list takes the bars without a question, or names the other shape unit.
    struct Case
    {
        const BarListFile* file;
        const char* message;
    };
    for (const Case& c : {Case{&same, nullptr}, Case{&other, "钢筋配料单与钢筋用量明细表钢筋形状单位不一致，无法导入！"}}) {
        CVor_SLTable t;
        Host<CVor_SLTableView, CVor_SLTable> h(t);
        PromptRecorder rec;
        rec.answerFile(c.file->path);
        // The answer is prepared in both cases but is used just for the refusal. The import that
        // works shows nothing beyond the file choice.
        rec.answerMessage(IDOK);
        h.view.importSteelFromSetUp();
        ASSERT_EQ(rec.prompts().size(), c.message ? 2u : 1u);
        if (c.message) {
            EXPECT_EQ(rec.prompts()[1].text, c.message);
            // This list starts without bars, so an empty string means that nothing was taken over
            // before the refusal.
            EXPECT_EQ(barsOf(t), "");
        } else {
            EXPECT_EQ(barsOf(t), "5:3 6:3 ");
        }
    }
}

} // namespace
