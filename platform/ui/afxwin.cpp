/*
 * Lets Windows-style window objects work on top of Qt widgets. Qt events become numbered messages,
 * which input offers to PreTranslateMessage up the parent chain before WindowProc finds a
 * registered handler or the default. Object and widget find each other through a property and a
 * hook owned by the widget, so either may go first. The message in progress and its Qt event are
 * kept in members, saved and restored around each dispatch, so that Default() can hand the event
 * back to Qt. Controls, dialogs and views override how the widget is made; text offsets are
 * counted in bytes.
 */
#include "afxwin.h"
#include "printsetup.h"

#include "codec.h"
#include "gditext.h"
#include "prompts.h"
#include "virtualkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QVariant>
#include <QWheelEvent>

#include <cstring>

namespace {
// Dynamic properties on the widget: the first holds the CWnd pointer that FromHandle reads, the
// second the control id that GetDlgItem and SubclassDlgItem search for.
const char* const kWndProperty = "korvo_cwnd";
const char* const kIdProperty = "korvo_id";

// Keyboard and button state as of the last input event that passed a window hook; GetKeyState
// answers from these two and does not ask the system.
Qt::KeyboardModifiers g_modifiers;
Qt::MouseButtons g_buttons;

void noteModifiers(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        g_modifiers = k->modifiers();
        Qt::KeyboardModifier m = Qt::NoModifier;
        if (k->key() == Qt::Key_Control)
            m = Qt::ControlModifier;
        else if (k->key() == Qt::Key_Shift)
            m = Qt::ShiftModifier;
        else if (k->key() == Qt::Key_Alt)
            m = Qt::AltModifier;
        // Qt may leave the key being pressed or released out of modifiers(), so its own flag is
        // set by hand: pressing Shift sets ShiftModifier, releasing it clears it.
        if (m != Qt::NoModifier)
            g_modifiers.setFlag(m, e->type() == QEvent::KeyPress);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        g_modifiers = m->modifiers();
        // buttons() is the state after the event: a pressed button is included, a released one is
        // not.
        g_buttons = m->buttons();
        break;
    }
    case QEvent::Wheel:
        g_modifiers = static_cast<QWheelEvent*>(e)->modifiers();
        break;
    default: break;
    }
}

// The key that types a printable character on a United States keyboard: a letter or digit key, or
// one of the punctuation keys; 0 for a character no key types. A character code is never taken for
// a key code (the code of "'" is the Right key's, "." the Delete key's).
int keyOfCharacter(int ch)
{
    // Virtual keys of letters are the capital letters' codes, so both 'c' and 'C' give 'C'.
    if (ch >= 'a' && ch <= 'z')
        return 'A' + (ch - 'a');
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
        return ch;
    switch (ch) {
    case ' ': return VK_SPACE;
    case ';': case ':': return VK_OEM_1;
    case '=': case '+': return VK_OEM_PLUS;
    case ',': case '<': return VK_OEM_COMMA;
    case '-': case '_': return VK_OEM_MINUS;
    case '.': case '>': return VK_OEM_PERIOD;
    case '/': case '?': return VK_OEM_2;
    case '`': case '~': return VK_OEM_3;
    case '[': case '{': return VK_OEM_4;
    case '\\': case '|': return VK_OEM_5;
    case ']': case '}': return VK_OEM_6;
    case '\'': case '"': return VK_OEM_7;
    // Shifted digits lead back to their digit key: '!' gives '1' and ')' gives '0'.
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ')': return '0';
    default: return 0;
    }
}

// Virtual key of a Qt key.
int virtualKey(const QKeyEvent* k)
{
    const int key = k->key();
    const bool keypad = k->modifiers() & Qt::KeypadModifier;
    // Both key sets number the function keys in sequence, so F5 becomes VK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    // Tested before the general keys, since a keypad 5 must become VK_NUMPAD0 + 5 and not the '5'
    // of the top row. Keypad keys without a case here, such as Enter or Home, go on to the next
    // switch.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Slash: return VK_DIVIDE;
        // Some keyboard layouts type a comma with the keypad's decimal key.
        case Qt::Key_Period:
        case Qt::Key_Comma: return VK_DECIMAL;
        default: break;
        }
    }
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as a key of its own, Backtab; in virtual keys it is Tab with Shift
    // held.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: break;
    }
    // Qt names the keys of printable characters by the character's code.
    return key > 0x20 && key < 0x7F ? keyOfCharacter(key) : 0;
}

// Qt key of a virtual key (for synthesised key messages).
int qtKey(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
    // F1 to F24 lie next to each other, which makes 23 the last offset.
    if (vk >= VK_F1 && vk <= VK_F1 + 23)
        return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DIVIDE: return Qt::Key_Slash;
    case VK_OEM_1: return Qt::Key_Semicolon;
    // VK_OEM_PLUS is the key that types '=' without Shift, so it becomes Equal, while the keypad's
    // VK_ADD becomes Plus.
    case VK_OEM_PLUS: return Qt::Key_Equal;
    case VK_OEM_COMMA: return Qt::Key_Comma;
    case VK_OEM_MINUS: return Qt::Key_Minus;
    case VK_OEM_PERIOD: return Qt::Key_Period;
    case VK_OEM_2: return Qt::Key_Slash;
    case VK_OEM_3: return Qt::Key_QuoteLeft;
    case VK_OEM_4: return Qt::Key_BracketLeft;
    case VK_OEM_5: return Qt::Key_Backslash;
    case VK_OEM_6: return Qt::Key_BracketRight;
    case VK_OEM_7: return Qt::Key_Apostrophe;
    default: return Qt::Key_unknown;
    }
}

// The character message of a typed text: WM_CHAR with a byte, WM_IME_CHAR with a double-byte
// code (lead byte high); 0 when the text is empty or not one character of code page 936.
UINT charMessage(const QString& text, WPARAM& code)
{
    if (text.isEmpty())
        return 0;
    bool ok = true;
    // ok turns false when the text cannot be converted; such a key press then gives no character
    // message and stays a key message.
    const CString bytes = Vor_FromQString(text, &ok);
    if (!ok || bytes.IsEmpty())
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.GetString());
    if (bytes.GetLength() == 1) {
        if (b[0] == 0x7F)
            return 0; // Delete is a key, not a character
        code = b[0];
        return WM_CHAR;
    }
    if (bytes.GetLength() == 2 && b[0] >= 0x80) {
        // The lead byte goes high: "中" has the bytes D6 D0 and gives the code 0xD6D0. A text of
        // more than one character ends at the final return of 0.
        code = (WPARAM(b[0]) << 8) | b[1];
        return WM_IME_CHAR;
    }
    return 0;
}

// The text of a character message.
QString charText(UINT message, WPARAM code)
{
    // Room for two bytes and the terminating zero. The code 0xD6D0 is split into D6 and D0 again,
    // the reverse of charMessage; a code up to 0xFF takes the single-byte branch even for
    // WM_IME_CHAR.
    char bytes[3] = {0, 0, 0};
    if (message == WM_IME_CHAR && code > 0xFF) {
        bytes[0] = char((code >> 8) & 0xFF);
        bytes[1] = char(code & 0xFF);
    } else {
        bytes[0] = char(code & 0xFF);
    }
    return Vor_ToQString(CString(bytes));
}

int qtKeyOfChar(WPARAM code, const QString& text)
{
    // Control codes belong to named Qt keys. For other ASCII characters Qt's key code is the
    // upper-case character, so 'a' gives Key_A; beyond ASCII the key is unknown and the text alone
    // carries the character.
    switch (code) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    default: break;
    }
    if (text.size() == 1 && text.at(0).unicode() < 0x80)
        return text.at(0).toUpper().unicode();
    return Qt::Key_unknown;
}

WPARAM mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    // Builds the MK_ flag word that mouse messages carry in wParam, one bit for each button or
    // modifier held.
    WPARAM w = 0;
    if (buttons & Qt::LeftButton)
        w |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        w |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        w |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        w |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        w |= MK_CONTROL;
    return w;
}

bool isInputMessage(UINT m)
{
    // Relies on the numeric order of the messages: the key and character messages lie between
    // WM_KEYDOWN and WM_SYSCHAR, the mouse messages between WM_MOUSEMOVE and WM_MOUSEWHEEL.
    // WM_IME_CHAR lies apart. PostMessage uses this to choose the route.
    return (m >= WM_KEYDOWN && m <= WM_SYSCHAR) || (m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) || m == WM_IME_CHAR;
}

QFont widgetFont(const CFont* font)
{
    // No font set means the application's font, so WM_SETFONT with null puts a control back to it.
    if (!font)
        return QApplication::font();
    return gdiWidgetFont(font->logFont());
}
} // namespace

// The event filter of a window's widget.
class CVor_WndHook : public QObject
{
public:
    explicit CVor_WndHook(CWnd* wnd) : m_wnd(wnd) {}
    // The hook is a child of the window's widget: its end tells the object that the widget goes.
    ~CVor_WndHook() override
    {
        // m_wnd is null when the window object has let go first; then nobody is told.
        if (m_wnd)
            m_wnd->widgetDestroyed();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets Qt go on with the event, which is what happens once the window
        // object has let go.
        return m_wnd ? m_wnd->handleEvent(watched, event) : false;
    }
    // Not owned. CWnd sets it to null before it dies, detaches or takes another widget, so the
    // hook does not call into an object that has moved on.
    CWnd* m_wnd;
};

BOOL IsWindow(HWND hWnd)
{
    // The handle is the widget pointer itself and the test is for null alone, so a caller must not
    // keep a handle longer than its widget lives.
    return hWnd != nullptr;
}

short GetKeyState(int vk)
{
    bool down = false;
    switch (vk) {
    case VK_SHIFT: down = g_modifiers & Qt::ShiftModifier; break;
    case VK_CONTROL: down = g_modifiers & Qt::ControlModifier; break;
    case VK_MENU: down = g_modifiers & Qt::AltModifier; break;
    case VK_LBUTTON: down = g_buttons & Qt::LeftButton; break;
    default: break;
    }
    // The value is -32768, a short with just its high bit set, so both "< 0" and "& 0x8000"
    // recognise a key that is down. Keys without a case above are reported as up.
    return down ? short(-32767 - 1) : short(0);
}

HWND GetFocus()
{
    return QApplication::focusWidget();
}

int GetSystemMetrics(int index)
{
    // One style metric serves both directions: the width of a vertical bar and the height of a
    // horizontal one. Other indices give 0.
    if (index == SM_CXVSCROLL || index == SM_CYHSCROLL)
        return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return 0;
}

// --- CWnd ------------------------------------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // After DestroyWindow the handle is null but the hook is still set. Cutting the link keeps the
    // later widget deletion from calling this object, which will be gone by then.
    if (m_hook && !m_hWnd) {
        // A destroyed window whose widget is still waiting for its deletion.
        m_hook->m_wnd = nullptr;
        m_hook = nullptr;
    }
    if (!m_hWnd)
        return;
    QWidget* w = m_hWnd;
    // Cut before the widget is deleted; otherwise the hook's destructor would call
    // widgetDestroyed, and with it PostNcDestroy, from inside this destructor.
    if (m_hook)
        m_hook->m_wnd = nullptr;
    w->setProperty(kWndProperty, QVariant());
    m_hWnd = nullptr;
    // An owned widget is deleted and takes the hook along as its child. An attached widget belongs
    // to someone else and lives on, so only the hook is removed from it.
    if (m_owned)
        delete w;
    else if (m_hook)
        delete m_hook;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    // A widget that was not attached lacks the property; the invalid variant then converts to a
    // null pointer.
    return static_cast<CWnd*>(hWnd->property(kWndProperty).value<void*>());
}

QWidget* CWnd::createWidget(QWidget* parent)
{
    auto* w = new QWidget(parent);
    // A plain QWidget does not take the keyboard focus by default; with this it does, by Tab and
    // by click.
    w->setFocusPolicy(Qt::StrongFocus);
    return w;
}

void CWnd::attachWidget(QWidget* w, bool owned)
{
    // A window destroyed before and waiting for its deletion is no longer this object's.
    if (m_hook)
        m_hook->m_wnd = nullptr;
    m_hWnd = w;
    m_owned = owned;
    // The property is the way back from widget to object; Detach, DestroyWindow and the destructor
    // reset it so that FromHandle does not find an object that has let go.
    w->setProperty(kWndProperty, QVariant::fromValue<void*>(this));
    if (m_id)
        w->setProperty(kIdProperty, m_id);
    m_hook = new CVor_WndHook(this);
    // As a child of the widget the hook is deleted with it, and its destructor is how this object
    // learns that the widget has ended.
    m_hook->setParent(w);
    w->installEventFilter(m_hook);
    // Some controls take input in an inner widget, as the viewport of a multi-line edit does; the
    // same hook watches both. This must follow the assignment of m_hWnd, which inputWidget()
    // overrides look at.
    if (inputWidget() && inputWidget() != w)
        inputWidget()->installEventFilter(m_hook);
}

void CWnd::widgetDestroyed()
{
    // Called from the hook's destructor, both when Qt deletes the widget with its parent and when
    // the deletion asked for by DestroyWindow takes place.
    if (!m_hook)
        return;
    m_hook->m_wnd = nullptr;
    m_hook = nullptr;
    m_hWnd = nullptr;
    // Kept last with all members already cleared: an override may delete this object, so nothing
    // of it may be touched afterwards.
    PostNcDestroy();
}

BOOL CWnd::Create(LPCTSTR, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // One object holds one widget at a time; the old one has to be destroyed or detached first.
    if (m_hWnd)
        return FALSE;
    // Style and id are stored before createWidget, because the controls choose their widget by
    // m_style and attachWidget writes m_id to the widget.
    m_style = style;
    m_id = id;
    QWidget* w = createWidget(parent ? parent->m_hWnd : nullptr);
    if (!w)
        return FALSE;
    attachWidget(w, true);
    if (windowName && *windowName)
        w->setWindowTitle(Vor_ToQString(CString(windowName)));
    MoveWindow(&rect, FALSE);
    if (m_font)
        w->setFont(widgetFont(m_font));
    // Sent when size and font are in place and the window is still hidden, so a handler can add
    // children before anything is shown.
    SendMessage(WM_CREATE);
    if (style & WS_VISIBLE)
        w->show();
    return TRUE;
}

BOOL CWnd::Attach(HWND hWnd)
{
    // Refuses when this object has a window, when the handle is null, or when the widget already
    // belongs to another object; two hooks on one widget would handle each event twice.
    if (m_hWnd || !hWnd || FromHandle(hWnd))
        return FALSE;
    attachWidget(hWnd, false);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND w = m_hWnd;
    if (!w)
        return nullptr;
    if (m_hook) {
        // Cleared first, so that deleting the hook is not taken for the end of the widget and
        // PostNcDestroy does not run. Deleting the hook also removes it as an event filter.
        m_hook->m_wnd = nullptr;
        CVor_WndHook* hook = m_hook;
        m_hook = nullptr;
        delete hook;
    }
    w->setProperty(kWndProperty, QVariant());
    m_hWnd = nullptr;
    m_owned = false;
    // The widget goes back to the caller alive; this object will not delete it any more.
    return w;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent || !parent->m_hWnd)
        return FALSE;
    // All descendants are searched, not just direct children, and the first widget with the id is
    // used.
    const auto children = parent->m_hWnd->findChildren<QWidget*>();
    for (QWidget* c : children)
        if (c->property(kIdProperty).toUInt() == id) {
            // Set before Attach, which copies it to the widget's property.
            m_id = id;
            return Attach(c);
        }
    return FALSE;
}

BOOL CWnd::DestroyWindow()
{
    QWidget* w = m_hWnd;
    if (!w)
        return FALSE;
    SendMessage(WM_DESTROY);
    // The WM_DESTROY handler may itself have ended the window; then there is nothing left to do.
    if (!m_hWnd)
        return TRUE;
    // The object may be in the middle of one of its own handlers: the widget is hidden and let go
    // now, deleted from the event loop; PostNcDestroy runs then.
    w->hide();
    w->setProperty(kWndProperty, QVariant());
    // The handle goes now but m_hook stays: its destructor later calls widgetDestroyed, which runs
    // PostNcDestroy. Until then handleEvent ignores events because the handle is null.
    m_hWnd = nullptr;
    w->deleteLater();
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::OnMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler)
{
    // One handler for each message; registering again replaces the former one.
    m_map[message] = std::move(handler);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A registered handler takes the place of the default processing and has to call Default()
    // itself if it wants it as well.
    const auto it = m_map.find(message);
    if (it != m_map.end())
        return it->second(wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // True while a handler deals with a Qt event and asks for the default of that same message for
    // the first time: the original event then goes to Qt. Sent messages carry no event, and they,
    // like other messages and repeated calls, go to defaultFor.
    if (m_current && m_currentEvent && m_current->message == message && !m_defaultDone) {
        m_defaultDone = true;
        QEvent* e = m_currentEvent;
        // A key with a text is processed by Qt as its character message.
        WPARAM code = 0;
        // Pressing "a" gives WM_KEYDOWN and then WM_CHAR. Nothing is typed on the first; the event
        // reaches Qt on the second, so the letter appears once and a WM_CHAR handler can hold it
        // back.
        if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && e->type() == QEvent::KeyPress
            && charMessage(static_cast<QKeyEvent*>(e)->text(), code))
            return 0;
        QWidget* target = m_current->hwnd ? m_current->hwnd : m_hWnd;
        if (target != m_hWnd) {
            // A viewport's events pass through its scroll area's filter: Qt delivers it after the
            // handler.
            m_deferDefault = true;
            return 0;
        }
        // event() is called directly because sending the event through the application would run
        // the filter again and come back here. The cast is needed since event() is public in
        // QObject but protected in QWidget.
        static_cast<QObject*>(target)->event(e);
        return 0;
    }
    return defaultFor(message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    if (!m_current)
        return 0;
    // Uses the parameters of the message as it arrived, not values the handler may have changed;
    // outside a message there is nothing to repeat and the result is 0.
    return DefWindowProc(m_current->message, m_current->wParam, m_current->lParam);
}

LRESULT CWnd::defaultFor(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* w = m_hWnd;
    if (!w)
        return 0;
    // Reached when no Qt event stands behind the message, so its effect is produced here directly
    // on the widget.
    switch (message) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SETTEXT:
        if (lParam) {
            // lParam carries a pointer to a zero-terminated string. Each control type shows its
            // text in another property, and a widget of no known type gets it as its window title.
            const QString t = Vor_ToQString(CString(reinterpret_cast<const char*>(lParam)));
            if (auto* le = qobject_cast<QLineEdit*>(w))
                le->setText(t);
            else if (auto* te = qobject_cast<QPlainTextEdit*>(w))
                te->setPlainText(t);
            else if (auto* cb = qobject_cast<QComboBox*>(w))
                cb->setEditText(t);
            else if (auto* pb = qobject_cast<QPushButton*>(w))
                pb->setText(t);
            else
                w->setWindowTitle(t);
        }
        return TRUE;
    case WM_SETFONT:
        // Only the pointer is kept, and WM_GETFONT returns it, so the CFont has to live as long as
        // the window may use it.
        m_font = reinterpret_cast<CFont*>(wParam);
        w->setFont(widgetFont(m_font));
        if (lParam)
            w->update();
        return 0;
    case WM_GETFONT: return LRESULT(m_font);
    case WM_CHAR:
    case WM_IME_CHAR:
    case WM_SYSCHAR: {
        const QString text = charText(message, wParam);
        // The event lives on the stack and has no modifiers, so the control sees a plain typed
        // character; the text is what it inserts, and the key code serves controls that look at
        // keys.
        QKeyEvent e(QEvent::KeyPress, qtKeyOfChar(wParam, text), Qt::NoModifier, text);
        static_cast<QObject*>(inputWidget() ? inputWidget() : w)->event(&e);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
        // This event has no text: it moves the caret or triggers a key's action but types nothing.
        // Characters need a message of their own.
        QKeyEvent e(message == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, qtKey(int(wParam)),
                    Qt::NoModifier);
        static_cast<QObject*>(inputWidget() ? inputWidget() : w)->event(&e);
        return 0;
    }
    default: return 0;
    }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return 0;
    MSG msg;
    // Null stands for this window; DefWindowProc puts m_hWnd in its place.
    msg.hwnd = nullptr;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // Messages nest, since a handler may send further ones. The outer message is put back
    // afterwards, so that its handler can still call Default().
    const MSG* prevMsg = m_current;
    QEvent* prevEvent = m_currentEvent;
    const bool prevDone = m_defaultDone;
    m_current = &msg;
    // Without an event the default processing goes to defaultFor and does not hand the outer
    // message's Qt event to the widget.
    m_currentEvent = nullptr;
    const LRESULT r = WindowProc(message, wParam, lParam);
    m_current = prevMsg;
    m_currentEvent = prevEvent;
    m_defaultDone = prevDone;
    return r;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return FALSE;
    // The call runs later from the event loop. The QPointer turns null if the widget is deleted
    // meanwhile, and with the hook as receiver Qt drops the call once the hook is gone.
    QPointer<QWidget> target(m_hWnd);
    QMetaObject::invokeMethod(
        m_hook,
        [target, message, wParam, lParam]() {
            // The object is looked up at delivery and not captured, so a widget that was destroyed
            // or detached in between receives nothing.
            CWnd* wnd = target ? CWnd::FromHandle(target.data()) : nullptr;
            if (!wnd)
                return;
            MSG msg;
            msg.hwnd = target.data();
            msg.message = message;
            msg.wParam = wParam;
            msg.lParam = lParam;
            // Posted input takes the way of real input, with PreTranslateMessage asked along the
            // parents; other messages go straight to the window.
            if (isInputMessage(message))
                wnd->dispatchInput(msg, nullptr);
            else
                wnd->SendMessage(message, wParam, lParam);
        },
        Qt::QueuedConnection);
    return TRUE;
}

bool CWnd::dispatchInput(MSG& msg, QEvent* event)
{
    // The window itself is asked first, then its parents outward, so a dialog can take a key
    // before its control sees it. The result true means that Qt must not go on with the event.
    for (CWnd* w = this; w; w = w->GetParent())
        if (w->PreTranslateMessage(&msg))
            return true;
    // A PreTranslateMessage may destroy the window and still return FALSE; there is no one left to
    // deliver to.
    if (!m_hWnd)
        return true;
    const MSG* prevMsg = m_current;
    QEvent* prevEvent = m_currentEvent;
    const bool prevDone = m_defaultDone;
    m_current = &msg;
    m_currentEvent = event;
    // Each input message has one default of its own to spend, whatever an outer message has done;
    // the outer value is restored below.
    m_defaultDone = false;
    m_deferDefault = false;
    WindowProc(msg.message, msg.wParam, msg.lParam);
    // Read before the flag is cleared. False as the result makes Qt deliver a viewport's event
    // itself, after the handler has run.
    const bool deferred = m_deferDefault;
    m_deferDefault = false;
    m_current = prevMsg;
    m_currentEvent = prevEvent;
    m_defaultDone = prevDone;
    return !deferred;
}

bool CWnd::handleEvent(QObject* watched, QEvent* e)
{
    auto* target = qobject_cast<QWidget*>(watched);
    // A hook can outlive the handle between DestroyWindow and the widget's deletion; such events
    // are left to Qt.
    if (!target || !m_hWnd)
        return false;
    // Noted before any handler runs, so that GetKeyState inside a handler already includes this
    // event.
    noteModifiers(e);
    MSG msg;
    msg.hwnd = target;
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool alt = k->modifiers() & Qt::AltModifier;
        msg.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        msg.wParam = WPARAM(virtualKey(k));
        // The low word is a repeat count of 1; bit 30 says that the key was down before, so an
        // automatic repeat gives 0x40000001.
        msg.lParam = k->isAutoRepeat() ? LPARAM(1) | (LPARAM(1) << 30) : LPARAM(1);
        QPointer<QWidget> guard(target);
        bool taken = false;
        // The chain is asked here and not through dispatchInput, because a key that is taken must
        // not produce a character message either.
        for (CWnd* w = this; w && !taken; w = w->GetParent())
            taken = w->PreTranslateMessage(&msg);
        if (taken)
            return true;
        {
            const MSG* prevMsg = m_current;
            QEvent* prevEvent = m_currentEvent;
            const bool prevDone = m_defaultDone;
            m_current = &msg;
            m_currentEvent = e;
            m_defaultDone = false;
            WindowProc(msg.message, msg.wParam, msg.lParam);
            m_current = prevMsg;
            m_currentEvent = prevEvent;
            m_defaultDone = prevDone;
        }
        // The handler may have closed the window; the character message would then go to a widget
        // or handle that is gone.
        if (!guard || !m_hWnd)
            return true;
        WPARAM code = 0;
        // The key message comes first and the character second, as on Windows: "a" gives
        // WM_KEYDOWN with 'A' and then WM_CHAR with 0x61. Arrow and function keys have no text and
        // stop after the first.
        const UINT cm = charMessage(k->text(), code);
        if (cm) {
            MSG c;
            c.hwnd = target;
            // With Alt a single-byte character becomes WM_SYSCHAR; a double-byte one stays
            // WM_IME_CHAR.
            c.message = (alt && cm == WM_CHAR) ? WM_SYSCHAR : cm;
            c.wParam = code;
            c.lParam = msg.lParam;
            dispatchInput(c, e);
        }
        // The event has already gone to the widget through DefWindowProc if the handlers let it,
        // so Qt must not deliver it a second time.
        return true;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        msg.message = (k->modifiers() & Qt::AltModifier) ? WM_SYSKEYUP : WM_KEYUP;
        msg.wParam = WPARAM(virtualKey(k));
        // Bits 30 and 31 together say that the key was down and is now being released; the repeat
        // count is 1.
        msg.lParam = LPARAM(1) | (LPARAM(3) << 30);
        return dispatchInput(msg, e);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        // The offset from a button's DOWN message: UP and DBLCLK follow it directly, so releasing
        // the middle button gives WM_MBUTTONDOWN + 1, which is WM_MBUTTONUP. A move has its own
        // message and needs no button.
        const int kind = e->type() == QEvent::MouseButtonPress     ? 0
                         : e->type() == QEvent::MouseButtonRelease ? 1
                         : e->type() == QEvent::MouseButtonDblClick ? 2
                                                                    : 3;
        if (kind == 3) {
            msg.message = WM_MOUSEMOVE;
        } else {
            UINT base = 0;
            if (m->button() == Qt::LeftButton)
                base = WM_LBUTTONDOWN;
            else if (m->button() == Qt::RightButton)
                base = WM_RBUTTONDOWN;
            else if (m->button() == Qt::MiddleButton)
                base = WM_MBUTTONDOWN;
            else
                return false;
            msg.message = base + UINT(kind);
        }
        // A viewport reports positions in its own coordinates; handlers expect those of the
        // window.
        const QPoint p = target == m_hWnd ? m->position().toPoint() : target->mapTo(m_hWnd, m->position().toPoint());
        msg.wParam = mouseKeys(m->buttons(), m->modifiers());
        // Each coordinate is packed into 16 bits. While a button is held the mouse can be left of
        // or above the window, so handlers must read the halves as signed.
        msg.lParam = MAKELPARAM(p.x(), p.y());
        const QPoint g = m->globalPosition().toPoint();
        msg.pt = POINT{g.x(), g.y()};
        return dispatchInput(msg, e);
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        const QPoint g = w->globalPosition().toPoint();
        msg.message = WM_MOUSEWHEEL;
        // The turn is in the high word; one notch is 120 in Qt's angleDelta as in Windows. lParam
        // holds screen coordinates here, unlike the other mouse messages.
        msg.wParam = MAKEWPARAM(int(mouseKeys(w->buttons(), w->modifiers())), w->angleDelta().y());
        msg.lParam = MAKELPARAM(g.x(), g.y());
        msg.pt = POINT{g.x(), g.y()};
        return dispatchInput(msg, e);
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        if (target != m_hWnd && target != inputWidget())
            return false;
        msg.message = e->type() == QEvent::FocusIn ? WM_SETFOCUS : WM_KILLFOCUS;
        msg.wParam = WPARAM(QApplication::focusWidget());
        const MSG* prevMsg = m_current;
        QEvent* prevEvent = m_currentEvent;
        const bool prevDone = m_defaultDone;
        m_current = &msg;
        m_currentEvent = e;
        m_defaultDone = false;
        // Qt first, so the control is in its new state when the handler runs.
        QPointer<QWidget> guard(target);
        static_cast<QObject*>(target)->event(e);
        // The event has been given to Qt already; with this set, a handler that calls Default()
        // does not deliver it again.
        m_defaultDone = true;
        // Gaining or losing the focus can run code that deletes the widget; the handler is then
        // left out.
        if (guard)
            WindowProc(msg.message, msg.wParam, msg.lParam);
        m_current = prevMsg;
        m_currentEvent = prevEvent;
        m_defaultDone = prevDone;
        return true;
    }
    case QEvent::Paint: {
        // Other windows, such as plain controls, are left to Qt's own painting. The message route
        // is for views and for windows with a WM_PAINT handler.
        if (target != m_hWnd || (!m_map.count(WM_PAINT) && !dynamic_cast<CView*>(this)))
            return false;
        msg.message = WM_PAINT;
        const MSG* prevMsg = m_current;
        QEvent* prevEvent = m_currentEvent;
        const bool prevDone = m_defaultDone;
        m_current = &msg;
        m_currentEvent = e;
        m_defaultDone = false;
        // Runs inside Qt's paint event, the one time a CPaintDC made by the handler gets a painter
        // for the widget.
        WindowProc(WM_PAINT, 0, 0);
        m_current = prevMsg;
        m_currentEvent = prevEvent;
        m_defaultDone = prevDone;
        return true;
    }
    case QEvent::Resize:
        if (target == m_hWnd) {
            // The bars are placed before the handler runs, so the layout it finds fits the new
            // size. False is returned afterwards and Qt handles the resize as well.
            layoutScrollBars();
            const QSize s = m_hWnd->size();
            SendMessage(WM_SIZE, 0, MAKELPARAM(s.width(), s.height()));
        }
        return false;
    case QEvent::Close:
        if (target == m_hWnd && m_hWnd->isWindow()) {
            // The window system's request is turned into WM_CLOSE and Qt's own closing is stopped:
            // a handler can keep the window open, and without one the default destroys it.
            e->ignore();
            SendMessage(WM_CLOSE);
            return true;
        }
        return false;
    default: return false;
    }
}

CWnd* CWnd::GetParent() const
{
    if (!m_hWnd)
        return nullptr;
    // Plain Qt widgets in between are skipped; the result is the nearest ancestor that has a
    // window object.
    for (QWidget* p = m_hWnd->parentWidget(); p; p = p->parentWidget())
        if (CWnd* w = FromHandle(p))
            return w;
    return nullptr;
}

CWnd* CWnd::GetOwner() const
{
    return m_owner ? m_owner : GetParent();
}

CWnd* CWnd::GetDlgItem(UINT id) const
{
    if (!m_hWnd)
        return nullptr;
    const auto children = m_hWnd->findChildren<QWidget*>();
    // The first widget with the id decides. If no window object is attached to it the result is
    // null, and the search does not go on.
    for (QWidget* c : children)
        if (c->property(kIdProperty).toUInt() == id)
            return FromHandle(c);
    return nullptr;
}

void CWnd::GetClientRect(LPRECT rect) const
{
    if (!m_hWnd) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // The client area is what the shown scroll bars leave over: a 300 pixel wide window with a 16
    // pixel vertical bar has 284. A window smaller than its bars gives 0, not a negative size.
    int w = m_hWnd->width(), h = m_hWnd->height();
    if (IsScrollBarShown(SB_VERT))
        w -= GetSystemMetrics(SM_CXVSCROLL);
    if (IsScrollBarShown(SB_HORZ))
        h -= GetSystemMetrics(SM_CYHSCROLL);
    *rect = RECT{0, 0, std::max(0, w), std::max(0, h)};
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    if (!m_hWnd) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // Right and bottom are one past the last pixel, so right minus left is the full width; QRect's
    // own right() would be one less.
    const QPoint tl = m_hWnd->mapToGlobal(QPoint(0, 0));
    *rect = RECT{tl.x(), tl.y(), tl.x() + m_hWnd->width(), tl.y() + m_hWnd->height()};
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    if (!m_hWnd)
        return;
    const QPoint g = m_hWnd->mapToGlobal(QPoint(point->x, point->y));
    point->x = g.x();
    point->y = g.y();
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    // Both corners are mapped on their own. Without a widget the points stay as they are and so
    // does the rectangle.
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    if (!m_hWnd)
        return;
    const QPoint l = m_hWnd->mapFromGlobal(QPoint(point->x, point->y));
    point->x = l.x();
    point->y = l.y();
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL)
{
    if (!m_hWnd)
        return;
    if (m_hWnd->isWindow() && m_hWnd->parentWidget()) {
        // A top-level window is placed in screen coordinates.
        m_hWnd->move(x, y);
        m_hWnd->resize(std::max(0, width), std::max(0, height));
    } else {
        // Serves child windows, placed relative to their parent, and top-level windows without a
        // parent. A negative width or height counts as 0.
        m_hWnd->setGeometry(x, y, std::max(0, width), std::max(0, height));
    }
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::ShowWindow(int cmd)
{
    if (!m_hWnd)
        return FALSE;
    const BOOL was = m_hWnd->isVisible();
    // Any command but SW_HIDE simply shows the window; the result tells whether it was visible
    // before the call.
    m_hWnd->setVisible(cmd != SW_HIDE);
    return was;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_hWnd && m_hWnd->isVisible();
}

void CWnd::EnableWindow(BOOL enable)
{
    if (m_hWnd)
        m_hWnd->setEnabled(enable);
}

void CWnd::Invalidate(BOOL)
{
    // Marks the widget for painting later from the event loop; UpdateWindow is the call that
    // paints at once.
    if (m_hWnd)
        m_hWnd->update();
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL)
{
    if (!m_hWnd)
        return;
    // A RECT ends one past its last pixel while a QRect made of two corners includes both, hence
    // the -1: {0, 0, 10, 10} becomes the corners 0,0 and 9,9, which is 10 by 10 pixels.
    if (rect)
        m_hWnd->update(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    else
        m_hWnd->update();
}

void CWnd::UpdateWindow()
{
    if (m_hWnd)
        m_hWnd->repaint();
}

CWnd* CWnd::SetFocus()
{
    // Asked before the focus moves, since the result is the window that had it.
    CWnd* previous = GetFocus();
    if (m_hWnd)
        (inputWidget() ? inputWidget() : m_hWnd)->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::GetFocus()
{
    // The focus may be in an inner widget that has no window object, such as the line edit of a
    // combo box; the nearest owner above it is taken.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (CWnd* c = FromHandle(w))
            return c;
    return nullptr;
}

void CWnd::SetWindowText(LPCTSTR text)
{
    // Goes through the message, so that handlers and the controls' own defaults see the change; a
    // null text counts as empty.
    SendMessage(WM_SETTEXT, 0, LPARAM(text ? text : ""));
}

void CWnd::GetWindowText(CString& text) const
{
    text.Empty();
    QWidget* w = m_hWnd;
    if (!w)
        return;
    // Qt separates lines with "\n" alone; a multi-line edit's text is returned with "\r\n", which
    // WM_SETTEXT of CEdit undoes.
    QString t;
    if (auto* le = qobject_cast<QLineEdit*>(w))
        t = le->text();
    else if (auto* te = qobject_cast<QPlainTextEdit*>(w))
        t = te->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    else if (auto* cb = qobject_cast<QComboBox*>(w))
        t = cb->currentText();
    else if (auto* pb = qobject_cast<QPushButton*>(w))
        t = pb->text();
    else
        t = w->windowTitle();
    text = Vor_FromQString(t);
}

int CWnd::GetWindowTextLength() const
{
    CString t;
    GetWindowText(t);
    // Counts bytes of the converted text, not characters: "中a" has length 3, and a line end in a
    // multi-line edit counts 2.
    return t.GetLength();
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, WPARAM(font), redraw);
}

void CWnd::SetCursorShape(int idc)
{
    m_cursor = idc;
    if (!m_hWnd)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (idc) {
    case IDC_IBEAM: shape = Qt::IBeamCursor; break;
    case IDC_CROSS: shape = Qt::CrossCursor; break;
    case IDC_SIZEALL: shape = Qt::SizeAllCursor; break;
    case IDC_WAIT: shape = Qt::WaitCursor; break;
    default: break;
    }
    m_hWnd->setCursor(shape);
}

// --- Scroll bars -------------------------------------------------------------------------------------

QScrollBar* CWnd::scrollBar(int bar) const
{
    // The direction doubles as index into the bar arrays, so any other value has to be refused
    // here.
    return (bar == SB_HORZ || bar == SB_VERT) ? m_bars[bar].data() : nullptr;
}

void CWnd::ShowScrollBar(UINT bar, BOOL show)
{
    if (!m_hWnd)
        return;
    for (int b = 0; b < 2; ++b) {
        if (!(bar == SB_BOTH || int(bar) == b))
            continue;
        // Kept apart from the widget's own visibility, which is false while the window is hidden;
        // GetClientRect can thus subtract the bars before the first show.
        m_barShown[b] = show ? 1 : 0;
        if (show && !m_bars[b]) {
            auto* sb = new QScrollBar(b == SB_HORZ ? Qt::Horizontal : Qt::Vertical, m_hWnd);
            // A click on the bar leaves the keyboard focus with the window.
            sb->setFocusPolicy(Qt::NoFocus);
            // Range and position may have been set before the bar existed; they were kept in the
            // arrays and are applied now, at its first showing.
            sb->setRange(m_barMin[b], m_barMax[b]);
            sb->setPageStep(5);
            sb->setValue(m_barPos[b]);
            m_bars[b] = sb;
            // The hook is the receiver, so the connection ends when the hook does and the lambda
            // does not outlive this object's hold on the widget.
            QObject::connect(sb, &QAbstractSlider::actionTriggered, m_hook, [this, b, sb](int action) {
                // Setting the slider from code triggers the same signal; the flag keeps such
                // changes from becoming scroll messages.
                if (m_inScrollAction)
                    return;
                int code = SB_ENDSCROLL;
                switch (action) {
                case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
                case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
                case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
                case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
                case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
                case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
                case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
                default: break;
                }
                m_inScrollAction = true;
                // Qt emits the signal when the slider has moved but the value has not, so the high
                // word holds the position aimed at. The handler is expected to answer with
                // SetScrollPos.
                SendMessage(b == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, sb->sliderPosition()), 0);
                // The bar shows what the window set, not Qt's own step.
                sb->setSliderPosition(m_barPos[b]);
                m_inScrollAction = false;
            });
        }
        if (m_bars[b])
            m_bars[b]->setVisible(show);
    }
    layoutScrollBars();
}

BOOL CWnd::IsScrollBarShown(int bar) const
{
    return (bar == SB_HORZ || bar == SB_VERT) && m_barShown[bar];
}

void CWnd::layoutScrollBars()
{
    if (!m_hWnd)
        return;
    const int ext = GetSystemMetrics(SM_CXVSCROLL);
    const int w = m_hWnd->width(), h = m_hWnd->height();
    // With both bars shown each is shortened to leave the corner free: at 200 by 100 pixels and
    // bars of 16, the vertical one is 84 high and the horizontal one 184 wide.
    const bool v = m_barShown[SB_VERT], hz = m_barShown[SB_HORZ];
    if (m_bars[SB_VERT])
        m_bars[SB_VERT]->setGeometry(w - ext, 0, ext, h - (hz ? ext : 0));
    if (m_bars[SB_HORZ])
        m_bars[SB_HORZ]->setGeometry(0, h - ext, w - (v ? ext : 0), ext);
}

int CWnd::SetScrollPos(int bar, int pos, BOOL)
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return 0;
    const int old = m_barPos[bar];
    // The position is kept within the range and stored even when no bar has been made yet.
    m_barPos[bar] = std::clamp(pos, m_barMin[bar], m_barMax[bar]);
    if (m_bars[bar]) {
        // The flag is saved and not just cleared, because handlers call this during a scroll
        // action; clearing it would let the rest of that action send messages again.
        const bool was = m_inScrollAction;
        m_inScrollAction = true;
        m_bars[bar]->setSliderPosition(m_barPos[bar]);
        m_bars[bar]->setValue(m_barPos[bar]);
        m_inScrollAction = was;
    }
    return old;
}

int CWnd::GetScrollPos(int bar) const
{
    return (bar == SB_HORZ || bar == SB_VERT) ? m_barPos[bar] : 0;
}

void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL)
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return;
    m_barMin[bar] = minPos;
    // A maximum below the minimum is raised to it, since std::clamp needs an ordered range. A
    // position left outside is pulled in: 50 becomes 20 when the range shrinks to 0..20.
    m_barMax[bar] = std::max(minPos, maxPos);
    m_barPos[bar] = std::clamp(m_barPos[bar], m_barMin[bar], m_barMax[bar]);
    if (m_bars[bar])
        m_bars[bar]->setRange(m_barMin[bar], m_barMax[bar]);
}

void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const
{
    // Any other bar value is answered with the horizontal bar's range, so both outputs are filled.
    const int b = (bar == SB_HORZ || bar == SB_VERT) ? bar : 0;
    if (minPos)
        *minPos = m_barMin[b];
    if (maxPos)
        *maxPos = m_barMax[b];
}

// --- View, device contexts -------------------------------------------------------------------------------

CView::~CView()
{
    // The document keeps a list of its views; leaving it here keeps a dead view out of it.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CView::SetDocument(CDocument* document)
{
    // Setting the same document again must not leave and rejoin it. Otherwise the view leaves the
    // old document before it joins the new one, so it is listed in one at a time.
    if (m_pDocument == document)
        return;
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_pDocument = document;
    if (m_pDocument)
        m_pDocument->AddView(this);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

QWidget* CView::createWidget(QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setFocusPolicy(Qt::StrongFocus);
    // Without tracking Qt reports moves only while a button is held; views get WM_MOUSEMOVE on
    // plain hovering too.
    w->setMouseTracking(true);
    // The view fills its whole client area itself.
    w->setAttribute(Qt::WA_OpaquePaintEvent);
    w->setAutoFillBackground(false);
    return w;
}

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

BOOL CView::OnPreparePrinting(CPrintInfo* info)
{
    return DoPreparePrinting(info);
}

BOOL CView::DoPreparePrinting(CPrintInfo* info)
{
    // Without a print dialog object there is no printer to print on, so printing does not start.
    if (!info || !info->m_pPD)
        return FALSE;
    // The preview and direct printing take the printer as set up, without the dialog.
    if (info->m_bPreview || info->m_bDirect)
        return TRUE;
    return info->m_pPD->DoModal() == IDOK;
}

void CView::OnPrint(CDC* dc, CPrintInfo*)
{
    // Paper and screen share one drawing routine; a view whose pages differ from its screen
    // overrides OnPrint.
    OnDraw(dc);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_wnd(wnd)
{
    QWidget* w = wnd ? wnd->widget() : nullptr;
    if (!w)
        return;
    setDevice(describe(w));
    // Qt allows a painter on a widget only inside its paint event. Made at any other time, this
    // context has the device's description but no painter from here.
    if (w->testAttribute(Qt::WA_WState_InPaintEvent))
        attachPainter(new QPainter(w), true);
}

CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* wnd)
{
    // Describes the widget's device and attaches no painter here, since it may be made outside a
    // paint event.
    if (QWidget* w = wnd ? wnd->widget() : nullptr)
        setDevice(describe(w));
}

// --- Printing ---------------------------------------------------------------------------------------------

namespace {
CPrintDialog::Hook& printHook()
{
    // A function-local static is made at its first use, so SetHook works even during program
    // start.
    static CPrintDialog::Hook hook;
    return hook;
}
}

QPrinter* Vor_SetupPrinter()
{
    // One printer for the whole program, made at the first call and not deleted. It carries the
    // page setup that each new CPrintDialog starts from.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return printer;
}

CPrintDialog::CPrintDialog(BOOL, DWORD flags, CWnd* parent) : m_printer(new QPrinter(QPrinter::HighResolution)),
                                                              m_parent(parent)
{
    m_pd.Flags = flags;
    // Name and page layout are copied to a printer of the dialog's own, so choices made for one
    // print job do not change the shared setup. An empty name leaves Qt's default printer.
    const QPrinter* setUp = Vor_SetupPrinter();
    if (!setUp->printerName().isEmpty())
        m_printer->setPrinterName(setUp->printerName());
    m_printer->setPageLayout(setUp->pageLayout());
}

CPrintDialog::~CPrintDialog()
{
    delete m_printer;
}

void CPrintDialog::SetHook(Hook hook)
{
    printHook() = std::move(hook);
}

INT_PTR CPrintDialog::DoModal()
{
    // A hook that is set replaces the dialog entirely and its result is returned as it is; setting
    // an empty hook brings the dialog back.
    if (printHook())
        return printHook()(*this);
    QPrintDialog dlg(m_printer, m_parent ? m_parent->widget() : nullptr);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintPageRange
                                                       | QAbstractPrintDialog::PrintCollateCopies
                                                       | QAbstractPrintDialog::PrintShowPageSize;
    if (!(m_pd.Flags & PD_NOSELECTION))
        options |= QAbstractPrintDialog::PrintSelection;
    // Qt's file printer (PDF) is a printer of the list, not the Windows "print to file" box that
    // PD_HIDEPRINTTOFILE hides: it stays offered, so a machine without a printer can print.
    options |= QAbstractPrintDialog::PrintToFile;
    dlg.setOptions(options);
    // The page limits and the preset range, copies and collation come from m_pd, which the caller
    // fills in before DoModal.
    dlg.setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
    m_printer->setFromTo(m_pd.nFromPage, m_pd.nToPage);
    m_printer->setCopyCount(m_pd.nCopies);
    m_printer->setCollateCopies(m_pd.Flags & PD_COLLATE);
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    // Reached only after the user accepted; a cancelled dialog leaves m_pd as it was. The old
    // choices are cleared first, so a page range or collation from before does not linger.
    m_pd.Flags &= ~DWORD(PD_PAGENUMS | PD_SELECTION | PD_COLLATE);
    if (dlg.printRange() == QAbstractPrintDialog::PageRange) {
        m_pd.Flags |= PD_PAGENUMS;
        m_pd.nFromPage = WORD(dlg.fromPage());
        m_pd.nToPage = WORD(dlg.toPage());
    }
    if (m_printer->collateCopies())
        m_pd.Flags |= PD_COLLATE;
    // Read before the printer's own count is reset below, and at least 1, so the caller's copy
    // loop prints something.
    m_pd.nCopies = WORD(std::max(1, m_printer->copyCount()));
    // The program prints every copy itself.
    m_printer->setCopyCount(1);
    return IDOK;
}

// Owns its print dialog, which the destructor deletes together with the dialog's printer.
CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_NOSELECTION)) {}

CPrintInfo::~CPrintInfo()
{
    delete m_pPD;
}

// --- Controls -----------------------------------------------------------------------------------------------

QWidget* CEdit::createWidget(QWidget* parent)
{
    QWidget* w;
    // The style decides the widget once, at creation; from then on one of lineEdit() and
    // textEdit() is non-null, and the other methods choose their path by that.
    if (m_style & ES_MULTILINE) {
        auto* te = new QPlainTextEdit(parent);
        te->setVerticalScrollBarPolicy((m_style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // With ES_AUTOHSCROLL long lines run on to the side; without it they wrap at the widget's
        // width.
        te->setLineWrapMode((m_style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        // In a multi-line edit the Tab key types a tab instead of moving to the next control.
        te->setTabChangesFocus(false);
        w = te;
    } else {
        auto* le = new QLineEdit(parent);
        if (m_style & ES_CENTER)
            le->setAlignment(Qt::AlignCenter);
        else if (m_style & ES_RIGHT)
            le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        le->setFrame(m_style & WS_BORDER);
        w = le;
    }
    return w;
}

QWidget* CEdit::inputWidget() const
{
    // A scroll area receives mouse events on its viewport, not on itself, so the hook has to watch
    // the viewport too.
    if (auto* te = textEdit())
        return te->viewport();
    return m_hWnd;
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("EDIT", "", style, rect, parent, id);
}

QLineEdit* CEdit::lineEdit() const
{
    // Null when there is no window or when the edit is of the other kind, so callers can use the
    // result as the test.
    return qobject_cast<QLineEdit*>(m_hWnd);
}

QPlainTextEdit* CEdit::textEdit() const
{
    return qobject_cast<QPlainTextEdit*>(m_hWnd);
}

namespace {
// Byte offsets of code page 936 text to character offsets of the Qt text, and back.
int charIndexOfByte(const QString& text, int byteIndex)
{
    // A negative offset means the end of the text. In "a中b" byte 3 gives index 2, the "b"; byte 2,
    // in the middle of "中", also gives 2, so an offset inside a character moves past it.
    if (byteIndex < 0)
        return int(text.size());
    int bytes = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (bytes >= byteIndex)
            return i;
        const QChar c = text.at(i);
        // One byte for ASCII and two for anything else, counted without converting the text.
        bytes += c.unicode() < 0x80 ? 1 : 2;
        if (c == QLatin1Char('\n'))
            bytes += 1; // shown as "\r\n"
    }
    return int(text.size());
}
int byteIndexOfChar(const QString& text, int charIndex)
{
    // The reverse count: in "a中b" index 2 gives byte 3, and a line end adds 2. An index past the
    // end gives the length of the whole text.
    int bytes = 0;
    for (int i = 0; i < charIndex && i < text.size(); ++i) {
        const QChar c = text.at(i);
        bytes += c.unicode() < 0x80 ? 1 : 2;
        if (c == QLatin1Char('\n'))
            bytes += 1;
    }
    return bytes;
}
}

void CEdit::SetSel(int start, int end, BOOL)
{
    SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
}

void CEdit::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (auto* le = lineEdit()) {
        const QString t = le->text();
        // Without a selection both ends are the caret, so start equals end.
        const int s = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
        const int e = le->hasSelectedText() ? le->selectionEnd() : le->cursorPosition();
        start = byteIndexOfChar(t, s);
        end = byteIndexOfChar(t, e);
    } else if (auto* te = textEdit()) {
        const QString t = te->toPlainText();
        const QTextCursor c = te->textCursor();
        start = byteIndexOfChar(t, c.selectionStart());
        end = byteIndexOfChar(t, c.selectionEnd());
    }
}

void CEdit::ReplaceSel(LPCTSTR text, BOOL)
{
    SendMessage(EM_REPLACESEL, 1, LPARAM(text ? text : ""));
}

void CEdit::SetReadOnly(BOOL readOnly)
{
    if (auto* le = lineEdit())
        le->setReadOnly(readOnly);
    else if (auto* te = textEdit())
        te->setReadOnly(readOnly);
}

BOOL CEdit::IsReadOnly() const
{
    if (auto* le = lineEdit())
        return le->isReadOnly();
    if (auto* te = textEdit())
        return te->isReadOnly();
    return FALSE;
}

LRESULT CEdit::defaultFor(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_SETSEL: {
        // The cast through a signed type brings back the -1 that SetSel passed in an unsigned
        // parameter.
        const int s = int(intptr_t(wParam)), e = int(lParam);
        if (auto* le = lineEdit()) {
            const QString t = le->text();
            // A start of -1 removes the selection, and 0 with -1 selects everything; other pairs
            // are byte offsets.
            if (s == -1) {
                le->deselect();
            } else if (s == 0 && e == -1) {
                le->selectAll();
            } else {
                const int a = charIndexOfByte(t, s), b = charIndexOfByte(t, e);
                // QLineEdit takes a start and a length, not an end.
                le->setSelection(a, b - a);
            }
        } else if (auto* te = textEdit()) {
            QTextCursor c = te->textCursor();
            const QString t = te->toPlainText();
            if (s == -1) {
                c.clearSelection();
            } else {
                // The first call puts anchor and caret at the start, the second moves the caret
                // and leaves the anchor. An end of -1 becomes the end of the text, so selecting
                // all needs no case of its own.
                c.setPosition(charIndexOfByte(t, s));
                c.setPosition(charIndexOfByte(t, e), QTextCursor::KeepAnchor);
            }
            // textCursor() returned a copy; the selection takes effect when it is set back.
            te->setTextCursor(c);
        }
        return 0;
    }
    case EM_REPLACESEL: {
        QString t = Vor_ToQString(CString(reinterpret_cast<const char*>(lParam)));
        if (auto* le = lineEdit()) {
            le->insert(t);
        } else if (auto* te = textEdit()) {
            // Qt inserts a lone "\n" as one line end; keeping the "\r" would leave an extra
            // character and upset the byte offsets.
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            te->insertPlainText(t);
        }
        return 0;
    }
    case EM_SCROLLCARET:
        if (auto* te = textEdit())
            te->ensureCursorVisible();
        return 0;
    case WM_PASTE:
        if (auto* le = lineEdit())
            le->paste();
        else if (auto* te = textEdit())
            te->paste();
        return 0;
    case WM_SETTEXT:
        // Only multi-line text needs its line ends converted; a single-line edit leaves the switch
        // and takes the base class's way.
        if (auto* te = textEdit()) {
            QString t = Vor_ToQString(CString(reinterpret_cast<const char*>(lParam)));
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            te->setPlainText(t);
            return TRUE;
        }
        break;
    default: break;
    }
    return CWnd::defaultFor(message, wParam, lParam);
}

QWidget* CComboBox::createWidget(QWidget* parent)
{
    auto* cb = new QComboBox(parent);
    // The low two bits of the style hold the kind of combo box; a pure drop-down list is not
    // editable and so has no line edit.
    const bool list = (m_style & 0x3) == CBS_DROPDOWNLIST;
    cb->setEditable(!list);
    // Pressing Enter in the edit field must not add the typed text to the list; entries come
    // through AddString.
    cb->setInsertPolicy(QComboBox::NoInsert);
    // Gives the inner edit field an id, so that SubclassDlgItem with 1001 and this combo box as
    // parent can attach a window object to it.
    if (QLineEdit* le = cb->lineEdit())
        le->setProperty(kIdProperty, 1001u);
    return cb;
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("COMBOBOX", "", style, rect, parent, id);
}

QComboBox* CComboBox::comboBox() const
{
    return qobject_cast<QComboBox*>(m_hWnd);
}

int CComboBox::AddString(LPCTSTR text)
{
    QComboBox* cb = comboBox();
    if (!cb)
        return -1;
    // Qt makes the first item added to an empty box current and shows it in the edit field; what
    // the user had there is saved and put back.
    const QString edit = cb->currentText();
    cb->addItem(Vor_ToQString(CString(text)));
    if (cb->isEditable())
        cb->setEditText(edit);
    return cb->count() - 1;
}

int CComboBox::GetCount() const
{
    return comboBox() ? comboBox()->count() : 0;
}

int CComboBox::GetCurSel() const
{
    return comboBox() ? comboBox()->currentIndex() : -1;
}

int CComboBox::SetCurSel(int index)
{
    if (!comboBox())
        return -1;
    comboBox()->setCurrentIndex(index);
    // Read back and not echoed: an index outside the list leaves nothing selected, and the caller
    // then gets -1.
    return comboBox()->currentIndex();
}

int CComboBox::FindStringExact(int, LPCTSTR text) const
{
    // The start index is ignored and the whole list searched; the comparison is case-sensitive,
    // and -1 means not found.
    return comboBox() ? comboBox()->findText(Vor_ToQString(CString(text)), Qt::MatchExactly) : -1;
}

void CComboBox::GetLBText(int index, CString& text) const
{
    text = comboBox() ? Vor_FromQString(comboBox()->itemText(index)) : CString();
}

int CComboBox::SetItemHeight(int index, UINT height)
{
    // Index -1 means the closed box, whose height is fixed here; heights of list rows are not
    // changed.
    if (comboBox() && index == -1)
        comboBox()->setFixedHeight(int(height));
    return 0;
}

int CComboBox::SetDroppedWidth(UINT width)
{
    m_droppedWidth = int(width);
    if (comboBox())
        comboBox()->view()->setMinimumWidth(int(width));
    return m_droppedWidth;
}

void CComboBox::SetEditSel(int start, int end)
{
    QLineEdit* le = comboBox() ? comboBox()->lineEdit() : nullptr;
    if (!le)
        return;
    // The same special pairs as EM_SETSEL: 0 with -1 selects all, -1 as start removes the
    // selection, and the rest are byte offsets turned into a start and a length.
    if (start == 0 && end == -1)
        le->selectAll();
    else if (start == -1)
        le->deselect();
    else
        le->setSelection(charIndexOfByte(le->text(), start),
                         charIndexOfByte(le->text(), end) - charIndexOfByte(le->text(), start));
}

QWidget* CListBox::createWidget(QWidget* parent)
{
    auto* lw = new QListWidget(parent);
    // Selection and double click reach the parent as WM_COMMAND, with the id in the low word, the
    // notification in the high word and this window in lParam. The list is also the receiver, so
    // the connections end with it.
    QObject::connect(lw, &QListWidget::currentRowChanged, lw, [this](int) {
        if (CWnd* p = GetParent())
            p->SendMessage(WM_COMMAND, MAKEWPARAM(int(m_id), LBN_SELCHANGE), LPARAM(m_hWnd));
    });
    QObject::connect(lw, &QListWidget::itemDoubleClicked, lw, [this](QListWidgetItem*) {
        if (CWnd* p = GetParent())
            p->SendMessage(WM_COMMAND, MAKEWPARAM(int(m_id), LBN_DBLCLK), LPARAM(m_hWnd));
    });
    return lw;
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("LISTBOX", "", style, rect, parent, id);
}

QListWidget* CListBox::listWidget() const
{
    return qobject_cast<QListWidget*>(m_hWnd);
}

int CListBox::AddString(LPCTSTR text)
{
    if (!listWidget())
        return -1;
    listWidget()->addItem(Vor_ToQString(CString(text)));
    return listWidget()->count() - 1;
}

int CListBox::DeleteString(UINT index)
{
    if (!listWidget() || int(index) >= listWidget()->count())
        return -1;
    // Removing the current row moves the selection; blocking the signals keeps the parent from
    // getting LBN_SELCHANGE for a change the program made.
    const QSignalBlocker block(listWidget());
    // takeItem hands the item over to the caller, who has to delete it. The result is the number
    // of items left.
    delete listWidget()->takeItem(int(index));
    return listWidget()->count();
}

void CListBox::ResetContent()
{
    if (listWidget()) {
        const QSignalBlocker block(listWidget());
        listWidget()->clear();
    }
}

int CListBox::GetCount() const
{
    return listWidget() ? listWidget()->count() : 0;
}

int CListBox::GetCurSel() const
{
    // Qt can have a current row that is not selected; that counts as no selection.
    if (!listWidget() || !listWidget()->currentItem() || !listWidget()->currentItem()->isSelected())
        return -1;
    return listWidget()->currentRow();
}

int CListBox::SetCurSel(int index)
{
    if (!listWidget())
        return -1;
    const QSignalBlocker block(listWidget());
    // An index outside the list, such as -1, clears the selection. The signals are blocked in both
    // cases, so the parent hears of the user's choices and not of the program's.
    if (index < 0 || index >= listWidget()->count()) {
        listWidget()->setCurrentRow(-1);
        listWidget()->clearSelection();
        return -1;
    }
    listWidget()->setCurrentRow(index);
    return index;
}

void CListBox::GetText(int index, CString& text) const
{
    // Emptied first, so that a bad index gives an empty text and not the caller's old one.
    text.Empty();
    if (listWidget() && index >= 0 && index < listWidget()->count())
        text = Vor_FromQString(listWidget()->item(index)->text());
}

QWidget* CButton::createWidget(QWidget* parent)
{
    auto* b = new QPushButton(Vor_ToQString(m_caption), parent);
    // A click is reported to the nearest parent that has a window object; a button without one
    // stays silent.
    QObject::connect(b, &QPushButton::clicked, b, [this]() {
        if (CWnd* p = GetParent())
            p->SendMessage(WM_COMMAND, MAKEWPARAM(int(m_id), BN_CLICKED), LPARAM(m_hWnd));
    });
    return b;
}

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Stored before Create, because createWidget, called from there, reads it.
    m_caption = caption ? caption : "";
    return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}

QPushButton* CButton::button() const
{
    return qobject_cast<QPushButton*>(m_hWnd);
}

QWidget* CDialog::createWidget(QWidget* parent)
{
    auto* d = new QDialog(parent);
    const CRect r = MapDialogRect(0, 0, m_sizeDlu.cx, m_sizeDlu.cy);
    // The size is fixed, so the user cannot resize the dialog.
    d->setFixedSize(r.Width(), r.Height());
    d->setWindowTitle(Vor_ToQString(m_caption));
    return d;
}

BOOL CDialog::CreateDialogWindow(LPCTSTR caption, int widthDlu, int heightDlu, CWnd* parent)
{
    // Caption and size must be stored before Create, which calls createWidget to use them.
    m_caption = caption ? caption : "";
    m_sizeDlu = CSize(widthDlu, heightDlu);
    if (!CWnd::Create("DIALOG", caption, WS_POPUP | WS_CAPTION, RECT{0, 0, 0, 0}, parent, 0))
        return FALSE;
    const CRect r = MapDialogRect(0, 0, widthDlu, heightDlu);
    // Create was given an empty rectangle and moved the window to it, so the size is set again
    // here, before OnInitDialog lays out the controls.
    m_hWnd->resize(r.Width(), r.Height());
    // The window has no WS_VISIBLE and is still hidden; DoModal or a ShowWindow call brings it up.
    return OnInitDialog();
}

QDialog* CDialog::dialog() const
{
    return qobject_cast<QDialog*>(m_hWnd);
}

INT_PTR CDialog::DoModal()
{
    // The window has to be made by CreateDialogWindow first; without it the result is the same as
    // a cancelled dialog.
    if (!dialog())
        return IDCANCEL;
    // Tells EndDialog which way to end: while exec() runs its own event loop the dialog must
    // finish through it.
    m_modal = true;
    const int r = dialog()->exec();
    m_modal = false;
    return r;
}

void CDialog::EndDialog(int result)
{
    if (!dialog())
        return;
    if (m_modal)
        dialog()->done(result);
    else
        DestroyWindow();
}

CRect CDialog::MapDialogRect(int x, int y, int cx, int cy)
{
    // A dialog unit is 1.5 pixels across and 1.625 down, with fractions cut off: 100 by 50 units
    // give 150 by 81 pixels, since 50 * 13 / 8 is 81.25.
    auto px = [](int v) { return int(v * 3 / 2); };
    auto py = [](int v) { return int(v * 13 / 8); };
    // Width and height are converted apart from the position, so controls of equal size stay equal
    // wherever they stand; converting the far edge instead could differ by a pixel.
    return CRect(px(x), py(y), px(x) + px(cx), py(y) + py(cy));
}

int Vor_StartProgram(const CString& path)
{
    if (path.IsEmpty())
        return 0;
    const QString p = Vor_ToQString(path);
    const QFileInfo info(p);
    // Takes a full path to an existing executable file and nothing else: a bare name is refused,
    // and no search path is used.
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return 0;
    // The program runs on its own and without arguments; 1 means that it was started, not how it
    // ended.
    return QProcess::startDetached(info.absoluteFilePath(), QStringList()) ? 1 : 0;
}
