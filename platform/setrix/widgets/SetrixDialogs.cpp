/*
 * Builds and runs the dialogs that edit the reinforcement settings and the raw-material price
 * file. Each settings dialog describes its tables as grids whose get and set lambdas reach into
 * the live settings; one generic dialog shows them, checks the cells on OK, applies the edits and
 * stores them. The raw-material dialog instead loads an XML library into its own grid and writes
 * the file back only when a record differs. Setrix_InstallDialogs registers the function that
 * makes a dialog from its id, runs it modally and reports whether anything changed.
 */
#include "SetrixDialogs.h"

#include "SetrixInfo.h"
#include "SetrixSettings.h"
#include "SetrixWidgets.h"
#include "SteelYuanCai.h"
#include "codec.h"
#include "prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString numberText(double v)
{
    return QString::number(v, 'g', 10);
}

// Surrounding blanks are ignored, while empty text, infinities and NaN are refused. out is written
// even on failure, so it counts only when the result is true.
bool parseNumber(const QString& text, double& out)
{
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(out);
}

void message(const QString& text, UINT type)
{
    AfxMessageBox(Vor_FromQString(text), type);
}

CVor_TextOnPictrue* banner(const QString& title, QWidget* parent)
{
    auto* b = new CVor_TextOnPictrue(parent);
    b->setObjectName(QStringLiteral("banner"));
    b->setText(Vor_FromQString(title));
    b->setFontName("黑体");
    b->setFontHeight(160);
    b->setTextColor(RGB(40, 63, 93));
    b->setFixedHeight(56);
    return b;
}

// The buttons connect to QDialog's virtual accept, so OK reaches the overrides in the dialogs
// here, which can refuse to close on bad input.
QDialogButtonBox* okCancel(QDialog* d)
{
    auto* box = new QDialogButtonBox(d);
    QPushButton* ok = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setDefault(true);
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

// A combo cell yields its index as text, not its caption, which is the form the choice columns are
// stored in. A cell with neither widget nor item yields empty text, which parseNumber refuses.
QString cellText(QTableWidget* t, int r, int c)
{
    if (auto* combo = qobject_cast<QComboBox*>(t->cellWidget(r, c)))
        return QString::number(combo->currentIndex());
    QTableWidgetItem* item = t->item(r, c);
    return item ? item->text() : QString();
}

} // namespace

// ---- Grid dialog ---------------------------------------------------------------------------------

CVor_SetrixGridDialog::CVor_SetrixGridDialog(const QString& title, std::vector<SetrixGrid> grids, QWidget* parent)
    : QDialog(parent), m_grids(std::move(grids))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(banner(title, this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    layout->addLayout(body);
    // Tabs appear only for two or more grids; a single table goes straight into the body.
    QTabWidget* tabs = m_grids.size() > 1 ? new QTabWidget(this) : nullptr;
    for (size_t g = 0; g < m_grids.size(); ++g) {
        const SetrixGrid& grid = m_grids[g];
        auto* t = new QTableWidget(int(grid.rows.size()), int(grid.columns.size()), this);
        t->setObjectName(QStringLiteral("grid%1").arg(g));
        t->setVerticalHeaderLabels(grid.rows);
        QStringList heads;
        for (const SetrixGridColumn& c : grid.columns)
            heads << c.title;
        t->setHorizontalHeaderLabels(heads);
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        for (int r = 0; r < grid.rows.size(); ++r)
            for (int c = 0; c < int(grid.columns.size()); ++c) {
                const SetrixGridColumn& col = grid.columns[size_t(c)];
                const double v = grid.get(r, c);
                if (!col.choices.isEmpty()) {
                    auto* combo = new QComboBox(t);
                    combo->addItems(col.choices);
                    // A choice is stored as its position in the list, so reordering the choices of
                    // a column changes the meaning of values already saved.
                    combo->setCurrentIndex(int(v));
                    t->setCellWidget(r, c, combo);
                } else {
                    auto* item = new QTableWidgetItem(numberText(v));
                    item->setTextAlignment(Qt::AlignCenter);
                    t->setItem(r, c, item);
                }
            }
        // m_tables runs parallel to m_grids; accept pairs table and grid by the same index.
        m_tables.push_back(t);
        if (tabs)
            tabs->addTab(t, grid.title);
        else
            body->addWidget(t);
    }
    if (tabs)
        body->addWidget(tabs);
    body->addWidget(okCancel(this));
    resize(640, 420);
}

QTableWidget* CVor_SetrixGridDialog::table(int i) const
{
    return (i >= 0 && i < int(m_tables.size())) ? m_tables[size_t(i)] : nullptr;
}

// Works in two passes: the first checks every cell and collects the differences, the second
// applies them. A bad value on the last tab thus leaves the settings untouched and the dialog
// open.
void CVor_SetrixGridDialog::accept()
{
    struct Edit
    {
        size_t grid;
        int row, col;
        double value;
    };
    std::vector<Edit> edits;
    for (size_t g = 0; g < m_grids.size(); ++g) {
        const SetrixGrid& grid = m_grids[g];
        QTableWidget* t = m_tables[g];
        for (int r = 0; r < grid.rows.size(); ++r)
            for (int c = 0; c < int(grid.columns.size()); ++c) {
                const SetrixGridColumn& col = grid.columns[size_t(c)];
                const double old = grid.get(r, c);
                double v = 0;
                if (!col.choices.isEmpty()) {
                    v = cellText(t, r, c).toInt();
                } else {
                    const QString text = cellText(t, r, c);
                    // Untouched cells are skipped by comparing text, because the display holds
                    // only ten digits. A stored 1/3 shows as 0.3333333333, and parsing that back
                    // would count as an edit the user never made.
                    if (text == numberText(old))
                        continue;
                    if (!parseNumber(text, v) || v < col.minimum) {
                        message(QStringLiteral("%1：“%2”行“%3”列的值“%4”不正确，请输入不小于 %5 的数。")
                                    .arg(grid.title, grid.rows[r], col.title, text, numberText(col.minimum)),
                                MB_ICONERROR);
                        return;
                    }
                }
                // Text that changed without changing the value, such as 0.50 typed over 0.5, is no
                // edit.
                if (v != old)
                    edits.push_back({g, r, c, v});
            }
    }
    for (const Edit& e : edits)
        m_grids[e.grid].set(e.row, e.col, e.value);
    if (!edits.empty()) {
        m_changed = 1;
        // A failed store does not undo the edits: they stay in force in memory, m_changed stays 1
        // and the dialog still closes after the message.
        if (!Setrix_Store())
            message(QStringLiteral("设置已生效，但设置文件无法写入：%1").arg(Setrix_SettingsFile()), MB_ICONERROR);
    }
    QDialog::accept();
}

// ---- The settings dialogs ------------------------------------------------------------------------

namespace {

// The row number serves directly as the grade family index into bendDia, bendAdj and hookAdd, so
// this order must match the SETRIX_FAMILY values.
const QStringList kFamilies = {QStringLiteral("HPB300"), QStringLiteral("HRB335"), QStringLiteral("HRB400"),
                               QStringLiteral("HRB500"), QStringLiteral("HRB600/HRB630")};
// Same order as the columns of Setrix_HookColumn: 0 for 90 degrees, 1 for 135, 2 for 180.
const QStringList kHookAngles = {QStringLiteral("90°"), QStringLiteral("135°"), QStringLiteral("180°")};

// The empty choice list makes these typed number columns, and the closing 0 is the minimum, so
// negative input is refused unless the caller lowers it.
std::vector<SetrixGridColumn> numberColumns(const QStringList& titles, int decimals = 2)
{
    std::vector<SetrixGridColumn> out;
    for (const QString& t : titles)
        out.push_back({t, {}, decimals, 0});
    return out;
}

// Built from the same array that fillCalc loops over, so column c of the grid is index c of a
// bendAdj row.
QStringList bendAngles()
{
    QStringList out;
    for (int a : kSetrixBendAngles)
        out << QStringLiteral("%1°").arg(a);
    return out;
}

QStringList diameterRows(const std::vector<SetrixDiameterRow>& rows)
{
    QStringList out;
    for (const SetrixDiameterRow& r : rows)
        out << QStringLiteral("d = %1").arg(numberText(double(r.d)));
    return out;
}

// N is the number of values per row, which lets one function label both the three-angle hook table
// and the six-angle bend table.
template <int N>
QStringList dnRows(const std::vector<SetrixDnRow<N>>& rows)
{
    QStringList out;
    for (const SetrixDnRow<N>& r : rows)
        out << QStringLiteral("d = %1").arg(numberText(double(r.d)));
    return out;
}

// kind is 0 for ordinary bars and 1 for stirrups, with no range check. The reference points into
// the live settings, so writing through it takes effect at once.
SetrixCalcSettings& calc(int kind)
{
    return Setrix_Settings().calc[kind];
}

// The pointer to member selects one of the three weight tables. The lambdas look the vector up
// again on each call instead of holding a reference, but the row count is fixed here, so the table
// must not shrink while the dialog is open.
SetrixGrid weightGrid(const QString& title, std::vector<SetrixDiameterRow> SetrixSettings::*table)
{
    SetrixGrid g;
    g.title = title;
    g.rows = diameterRows(Setrix_Settings().*table);
    g.columns = numberColumns({QStringLiteral("理论重量(kg/m)")}, 3);
    g.get = [table](int r, int) { return (Setrix_Settings().*table)[size_t(r)].weight; };
    g.set = [table](int r, int, double v) { (Setrix_Settings().*table)[size_t(r)].weight = v; };
    return g;
}

QDialog* weightDialog(QWidget* parent)
{
    std::vector<SetrixGrid> grids;
    grids.push_back(weightGrid(QStringLiteral("热轧钢筋"), &SetrixSettings::diameters));
    grids.push_back(weightGrid(QStringLiteral("冷轧带肋钢筋"), &SetrixSettings::coldRibbed));
    grids.push_back(weightGrid(QStringLiteral("冷轧扭钢筋"), &SetrixSettings::coldTwisted));
    return new CVor_SetrixGridDialog(QStringLiteral("钢筋单位重量设置"), std::move(grids), parent);
}

// The four rows are two kinds by two roundings: r / 2 selects the kind and r % 2 the typed
// dimension or the cutting length. Row 3 is therefore calc(1).rounding[1], the stirrup cutting
// length.
QDialog* roundingDialog(QWidget* parent)
{
    SetrixGrid g;
    g.title = QStringLiteral("尺寸取整");
    g.rows = {QStringLiteral("普通钢筋 尺寸值"), QStringLiteral("普通钢筋 下料长度"), QStringLiteral("箍筋 尺寸值"),
              QStringLiteral("箍筋 下料长度")};
    // The unit has a minimum of 1, so a rounding step of 0 is refused on OK.
    g.columns = {{QStringLiteral("取整单位(mm)"), {}, 0, 1},
                 {QStringLiteral("取整方式"),
                  {QStringLiteral("四舍五入"), QStringLiteral("只入不舍"), QStringLiteral("只舍不入")},
                  0,
                  0}};
    g.get = [](int r, int c) {
        const SetrixRounding& x = calc(r / 2).rounding[r % 2];
        return double(c == 0 ? x.unit : x.method);
    };
    g.set = [](int r, int c, double v) {
        SetrixRounding& x = calc(r / 2).rounding[r % 2];
        (c == 0 ? x.unit : x.method) = int(v);
    };
    std::vector<SetrixGrid> grids{g};
    return new CVor_SetrixGridDialog(QStringLiteral("钢筋尺寸取整设置"), std::move(grids), parent);
}

QDialog* lenCalTypeDialog(QWidget* parent)
{
    SetrixGrid g;
    g.title = QStringLiteral("下料长度计算方式");
    g.rows = {QStringLiteral("普通钢筋"), QStringLiteral("箍筋")};
    // The position of each choice is the code stored in the settings. By default lenAdjustType is
    // 1 for ordinary bars, the table by angle and grade, and 2 for stirrups, the table by angle
    // and diameter.
    g.columns = {{QStringLiteral("弯曲扣减"),
                  {QStringLiteral("按弯曲调整值"), QStringLiteral("按中心线"), QStringLiteral("按中心线(2d)")},
                  0,
                  0},
                 {QStringLiteral("调整值来源"),
                  {QStringLiteral("计算"), QStringLiteral("按角度和级别查表"), QStringLiteral("按角度和直径查表")},
                  0,
                  0},
                 {QStringLiteral("标注尺寸"), {QStringLiteral("外皮尺寸"), QStringLiteral("内皮尺寸")}, 0, 0}};
    g.get = [](int r, int c) {
        const SetrixCalcSettings& x = calc(r);
        return double(c == 0 ? x.lenCalType : c == 1 ? x.lenAdjustType : x.dimType);
    };
    g.set = [](int r, int c, double v) {
        SetrixCalcSettings& x = calc(r);
        (c == 0 ? x.lenCalType : c == 1 ? x.lenAdjustType : x.dimType) = int(v);
    };
    std::vector<SetrixGrid> grids{g};
    return new CVor_SetrixGridDialog(QStringLiteral("钢筋下料长度计算方式"), std::move(grids), parent);
}

// The lambdas capture kind by value because they run when the dialog is filled and accepted, after
// this function has returned.
QDialog* bendDiameterDialog(int kind, QWidget* parent)
{
    SetrixGrid dia;
    dia.title = QStringLiteral("弯弧内直径(d)");
    dia.rows = kFamilies;
    dia.columns = numberColumns(kHookAngles);
    dia.get = [kind](int r, int c) { return calc(kind).bendDia[r][c]; };
    // Only bendDia is written; the adjustment and hook tables derived from the default diameters
    // are edited in bendAdjustDialog and are not recomputed by this setter.
    dia.set = [kind](int r, int c, double v) { calc(kind).bendDia[r][c] = v; };
    SetrixGrid straight;
    straight.title = QStringLiteral("弯钩平直段(d)");
    straight.rows = {QStringLiteral("平直段长度")};
    straight.columns = numberColumns(kHookAngles);
    // The straight part depends on the hook angle alone, so its grid has one row and the row
    // argument is ignored.
    straight.get = [kind](int, int c) { return calc(kind).hookStraight[c]; };
    straight.set = [kind](int, int c, double v) { calc(kind).hookStraight[c] = v; };
    std::vector<SetrixGrid> grids{dia, straight};
    return new CVor_SetrixGridDialog(kind ? QStringLiteral("箍筋弯折参数设置") : QStringLiteral("钢筋弯折参数设置"),
                                     std::move(grids), parent);
}

// Offers the same two quantities twice: by grade family in multiples of d, and by bar diameter in
// millimetres. The tables are independent, so an edit in one does not carry over to the other.
QDialog* bendAdjustDialog(int kind, QWidget* parent)
{
    SetrixGrid byGrade;
    byGrade.title = QStringLiteral("弯曲调整值(按级别, d)");
    byGrade.rows = kFamilies;
    byGrade.columns = numberColumns(bendAngles(), 3);
    // Bend adjustments are normally negative, so the default minimum of 0 would refuse them. For
    // the 400 class at 90 degrees the default is 2.5 x pi / 2 - 6 = -2.07.
    for (SetrixGridColumn& c : byGrade.columns)
        c.minimum = -1e9;
    byGrade.get = [kind](int r, int c) { return calc(kind).bendAdj[r][c]; };
    byGrade.set = [kind](int r, int c, double v) { calc(kind).bendAdj[r][c] = v; };

    // A hook addition is the bend part plus the straight part. A plain ordinary bar with a
    // 180-degree hook starts at 3.25 + 3 = 6.25.
    SetrixGrid hooks;
    hooks.title = QStringLiteral("弯钩增加长度(按级别)");
    hooks.rows = kFamilies;
    hooks.columns = numberColumns(kHookAngles);
    hooks.get = [kind](int r, int c) { return calc(kind).hookAdd[r][c]; };
    hooks.set = [kind](int r, int c, double v) { calc(kind).hookAdd[r][c] = v; };

    SetrixGrid byDn;
    byDn.title = QStringLiteral("弯曲调整值(按直径, mm)");
    // Row labels come from the very vector that get and set index, so a label and its values
    // cannot drift apart.
    byDn.rows = dnRows(calc(kind).bendAdjDN);
    byDn.columns = numberColumns(bendAngles(), 1);
    // These are negative too: a 20 mm bar at 90 degrees starts at -2.073 x 20, stored as -41.5 mm.
    for (SetrixGridColumn& c : byDn.columns)
        c.minimum = -1e9;
    byDn.get = [kind](int r, int c) { return calc(kind).bendAdjDN[size_t(r)].v[c]; };
    byDn.set = [kind](int r, int c, double v) { calc(kind).bendAdjDN[size_t(r)].v[c] = v; };

    // Millimetre values can express the 75 mm floor of the 135-degree stirrup hook, which a
    // multiple of d cannot. At 6 mm, 10d is only 60, so the default is 1.9 x 6 + 75 = 86.4,
    // rounded to 86.
    SetrixGrid hooksDn;
    hooksDn.title = QStringLiteral("弯钩增加长度(按直径, mm)");
    hooksDn.rows = dnRows(calc(kind).hookAddDN);
    hooksDn.columns = numberColumns(kHookAngles, 1);
    hooksDn.get = [kind](int r, int c) { return calc(kind).hookAddDN[size_t(r)].v[c]; };
    hooksDn.set = [kind](int r, int c, double v) { calc(kind).hookAddDN[size_t(r)].v[c] = v; };

    std::vector<SetrixGrid> grids{byGrade, hooks, byDn, hooksDn};
    return new CVor_SetrixGridDialog(kind ? QStringLiteral("箍筋弯曲调整值设置") : QStringLiteral("钢筋弯曲调整值设置"),
                                     std::move(grids), parent);
}

// The dialogs run modally behind the openers.
int runDialog(int dialog, const CString& arg)
{
    // An unknown id gives null and counts as no change. The dialog is deleted below rather than
    // left to its parent window, which would otherwise keep it until the window itself goes.
    QDialog* d = Setrix_MakeDialog(dialog, arg, QApplication::activeWindow());
    if (!d)
        return 0;
    int changed = 0;
    // QDialog has no changed(), so the concrete type is found first. When loaded() is false the
    // constructor has already shown its message and the dialog is not run.
    if (auto* y = qobject_cast<CVor_YuanCaiDialog*>(d)) {
        if (y->loaded() && y->exec() == QDialog::Accepted)
            changed = y->changed();
    } else if (auto* g = qobject_cast<CVor_SetrixGridDialog*>(d)) {
        if (g->exec() == QDialog::Accepted)
            changed = g->changed();
    }
    // The result has to be read before this point; a cancelled dialog leaves it at 0.
    delete d;
    return changed;
}

} // namespace

// ---- Raw material --------------------------------------------------------------------------------

namespace {
// Column positions of the raw-material table, with YC_COLUMNS as their count. The header labels in
// the constructor follow the same order.
enum YuanCaiColumn
{
    YC_GRADE = 0,
    YC_DN,
    YC_TYPE,
    YC_PRICE,
    YC_LENGTH,
    YC_COLUMNS
};
}

CVor_YuanCaiGrid::CVor_YuanCaiGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(0, YC_COLUMNS, this);
    m_table->setObjectName(QStringLiteral("yuancai"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("钢筋级别"), QStringLiteral("直径(mm)"),
                                        QStringLiteral("类型"), QStringLiteral("单价(元/吨)"),
                                        QStringLiteral("定尺长度(m)")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // selectedRows lists only rows selected in full, so without whole-row selection a click on one
    // cell would leave the remove button without effect.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_table);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("增加一行"), this);
    auto* remove = new QPushButton(QStringLiteral("删除所选行"), this);
    add->setObjectName(QStringLiteral("addRow"));
    remove->setObjectName(QStringLiteral("removeRows"));
    connect(add, &QPushButton::clicked, this, &CVor_YuanCaiGrid::addRow);
    connect(remove, &QPushButton::clicked, this, &CVor_YuanCaiGrid::removeSelectedRows);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
}

// Gives the new row its full set of cells: widgets for grade and type, text items for the rest.
// load and save cast and dereference these without a test, so rows must be created only through
// here.
void CVor_YuanCaiGrid::addRow()
{
    const int r = m_table->rowCount();
    m_table->insertRow(r);
    auto* grade = new CVor_SteelGradeComBox(m_table);
    grade->setGrade(3);
    m_table->setCellWidget(r, YC_GRADE, grade);
    auto* type = new QComboBox(m_table);
    type->addItems({QStringLiteral("普通钢筋"), QStringLiteral("环氧涂层钢筋")});
    m_table->setCellWidget(r, YC_TYPE, type);
    for (int c : {int(YC_DN), int(YC_PRICE), int(YC_LENGTH)}) {
        // A new row starts as a 20 mm bar; 0 for price and length means not priced and not given.
        auto* item = new QTableWidgetItem(c == YC_DN ? QStringLiteral("20") : QStringLiteral("0"));
        item->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(r, c, item);
    }
}

void CVor_YuanCaiGrid::removeSelectedRows()
{
    QList<int> rows;
    for (const QModelIndex& i : m_table->selectionModel()->selectedRows())
        rows << i.row();
    // Rows go from the bottom up, since each removal shifts the rows below it. With rows 1 and 3
    // selected, removing 1 first would turn row 3 into row 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows)
        m_table->removeRow(r);
}

// Replaces whatever the table holds: each record gets a fresh row from addRow, whose defaults are
// then overwritten.
void CVor_YuanCaiGrid::load(const CVor_SteelYuanCaiDataLib& lib)
{
    m_table->setRowCount(0);
    for (int i = 0; i < lib.GetSize(); ++i) {
        const CVor_SteelYuanCaiData* d = lib.GetAt(i);
        addRow();
        const int r = m_table->rowCount() - 1;
        auto* grade = static_cast<CVor_SteelGradeComBox*>(m_table->cellWidget(r, YC_GRADE));
        // A code the grade box does not list is kept as it is.
        if (grade->findData(d->m_grade) < 0)
            grade->addItem(QString::number(d->m_grade), d->m_grade);
        grade->setGrade(d->m_grade);
        // Any type other than 1 shows as the first choice and comes back from save as 0.
        static_cast<QComboBox*>(m_table->cellWidget(r, YC_TYPE))->setCurrentIndex(d->m_type == 1 ? 1 : 0);
        m_table->item(r, YC_DN)->setText(numberText(double(d->m_dn)));
        m_table->item(r, YC_PRICE)->setText(numberText(double(d->m_price)));
        m_table->item(r, YC_LENGTH)->setText(QString::number(d->m_length));
    }
}

// Collects the rows in a local library and assigns it at the end, so a bad row leaves lib
// unchanged. The first bad row is reported by its number, counted from 1, and ends the check.
bool CVor_YuanCaiGrid::save(CVor_SteelYuanCaiDataLib& lib) const
{
    CVor_SteelYuanCaiDataLib out;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        double dn = 0, price = 0, length = 0;
        // The limit on the length keeps the later rounding within int. Negative lengths pass
        // because they mark coiled material, and a price of 0 or less because it means not priced.
        const bool ok = parseNumber(cellText(m_table, r, YC_DN), dn) && dn > 0 &&
                        parseNumber(cellText(m_table, r, YC_PRICE), price) &&
                        parseNumber(cellText(m_table, r, YC_LENGTH), length) && std::fabs(length) < 1e6;
        if (!ok) {
            message(QStringLiteral("第 %1 行的原材料数据不正确：直径须大于 0，单价和定尺长度须为数字。").arg(r + 1),
                    MB_ICONERROR);
            return false;
        }
        const auto* grade = static_cast<CVor_SteelGradeComBox*>(m_table->cellWidget(r, YC_GRADE));
        const auto* type = static_cast<QComboBox*>(m_table->cellWidget(r, YC_TYPE));
        // The length is rounded to whole metres, so 11.7 becomes 12.
        out.AddData(CVor_SteelYuanCaiData(float(dn), grade->grade(), type->currentIndex(), float(price),
                                          int(std::lround(length))));
    }
    lib = out;
    return true;
}

// An empty path selects the default price file. The constructor also reads the file, so loaded()
// must be checked before the dialog is run.
CVor_YuanCaiDialog::CVor_YuanCaiDialog(const CString& path, QWidget* parent)
    : QDialog(parent), m_path(path.IsEmpty() ? Setrix_YuanCaiFile() : path)
{
    const QString title = QStringLiteral("钢筋原材料设置");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(banner(title, this));
    m_grid = new CVor_YuanCaiGrid(this);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->addWidget(m_grid);
    body->addWidget(okCancel(this));
    layout->addLayout(body);
    resize(640, 420);

    CVor_SteelYuanCaiDataLib lib;
    // A missing file is no error: the grid starts empty, and OK creates the file once a row has
    // been added.
    if (QFile::exists(Vor_ToQString(m_path))) {
        if (!lib.readFile(m_path)) {
            // Marks the dialog as unusable, so runDialog does not open an empty grid whose OK
            // could overwrite a file that merely failed to parse.
            m_loaded = false;
            message(QStringLiteral("原材料文件无法读取或格式不正确，未作修改：%1").arg(Vor_ToQString(m_path)),
                    MB_ICONERROR);
            return;
        }
    }
    m_grid->load(lib);
    // The rows as the grid gives them back, to tell a change on OK.
    m_grid->save(m_opened);
}

void CVor_YuanCaiDialog::accept()
{
    CVor_SteelYuanCaiDataLib lib;
    if (!m_grid->save(lib))
        return;
    // Records are compared position by position, so order counts. Exact float comparison works
    // because both sides came through the grid's text in the same way; codes and digits that the
    // grid itself normalises are already in m_opened and do not show up as changes.
    bool same = lib.GetSize() == m_opened.GetSize();
    for (int i = 0; same && i < lib.GetSize(); ++i) {
        const CVor_SteelYuanCaiData* a = lib.GetAt(i);
        const CVor_SteelYuanCaiData* b = m_opened.GetAt(i);
        same = a->m_grade == b->m_grade && a->m_dn == b->m_dn && a->m_type == b->m_type &&
               a->m_price == b->m_price && a->m_length == b->m_length;
    }
    if (!same) {
        // On a failed write the dialog stays open with the rows intact and m_changed unset, so the
        // user can try again or cancel.
        if (!lib.writeFile(m_path)) {
            message(QStringLiteral("原材料文件无法保存：%1").arg(Vor_ToQString(m_path)), MB_ICONERROR);
            return;
        }
        m_changed = 1;
    }
    QDialog::accept();
}

// ---- Openers -------------------------------------------------------------------------------------

QDialog* Setrix_MakeDialog(int dialog, const CString& arg, QWidget* parent)
{
    // The caller owns the returned dialog. arg is the file path of the raw-material dialog; the
    // others ignore it and work on the global settings.
    switch (dialog) {
    case SETRIX_DLG_STEEL_WEIGHT:
        return weightDialog(parent);
    case SETRIX_DLG_WEISHU:
        return roundingDialog(parent);
    case SETRIX_DLG_LEN_CAL_TYPE:
        return lenCalTypeDialog(parent);
    case SETRIX_DLG_WANZHE_R:
        return bendDiameterDialog(0, parent);
    case SETRIX_DLG_GU_WANZHE_R:
        return bendDiameterDialog(1, parent);
    case SETRIX_DLG_WANZHE_JINGYAN:
        return bendAdjustDialog(0, parent);
    case SETRIX_DLG_GU_WANZHE_JINGYAN:
        return bendAdjustDialog(1, parent);
    case SETRIX_DLG_YUANCAI:
        return new CVor_YuanCaiDialog(arg, parent);
    default:
        return nullptr;
    }
}

void Setrix_InstallDialogs()
{
    // runDialog is local to this unit, so this registration is what makes it callable from
    // outside.
    Setrix_SetDialogHandler(&runDialog);
}
