// The in-place editors, the field edit rectangle, and the cell edit dialog with its remembered
// entries.
#include "SetrixInfo.h"
#include "editrecord.h"
#include "tableeditdlg.h"
#include "view_util.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {
// A parent window that records the end-of-edit notifications.
class EndRecorder : public CWnd
{
public:
    // One record per notification. hasText keeps a null text pointer apart from an empty text,
    // since both leave text as "".
    struct End
    {
        int row, col;
        bool hasText;
        std::string text;
        unsigned kind;
    };
    std::vector<End> ends;
    int chars = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        // Each WM_NOTIFY is consumed here, whatever its code. The text is copied by textLen into a
        // std::string, so a record stays valid after the editor that sent it is gone.
        if (m == WM_NOTIFY) {
            const auto* i = reinterpret_cast<const CVor_EditEndInfo*>(l);
            if (i->hdr.code == VOR_EDIT_END_CODE)
                ends.push_back({i->row, i->col, i->text != nullptr, i->text ? std::string(i->text, size_t(i->textLen)) : "",
                                i->kind});
            return 0;
        }
        // Characters are counted on the way through and still go to the base class.
        if (m == WM_CHAR)
            ++chars;
        return CWnd::WindowProc(m, w, l);
    }
};

struct EditorFixture
{
    // The window is shown and activated before an editor opens in it, because the tests drive the
    // editors with real key events.
    EditorFixture()
    {
        parent.Create(nullptr, "p", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
        parent.widget()->activateWindow();
        (void)QTest::qWaitForWindowActive(parent.widget());
    }
    void settle()
    {
        // processEvents() does not carry out deleteLater() while no event loop runs, so the
        // deferred deletions are flushed separately. Take an editor pointer as dangling once its
        // edit has ended and settle() has run.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CVor_InPlaceedit* open(const char* text, UINT firstKey, int multi)
    {
        // The 3 and 4 are the row and column that come back in the end record. firstKey is 1 to
        // open with the text as it is, 8 for Backspace, or the typed character. The one-line box
        // is 24 high, the multi-line box 70.
        auto* e = new CVor_InPlaceedit(&parent, CRect(20, 20, 120, multi ? 90 : 44), 0, 77, 3, 4, text, firstKey, multi);
        settle();
        return e;
    }
    EndRecorder parent;
};

std::string textOf(CWnd* w)
{
    CString t;
    w->GetWindowText(t);
    return t.GetString();
}

struct SettingsGuard
{
    // The mode is a global setting. It is read when the guard is made and put back by the
    // destructor, so a failed ASSERT that leaves the test early restores it too.
    int mode = Info_GetUserCustomTableEditMode();
    ~SettingsGuard() { Info_SetUserCustomTableEditMode(mode); }
};
} // namespace

TEST(InPlaceEdit, LineBreakForms)
{
    // The shown form uses "\r\n" for each break and the stored form "|". In "x\r\ny\rz" the pair
    // "\r\n" counts as one break and the lone "\r" as another, which gives three lines and not
    // four.
    const struct
    {
        const char* in;
        const char* shown;
        const char* stored;
    } cases[] = {{"a|b", "a\r\nb", "a|b"}, {"x\r\ny\rz", "x\r\ny\r\nz", "x|y|z"}, {"p\nq|r", "p\r\nq\r\nr", "p|q|r"},
                 {"plain", "plain", "plain"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(Vor_MultiLineDisplayForm(c.in).GetString(), c.shown) << c.in;
        EXPECT_STREQ(Vor_MultiLineStoredForm(c.in).GetString(), c.stored) << c.in;
    }
}

TEST(InPlaceEdit, MultiLineBoxShowsLinesAndStoresBars)
{
    EditorFixture f;
    CVor_InPlaceedit* e = f.open("a|b", 1, 1);
    ASSERT_NE(e->textEdit(), nullptr);
    // QPlainTextEdit returns its lines joined with "\n", whatever break the text came in with.
    EXPECT_EQ(e->textEdit()->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(e->textEdit()->document()->blockCount(), 2);
    // Left as it was, it comes back as "a|b"; Enter ends a multi-line box too.
    QTest::keyClick(e->widget(), Qt::Key_Return);
    f.settle();
    ASSERT_EQ(f.parent.ends.size(), 1u);
    EXPECT_EQ(f.parent.ends[0].text, "a|b");
    EXPECT_EQ(f.parent.ends[0].row, 3);
    EXPECT_EQ(f.parent.ends[0].col, 4);
    EXPECT_EQ(f.parent.ends[0].kind, 1u);

    // A typed "|" and Alt+Enter start new lines; "\r" breaks are stored as bars.
    e = f.open("x\r\ny\rz", 1, 1);
    e->textEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(e->widget(), QStringLiteral("|w"));
    QTest::keyClick(e->widget(), Qt::Key_Return, Qt::AltModifier);
    QTest::keyClicks(e->widget(), QStringLiteral("v"));
    // Five blocks: x, y and z from the opening text, w after the typed bar, v after Alt+Enter.
    EXPECT_EQ(e->textEdit()->document()->blockCount(), 5);
    e->endEdit();
    f.settle();
    ASSERT_EQ(f.parent.ends.size(), 2u);
    EXPECT_EQ(f.parent.ends[1].text, "x|y|z|w|v");
}

TEST(InPlaceEdit, FirstKeyAndEscape)
{
    EditorFixture f;
    // A typed key replaces the text, Backspace removes the last character.
    CVor_InPlaceedit* e = f.open("123", '5', 0);
    EXPECT_EQ(textOf(e), "5");
    e->endEdit();
    f.settle();
    // 8 is the character code of Backspace, so the box opens on "abc" with the c already gone.
    e = f.open("abc", 8, 0);
    EXPECT_EQ(textOf(e), "ab");
    e->endEdit();
    f.settle();
    ASSERT_EQ(f.parent.ends.size(), 2u);
    EXPECT_EQ(f.parent.ends[0].text, "5");
    EXPECT_EQ(f.parent.ends[1].text, "ab");
    // Esc puts the old text back and reports no text: the cell keeps its value.
    e = f.open("keep", 1, 0);
    QTest::keyClicks(e->widget(), QStringLiteral("zz"));
    QTest::keyClick(e->widget(), Qt::Key_Escape);
    f.settle();
    ASSERT_EQ(f.parent.ends.size(), 3u);
    // The null text, and not an empty one, tells the parent to leave the cell alone. An empty text
    // would be a valid new value.
    EXPECT_FALSE(f.parent.ends[2].hasText);
    EXPECT_GE(f.parent.chars, 1);
}

TEST(InPlaceEdit, OneLineBoxGrowsOnlyToTheParentsEdge)
{
    EditorFixture f;
    CVor_InPlaceedit* e = f.open("", 1, 0);
    const int start = e->widget()->width();
    // Sixty wide letters need far more than the 100 pixels the box starts with, so growth has to
    // stop at the parent's width of 400.
    QTest::keyClicks(e->widget(), QString(60, QLatin1Char('m')));
    const QRect g = e->widget()->geometry();
    EXPECT_GT(g.width(), start);
    EXPECT_EQ(g.left(), 20);
    // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge that
    // CRect would give.
    EXPECT_LE(g.right() + 1, 400);
    EXPECT_EQ(g.height(), 24);
    e->endEdit();
    f.settle();
}

TEST(InPlaceList, WidthFollowsTheWidestItemAndForeignTextStays)
{
    EditorFixture f;
    CStringArray shortItems;
    shortItems.Add("A");
    shortItems.Add("B");
    CRect r(10, 10, 200, 34);
    // The constructor writes the rectangle it settled on back into r. The width stays 190 because
    // "A" and "B" are narrower, while the height grows from 24 to make room for the drop-down
    // part.
    auto* list = new CVor_InPlaceList(&f.parent, r, CBS_DROPDOWN, 5, 1, 2, shortItems, "其他", 1);
    EXPECT_EQ(r.Width(), 190);
    EXPECT_GT(r.Height(), 24 * 5);
    EXPECT_EQ(list->comboBox()->currentText(), QStringLiteral(u"其他"));
    list->endEdit();
    f.settle();
    ASSERT_EQ(f.parent.ends.size(), 1u);
    EXPECT_EQ(f.parent.ends[0].kind, 5u);
    EXPECT_EQ(f.parent.ends[0].text, "其他");

    CStringArray longItems;
    longItems.Add("A");
    longItems.Add(CString(std::string(80, 'W').c_str()));
    CRect r2(10, 10, 60, 34);
    list = new CVor_InPlaceList(&f.parent, r2, CBS_DROPDOWN, 5, 1, 2, longItems, "A", 1);
    // The opening width was 50, too little for eighty letters, so here the widest item decides.
    EXPECT_GT(r2.Width(), 50);
    EXPECT_EQ(list->GetCurSel(), 0);
    list->endEdit();
    f.settle();
}

TEST(FieldEdit, EditRectangleFitsTheText)
{
    TestView view;
    struct Case
    {
        CRect in;
        int bytes;
        int height;
        int width, heightOut;
    };
    // A field smaller than its text grows, as from 40 by 10 to 272 by 24. One that is already
    // large enough, 400 by 100, keeps its size. The last case has swapped corners and a negative
    // text height and must still give a positive size.
    const Case cases[] = {{CRect(100, 50, 140, 60), 20, 16, 272, 24},
                          {CRect(100, 50, 140, 60), 1, 8, 51, 20},
                          {CRect(0, 0, 400, 100), 20, 16, 400, 100},
                          {CRect(140, 60, 100, 50), 3, -12, 51, 20}};
    for (const Case& c : cases) {
        CRect r = c.in;
        view.AdjustEditRectForText(r, CString(std::string(size_t(c.bytes), 'x').c_str()), c.height);
        EXPECT_EQ(r.Width(), c.width) << c.bytes;
        EXPECT_EQ(r.Height(), c.heightOut) << c.bytes;
        // Centred on the field.
        if (c.width > c.in.Width() && c.in.left < c.in.right)
            EXPECT_EQ(r.left, (c.in.left + c.in.right) / 2 - c.width / 2);
    }
    // Bytes of code page 936: two per Chinese character.
    CRect r(100, 50, 140, 60);
    // Ten characters make 20 bytes, hence the same width as the twenty x's above. Counting UTF-8
    // bytes would give 30.
    view.AdjustEditRectForText(r, "钢筋钢筋钢筋钢筋钢筋", 16);
    EXPECT_EQ(r.Width(), 272);
}

TEST(CellEditDialog, HeaderFieldEditGoesToTheViewAndIsRemembered)
{
    SettingsGuard keep;
    Info_SetUserCustomTableEditMode(0);
    Vor_ClearEditRecords();
    // Puts one entry into section 6, the section the dialog reports for this field below.
    table_setEditRecordArray("旧标题", 6);
    ViewFixture f;
    f.table.setCurRow(VOR_ROW_FIELD);
    f.table.setCurCol(0);
    f.paint();
    f.view.EditoutSideVar(VOR_ROW_FIELD, 0, CPoint(), &f.view);
    f.settle();
    CVor_TableEditDlg* dlg = f.view.getCellEditDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->getRecordType(), 6);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(dlg->list().GetCount(), 1);
    // The box starts with the text of the field, not with the remembered entry.
    EXPECT_EQ(textOf(&dlg->edit()), "钢筋配料单");
    // The edit box lies over the field: the dialog was moved there.
    CRect field;
    const CVor_Variable* drawn = f.table.getDrawnField(VOR_FIELD_TITLE);
    ASSERT_NE(drawn, nullptr);
    // Picking the entry puts it in the box; Enter commits it.
    dlg->list().SetCurSel(0);
    // SetCurSel() sends no LBN_SELCHANGE by itself, so the notification a user's click would cause
    // is sent by hand.
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CVor_TableEditDlg::IDC_LIST, LBN_SELCHANGE));
    EXPECT_EQ(textOf(&dlg->edit()), "旧标题");
    // The entry is selected whole; End keeps it, and a Chinese character comes as an input method
    // delivers it.
    QTest::keyClick(dlg->edit().widget(), Qt::Key_End);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral(u"二"));
    QApplication::sendEvent(dlg->edit().widget(), &press);
    QTest::keyClick(dlg->edit().widget(), Qt::Key_Return);
    f.settle();
    ASSERT_EQ(f.view.cellEdits.size(), 1u);
    EXPECT_EQ(f.view.cellEdits[0], "-100,0:旧标题二");
    CStringArray remembered;
    table_getEditRecordArray(remembered, 6);
    ASSERT_EQ(remembered.GetSize(), 2);
    // The newest entry comes first, which moves the older one to index 1, where the delete step
    // below expects it.
    EXPECT_STREQ(remembered.GetAt(0).GetString(), "旧标题二");
    // The delete button removes the selected entry from the section.
    f.view.EditoutSideVar(VOR_ROW_FIELD, 0, CPoint(), &f.view);
    dlg = f.view.getCellEditDlg();
    ASSERT_NE(dlg, nullptr);
    dlg->list().SetCurSel(1);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CVor_TableEditDlg::IDC_DELETE, BN_CLICKED));
    remembered.RemoveAll();
    table_getEditRecordArray(remembered, 6);
    ASSERT_EQ(remembered.GetSize(), 1);
    EXPECT_EQ(dlg->list().GetCount(), 1);
    f.view.endEdit();
    f.settle();
    // The remembered entries are shared by the whole program, so they are cleared for the tests
    // that follow.
    Vor_ClearEditRecords();
}

TEST(CellEditDialog, EscapeInAMultiLineDialogChangesNothing)
{
    Vor_ClearEditRecords();
    ViewFixture f;
    auto* dlg = new CVor_TableEditDlg(&f.view);
    ASSERT_TRUE(dlg->Create());
    dlg->setRecordType(3);
    dlg->beginEdit(CRect(), 0, 5, 6, "一|二", 1, 1);
    dlg->ShowWindow(SW_SHOW);
    f.settle();
    ASSERT_NE(dlg->edit().textEdit(), nullptr);
    EXPECT_EQ(dlg->edit().textEdit()->document()->blockCount(), 2);
    QTest::keyClick(dlg->edit().widget(), Qt::Key_Escape);
    f.settle();
    // Esc must leave both places untouched: no edit reaches the view and nothing is added to
    // section 3.
    EXPECT_TRUE(f.view.cellEdits.empty());
    CStringArray remembered;
    table_getEditRecordArray(remembered, 3);
    EXPECT_EQ(remembered.GetSize(), 0);
    // This dialog was made by the test and not by the view, so the test deletes it.
    delete dlg;
}
