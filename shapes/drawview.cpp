/*
 * Feeds mouse and key input on the drawing canvas to the drawing tools and paints the result into
 * an image before it reaches the window. The tools and this widget work on the same m_canvas;
 * after a press or release the handlers bring the mouse grab in line, ask for a repaint and report
 * through onInput. Text is typed in a child edit box whose onEnd callback stores it in the canvas,
 * so an open edit is ended before a press or a tool change is acted on. The popup samples at the
 * end only paint themselves and report a click through a callback.
 */
#include "drawview.h"

#include "afxdc.h"
#include "backends.h"
#include "codec.h"
#include "gdiobj.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

// --- In-place edit --------------------------------------------------------------------------------

namespace {
// Shared by all in-place edits: while one of them runs its onEnd, focus changes made by the
// callback cannot end an edit a second time.
bool g_ending = false;
}

CVor_KurvelInPlaceedit::CVor_KurvelInPlaceedit(QWidget* parent, const QRect& rect, Qt::Alignment align,
                                               const QString& initial, int firstKey)
    : QLineEdit(parent), m_initial(initial)
{
    setObjectName(QStringLiteral("inplaceedit"));
    setGeometry(rect);
    setAlignment(align | Qt::AlignVCenter);
    setFont(parent->font());
    setText(initial);
    show();
    // With this focus reason QLineEdit does not select its text by itself, so the firstKey
    // branches below decide caret and selection.
    setFocus(Qt::OtherFocusReason);
    if (firstKey == 1 || firstKey == 13) {
        end(false);
    } else if (firstKey == 8) {
        end(false);
        // Typed from the event loop, once the constructor has returned and the caller has set its
        // callbacks; with this as context the call is dropped if the edit is destroyed first.
        QTimer::singleShot(0, this, [this] { backspace(); });
    } else if (firstKey == 9 || (firstKey >= 32 && firstKey <= 40)) {
        selectAll();
    } else {
        selectAll();
        // Example: firstKey 65 selects the old text, and the deferred insert then replaces it with
        // "A".
        const QString ch = QString(QChar(char16_t(firstKey)));
        QTimer::singleShot(0, this, [this, ch] { insert(ch); });
    }
    // With first key 1 the arrow and page keys work inside the text unless Ctrl is held; after any
    // other first key they end the edit.
    m_exitOnArrows = firstKey != 1;
}

CVor_KurvelInPlaceedit::~CVor_KurvelInPlaceedit() = default;

// Both flags are set before onEnd runs, because the callback or the later hide() can take the
// focus away and lead back here through focusOutEvent. The object goes by deleteLater() since the
// call often comes from one of its own event handlers, which still has to return.
void CVor_KurvelInPlaceedit::endEdit()
{
    if (m_ended || g_ending)
        return;
    g_ending = true;
    m_ended = true;
    const bool cancelled = m_lastKey == 27;
    const QString text = cancelled ? QString() : this->text();
    if (onEnd)
        onEnd(cancelled, text);
    g_ending = false;
    hide();
    deleteLater();
}

bool CVor_KurvelInPlaceedit::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab is caught here because QWidget::event would use it to move the focus before
        // keyPressEvent saw it. If onTab moves the focus, focusOutEvent has already ended the edit
        // and the endEdit() below returns at once.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            m_lastKey = 9;
            if (onTab)
                onTab();
            endEdit();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void CVor_KurvelInPlaceedit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (e->modifiers() & Qt::AltModifier)
        return;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_lastKey = 13;
        endEdit();
        return;
    case Qt::Key_Escape:
        // The 27 stored next is what makes endEdit() report a cancel and pass an empty text.
        setText(m_initial);
        m_lastKey = 27;
        endEdit();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_exitOnArrows || (e->modifiers() & Qt::ControlModifier)) {
            // Here lastKey() becomes a Qt key code such as Qt::Key_Left, while Tab, Enter and
            // Escape store 9, 13 and 27.
            m_lastKey = key;
            endEdit();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(e);
    widen();
}

// Grows the box with its text but never shrinks it, and stops at the parent's right edge. Example:
// 150 wanted, width 40, x 200 in a parent 300 wide leaves room 100, so the box becomes 100 wide.
void CVor_KurvelInPlaceedit::widen()
{
    const int wanted = fontMetrics().horizontalAdvance(text() + QStringLiteral("  ")) + 8;
    if (wanted <= width() || !parentWidget())
        return;
    const int room = parentWidget()->width() - x();
    resize(std::min(wanted, std::max(room, width())), height());
}

void CVor_KurvelInPlaceedit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    endEdit();
}

// --- Canvas ---------------------------------------------------------------------------------------

CVor_ModelRecordDrawView::CVor_ModelRecordDrawView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("canvas"));
    // paintEvent covers the whole widget with its image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_canvas.setDpi(logicalDpiX(), logicalDpiY());
    // mouseMoveEvent asks for no repaint itself and relies on this callback; update() merges
    // several requests into one paint.
    m_canvas.onRepaint = [this] { update(); };
    updateCursor();
}

CVor_ModelRecordDrawView::~CVor_ModelRecordDrawView()
{
    // onEnd captures this view and writes to m_canvas, so it is cut before the edit is deleted.
    // Left to the QWidget destructor, the child would outlive m_canvas.
    if (m_pEdit) {
        m_pEdit->onEnd = nullptr;
        delete m_pEdit.data();
    }
}

void CVor_ModelRecordDrawView::setRecord(CVor_ModelRecord* record)
{
    m_canvas.setRecord(record);
    update();
}

void CVor_ModelRecordDrawView::setTool(int n)
{
    // Comes first so that pending text is stored while the old tool is still set.
    endTextEdit();
    m_tools.setTool(n);
    m_canvas.clearSelection();
    followCapture();
    updateCursor();
    update();
    if (onInput)
        onInput();
}

void CVor_ModelRecordDrawView::updateCursor()
{
    const int t = m_canvas.m_nTool;
    // The text tools 5 and 6 lie inside the range 1 to 8 and must be tested before it.
    if (t == 5 || t == 6)
        setCursor(Qt::IBeamCursor);
    else if (t >= 1 && t <= 8)
        setCursor(Qt::CrossCursor);
    else
        setCursor(Qt::ArrowCursor);
}

// Call after anything that can start or finish a figure. The mouseGrabber() tests make repeated
// calls do nothing, and Qt lets only a visible widget grab the mouse.
void CVor_ModelRecordDrawView::followCapture()
{
    // While a figure is in progress the canvas keeps the mouse.
    if (m_tools.capturing() && QWidget::mouseGrabber() != this && isVisible())
        grabMouse();
    else if (!m_tools.capturing() && QWidget::mouseGrabber() == this)
        releaseMouse();
}

void CVor_ModelRecordDrawView::fitInto(const QRect& available)
{
    // CRect's right and bottom are exclusive while QRect::right() is left + width - 1, so the
    // edges are computed: left 0 and width 100 give 100, not 99.
    const CRect r = m_canvas.fitToCanvas(CRect(available.left(), available.top(), available.left() + available.width(),
                                               available.top() + available.height()));
    if (r.IsRectEmpty())
        return;
    setGeometry(r.left, r.top, r.Width(), r.Height());
    // Set directly as well, because no resize event comes when the size stays the same, and a
    // hidden widget gets its event only when shown.
    m_canvas.setClientSize(r.Width(), r.Height());
    update();
}

void CVor_ModelRecordDrawView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_canvas.setClientSize(width(), height());
}

QImage CVor_ModelRecordDrawView::render()
{
    const int dpi = m_canvas.m_dpiX;
    // At least one pixel each way, so the image is valid even before the widget has a size.
    CImageDC dc(std::max(width(), 1), std::max(height(), 1), dpi, RGB(0, 0, 0));
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_ANISOTROPIC);
    // 254 logical units cover one inch, so a unit is 0.1 mm: at 96 dpi, 254 units become 96
    // pixels. The mapping mode must be set before the extents; both are positive, so y grows
    // downward.
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(m_canvas.m_dpiX, m_canvas.m_dpiY);
    CRect rect(0, 0, width(), height());
    dc.DPtoLP(&rect);
    dc.FillSolidRect(&rect, RGB(0, 0, 0));

    if (m_canvas.m_bSnap && m_canvas.m_grid.rows > 0) {
        const CVor_GridLayout& g = m_canvas.m_grid;
        CPen normal(PS_SOLID, 3, RGB(0x84, 0x84, 0x84));
        CPen band(PS_SOLID, 5, COLORREF(0x84FFFF));
        CPen* old = dc.SelectObject(&normal);
        // The dots start at 1 and stop before the last row and column, leaving the border free.
        // Two columns stand out, band steps from either side: with 20 columns and band 3 these are
        // 3 and 17.
        for (int i = 1; i < g.columns; ++i) {
            dc.SelectObject(i == g.band || i == g.columns - g.band ? &band : &normal);
            for (int j = 1; j < g.rows; ++j) {
                dc.MoveTo(i * g.step - 2, j * g.step - 1);
                dc.LineTo(i * g.step + 1, j * g.step + 1);
            }
        }
        // The pens are local to this block and must be out of the DC before they are destroyed.
        dc.SelectObject(old);
    }
    if (CVor_ModelRecord* r = m_canvas.m_pRecord)
        r->DrawEx(&dc, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFF0000, 0, 0, 0, &rect, 1, 0, -1.0);

    const CVor_ToolPreview p = m_tools.preview();
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = dc.SelectObject(&white);
    // Without the empty brush the preview circle would be filled and hide the record beneath it.
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    switch (p.kind) {
    case CVor_ToolPreview::Line:
        dc.MoveTo(p.a.x, p.a.y);
        dc.LineTo(p.b.x, p.b.y);
        break;
    case CVor_ToolPreview::Circle:
        dc.MoveTo(p.a.x, p.a.y);
        dc.LineTo(p.b.x, p.b.y);
        dc.Ellipse(p.a.x - p.radius, p.a.y - p.radius, p.a.x + p.radius, p.a.y + p.radius);
        break;
    case CVor_ToolPreview::Arc: {
        const CRect box(p.c.x - p.radius, p.c.y - p.radius, p.c.x + p.radius, p.c.y + p.radius);
        // GDI draws an arc counterclockwise from its first point to its second, so a clockwise one
        // is drawn with the ends swapped.
        if (p.ccw)
            dc.Arc(&box, p.a, p.b);
        else
            dc.Arc(&box, p.b, p.a);
        break;
    }
    default:
        break;
    }
    if (oldBrush)
        dc.SelectObject(oldBrush);
    dc.SelectObject(old);
    dc.RestoreDC(saved);
    // Drawn after RestoreDC because this rectangle is in pixels, unlike the other previews. A drag
    // from (80,60) to (20,10) is normalized to (20,10)-(80,60).
    if (p.kind == CVor_ToolPreview::FocusRect) {
        CRect focus(p.a.x, p.a.y, p.b.x, p.b.y);
        focus.NormalizeRect();
        dc.DrawFocusRect(&focus);
    }
    return dc.GetImage();
}

void CVor_ModelRecordDrawView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, render());
}

namespace {
unsigned toolFlags(const QMouseEvent* e)
{
    unsigned f = 0;
    // buttons() holds what is still down, so the release of the left button arrives without
    // VOR_MK_LBUTTON.
    if (e->buttons() & Qt::LeftButton)
        f |= VOR_MK_LBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        f |= VOR_MK_SHIFT;
    return f;
}

CPoint toPoint(const QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    return CPoint(p.x(), p.y());
}
} // namespace

void CVor_ModelRecordDrawView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // Also for the text tool: the previous text is stored before a new edit opens at the
        // clicked point.
        endTextEdit();
        if (m_tools.pressOpensTextEdit()) {
            openTextEdit(e->position().toPoint());
            return;
        }
        m_tools.press(toPoint(e), toolFlags(e));
    } else if (e->button() == Qt::RightButton) {
        // The right button drops the figure in progress, but text being typed is kept, as this is
        // not an Escape.
        endTextEdit();
        m_tools.cancel();
    }
    followCapture();
    update();
    if (onInput)
        onInput();
}

void CVor_ModelRecordDrawView::mouseMoveEvent(QMouseEvent* e)
{
    m_tools.move(toPoint(e), toolFlags(e));
}

void CVor_ModelRecordDrawView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_tools.release(toPoint(e), toolFlags(e));
    followCapture();
    updateCursor();
    update();
    if (onInput)
        onInput();
}

void CVor_ModelRecordDrawView::mouseDoubleClickEvent(QMouseEvent*)
{
    // The second press of a double click reaches no tool.
}

void CVor_ModelRecordDrawView::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    int code = 0;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        code = 13;
    else if (key == Qt::Key_Escape)
        code = 27;
    else if (key == Qt::Key_Space)
        code = 32;
    // A key no tool takes goes on to QWidget, which passes it to the parent; that way Escape can
    // still close the dialog.
    if (code && m_tools.key(code)) {
        followCapture();
        update();
        if (onInput)
            onInput();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CVor_ModelRecordDrawView::openTextEdit(const QPoint& at)
{
    // Text height times zoom in tenths: height 3 at zoom 1.5 gives 45 units, which toClient turns
    // into pixels. The box is at least 8 pixels and starts square; typing widens it.
    const int s = int(m_canvas.m_nTextHeight * m_canvas.m_dZoom * 10.0);
    const int p = std::max(m_canvas.toClient(CPoint(s, 0)).x, 8);
    Qt::Alignment align = Qt::AlignHCenter;
    if (m_canvas.m_nTextAlign == 0)
        align = Qt::AlignLeft;
    else if (m_canvas.m_nTextAlign == 2)
        align = Qt::AlignRight;
    auto* edit = new CVor_KurvelInPlaceedit(this, QRect(at, QSize(p, p)), align, QString(), 13);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(std::max(p - 4, 6));
    font.setWeight(QFont::DemiBold);
    // Set after construction, since the constructor gives the edit its parent's font.
    edit->setFont(font);
    m_ptEdit = at;
    edit->onEnd = [this](bool cancelled, const QString& text) {
        // Cleared first, so that nothing called from here finds an edit that is already ending.
        // storeText is called on a cancel too and is told so by its last argument.
        m_pEdit = nullptr;
        m_canvas.storeText(Vor_FromQString(text), CPoint(m_ptEdit.x(), m_ptEdit.y()), cancelled);
        update();
        if (onInput)
            onInput();
    };
    // Taking the focus ends the edit through its focusOutEvent, and the text is kept.
    edit->onTab = [this] { setFocus(); };
    m_pEdit = edit;
}

void CVor_ModelRecordDrawView::endTextEdit()
{
    if (m_pEdit)
        m_pEdit->endEdit();
    // Needed when endEdit() returned early and onEnd did not clear the pointer.
    m_pEdit = nullptr;
}

// --- Popup samples --------------------------------------------------------------------------------

CControlButtonLine::CControlButtonLine(double width, QWidget* parent) : QWidget(parent), m_dWidth(width)
{
    setMouseTracking(true);
}

QSize CControlButtonLine::sizeHint() const
{
    return QSize(160, std::max(16, fontMetrics().height()));
}

void CControlButtonLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    if (underMouse())
        p.fillRect(r, palette().highlight());
    const QString label = QString::asprintf("%2.2f", m_dWidth);
    const QRect textRect = r.adjusted(2, 2, -2, -2);
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, label);
    const int w = p.fontMetrics().horizontalAdvance(label);
    // Widths under 1 still give one pixel: 0.25 gives 1 and 2.5 gives 3. The bar is centred, so in
    // a row 16 high a height of 3 starts at 7.
    const int h = int(m_dWidth) + 1;
    const int top = (r.top() + r.bottom() + 1) / 2 - h / 2;
    // Runs from 8 pixels after the number to 3 before the right edge: a row 160 wide with a label
    // of 24 gets a bar from 32, 125 wide.
    const QRect bar(r.left() + w + 8, top, r.right() + 1 - 3 - (r.left() + w + 8), h);
    p.fillRect(bar, palette().color(QPalette::ButtonText));
}

void CControlButtonLine::mouseReleaseEvent(QMouseEvent*)
{
    if (onClick)
        onClick();
}

CControlButtonStyle::CControlButtonStyle(int style, QWidget* parent) : QWidget(parent), m_nStyle(style) {}

QSize CControlButtonStyle::sizeHint() const
{
    return QSize(110, 16);
}

void CControlButtonStyle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    if (underMouse())
        p.fillRect(r, palette().highlight());
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    // The table follows the numbers of the Windows pen styles, PS_SOLID 0 to PS_DASHDOTDOT 4;
    // other values are clamped, so 7 is drawn like 4.
    QPen pen(palette().color(QPalette::WindowText), 1, styles[std::clamp(m_nStyle, 0, 4)]);
    p.setPen(pen);
    const int y = (r.top() + r.bottom() + 1) / 2;
    p.drawLine(r.left() + 5, y, r.right() + 1 - 5, y);
}

void CControlButtonStyle::mouseReleaseEvent(QMouseEvent*)
{
    if (onClick)
        onClick();
}
