/*
 * Builds the dialog in its constructor, loads the values the caller put into the public fields
 * when it is first shown, and then keeps widgets and fields in step as the user edits. Unit i of
 * m_names runs from m_locs[i] to m_locs[i + 1], so neighbouring units share one location and the
 * location list is one longer than the names. Edits of the grid change these two lists first and
 * then redraw the grid, the buttons, the combos and the preview from them. Vor_EditUnitLine wraps
 * this in a modal run that copies table and line values in and, after OK, back out.
 */
#include "uniteditdlg.h"

#include "codec.h"
#include "unitlabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The object name carries the control number: ctl(2020) gives "c2020", by which findChild can
// reach the widget.
QString ctl(int id)
{
    return QStringLiteral("c%1").arg(id);
}

// A COLORREF holds blue in its high byte and red in its low one, so 0xFFC8C8 becomes red 200,
// green 200, blue 255, a light blue. Reading the constants in this file as RGB would give pink.
QColor color(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QPushButton* button(const char16_t* text, QWidget* parent, int id)
{
    auto* b = new QPushButton(QString::fromUtf16(text), parent);
    b->setObjectName(ctl(id));
    // Push buttons in a QDialog are auto-default otherwise, and Enter could then trigger one of
    // these instead of OK.
    b->setAutoDefault(false);
    return b;
}

} // namespace

CVor_UnitEditDlg::CVor_UnitEditDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("构件单元编辑"));
    auto* outer = new QVBoxLayout(this);
    // The dialog follows the size hint of its layout, so it grows and shrinks by itself when
    // setExpanded shows or hides the grid panel.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("起始单元"), this), 0, 0);
    m_startBox = new QComboBox(this);
    m_startBox->setObjectName(ctl(2020));
    m_startBox->setMinimumWidth(100);
    g->addWidget(m_startBox, 0, 1);
    m_startRange = new QLineEdit(this);
    m_startRange->setObjectName(ctl(2021));
    m_startRange->setReadOnly(true);
    g->addWidget(m_startRange, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("终止单元"), this), 1, 0);
    m_endBox = new QComboBox(this);
    m_endBox->setObjectName(ctl(2022));
    g->addWidget(m_endBox, 1, 1);
    m_endRange = new QLineEdit(this);
    m_endRange->setObjectName(ctl(2023));
    m_endRange->setReadOnly(true);
    g->addWidget(m_endRange, 1, 2);
    m_merge = new QCheckBox(QStringLiteral("单元名称注写合并"), this);
    m_merge->setObjectName(ctl(2028));
    m_same = new QCheckBox(QStringLiteral("各单元之间钢筋相同"), this);
    m_same->setObjectName(ctl(2024));
    g->addWidget(m_merge, 2, 0, 1, 2);
    g->addWidget(m_same, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("标注形式"), this), 3, 0);
    m_style = new QComboBox(this);
    m_style->setObjectName(ctl(2029));
    m_style->addItems({QStringLiteral("只标注单元名称"), QStringLiteral("只标注起始终止位置"),
                       QStringLiteral("单元名称+起始终止位置")});
    g->addWidget(m_style, 3, 1, 1, 2);
    outer->addLayout(g);

    m_preview = new QLabel(QStringLiteral("<<标注文字>>"), this);
    m_preview->setObjectName(ctl(4000));
    QFont bold = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    bold.setBold(true);
    m_preview->setFont(bold);
    m_preview->setMinimumHeight(28);
    m_preview->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(m_preview);

    auto* bottom = new QHBoxLayout;
    m_expand = button(u"修改…", this, 2030);
    bottom->addWidget(m_expand);
    bottom->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(ctl(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(ctl(IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(buttons);
    outer->addLayout(bottom);

    m_gridPanel = new QWidget(this);
    auto* panel = new QHBoxLayout(m_gridPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableWidget(0, 4, m_gridPanel);
    m_grid->setObjectName(ctl(2035));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("单元名称"), QStringLiteral("起始位置"), QStringLiteral("结束位置")});
    m_grid->verticalHeader()->hide();
    const int widths[] = {50, 100, 96, 96};
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(color(0xFFC8C8).name()));
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::Base, color(0xFFEBEB));
    m_grid->setPalette(pal);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setFixedSize(346, 200);
    panel->addWidget(m_grid);
    auto* side = new QVBoxLayout;
    m_add = button(u"添加", m_gridPanel, 2033);
    m_delete = button(u"删除", m_gridPanel, 2034);
    m_up = button(u"上移", m_gridPanel, 2031);
    m_down = button(u"下移", m_gridPanel, 2032);
    for (QPushButton* b : {m_add, m_delete, m_up, m_down})
        side->addWidget(b);
    side->addStretch();
    panel->addLayout(side);
    outer->addWidget(m_gridPanel);
    // The grid starts hidden, in agreement with m_expanded being false; the first click on
    // m_expand shows it.
    m_gridPanel->hide();

    // The combos are connected through activated, which Qt emits for a choice by the user and not
    // for changes made in code. refreshCombos can therefore clear and refill both boxes from
    // inside these handlers without calling itself again.
    connect(m_startBox, qOverload<int>(&QComboBox::activated), this, [this](int) {
        m_start = Vor_FromQString(m_startBox->currentText());
        refreshCombos();
    });
    connect(m_endBox, qOverload<int>(&QComboBox::activated), this, [this](int) {
        m_end = Vor_FromQString(m_endBox->currentText());
        refreshCombos();
    });
    connect(m_style, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        unitLabelStyle = i;
        showLabel();
    });
    // clicked, unlike toggled, stays silent on setChecked, so loading the boxes in OnInitDialog
    // does not write back into the settings.
    connect(m_merge, &QCheckBox::clicked, this, [this](bool on) {
        mergeUnitNames = on ? 1 : 0;
        showLabel();
    });
    connect(m_same, &QCheckBox::clicked, this, [this](bool on) {
        sameBarsInUnits = on ? 1 : 0;
        showLabel();
    });
    connect(m_expand, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int r, int c) { cellEdited(r, c); });
    // The grid counts rows from 0 and m_row from 1, which leaves 0 free to mean that no row is
    // chosen.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int r, int) {
        m_row = r + 1;
        refreshButtons();
    });
    connect(m_add, &QPushButton::clicked, this, [this] { addUnit(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteUnit(); });
    connect(m_up, &QPushButton::clicked, this, [this] { moveUnit(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveUnit(1); });
}

// Loading waits for the first show because the caller fills the public fields after construction.
// The flag keeps a later show from loading again over the user's state.
void CVor_UnitEditDlg::showEvent(QShowEvent* e)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(e);
}

void CVor_UnitEditDlg::OnInitDialog()
{
    m_merge->setChecked(mergeUnitNames != 0);
    m_same->setChecked(sameBarsInUnits != 0);
    // A style outside 0 to 2, such as the initial -1, leaves the combo without a selection.
    m_style->setCurrentIndex(unitLabelStyle >= 0 && unitLabelStyle <= 2 ? unitLabelStyle : -1);
    refreshCombos();
    rebuildGrid();
    refreshButtons();
}

// The text for the unit at this index from 0, made of its two bounding locations: with locations
// "1", "5", "9", unit 1 gives "5～9". Indexes outside the list count as empty, so a list that is
// still too short is harmless, and two empty ends give an empty text instead of a lone "～".
CString CVor_UnitEditDlg::rangeOf(int unit) const
{
    const CString a = unit >= 0 && unit < m_locs.GetSize() ? m_locs[unit] : CString();
    const CString b = unit + 1 >= 0 && unit + 1 < m_locs.GetSize() ? m_locs[unit + 1] : CString();
    CString r;
    if (!a.IsEmpty() || !b.IsEmpty())
        r.Format("%s～%s", a, b);
    return r;
}

// Refills both boxes from m_names and shows the ranges and the label that go with m_start and
// m_end. Where names repeat, the first match is taken. Without a match for m_start the end box
// stays empty.
void CVor_UnitEditDlg::refreshCombos()
{
    m_startBox->clear();
    m_endBox->clear();
    int startAt = -1;
    for (int i = 0; i < m_names.GetSize(); ++i) {
        m_startBox->addItem(Vor_ToQString(m_names[i]));
        if (startAt < 0 && m_names[i] == m_start)
            startAt = i;
    }
    m_startBox->setCurrentIndex(startAt);
    m_startRange->setText(startAt >= 0 ? Vor_ToQString(rangeOf(startAt)) : QString());
    int endAt = -1;
    if (startAt >= 0) {
        // The end box offers the units from the start unit onwards, so an end before the start
        // cannot be picked.
        for (int i = startAt; i < m_names.GetSize(); ++i) {
            m_endBox->addItem(Vor_ToQString(m_names[i]));
            if (endAt < 0 && m_names[i] == m_end)
                endAt = i;
        }
        // The end box begins at startAt, so its indexes are shifted: with startAt 2 and endAt 4
        // the entry to select is number 2.
        m_endBox->setCurrentIndex(endAt >= 0 ? endAt - startAt : 0);
    }
    const int shown = endAt >= 0 ? endAt : startAt;
    m_endRange->setText(shown >= 0 ? Vor_ToQString(rangeOf(shown)) : QString());
    showLabel();
}

CString CVor_UnitEditDlg::label() const
{
    return Vor_UnitLabel(m_names, m_locs, m_start, m_end, mergeUnitNames, sameBarsInUnits, unitLabelStyle);
}

void CVor_UnitEditDlg::showLabel()
{
    m_preview->setText(Vor_ToQString(label()));
}

// Redraws the grid from the lists and puts the selection back on m_row. It first pads m_locs to
// one more entry than m_names, on which the reading of m_locs[r + 1] below depends.
void CVor_UnitEditDlg::rebuildGrid()
{
    while (m_locs.GetSize() < m_names.GetSize() + 1)
        m_locs.Add(CString());
    // setItem emits cellChanged, which would run cellEdited for every cell being filled; the flag
    // makes it return at once.
    m_filling = true;
    const int n = int(m_names.GetSize());
    m_grid->setRowCount(n);
    const QColor fixed = color(0xFFC8C8), grey = color(0xEEEEEE), base = color(0xFFEBEB);
    for (int r = 0; r < n; ++r) {
        // Fills one cell of row r. Flags and background are set before the item joins the table,
        // so they raise no signal of their own.
        auto set = [&](int c, const QString& text, bool editable, const QColor& back) {
            auto* item = new QTableWidgetItem(text);
            Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (editable)
                f |= Qt::ItemIsEditable;
            item->setFlags(f);
            item->setBackground(back);
            m_grid->setItem(r, c, item);
        };
        set(0, QString::number(r + 1), false, fixed);
        set(1, Vor_ToQString(m_names[r]), true, base);
        set(2, Vor_ToQString(m_locs[r]), r == 0, r == 0 ? base : grey);
        set(3, Vor_ToQString(m_locs[r + 1]), true, base);
    }
    m_filling = false;
    if (m_row > n)
        m_row = n;
    if (m_row > 0)
        m_grid->selectRow(m_row - 1);
}

// Moving up needs a unit above and moving down one below; with m_row 0 the three buttons are off.
void CVor_UnitEditDlg::refreshButtons()
{
    const int n = int(m_names.GetSize());
    m_delete->setEnabled(m_row >= 1 && m_row <= n);
    m_up->setEnabled(m_row > 1 && m_row <= n);
    m_down->setEnabled(m_row >= 1 && m_row < n);
}

// Takes a user's change of one cell into the lists. The number column is not editable, which
// leaves columns 1 to 3.
void CVor_UnitEditDlg::cellEdited(int row, int col)
{
    if (m_filling || row < 0 || row >= m_names.GetSize())
        return;
    const CString text = Vor_FromQString(m_grid->item(row, col)->text());
    if (col == 1) {
        // The start and end unit are kept by name, so a renamed unit has to be renamed there too,
        // or refreshCombos would no longer find it.
        const CString old = m_names[row];
        m_names[row] = text;
        if (m_start == old)
            m_start = text;
        if (m_end == old)
            m_end = text;
    } else if (col == 2) {
        // The start location is editable in the first row alone; further down it is the end of the
        // row above and changes with that.
        m_locs[row] = text;
    } else if (col == 3) {
        m_locs[row + 1] = text;
        if (row + 1 < m_grid->rowCount()) {
            // The next row shows the same location as its start. The flag stops this setText from
            // coming back here as another edit.
            m_filling = true;
            m_grid->item(row + 1, 2)->setText(Vor_ToQString(text));
            m_filling = false;
        }
    }
    refreshButtons();
    refreshCombos();
}

// Inserts an empty unit before the current one, or appends it when no row is current, and leaves
// the cursor in its name cell.
void CVor_UnitEditDlg::addUnit()
{
    const int n = int(m_names.GetSize());
    if (m_row >= 1 && m_row <= n) {
        m_names.InsertAt(m_row - 1, CString());
        while (m_locs.GetSize() < m_row)
            m_locs.Add(CString());
        // The new unit takes over the start of the current one and gets an empty end. With
        // locations 0, 5, 9 and row 2 current, the list becomes 0, 5, empty, 9: the new unit
        // starts at 5 and the old one now ends at 9 with its start still to be entered.
        m_locs.InsertAt(m_row, CString());
    } else {
        m_names.Add(CString());
        m_row = n + 1;
    }
    rebuildGrid();
    refreshButtons();
    refreshCombos();
    m_grid->setCurrentCell(m_row - 1, 1);
    m_grid->setFocus();
}

// Removes the current unit together with its end location, so the following unit begins where the
// removed one began: locations 0, 5, 9 without unit 1 become 0, 9.
void CVor_UnitEditDlg::deleteUnit()
{
    const int n = int(m_names.GetSize());
    if (m_row < 1 || m_row > n)
        return;
    m_names.RemoveAt(m_row - 1);
    if (m_row < m_locs.GetSize())
        m_locs.RemoveAt(m_row);
    // After the last row goes, the one above becomes current; removing the sole unit brings m_row
    // to 0, which means none.
    if (m_row == n)
        --m_row;
    rebuildGrid();
    refreshButtons();
    refreshCombos();
}

// Exchanges the current unit with its neighbour, by being -1 for up and 1 for down, and keeps the
// moved unit current. A move past either end does nothing.
void CVor_UnitEditDlg::moveUnit(int by)
{
    const int n = int(m_names.GetSize());
    const int other = m_row + by;
    if (m_row < 1 || m_row > n || other < 1 || other > n)
        return;
    // A unit takes its own location (the start of its run) along.
    std::swap(m_names[m_row - 1], m_names[other - 1]);
    // The final entry of m_locs, which closes the last unit, takes no part in the exchange.
    std::swap(m_locs[m_row - 1], m_locs[other - 1]);
    m_row = other;
    rebuildGrid();
    refreshButtons();
    refreshCombos();
}

void CVor_UnitEditDlg::setExpanded(bool on)
{
    m_expanded = on;
    m_gridPanel->setVisible(on);
}

int Vor_EditUnitLine(CVor_SetupTable& table, CVor_SetupTableLine& line)
{
    CVor_UnitEditDlg dlg(QApplication::activeWindow());
    // The dialog's lists are still empty here, so appending fills them with copies of the table's
    // entries.
    dlg.m_names.Append(table.getUnitArray());
    dlg.m_locs.Append(table.getUnitlocArray());
    dlg.m_start = line.ex().m_unitStart;
    dlg.m_end = line.ex().m_unitEnd;
    dlg.mergeUnitNames = line.ex().mergeUnitNames;
    dlg.sameBarsInUnits = line.ex().sameBarsInUnits;
    dlg.unitLabelStyle = line.ex().unitLabelStyle;
    // Nothing has been written to the table or the line up to this point, so Cancel needs no
    // undoing.
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    table.setUnitArray(dlg.m_names);
    table.setUnitlocArray(dlg.m_locs);
    line.ex().m_unitStart = dlg.m_start;
    line.ex().m_unitEnd = dlg.m_end;
    line.ex().mergeUnitNames = dlg.mergeUnitNames;
    line.ex().sameBarsInUnits = dlg.sameBarsInUnits;
    line.ex().unitLabelStyle = dlg.unitLabelStyle;
    // The commit comes after the lists and the line fields are set, so that it covers them
    // together.
    table.commitEdit();
    return IDOK;
}
