/*
 * Asks the user for the scope of a summary through two modal Qt dialogs, one ticking elements in a
 * list and one taking a keyword with its options. Vor_RunSummaryScopeDialog is the entry: it picks
 * the dialog by number, fills it from the caller's request, runs it and copies the answers back on
 * acceptance. Each dialog moves its widget state into public members in accept(), which is where
 * the entry function reads them.
 */
#include "huizongdlg.h"

#include "codec.h"
#include "prompts.h"
#include "setuptable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString ctl(int id)
{
    return QStringLiteral("c%1").arg(id);
}

QDialogButtonBox* okCancel(QDialog* dlg)
{
    auto* buttons = new QDialogButtonBox(dlg);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(ctl(1));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(ctl(2));
    // accept is virtual, so this connection reaches the overrides below that collect the input,
    // although it names the QDialog method. Cancel goes to reject and skips that collection.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return buttons;
}

} // namespace

// ---- 4031 ----

CVor_SelectEleRow::CVor_SelectEleRow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("d4031"));
    setWindowTitle(QStringLiteral("选择构件"));
    auto* outer = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(ctl(4136));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    outer->addWidget(m_tree);
    outer->addWidget(okCancel(this));
    resize(300, 380);
}

void CVor_SelectEleRow::setElements(const std::vector<CVor_SetupTableLine*>& elements)
{
    // Copies the pointers, not the lines, so the lines must outlive the dialog's use. List and
    // tree are replaced together because each item stores its index into m_elements.
    m_elements = elements;
    m_tree->clear();
    for (size_t i = 0; i < elements.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_tree);
        // Line breaks of a name are kept as "|".
        item->setText(0, Vor_ToQString(elements[i]->getElement()));
        item->setData(0, Qt::UserRole, int(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

void CVor_SelectEleRow::accept()
{
    // Starts empty so that a second accept does not add to the first. Ticking items 0 and 2 of
    // three yields those two pointers in list order; ticking none still accepts, with an empty
    // result.
    m_chosen.clear();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_tree->topLevelItem(i);
        const int at = item->data(0, Qt::UserRole).toInt();
        if (item->checkState(0) == Qt::Checked && at >= 0 && at < int(m_elements.size()))
            m_chosen.push_back(m_elements[size_t(at)]);
    }
    QDialog::accept();
}

// ---- 4032 ----

CVor_HuizongKeyWordDlg::CVor_HuizongKeyWordDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("d4032"));
    setWindowTitle(QStringLiteral("按关键字进行汇总"));
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("关键字位置"), this);
    auto* radios = new QHBoxLayout(group);
    m_where = new QButtonGroup(this);
    auto* number = new QRadioButton(QStringLiteral("钢筋编号关键字"), group);
    number->setObjectName(ctl(4137));
    auto* remark = new QRadioButton(QStringLiteral("钢筋备注关键字"), group);
    remark->setObjectName(ctl(4138));
    // These ids are the values of m_radio, which showEvent and accept translate to and from the
    // buttons.
    m_where->addButton(number, 0);
    m_where->addButton(remark, 1);
    radios->addWidget(number);
    radios->addWidget(remark);
    outer->addWidget(group);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("关键字"), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(ctl(4140));
    row->addWidget(m_edit, 1);
    m_whole = new QCheckBox(QStringLiteral("全文匹配"), this);
    m_whole->setObjectName(ctl(4139));
    row->addWidget(m_whole);
    outer->addLayout(row);
    outer->addWidget(okCancel(this));
    resize(360, 140);
}

void CVor_HuizongKeyWordDlg::showEvent(QShowEvent* e)
{
    // Members set between construction and exec reach the widgets here, as the constructor leaves
    // them unfilled. An m_radio other than 1 selects the first button.
    if (QAbstractButton* b = m_where->button(m_radio == 1 ? 1 : 0))
        b->setChecked(true);
    m_edit->setText(m_keyword);
    m_whole->setChecked(m_wholeWord != 0);
    QDialog::showEvent(e);
}

void CVor_HuizongKeyWordDlg::accept()
{
    m_radio = m_where->checkedId() == 1 ? 1 : 0;
    m_keyword = m_edit->text();
    // Normalises the flag: a request that came in with 5 shows a ticked box and goes back as 1.
    m_wholeWord = m_whole->isChecked() ? 1 : 0;
    QDialog::accept();
}

// ---- the seam ----

int Vor_RunSummaryScopeDialog(int dialog, void* request)
{
    if (!request)
        return IDCANCEL;
    if (dialog == VOR_DLG_SELECT_ELEMENTS) {
        // The cast is unchecked, so the caller must pass the request type that belongs to the
        // dialog number. On cancel the request stays untouched.
        auto* r = static_cast<CVor_SelectEleRequest*>(request);
        CVor_SelectEleRow dlg(QApplication::activeWindow());
        dlg.setElements(r->elements);
        if (dlg.exec() != QDialog::Accepted)
            return IDCANCEL;
        r->chosen = dlg.m_chosen;
        return IDOK;
    }
    if (dialog == VOR_DLG_KEYWORD_SCOPE) {
        auto* r = static_cast<CVor_KeyWordRequest*>(request);
        CVor_HuizongKeyWordDlg dlg(QApplication::activeWindow());
        dlg.m_radio = r->radio;
        dlg.m_keyword = Vor_ToQString(r->keyword);
        dlg.m_wholeWord = r->wholeWord;
        if (dlg.exec() != QDialog::Accepted)
            return IDCANCEL;
        r->radio = dlg.m_radio;
        r->keyword = Vor_FromQString(dlg.m_keyword);
        r->wholeWord = dlg.m_wholeWord;
        return IDOK;
    }
    // An unknown dialog number opens nothing and gives 0, distinct from both IDOK and IDCANCEL.
    return 0;
}
