#pragma once
// The window side of the shape editor: the drawing canvas, its in-place text edit and the width and
// style samples of the editor's popups.
#include "drawcanvas.h"
#include "drawtools.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

// An edit box over a window that takes one text. It ends on Enter, Tab, Escape (the text is then
// dropped), on leaving it and, when opened with the first key Enter or with Ctrl held, on Page Up,
// Page Down and the arrow keys; it tells its owner once and deletes itself.
class CVor_KurvelInPlaceedit : public QLineEdit
{
    Q_OBJECT
public:
    // firstKey: 1 or 13 caret at the end; 8 caret at the end and a Backspace typed; 9 and 32..40
    // everything selected; any other character selected text replaced by it.
    CVor_KurvelInPlaceedit(QWidget* parent, const QRect& rect, Qt::Alignment align, const QString& initial,
                           int firstKey);
    ~CVor_KurvelInPlaceedit() override;

    // Ends the edit now (the notice is given before this returns).
    void endEdit();
    int lastKey() const { return m_lastKey; }

    // (cancelled, text): the text is empty when cancelled.
    std::function<void(bool, const QString&)> onEnd;
    // A Tab the owner hears of.
    std::function<void()> onTab;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void widen();
    QString m_initial;
    int m_lastKey = 0;
    bool m_exitOnArrows = true;
    bool m_ended = false;
};

// The canvas: the working record on black with the dot grid, the figure in progress on top, mouse
// input to the current tool.
class CVor_ModelRecordDrawView : public QWidget
{
    Q_OBJECT
public:
    explicit CVor_ModelRecordDrawView(QWidget* parent = nullptr);
    ~CVor_ModelRecordDrawView() override;

    void setRecord(CVor_ModelRecord* record);
    CVor_DrawCanvas& canvas() { return m_canvas; }
    CVor_DrawTools& tools() { return m_tools; }
    void setTool(int n);
    // Closes an open in-place edit, which delivers its text first.
    void endTextEdit();
    CVor_KurvelInPlaceedit* textEdit() const { return m_pEdit; }
    // Fits the canvas into `available` (pixels of the parent) and moves it there.
    void fitInto(const QRect& available);

    // The picture the canvas shows, as painted.
    QImage render();

    // After every mouse or key event the canvas handled (the owner updates its commands).
    std::function<void()> onInput;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openTextEdit(const QPoint& at);
    void updateCursor();
    void followCapture();

    CVor_DrawCanvas m_canvas;
    CVor_DrawTools m_tools{&m_canvas};
    QPointer<CVor_KurvelInPlaceedit> m_pEdit;
    QPoint m_ptEdit;
};

// A popup entry showing a line width: the number and a bar of that height.
class CControlButtonLine : public QWidget
{
    Q_OBJECT
public:
    explicit CControlButtonLine(double width, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    double m_dWidth;
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A popup entry showing a pen style as a horizontal line.
class CControlButtonStyle : public QWidget
{
    Q_OBJECT
public:
    explicit CControlButtonStyle(int style, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    int m_nStyle;
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
