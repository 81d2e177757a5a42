// The purchase-list view (header fields typed in place) and dialog 4030 (grade and diameter of a
// cutting plan), driven as a user would and rendered to PNG.
#include "exvardlg.h"
#include "jinhuotable.h"
#include "jinhuoview.h"
#include "youhuadlg.h"
#include "youhuatable.h"

#include "SetrixInfo.h"
#include "SetrixWidgets.h"
#include "afxdoc.h"
#include "tabledialogs_scope.h"
#include "view_util.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString pngDir()
{
    const QString dir = QStringLiteral(KORVO_BINARY_DIR "/tables-png");
    QDir().mkpath(dir);
    return dir;
}

// Waits for the next modal dialog and hands it to act. Call it before the code that opens the
// dialog, because that call blocks in an event loop of its own, in which this timer keeps ticking
// every 10 ms. act must end by closing the dialog, or the blocked call never returns.
void onModal(std::function<void(QDialog*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Stopped before act runs: the clicks and keys in act can process events, and a
            // further tick would start act again on the same dialog.
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

class PaintingJinHuoView : public CVor_SteelJinHuoView
{
public:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_PAINT) {
            // Painting goes straight to OnDraw on a paint DC, so that grab() yields the drawn
            // table; returning 0 marks the message as handled.
            CPaintDC dc(this);
            OnDraw(&dc);
            return 0;
        }
        return CVor_SteelJinHuoView::WindowProc(m, w, l);
    }
};

struct EditModeGuard
{
    // The initialiser reads the mode when the guard is built, so the guard must be declared before
    // the mode is changed. The destructor puts it back even when an ASSERT leaves the test early.
    int mode = Info_GetUserCustomTableEditMode();
    ~EditModeGuard() { Info_SetUserCustomTableEditMode(mode); }
};

TEST(PurchaseView, DoubleClickOnAFieldEditsItInPlace)
{
    EditModeGuard keep;
    Info_SetUserCustomTableEditMode(1);
    CDocument doc;
    NoticeFrame frame;
    PaintingJinHuoView view;
    CVor_SteelJinHuoSumaryTable table;
    frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 900, 1000), nullptr, 0);
    view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 1000), &frame, 1);
    view.SetDocument(&doc);
    for (int i = 1; i <= 3; ++i) {
        CStringArray row;
        CString s;
        s.Format("%d", i);
        row.Add(s);
        row.Add("C20");
        row.Add("100.00");
        row.Add("9");
        row.Add("12根");
        row.Add("250.000");
        row.Add("1050.00 元");
        table.Add(row);
    }
    table.m_varFootLeft.m_formula = "old";
    table.setPageTo(1, 1);
    view.setTable(&table);
    frame.widget()->activateWindow();
    (void)QTest::qWaitForWindowActive(frame.widget());
    // Grabbing also paints the view, so the fields have been drawn by the time getDrawnField is
    // asked for one below.
    QImage shown = view.widget()->grab().toImage();
    ASSERT_TRUE(shown.save(pngDir() + QStringLiteral("/purchase-view.png")));

    // Double-click on the "录入" field.
    const CVor_Variable* drawn = table.getDrawnField(VOR_FIELD_FOOTLEFT);
    ASSERT_NE(drawn, nullptr);
    CVor_Variable outline;
    outline.set(drawn);
    CRect box;
    outline.LocateRect(box);
    const CPoint lp = box.CenterPoint();
    int hitRow = 0, hitCol = 0;
    const bool found = table.HitTest(lp, hitRow, hitCol) && hitRow == VOR_ROW_FIELD && hitCol == 4;
    ASSERT_TRUE(found) << box.left << "," << box.top << " " << box.right << "," << box.bottom << " pt " << drawn->m_point.x << "," << drawn->m_point.y << " hit " << hitRow << "/" << hitCol;
    CRect pt(lp, lp);
    // The click is sent in device pixels while the box is in logical units. The rectangle has both
    // corners on lp, so after the conversion its left and top are the point to click.
    view.LPtoDP(pt);
    const int notices = frame.notices;
    QTest::mouseDClick(view.widget(), Qt::LeftButton, {}, QPoint(pt.left, pt.top));
    QApplication::processEvents();
    auto* edit = dynamic_cast<CVor_InPlaceedit*>(view.getInPlaceEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(view.getCurEditVar(), &table.m_varFootLeft);
    // Outer blanks are trimmed when Return commits the text; the one between the words stays.
    edit->SetWindowText("  一号楼 钢筋  ");
    QTest::keyClick(edit->widget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_STREQ(table.m_varFootLeft.m_formula.GetString(), "一号楼 钢筋");
    EXPECT_EQ(view.getInPlaceEdit(), nullptr);
    EXPECT_GT(frame.notices, notices);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(table.CanUndo(), 0) << "the purchase list keeps no undo history";
    QImage after = view.widget()->grab().toImage();
    ASSERT_TRUE(after.save(pngDir() + QStringLiteral("/purchase-view-edited.png")));
    // Takes the document away from the view before the local objects are destroyed.
    view.SetDocument(nullptr);
}

TEST(CuttingSpecDialog, HandsBackTheChosenGradeAndDiameter)
{
    TableDialogsScope dialogs;
    Vor_InstallTableDialogs();
    int grade = 3;
    float dn = 20.0f;
    int shownGrade = 0;
    float shownDn = 0;
    onModal([&](QDialog* d) {
        auto* g = d->findChild<CVor_SteelGradeComBox*>(QStringLiteral("c4128"));
        auto* n = d->findChild<CVor_SteelDnComBox*>(QStringLiteral("c4129"));
        ASSERT_TRUE(g && n);
        shownGrade = g->grade();
        shownDn = n->dn();
        d->grab().save(pngDir() + QStringLiteral("/dialog-4030.png"));
        // The user picks the next grade and the next diameter with the keyboard, then OK.
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Down);
        n->setFocus();
        QTest::keyClick(n, Qt::Key_Down);
        // Packs two grades into one number: opened on 3 and moved to, say, 4, it holds 3004, taken
        // apart below with / 1000 and % 1000. shownDn is simply overwritten and ends as the
        // diameter picked.
        shownGrade = shownGrade * 1000 + g->grade();
        shownDn = n->dn();
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("c1")), Qt::LeftButton);
    });
    ASSERT_EQ(Vor_SelectDuanLiaoSpec(grade, dn), 1);
    EXPECT_EQ(shownGrade / 1000, 3) << "the dialog opens on the grade asked";
    EXPECT_EQ(grade, shownGrade % 1000);
    EXPECT_NE(grade, 3);
    EXPECT_EQ(dn, shownDn);
    EXPECT_GT(dn, 20.0f);

    // Cancel hands back nothing.
    const int keptGrade = grade;
    const float keptDn = dn;
    onModal([](QDialog* d) {
        auto* g = d->findChild<CVor_SteelGradeComBox*>(QStringLiteral("c4128"));
        // The grade is changed before cancelling; otherwise a dialog that handed its values back
        // on cancel would look the same.
        QTest::keyClick(g, Qt::Key_Down);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("c2")), Qt::LeftButton);
    });
    EXPECT_EQ(Vor_SelectDuanLiaoSpec(grade, dn), 0);
    EXPECT_EQ(grade, keptGrade);
    EXPECT_EQ(dn, keptDn);
}

TEST(CuttingSpecDialog, OpensOnItsDefaults)
{
    CVor_YouHuaGuiGeDlg dlg;
    // The dialog is built but not run, so these are the values it has before a caller sets others.
    EXPECT_EQ(dlg.m_grade, 2);
    EXPECT_EQ(dlg.m_dn, 20.0f);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("选择要优化断料的钢筋规格"));
}

} // namespace
