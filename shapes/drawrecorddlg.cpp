/*
 * Runs a modal editor for one record. It works on its own copy, filled by setRecord and written
 * back to the caller's record only when OnOK accepts it. DoModal prepares the window, built once
 * and then reused, and runs it until OnOK, reject or closeEvent ends it with 1 or 2. Buttons and
 * popup samples lead to runCommand, the boxes to comboChosen and the property grid to gridChanged;
 * these act on the canvas or the record. updateCommands then copies the canvas state back to the
 * buttons, and rebuildGrid rereads the rows from the record.
 */
#include "drawrecorddlg.h"

#include "afxdoc.h"
#include "codec.h"
#include "folders.h"
#include "prompts.h"
#include "propertygrid.h"
#include "shapegrid.h"
#include "side.h"
#include "variable.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {
const char* const kPlacementSection = "VEXARecord creator";

// Literals pass through CString and Vor_ToQString, so window texts and the settings key get the
// same conversion as the texts taken from the record.
QString q(const char* gbk)
{
    return Vor_ToQString(CString(gbk));
}

struct Command
{
    int id;
    const char* caption;
    const char* tip;
};
// Captions shown under the icons and the tooltips (the prompt text after its line break).
const Command kCommands[] = {
    {42811, "选择", "选择"},
    {42793, "线段", "线段：绘制单根线段"},
    {42794, "多线段", "多线段：连续绘制多根线段"},
    {42804, "弧线", "弧线：三点绘制弧线"},
    {42805, "圆形", "圆形：圆心、半径绘制圆"},
    {42810, "变量", "变量，可表示尺寸"},
    {42809, "文字", "文字说明"},
    {32846, "点", "点"},
    {32847, "接头", "绘制钢筋组接头"},
    {42815, "左对齐", "左对齐"},
    {42816, "居中", "居中"},
    {42817, "右对齐", "右对齐"},
    {42818, "线宽", "选择线宽"},
    {42819, "线型", "选择线型"},
    {42822, "撤销", "撤销操作"},
    {42824, "重做", "重复操作"},
    {42825, "删除", "删除"},
    {42831, "捕捉", "捕捉点开关"},
    {43903, "对齐", "对齐"},
};

const Command* findCommand(int id)
{
    for (const Command& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Maps a command id to the canvas's tool number. The answer -1 means "not a tool", and callers
// rely on it: addCommand to decide what is checkable, runCommand to pick its branch,
// updateCommands to leave the other marks alone.
int toolOf(int id)
{
    switch (id) {
    case 42811:
        return 0;
    case 42793:
        return 1;
    case 42794:
        return 4;
    case 42804:
        return 2;
    case 42805:
        return 3;
    case 42810:
        return 5;
    case 42809:
        return 6;
    case 32847:
        return 8;
    default:
        return -1;
    }
}

// The picture of a command when no icon strip is installed: a small drawing of what it does.
QPixmap drawnIcon(int id, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The coordinates below are on a 24 by 24 grid. The scale also applies to the pen, so at size
    // 48 both the shapes and the 1.8 line come out doubled.
    p.scale(s / 24.0, s / 24.0);
    QPen pen(QColor(30, 60, 140), 1.8);
    p.setPen(pen);
    switch (id) {
    case 42811: {
        QPainterPath arrow;
        arrow.moveTo(6, 3);
        arrow.lineTo(6, 19);
        arrow.lineTo(10, 15);
        arrow.lineTo(13, 21);
        arrow.lineTo(15, 20);
        arrow.lineTo(12, 14);
        arrow.lineTo(18, 14);
        arrow.closeSubpath();
        p.fillPath(arrow, QColor(255, 255, 255));
        p.drawPath(arrow);
        break;
    }
    case 42793:
        p.drawLine(4, 19, 20, 5);
        break;
    case 42794:
        p.drawPolyline(QPolygonF({QPointF(3, 19), QPointF(9, 6), QPointF(15, 17), QPointF(21, 5)}));
        break;
    case 42804:
        // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half turn. The box is
        // centred at y = 18 and reaches below the picture, but only its upper half is drawn, from
        // (21, 18) over (12, 6) to (3, 18).
        p.drawArc(QRectF(3, 6, 18, 24), 0, 180 * 16);
        break;
    case 42805:
        p.drawEllipse(QRectF(4, 4, 16, 16));
        p.drawPoint(QPointF(12, 12));
        break;
    case 42810:
    case 42809: {
        QFont f = p.font();
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, id == 42810 ? QStringLiteral("L") : QStringLiteral("A"));
        break;
    }
    case 32846:
        p.setBrush(pen.color());
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    case 32847:
        p.drawLine(2, 12, 22, 12);
        p.drawLine(12, 6, 12, 18);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    case 42815:
    case 42816:
    case 42817:
    case 43903:
        for (int i = 0; i < 4; ++i) {
            const int w = i % 2 ? 10 : 16;
            // Lines alternate between 16 and 10 wide. Right alignment ends each at x = 20, left
            // starts each at 4, and the other two ids centre on 12, so a 10 wide line runs from 7
            // to 17.
            const int x = id == 42817 ? 20 - w : (id == 42815 ? 4 : 12 - w / 2);
            p.drawLine(x, 5 + 4 * i, x + w, 5 + 4 * i);
        }
        break;
    case 42818:
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(pen.color(), 1 + 2 * i));
            p.drawLine(4, 6 + 6 * i, 20, 6 + 6 * i);
        }
        break;
    case 42819:
        p.setPen(QPen(pen.color(), 1.8, Qt::DashLine));
        p.drawLine(3, 8, 21, 8);
        p.setPen(QPen(pen.color(), 1.8, Qt::DotLine));
        p.drawLine(3, 16, 21, 16);
        break;
    case 42822:
    case 42824: {
        const bool undo = id == 42822;
        p.drawArc(QRectF(5, 7, 14, 12), undo ? 0 : 0, 180 * 16);
        const double x = undo ? 5 : 19;
        p.drawLine(QPointF(x, 13), QPointF(x - 3, 9));
        p.drawLine(QPointF(x, 13), QPointF(x + 3, 9));
        break;
    }
    case 42825:
        p.setPen(QPen(QColor(190, 30, 30), 2.4));
        p.drawLine(6, 6, 18, 18);
        p.drawLine(18, 6, 6, 18);
        break;
    case 42831:
        p.setBrush(pen.color());
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                p.drawEllipse(QRectF(4 + 7 * i, 4 + 7 * j, 2.5, 2.5));
        break;
    default:
        break;
    }
    return pm;
}

// The picture of the command at position index of a toolbar's strip, or a drawn one.
QIcon commandIcon(int id, int toolbar, int index, int dpi, int* size)
{
    const int strip = Kurvel_IconStripId(toolbar, dpi);
    // Must come before the strip is cut, since *size is both the width of one picture in the strip
    // and the size of the drawn fallback.
    Kurvel_IconSizeIndex(dpi, size);
    CString name;
    name.Format("icons/%d.png", strip);
    const CString path = Vor_FindResource(name);
    // A negative index means the command has no place in the strip and goes straight to the drawn
    // picture.
    if (!path.IsEmpty() && index >= 0) {
        QPixmap all(Vor_ToQString(path));
        // The strip must reach past the wanted picture: with size 24, index 2 is cut from x = 48
        // and needs a width of at least 72. A shorter strip falls back to the drawing instead of
        // giving a partly blank icon.
        if (!all.isNull() && all.width() >= (index + 1) * *size)
            return QIcon(all.copy(index * *size, 0, *size, *size));
    }
    return QIcon(drawnIcon(id, *size));
}

// Without an application object the default QSettings is used, so loading and saving the placement
// need no special case.
std::unique_ptr<QSettings> openProfile()
{
    if (CWinApp* app = AfxGetApp())
        return app->OpenProfile();
    return std::make_unique<QSettings>();
}
} // namespace

// No widgets are made here; they wait for OnInitDialog. That is why setRecord, which may run
// earlier, has to allow for a view that does not exist yet.
CVor_DrawRecordDlg::CVor_DrawRecordDlg(QWidget* parent) : QDialog(parent), m_pRecord(new CVor_ModelRecord)
{
    setObjectName(QStringLiteral("drawRecordDlg"));
    setWindowTitle(q("钢筋大样创建"));
    setSizeGripEnabled(true);
}

CVor_DrawRecordDlg::~CVor_DrawRecordDlg()
{
    // The child widgets are destroyed by the base class after this body, when the record is
    // already gone. The text edit is therefore ended while the record still lives, then the
    // callbacks that capture this dialog are cleared and the canvas lets go of the record.
    if (m_pDrawView) {
        m_pDrawView->endTextEdit();
        m_pDrawView->canvas().onStructureChanged = nullptr;
        m_pDrawView->onInput = nullptr;
        m_pDrawView->canvas().setRecord(nullptr);
    }
    delete m_pRecord;
}

void CVor_DrawRecordDlg::setRecord(CVor_ModelRecord* target)
{
    // A null target leaves the working copy as it is, and OnOK then has nowhere to write the
    // result. The view is handed the copy, not the target, so edits stay private until OK.
    m_pTarget = target;
    if (target)
        m_pRecord->set(target);
    if (m_pDrawView)
        m_pDrawView->setRecord(m_pRecord);
}

// Null means that the command was not built, which updateCommands tests for before it uses the
// action.
QAction* CVor_DrawRecordDlg::action(int id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QComboBox* CVor_DrawRecordDlg::combo(int id) const
{
    auto it = m_combos.find(id);
    return it == m_combos.end() ? nullptr : it->second;
}

QToolButton* CVor_DrawRecordDlg::popupButton(int id) const
{
    auto it = m_popups.find(id);
    return it == m_popups.end() ? nullptr : it->second;
}

// Makes the action for a command and registers it under its id. A null bar is for entries that
// live in a popup menu; they are registered all the same, so updateCommands can reach them.
QAction* CVor_DrawRecordDlg::addCommand(QToolBar* bar, int id, int iconIndex, int toolbar)
{
    const Command* c = findCommand(id);
    QAction* a = new QAction(c ? q(c->caption) : QString(), this);
    a->setObjectName(QStringLiteral("cmd%1").arg(id));
    a->setData(id);
    if (c)
        a->setToolTip(q(c->tip));
    a->setIcon(commandIcon(id, toolbar, iconIndex, logicalDpiX(), &m_iconSize));
    // These are the commands whose mark updateCommands sets. A click flips the mark of a checkable
    // action by itself; since runCommand ends in updateCommands, the mark is put back to what the
    // canvas really holds.
    if (toolOf(id) >= 0 || id == 42831 || id == 42825 || (id >= 42815 && id <= 42817))
        a->setCheckable(true);
    if (id == 32846)
        a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
    m_actions[id] = a;
    if (bar)
        bar->addAction(a);
    return a;
}

void CVor_DrawRecordDlg::addCombo(QToolBar* bar, int id)
{
    struct Spec
    {
        int id;
        const char* label;
        const char* hint;
        int width;
        std::vector<const char*> items;
    };
    // The width is for label and box together at 96 dpi, and 32 of it goes to the label. The first
    // box thus gets 146 - 32 = 114 pixels, or 171 at 144 dpi.
    static const Spec specs[] = {
        {42792, "类型", "绘图类型", 146, {"钢筋线", "辅助线"}},
        {42826, "字高", "选择字高", 76, {}},
        {42835, "变量", "变量类型", 112, {"数值变量", "字符变量"}},
        {42836, "单位", "变量单位", 112, {"长度mm", "角度°"}},
        {42837, "打印", "是否打印", 104, {"打印", "不打印"}},
    };
    const Spec* spec = nullptr;
    for (const Spec& s : specs)
        if (s.id == id)
            spec = &s;
    if (!spec)
        return;
    const double scale = logicalDpiX() / 96.0;
    auto* box = new QWidget(bar);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(2);
    auto* label = new QLabel(q(spec->label), box);
    label->setFixedWidth(int(32 * scale));
    auto* combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("combo%1").arg(id));
    combo->setToolTip(q(spec->hint));
    if (id == 42826) {
        for (int n = 1; n <= 20; ++n)
            combo->addItem(QString::number(n));
    } else {
        for (const char* item : spec->items)
            combo->addItem(q(item));
    }
    combo->setFixedWidth(int((spec->width - 32) * scale));
    combo->view()->setMinimumWidth(int(120 * scale));
    int initial = 0;
    // Heights start at 1 and indexes at 0, so height 8 is index 7, which is also the start value
    // when there is no canvas. comboChosen adds the 1 back.
    if (id == 42826)
        initial = m_pDrawView ? m_pDrawView->canvas().m_nTextHeight - 1 : 7;
    combo->setCurrentIndex(initial);
    row->addWidget(label);
    row->addWidget(combo);
    auto* act = new QWidgetAction(this);
    act->setDefaultWidget(box);
    act->setData(id);
    bar->addAction(act);
    // The activated signal comes only from a choice by the user, so setting the index from code
    // does not run comboChosen.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, id](int index) { comboChosen(id, index); });
    m_combos[id] = combo;
}

void CVor_DrawRecordDlg::addPopup(QToolBar* bar, int id)
{
    // The action gives the button its icon and caption. It has no bar, because the tool button
    // made below is what goes on the toolbar.
    QAction* a = addCommand(nullptr, id, id == 43903 ? -1 : (id == 42818 ? 7 : 8), 2032);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popup%1").arg(id));
    if (id == 43903) {
        int index = 0;
        for (int cmd : {42815, 42816, 42817})
            menu->addAction(addCommand(nullptr, cmd, index++, 2032));
    } else {
        const bool widths = id == 42818;
        const int count = widths ? 12 : 5;
        for (int i = 0; i < count; ++i) {
            // The command number carries the value: width 3 becomes 1003 and style 2 becomes 1202,
            // and runCommand subtracts 1000 or 1200 to get it back. The two ranges must stay in
            // step with the tests there.
            const int cmd = widths ? 1001 + i : 1200 + i;
            auto* wa = new QWidgetAction(menu);
            wa->setData(cmd);
            QWidget* sample;
            if (widths) {
                auto* b = new CControlButtonLine(i + 1, menu);
                // The sample widget takes the click itself, so the handler has to close the menu
                // before it runs the command.
                b->onClick = [this, menu, cmd] {
                    menu->close();
                    runCommand(cmd);
                };
                sample = b;
            } else {
                auto* b = new CControlButtonStyle(i, menu);
                b->onClick = [this, menu, cmd] {
                    menu->close();
                    runCommand(cmd);
                };
                sample = b;
            }
            sample->setObjectName(QStringLiteral("sample%1").arg(cmd));
            wa->setDefaultWidget(sample);
            menu->addAction(wa);
        }
    }
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->setDefaultAction(a);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // addCommand may have made the action checkable and has tied it to runCommand. This button
    // only opens its menu, so both are undone here.
    a->setCheckable(false);
    disconnect(a, &QAction::triggered, this, nullptr);
    bar->addWidget(button);
    m_popups[id] = button;
}

QToolBar* CVor_DrawRecordDlg::makeToolbar(const QString& title, int toolbar, const std::vector<int>& ids)
{
    auto* bar = new QToolBar(title, this);
    bar->setObjectName(toolbar == 2026 ? QStringLiteral("toolbarDraw") : QStringLiteral("toolbarProps"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    bar->setMovable(false);
    bar->setFloatable(false);
    int index = 0;
    for (int id : ids) {
        if (id == 42792 || id == 42826 || id == 42835 || id == 42836 || id == 42837)
            addCombo(bar, id);
        else if (id == 42818 || id == 42819 || id == 43903)
            addPopup(bar, id);
        else
            addCommand(bar, id, index, toolbar);
        // Counts the boxes and popups too, because the index is the position in the icon strip. On
        // the drawing bar the box 42792 takes position 0, so 42811 gets picture 1; skipping the
        // boxes would shift each later icon.
        ++index;
    }
    return bar;
}

void CVor_DrawRecordDlg::buildWindow()
{
    // A second DoModal on the same object keeps the widgets, so the values that may differ between
    // runs are refreshed in OnInitDialog.
    if (m_built)
        return;
    m_built = true;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    // The canvas exists before the toolbars, so the text-height box shows the canvas's height.
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame2010"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setMinimumSize(300, 150);
    m_pDrawView = new CVor_ModelRecordDrawView(m_frame);
    m_pDrawView->setRecord(m_pRecord);
    // The canvas reports changes made by drawing through these two callbacks, which keep the grid
    // and the button marks in line with it. The destructor clears both.
    m_pDrawView->canvas().onStructureChanged = [this] { rebuildGrid(); };
    m_pDrawView->onInput = [this] { updateCommands(); };
    // The layout can resize the frame without a resize of the dialog, so the frame's own resize
    // events are watched as well.
    m_frame->installEventFilter(this);

    layout->addWidget(makeToolbar(q("绘制"), 2026,
                                  {42792, 42811, 42793, 42794, 42804, 42805, 42810, 42809, 32846, 32847}));
    layout->addWidget(
        makeToolbar(q("属性"), 2032, {43903, 42826, 42835, 42836, 42837, 42818, 42819, 42822, 42824, 42825, 42831}));

    auto* middle = new QHBoxLayout;
    m_grid = new CVor_PropertyGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFixedWidth(290);
    m_grid->setColumnWidth(0, 140);
    middle->addWidget(m_grid);
    middle->addWidget(m_frame, 1);
    layout->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), q("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    auto* cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), q("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // In a dialog an auto-default button can be pressed by Enter. Turning this off lets Enter
    // finish a grid cell without ending the dialog.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CVor_DrawRecordDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CVor_DrawRecordDlg::reject);

    // Rows 200 to 299 show a summary of their first two children, so the parent text is put
    // together again when a child changes. The kind of the first child decides the form: a combo
    // means a joint, otherwise both values are read as segment texts.
    m_grid->setChildHandler([this](int parent, int) {
        if (parent >= 200 && parent <= 299) {
            const int first = Kurvel_GridChildId(parent, 1);
            const int second = Kurvel_GridChildId(parent, 2);
            const CString summary =
                m_grid->kind(first) == CVor_PropertyGrid::Combo
                    ? Kurvel_JointSummary(m_grid->choice(first, 0), Vor_FromQString(m_grid->value(second)))
                    : Kurvel_SegmentSummary(Vor_FromQString(m_grid->value(first)),
                                            Vor_FromQString(m_grid->value(second)));
            m_grid->setValue(parent, Vor_ToQString(summary));
        }
    });
    connect(m_grid, &CVor_PropertyGrid::itemChanged, this, &CVor_DrawRecordDlg::gridChanged);
    connect(m_grid, &CVor_PropertyGrid::selectionMoved, this, &CVor_DrawRecordDlg::gridSelected);
    resize(1000, 620);
    rebuildGrid();
    updateCommands();
}

void CVor_DrawRecordDlg::rebuildGrid()
{
    if (!m_grid || !m_pRecord)
        return;
    // Filling the grid must not look like editing. With signals on, a change to an item could
    // reach gridChanged and be applied to the record, and setting the current item at the end
    // could reach gridSelected and replace the canvas selection. The block lasts until the method
    // returns.
    const QSignalBlocker block(m_grid);
    m_grid->clearItems();
    for (const CVor_GridRow& row : Kurvel_ShapeGridRows(m_pRecord)) {
        const QString caption = Vor_ToQString(row.caption);
        switch (row.kind) {
        case CVor_GridRow::Category:
            m_grid->addCategory(row.id, caption, row.parentId, row.expanded);
            break;
        case CVor_GridRow::Text:
            m_grid->addItem(row.id, CVor_PropertyGrid::Text, caption, Vor_ToQString(row.value), row.parentId);
            break;
        case CVor_GridRow::Combo: {
            std::vector<CVor_PropertyGrid::Choice> choices;
            for (const auto& c : row.choices)
                choices.push_back({Vor_ToQString(c.first), c.second});
            m_grid->addCombo(row.id, caption, choices, row.choice, row.parentId);
            break;
        }
        case CVor_GridRow::Check:
            m_grid->addCheck(row.id, caption, row.checked, row.parentId);
            break;
        }
        // The settings from here on find their row by its id, so they can only follow the call
        // that adds it.
        if (!row.tooltip.IsEmpty())
            m_grid->setToolTip(row.id, Vor_ToQString(row.tooltip));
        if (row.readOnly)
            m_grid->setReadOnly(row.id, true);
        if (!row.editable)
            m_grid->setEditable(row.id, false);
        if (row.bound)
            m_grid->bindToParent(row.id);
        if (row.hidden)
            m_grid->setItemHidden(row.id, true);
        // A category got its expanded state when it was added; other kinds of row need this
        // separate call.
        if (row.kind != CVor_GridRow::Category && row.expanded)
            m_grid->setItemExpanded(row.id, true, true);
        if (row.id >= 200 && row.id <= 299 && row.parentId == VOR_GRID_CAT_SIDES) {
            QFont f = m_grid->item(row.id)->font(0);
            f.setBold(true);
            m_grid->item(row.id)->setFont(0, f);
        }
    }
    if (m_grid->contains(VOR_GRID_OUTDIM))
        m_grid->setCurrentItem(m_grid->item(VOR_GRID_OUTDIM));
}

void CVor_DrawRecordDlg::gridChanged(int id)
{
    if (m_pDrawView)
        m_pDrawView->endTextEdit();
    // The record is changed by Kurvel_ApplyGridEdit, which reads the grid only through the three
    // callbacks for text, choice and check mark. What it returns says which rows to hide or show
    // and whether to rebuild or repaint.
    const CVor_GridEffect fx = Kurvel_ApplyGridEdit(
        m_pRecord, id, [this](int i) { return Vor_FromQString(m_grid->value(i)); },
        [this](int i) { return m_grid->choice(i, 0); }, [this](int i) { return m_grid->isChecked(i); });
    for (const auto& h : fx.hide)
        m_grid->setItemHidden(h.first, h.second);
    // Ticking a hook row opens its children so that they can be filled in at once; clearing the
    // tick leaves the expansion alone.
    if ((id == VOR_GRID_HOOK1 || id == VOR_GRID_HOOK2) && m_grid->isChecked(id))
        m_grid->setItemExpanded(id, true);
    // A grid edit is an edit like any other: it can be undone.
    m_pDrawView->canvas().saveState(m_pRecord);
    if (fx.rebuild)
        rebuildGrid();
    if (fx.repaint)
        m_pDrawView->update();
    updateCommands();
}

void CVor_DrawRecordDlg::gridSelected(int id)
{
    if (!m_pDrawView || !m_pRecord)
        return;
    m_pDrawView->endTextEdit();
    CVor_DrawObject* object = nullptr;
    // Row ids carry the array index: 203 is m_sides[3] and 702 is m_vars[2]. The size test covers
    // ids past the end, and a row outside both ranges leaves the tool and the selection as they
    // are.
    if (id >= 200 && id <= 299 && id - 200 < m_pRecord->getSideArraySize())
        object = m_pRecord->m_sides[id - 200];
    else if (id >= 700 && id <= 799 && id - 700 < m_pRecord->getVarArraySize())
        object = m_pRecord->m_vars[id - 700];
    if (!object)
        return;
    // Tool 0 is the one that 42811 selects, so the picked object can be worked on directly,
    // whichever drawing tool was active.
    m_pDrawView->tools().setTool(0);
    m_pDrawView->canvas().selectObject(object, false);
    m_pDrawView->update();
    updateCommands();
}

void CVor_DrawRecordDlg::comboChosen(int id, int index)
{
    m_pDrawView->endTextEdit();
    if (index < 0)
        return;
    CVor_DrawCanvas& c = m_pDrawView->canvas();
    switch (id) {
    case 42792:
        // The line type is only stored. The other boxes also apply their value through the canvas,
        // which is why they alone are followed by a repaint.
        c.m_nLineType = index;
        break;
    case 42826:
        c.m_nTextHeight = index + 1;
        c.applyTextHeight();
        break;
    case 42835:
        c.m_nVarType = index;
        c.applyVarType();
        break;
    case 42836:
        c.m_nVarUnit = index;
        c.applyVarUnit();
        break;
    case 42837:
        c.m_nVarPrint = index;
        c.applyVarPrint();
        break;
    default:
        return;
    }
    if (id != 42792)
        m_pDrawView->update();
    updateCommands();
}

void CVor_DrawRecordDlg::runCommand(int id)
{
    if (!m_pDrawView)
        return;
    CVor_DrawCanvas& c = m_pDrawView->canvas();
    // Tool ids are dealt with first; the branches after this see only ids for which toolOf gives
    // -1.
    const int tool = toolOf(id);
    if (tool >= 0) {
        m_pDrawView->setTool(tool);
    } else if (id == 42815 || id == 42816 || id == 42817) {
        // The canvas keeps alignment as 0 for left, 6 for centre and 2 for right. updateCommands
        // compares with the same three numbers, so a change here must be made there too.
        c.m_nTextAlign = id == 42815 ? 0 : (id == 42816 ? 6 : 2);
        c.applyTextAlign();
        m_pDrawView->update();
    } else if (id >= 1000 && id <= 1020) {
        c.m_nLineWidth = id - 1000;
        c.applyLineWidth();
        m_pDrawView->update();
    } else if (id >= 1200 && id <= 1220) {
        c.m_nLineStyle = id - 1200;
        c.applyLineStyle();
        m_pDrawView->update();
    } else if (id == 42822) {
        // An open text edit is ended before the history moves, so it cannot outlast the state it
        // belongs to. The grid is rebuilt afterwards because its rows still show the values from
        // before the step; redo and delete follow the same order.
        m_pDrawView->endTextEdit();
        c.undo();
        m_pDrawView->update();
        rebuildGrid();
    } else if (id == 42824) {
        m_pDrawView->endTextEdit();
        c.redo();
        m_pDrawView->update();
        rebuildGrid();
    } else if (id == 42825) {
        m_pDrawView->endTextEdit();
        c.deleteSelection();
        m_pDrawView->update();
        rebuildGrid();
    } else if (id == 42831) {
        c.m_bSnap = !c.m_bSnap;
        m_pDrawView->update();
    }
    // Runs for an id that no branch handled too, so a mark flipped by the click is still
    // corrected.
    updateCommands();
}

// Reads the canvas and changes only the buttons. setChecked does not emit triggered, so setting a
// mark here cannot call runCommand again.
void CVor_DrawRecordDlg::updateCommands()
{
    if (!m_pDrawView)
        return;
    const CVor_DrawCanvas& c = m_pDrawView->canvas();
    for (auto& [id, a] : m_actions) {
        const int tool = toolOf(id);
        if (tool >= 0)
            a->setChecked(c.m_nTool == tool);
    }
    if (QAction* a = action(42815))
        a->setChecked(c.m_nTextAlign == 0);
    if (QAction* a = action(42816))
        a->setChecked(c.m_nTextAlign == 6);
    if (QAction* a = action(42817))
        a->setChecked(c.m_nTextAlign == 2);
    if (QAction* a = action(42822))
        a->setEnabled(c.canUndo());
    if (QAction* a = action(42824))
        a->setEnabled(c.canRedo());
    // For delete, the mark shows that something is selected; the action itself is not disabled
    // when the selection is empty.
    if (QAction* a = action(42825))
        a->setChecked(!c.m_selection.empty());
    if (QAction* a = action(42831))
        a->setChecked(c.m_bSnap != 0);
}

void CVor_DrawRecordDlg::OnOK()
{
    // Both open editors are closed before the check, so a value still being typed in a grid cell
    // or on the canvas is part of what is judged and saved.
    if (m_grid)
        m_grid->commitEdit();
    if (m_pDrawView)
        m_pDrawView->endTextEdit();
    CString message;
    // A refused record leaves the dialog open with the working copy intact, and the target has not
    // been touched.
    if (!Kurvel_AcceptRecord(m_pRecord, message)) {
        AfxMessageBox(message, MB_OK);
        return;
    }
    if (m_pDrawView)
        m_pDrawView->canvas().clearSelection();
    if (m_pTarget)
        m_pTarget->set(m_pRecord);
    // Set before done, so that a close event arriving while the dialog ends is accepted without
    // asking.
    m_ending = true;
    done(1);
}

// Serves the cancel button and also Escape, which QDialog sends here. Neither asks the save
// question; only closing the window does. The target keeps its old content.
void CVor_DrawRecordDlg::reject()
{
    if (m_pDrawView)
        m_pDrawView->endTextEdit();
    m_ending = true;
    done(2);
}

void CVor_DrawRecordDlg::closeEvent(QCloseEvent* event)
{
    if (m_ending) {
        event->accept();
        return;
    }
    // The close is refused first and the answer decides. Yes goes through OnOK, which may refuse
    // the record and leave the window open; No ends with 2; an answer that is neither keeps the
    // editor open.
    event->ignore();
    const int answer = Vor_MessageBox("是否保存当前图形?", "提示", MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        OnOK();
    } else if (answer == IDNO) {
        m_ending = true;
        done(2);
    }
}

void CVor_DrawRecordDlg::fitCanvas()
{
    if (!m_frame || !m_pDrawView)
        return;
    // Leaves a margin for the frame's border, 3 pixels at the sides and 2 at top and bottom: a
    // frame of 300 by 150 gives the view 294 by 146.
    const QRect inner = m_frame->rect().adjusted(3, 2, -3, -2);
    m_pDrawView->fitInto(inner);
}

void CVor_DrawRecordDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitCanvas();
}

bool CVor_DrawRecordDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_frame && event->type() == QEvent::Resize)
        fitCanvas();
    // The event is passed on, not consumed, so the frame still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

void CVor_DrawRecordDlg::savePlacement()
{
    auto profile = openProfile();
    profile->setValue(q(kPlacementSection) + QStringLiteral("/Placement"), saveGeometry());
}

void CVor_DrawRecordDlg::restorePlacement()
{
    auto profile = openProfile();
    const QByteArray geometry = profile->value(q(kPlacementSection) + QStringLiteral("/Placement")).toByteArray();
    // With nothing stored yet, the size of 1000 by 620 from buildWindow stays.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

// The order matters: buildWindow creates the view used below, and the stored placement comes after
// it so that it replaces the default size. The grid is filled again because a reused window skips
// buildWindow while setRecord may have brought in another record. Clearing m_ending makes the save
// question work again after an earlier run.
void CVor_DrawRecordDlg::OnInitDialog()
{
    buildWindow();
    restorePlacement();
    m_pDrawView->setTool(0);
    rebuildGrid();
    updateCommands();
    m_ending = false;
}

int CVor_DrawRecordDlg::DoModal()
{
    OnInitDialog();
    const int result = exec();
    // The placement is stored after OK and cancel alike. Results other than 1 are then reported as
    // 2, so callers have just two cases to handle.
    savePlacement();
    return result == 1 ? 1 : 2;
}
