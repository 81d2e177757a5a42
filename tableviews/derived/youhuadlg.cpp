/*
 * Asks for one bar grade and one diameter and hands them back in two public members. The caller
 * sets the members before the dialog opens; showEvent copies them into the boxes and accept copies
 * the boxes back, so after a cancel the caller's values are still there. The DDX calls take false
 * for members to boxes and true for the reverse.
 */
#include "youhuadlg.h"

#include "SetrixWidgets.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CVor_YouHuaGuiGeDlg::CVor_YouHuaGuiGeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("d4030"));
    setWindowTitle(QStringLiteral("选择要优化断料的钢筋规格"));
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("选择要优化断料的钢筋规格"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("钢筋级别"), group), 0, 0);
    m_gradeBox = new CVor_SteelGradeComBox(group);
    m_gradeBox->setObjectName(QStringLiteral("c4128"));
    grid->addWidget(m_gradeBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("钢筋直径"), group), 1, 0);
    m_dnBox = new CVor_SteelDnComBox(group);
    m_dnBox->setObjectName(QStringLiteral("c4129"));
    grid->addWidget(m_dnBox, 1, 1);
    grid->setColumnStretch(1, 1);
    outer->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("c1"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("c2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    resize(293, 115); // 195 x 71 dialog units
}

void CVor_YouHuaGuiGeDlg::showEvent(QShowEvent* e)
{
    // Filled on the first show only: a later show keeps what the user has chosen in the boxes.
    if (!m_shown) {
        m_shown = true;
        DDX_SteelGrade(false, *m_gradeBox, m_grade);
        DDX_SteelDN(false, *m_dnBox, m_dn);
    }
    QDialog::showEvent(e);
}

void CVor_YouHuaGuiGeDlg::accept()
{
    // The members must be taken before the base call, which closes the dialog and reports the
    // acceptance.
    DDX_SteelGrade(true, *m_gradeBox, m_grade);
    DDX_SteelDN(true, *m_dnBox, m_dn);
    QDialog::accept();
}
