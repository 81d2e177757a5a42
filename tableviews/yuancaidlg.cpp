/*
 * Shows a table's raw-material records in a grid and takes typed stock lengths and prices. Data
 * goes round in a loop: setLib copies the caller's records into m_work, fill writes m_work to the
 * grid, and cellEdited reads a changed cell back into m_work and calls fill again. The caller's
 * records are written in accept alone. Since fill itself changes items and so raises the signal
 * that cellEdited answers, m_filling tells the two apart.
 */
#include "yuancaidlg.h"

#include "codec.h"
#include "gradetable.h"
#include "numtext.h"
#include "prompts.h"
#include "steelgrade.h"
#include "tablebase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order is the order of the columns on screen, so the header labels in the constructor must
// follow it; COL_COUNT comes last and gives the grid its six columns.
enum
{
    COL_NUMBER,
    COL_GRADE,
    COL_DN,
    COL_KIND,
    COL_LENGTH,
    COL_PRICE,
    COL_COUNT
};

// A COLORREF keeps red in its lowest byte: 0xFDEFE2 becomes red 0xE2, green 0xEF, blue 0xFD, a
// light blue. Handing the number to QColor directly would swap red and blue.
QColor colour(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

CString CVor_TableYuanCaiDlg::gradeText(int grade)
{
    // A grade of the pick list: its name, and what a user types for it when that differs.
    if (const CVor_Grade* g = Vor_Grade(grade); g && *g->name) {
        const QString name = QString::fromUtf16(g->name);
        const QString token = QString::fromUtf16(g->token);
        return Vor_FromQString(token.isEmpty() || token == name ? name
                                                                : name + QStringLiteral(" (") + token + QLatin1Char(')'));
    }
    // Reached when the pick list has no named entry for the grade, so a listed name wins over
    // these fixed texts.
    if (grade == 12)
        return "L 冷轧带肋钢筋";
    if (grade == 14)
        return "N 冷轧扭钢筋";
    return "未知钢筋";
}

// A suffix is added only to a negative length of grades 1 to 3: grade 1 with -1 gives "-1 (盘圆)",
// grade 5 with -1 gives plain "-1". The cell is editable, so its editor opens with this whole
// text, suffix included.
CString CVor_TableYuanCaiDlg::lengthText(int grade, int length)
{
    CString s;
    s.Format("%d", length);
    if (length < 0) {
        if (grade == 1)
            s += " (盘圆)";
        else if (grade == 2 || grade == 3)
            s += " (盘螺)";
    }
    return s;
}

CVor_TableYuanCaiDlg::CVor_TableYuanCaiDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("表格内原材设置"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, COL_COUNT, this);
    m_grid->setObjectName(QStringLiteral("c4035"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("钢筋级别"),
                                       QStringLiteral("钢筋直径\n(mm)"), QStringLiteral("钢筋类型"),
                                       QStringLiteral("定尺长度\n(m)"), QStringLiteral("价格\n(元/吨)")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setFixedHeight(32);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::Base, colour(0xFDEFE2));
    m_grid->setPalette(pal);
    // The palette's Base colour does not reach the header sections, so they get theirs by style
    // sheet; name() turns 0xF0E6E6 into "#e6e6f0".
    m_grid->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; }")
                              .arg(colour(0xF0E6E6).name()));
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_grid->setColumnWidth(COL_NUMBER, 40);
    // Measured from a sample grade text in the grid's font, so the column follows the font size.
    m_grid->setColumnWidth(COL_GRADE,
                           QFontMetrics(m_grid->font()).horizontalAdvance(QStringLiteral("HRBF400E (C4E)")) + scroll +
                               12);
    m_grid->setColumnWidth(COL_KIND, 120);
    layout->addWidget(m_grid);
    m_batch = new QCheckBox(QStringLiteral("向下批量修改数据"), this);
    m_batch->setObjectName(QStringLiteral("c1038"));
    layout->addWidget(m_batch);
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("c1"));
    cancel->setObjectName(QStringLiteral("c2"));
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &CVor_TableYuanCaiDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CVor_TableYuanCaiDlg::reject);
    connect(m_grid, &QTableWidget::itemChanged, this, &CVor_TableYuanCaiDlg::cellEdited);
    resize(680, 420);
}

// The pointer is kept until accept, so the records must outlive the dialog's use. Null gives no
// rows, and accept then writes nothing.
void CVor_TableYuanCaiDlg::setLib(CVor_SteelYuanCaiDataLib* lib)
{
    m_lib = lib;
    m_work = lib ? *lib : CVor_SteelYuanCaiDataLib();
    fill();
}

void CVor_TableYuanCaiDlg::fill()
{
    // setText, setFlags and the other setters below emit itemChanged; without the flag cellEdited
    // would run in the middle of the refill and call fill again.
    m_filling = true;
    m_grid->setRowCount(m_work.GetSize());
    // Items are updated in place, so that an editor open elsewhere keeps its item.
    auto put = [this](int r, int c, const CString& text, bool editable) {
        QTableWidgetItem* item = m_grid->item(r, c);
        if (!item) {
            item = new QTableWidgetItem;
            m_grid->setItem(r, c, item);
        }
        item->setText(Vor_ToQString(text));
        item->setTextAlignment(Qt::AlignCenter);
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editable)
            f |= Qt::ItemIsEditable;
        else
            item->setBackground(colour(0xF0E6E6));
        item->setFlags(f);
    };
    for (int r = 0; r < m_work.GetSize(); ++r) {
        const CVor_SteelYuanCaiData* d = m_work.GetAt(r);
        CString n;
        n.Format("%d", r + 1);
        put(r, COL_NUMBER, n, false);
        put(r, COL_GRADE, gradeText(d->m_grade), false);
        put(r, COL_DN, DNtoString(d->m_dn), false);
        put(r, COL_KIND, d->m_type == 0 ? "普通钢筋" : d->m_type == 1 ? "环氧树脂涂层钢筋" : "未知类型", false);
        put(r, COL_LENGTH, lengthText(d->m_grade, d->m_length), true);
        put(r, COL_PRICE, DNtoString(d->m_price), true);
    }
    m_filling = false;
}

void CVor_TableYuanCaiDlg::cellEdited(QTableWidgetItem* item)
{
    if (m_filling || !item)
        return;
    const int r = item->row(), c = item->column();
    if (c != COL_LENGTH && c != COL_PRICE)
        return;
    const CString text = Vor_FromQString(item->text());
    // With five records and an edit in row index 2, the ticked box makes last 4 and changes rows
    // 2, 3 and 4; unticked, only row 2 changes.
    const int last = m_batch->isChecked() ? m_work.GetSize() - 1 : r;
    for (int i = r; i <= last; ++i) {
        CVor_SteelYuanCaiData* d = m_work.GetAt(i);
        if (!d)
            continue;
        if (c == COL_LENGTH)
            d->m_length = Vor_atoi(text.GetString());
        else
            d->m_price = float(Vor_atof(text.GetString()));
    }
    // The refill replaces the typed text with the stored value as formatted, and shows the rows
    // changed by a batch edit.
    fill();
}

void CVor_TableYuanCaiDlg::accept()
{
    // Copied before the base call ends exec(), so the records are already up to date when
    // Vor_RunYuanCaiDialog marks the table modified.
    if (m_lib)
        *m_lib = m_work;
    QDialog::accept();
}

int Vor_RunYuanCaiDialog(CVor_TableBase* table, QWidget* parent)
{
    if (!table)
        return IDCANCEL;
    CVor_TableYuanCaiDlg dlg(parent ? parent : QApplication::activeWindow());
    dlg.setLib(&table->getPriceLib());
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    // OK marks the table even when no cell was changed; a cancelled dialog returns before this.
    table->setModified(1);
    return IDOK;
}
