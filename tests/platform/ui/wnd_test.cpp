// The window stand-ins: messages by number, keys and characters through PreTranslateMessage and
// the handlers, self-deleting windows, painting through CPaintDC, the window scroll bars, and
// starting a program.
#include "afxwin.h"
#include "codec.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// A plain window that records the messages it is given.
class RecordingWnd : public CWnd
{
public:
    std::vector<UINT> seen;
    std::vector<WPARAM> params;
    UINT swallowChar = 0;
    BOOL PreTranslateMessage(MSG* msg) override
    {
        return msg->message == WM_CHAR && swallowChar && msg->wParam == swallowChar;
    }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m >= WM_USER || m == WM_VSCROLL || m == WM_NOTIFY) {
            seen.push_back(m);
            params.push_back(w);
            if (m == WM_VSCROLL)
                SetScrollPos(SB_VERT, GetScrollPos(SB_VERT) + 7);
            return LRESULT(w + 1);
        }
        return CWnd::WindowProc(m, w, l);
    }
};

class SelfDeletingEdit : public CEdit
{
public:
    explicit SelfDeletingEdit(int* deleted) : m_deleted(deleted) {}
    ~SelfDeletingEdit() override { ++*m_deleted; }
    void PostNcDestroy() override { delete this; }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_CHAR && w == 13) {
            // Closing from inside its own handler: the object must outlive the handler.
            SendMessage(WM_CLOSE);
            return 0;
        }
        return CEdit::WindowProc(m, w, l);
    }
    int* m_deleted;
};

class RedView : public CView
{
public:
    void OnDraw(CDC* dc) override
    {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(255, 0, 0));
        painted = dc->painter() != nullptr;
    }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_PAINT) {
            CPaintDC dc(this);
            OnDraw(&dc);
            return 0;
        }
        return CView::WindowProc(m, w, l);
    }
    bool painted = false;
};
} // namespace

TEST(UiWnd, SentMessagesRunAtOncePostedOnesLater)
{
    RecordingWnd w;
    ASSERT_TRUE(w.Create(nullptr, "w", WS_VISIBLE, CRect(0, 0, 100, 80), nullptr, 0));
    EXPECT_EQ(w.SendMessage(WM_USER + 2, 41), 42);
    EXPECT_TRUE(w.PostMessage(WM_USER + 3, 5));
    EXPECT_EQ(w.seen, (std::vector<UINT>{WM_USER + 2}));
    QApplication::processEvents();
    EXPECT_EQ(w.seen, (std::vector<UINT>{WM_USER + 2, WM_USER + 3}));
    // A message map entry.
    int hits = 0;
    w.OnMessage(WM_CANCELMODE, [&](WPARAM, LPARAM) -> LRESULT { return ++hits; });
    EXPECT_EQ(w.SendMessage(WM_CANCELMODE), 1);
    // Nothing reaches a window that is gone.
    w.DestroyWindow();
    EXPECT_EQ(w.SendMessage(WM_USER + 2), 0);
    EXPECT_FALSE(w.PostMessage(WM_USER + 2));
}

TEST(UiWnd, KeysBecomeCharactersThatParentsMayTake)
{
    RecordingWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "p", WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 5, 200, 30), &parent, 7));
    EXPECT_EQ(edit.GetParent(), &parent);
    EXPECT_EQ(parent.GetDlgItem(7), &edit);
    edit.SetFocus();
    parent.swallowChar = 'b';
    QTest::keyClicks(edit.widget(), QStringLiteral("abc"));
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), "ac");
    // Characters sent by message are typed: a byte with WM_CHAR, a double-byte code with WM_IME_CHAR.
    edit.SendMessage(WM_CHAR, 'x');
    const CString liang("梁");
    const auto* b = reinterpret_cast<const unsigned char*>(liang.GetString());
    edit.SendMessage(WM_IME_CHAR, (WPARAM(b[0]) << 8) | b[1]);
    edit.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), "acx梁");
    // Byte positions: select "x梁" (bytes 2 to 5) and replace it.
    edit.SetSel(2, 5);
    edit.ReplaceSel("yz");
    edit.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), "acyz");
    // Backspace as a character removes one.
    edit.SendMessage(WM_CHAR, VK_BACK);
    edit.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), "acy");
    // Control keys are read from the input.
    QTest::keyPress(edit.widget(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    QTest::keyRelease(edit.widget(), Qt::Key_Control);
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
}

TEST(UiWnd, SelfDeletingWindowOutlivesItsOwnHandler)
{
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "p", WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
    int deleted = 0;
    auto* edit = new SelfDeletingEdit(&deleted);
    ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 200, 30), &parent, 1));
    edit->SetFocus();
    QTest::keyClick(edit->widget(), Qt::Key_Return);
    EXPECT_EQ(edit->m_hWnd, nullptr);
    EXPECT_EQ(deleted, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deleted, 1);
    // A window deleted with its parent also ends its object.
    auto* second = new SelfDeletingEdit(&deleted);
    ASSERT_TRUE(second->Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 200, 30), &parent, 2));
    parent.DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deleted, 2);
}

TEST(UiWnd, PaintDcDrawsOnlyInThePaintMessage)
{
    RedView view;
    ASSERT_TRUE(view.Create(nullptr, "v", WS_VISIBLE, CRect(0, 0, 120, 90), nullptr, 0));
    const QImage img = view.widget()->grab().toImage();
    EXPECT_TRUE(view.painted);
    EXPECT_EQ(QColor(img.pixel(60, 45)), QColor(255, 0, 0));
    // Outside its paint message the context maps like the window's screen and draws nothing.
    view.painted = true;
    CPaintDC outside(&view);
    view.OnDraw(&outside);
    EXPECT_FALSE(view.painted);
    CClientDC dc(&view);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    CPoint p(dc.GetDeviceCaps(LOGPIXELSX), 0);
    dc.DPtoLP(&p, 1);
    EXPECT_EQ(p.x, 254);
}

TEST(UiWnd, ScrollBarsReportCodesAndShowWhatTheWindowSets)
{
    RecordingWnd w;
    ASSERT_TRUE(w.Create(nullptr, "w", WS_VISIBLE, CRect(0, 0, 200, 150), nullptr, 0));
    CRect full;
    w.GetClientRect(&full);
    w.ShowScrollBar(SB_BOTH, TRUE);
    CRect client;
    w.GetClientRect(&client);
    EXPECT_LT(client.Width(), full.Width());
    EXPECT_LT(client.Height(), full.Height());
    int lo = -1, hi = -1;
    w.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    w.SetScrollPos(SB_VERT, 10);
    w.scrollBar(SB_VERT)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(w.seen.size(), 1u);
    EXPECT_EQ(LOWORD(w.params[0]), SB_PAGEDOWN);
    // The handler moved it by 7, not Qt's page step.
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 17);
    EXPECT_EQ(w.scrollBar(SB_VERT)->value(), 17);
    w.ShowScrollBar(SB_BOTH, FALSE);
    w.GetClientRect(&client);
    EXPECT_EQ(client, full);
}

TEST(UiWnd, ProgramsStartOnlyFromAnAbsoluteExecutablePath)
{
    const QString dir = korvo_test::freshDir("startprogram");
    const QString script = dir + QStringLiteral("/tool.sh");
    const QString mark = dir + QStringLiteral("/started");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\ntouch '") + mark.toUtf8() + QByteArray("'\n"));
    }
    EXPECT_EQ(Vor_StartProgram(CString()), 0);
    EXPECT_EQ(Vor_StartProgram("tool.sh"), 0);
    // Not executable yet.
    EXPECT_EQ(Vor_StartProgram(Vor_FromQString(script)), 0);
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    // A path with shell syntax is a name, never a command line.
    EXPECT_EQ(Vor_StartProgram(Vor_FromQString(script + QStringLiteral("; touch x"))), 0);
    ASSERT_EQ(Vor_StartProgram(Vor_FromQString(script)), 1);
    for (int i = 0; i < 100 && !QFile::exists(mark); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(mark));
}
