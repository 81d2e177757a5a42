/*
 * Builds two modal dialogs in code and moves their values between public fields and widgets. A
 * caller sets the fields, runs DoModal and reads the fields again after IDOK. DoModal loads the
 * widgets from the fields first, and only the accept overrides copy them back, so a cancelled run
 * leaves the fields as they were. Both dialogs take their button row from one shared helper.
 */
#include "optiondlgs.h"

#include "codec.h"
#include "prompts.h"
#include "uiscale.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The connections name QDialog's own slots, but accept is virtual, so pressing the accept button
// runs the derived override that reads the widgets back. The box is a child of dlg and is deleted
// with it.
QDialogButtonBox* okCancel(QDialog* dlg, const QString& ok)
{
    auto* box = new QDialogButtonBox(dlg);
    box->addButton(ok, QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}
}

CVEXATiHuoTableSetDlg::CVEXATiHuoTableSetDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("提货单信息编辑"));
    auto* lay = new QVBoxLayout(this);
    m_banner = new QLabel(QStringLiteral("进（提）货表单编辑"), this);
    // A label does not paint its palette's Window colour by itself; without this the grey set
    // below would not show.
    m_banner->setAutoFillBackground(true);
    QPalette pal = m_banner->palette();
    pal.setColor(QPalette::Window, QColor(228, 228, 228));
    m_banner->setPalette(pal);
    m_banner->setMinimumHeight(32);
    m_banner->setContentsMargins(8, 4, 8, 4);
    QFont f = m_banner->font();
    f.setBold(true);
    m_banner->setFont(f);
    lay->addWidget(m_banner);
    static const char16_t* const labels[kFields] = {u"表单标题", u"单号",   u"客户名称", u"工程信息",
                                                   u"提货时间", u"编制者", u"校对者",   u"编制时间"};
    auto* form = new QFormLayout;
    // One index ties labels, m_edits and m_values together, so a change in the order of the labels
    // also changes which value a row edits.
    for (int i = 0; i < kFields; ++i) {
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setMinimumWidth(260);
        form->addRow(QString::fromUtf16(labels[i]), m_edits[i]);
    }
    lay->addLayout(form);
    lay->addWidget(okCancel(this, QStringLiteral("确定")));
}

int CVEXATiHuoTableSetDlg::DoModal()
{
    // Reloading on each run drops text that was typed into an earlier, cancelled run.
    for (int i = 0; i < kFields; ++i)
        m_edits[i]->setText(Vor_ToQString(m_values[i]));
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CVEXATiHuoTableSetDlg::accept()
{
    // Copied before the base class closes the dialog, so the values are in place when exec returns
    // to DoModal.
    for (int i = 0; i < kFields; ++i)
        m_values[i] = Vor_FromQString(m_edits[i]->text());
    QDialog::accept();
}

CVEXATotalSetDlg::CVEXATotalSetDlg(QWidget* parent) : QDialog(parent)
{
    // These fields come from the options record base class. They must be set before toControls
    // runs at the end of the constructor, because it reads them.
    sumLength = 1;
    sumWeight = 1;
    sumConnect = 1;
    wholeTable = 1;
    perElement = 1;
    place = 0;
    setWindowTitle(QStringLiteral("请选择汇总选项"));
    auto* lay = new QVBoxLayout(this);
    m_weight = new QCheckBox(QStringLiteral("重量汇总"), this);
    m_length = new QCheckBox(QStringLiteral("长度汇总"), this);
    m_connect = new QCheckBox(QStringLiteral("连接类型汇总"), this);
    m_whole = new QCheckBox(QStringLiteral("整表汇总"), this);
    m_perElement = new QCheckBox(QStringLiteral("构件内汇总"), this);
    m_first = new QRadioButton(QStringLiteral("在表格 [第一页] 生成汇总内容"), this);
    m_last = new QRadioButton(QStringLiteral("在表格 [最后一页] 生成汇总内容"), this);
    auto* group = new QButtonGroup(this);
    group->addButton(m_first);
    group->addButton(m_last);
    for (QWidget* w : {static_cast<QWidget*>(m_weight), static_cast<QWidget*>(m_length),
                       static_cast<QWidget*>(m_connect), static_cast<QWidget*>(m_whole),
                       static_cast<QWidget*>(m_perElement), static_cast<QWidget*>(m_first),
                       static_cast<QWidget*>(m_last)})
        lay->addWidget(w);
    lay->addWidget(okCancel(this, QStringLiteral("开始汇总")));
    toControls();
}

int CVEXATotalSetDlg::DoModal()
{
    toControls();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Runs at each show of the dialog, not once per object, so whatever OnInitDialog does has to bear
// repeating.
void CVEXATotalSetDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    OnInitDialog();
}

void CVEXATotalSetDlg::OnInitDialog()
{
    enableThemeDialogTexture(this);
}

void CVEXATotalSetDlg::toControls()
{
    m_weight->setChecked(sumWeight != 0);
    m_length->setChecked(sumLength != 0);
    m_connect->setChecked(sumConnect != 0);
    m_whole->setChecked(wholeTable != 0);
    m_perElement->setChecked(perElement != 0);
    // Only the first-page value picks the first radio; anything else is the last page.
    m_first->setChecked(place == -1);
    // The exclusive group refuses to uncheck its checked radio directly. With place 0 while the
    // first radio is on, the line above changes nothing, and this call switches both.
    m_last->setChecked(place != -1);
}

void CVEXATotalSetDlg::fromControls()
{
    sumWeight = m_weight->isChecked() ? 1 : 0;
    sumLength = m_length->isChecked() ? 1 : 0;
    sumConnect = m_connect->isChecked() ? 1 : 0;
    wholeTable = m_whole->isChecked() ? 1 : 0;
    perElement = m_perElement->isChecked() ? 1 : 0;
    // Other values are normalised here: a place of 5 shows as the last page and comes back as 0
    // after OK.
    place = m_last->isChecked() ? 0 : -1;
}

void CVEXATotalSetDlg::accept()
{
    fromControls();
    QDialog::accept();
}
