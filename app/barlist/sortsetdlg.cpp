/*
 * Lets the user choose which bars a sort covers and in what order, and keeps the choice in plain
 * integer fields. The constructor only builds the widgets; the fields are loaded into them when
 * the dialog is first shown in a run, so callers set them before DoModal(). UpdateData() moves
 * values in both directions, and OK saves before the dialog closes. Callers read the fields after
 * IDOK.
 */
#include "sortsetdlg.h"

#include "SetrixWidgets.h"
#include "afxwin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {
// Converts dialog units to pixels, so the layout follows the dialog font.
QRect dlu(int x, int y, int w, int h)
{
    const CRect r = CDialog::MapDialogRect(x, y, w, h);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// One check box: its control id, its label and its place in dialog units.
struct Box
{
    int id;
    const char16_t* text;
    int x, y, w, h;
};

// Check boxes 1029 to 1038, in id order.
constexpr Box kBoxes[10] = {
    {1029, u"一级钢", 12, 47, 32, 10},         {1030, u"二级钢", 48, 47, 33, 10},
    {1031, u"三级钢", 86, 47, 33, 10},         {1032, u"四级钢", 123, 47, 33, 10},
    {1033, u"箍筋", 24, 80, 30, 10},           {1034, u"弯曲钢筋（带拐）", 74, 80, 71, 10},
    {1035, u"直条钢筋", 163, 80, 43, 10},      {1036, u"冷轧带肋", 202, 46, 43, 10},
    {1037, u"冷轧扭", 250, 46, 32, 10},        {1038, u"五级钢", 161, 46, 33, 10},
};

void setIndex(QComboBox* box, int index)
{
    // An index outside the list clears the selection: 3 in a box of three items becomes -1.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}
}

CVEXASTeelGuigeSortDlg::CVEXASTeelGuigeSortDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("钢筋排序设置"));
    const QRect all = dlu(0, 0, 287, 215);
    setFixedSize(all.size());

    m_header = new CVor_TextOnPictrue(this);
    m_header->setGeometry(dlu(0, 0, 287, 26));
    m_header->setText("钢筋规格排序");

    const struct
    {
        const char16_t* text;
        int x, y, w, h;
    } groups[] = {{u"钢筋排序范围：按钢筋规格确定排序范围", 5, 33, 277, 32},
                  {u"钢筋排序范围：按钢筋弯曲情况确定排序范围", 6, 67, 276, 32},
                  {u"钢筋排序范围：按钢筋直径确定排序范围", 6, 102, 276, 32},
                  {u"钢筋排序规则", 7, 139, 275, 48}};
    for (const auto& g : groups) {
        auto* box = new QGroupBox(QString::fromUtf16(g.text), this);
        box->setGeometry(dlu(g.x, g.y, g.w, g.h));
        // Group frames are siblings of the controls they surround, not parents, so they go to the
        // bottom of the stack to keep from covering them.
        box->lower();
    }
    for (int i = 0; i < 10; ++i) {
        const Box& b = kBoxes[i];
        m_boxes[i] = new QCheckBox(QString::fromUtf16(b.text), this);
        // The 4 extra units still clear the neighbours: the first box runs from 12 to 48, exactly
        // where the second begins.
        m_boxes[i]->setGeometry(dlu(b.x, b.y, b.w + 4, b.h));
        m_boxes[i]->setProperty("korvo_id", b.id);
    }

    m_range = new QComboBox(this);
    m_range->setGeometry(dlu(23, 115, 78, 12));
    // The item order is the meaning of dnStateStyle: 0 ignores the diameter, 1 is below, 2 equal
    // to and 3 above the chosen value.
    m_range->addItems({QStringLiteral("不按直径确定"), QStringLiteral("小于直径值＜"), QStringLiteral("等于直径值="),
                       QStringLiteral("大于直径值＞")});
    m_range->setProperty("korvo_id", 1077);
    auto* dnLabel = new QLabel(QStringLiteral("直径"), this);
    dnLabel->setGeometry(dlu(130, 116, 15, 8));
    m_dnBox = new CVor_SteelDnComBox(this);
    m_dnBox->setGeometry(dlu(149, 114, 48, 12));
    m_dnBox->setProperty("korvo_id", 1078);

    auto label = [this](const char16_t* text, int x, int y, int w, int h) {
        auto* l = new QLabel(QString::fromUtf16(text), this);
        l->setGeometry(dlu(x, y, w + 6, h + 2));
    };
    label(u"直径按", 29, 151, 22, 8);
    m_diameterOrder = new QComboBox(this);
    m_diameterOrder->setGeometry(dlu(55, 150, 104, 12));
    // The index is stored as diameterOrder: 0 is descending, 1 ascending.
    m_diameterOrder->addItems({QStringLiteral("从大到小（50→6.5）"), QStringLiteral("从小到大（6.5→50）")});
    m_diameterOrder->setProperty("korvo_id", 4005);
    label(u"顺序排列", 163, 152, 29, 9);
    label(u"长度按", 28, 166, 22, 8);
    m_lengthOrder = new QComboBox(this);
    m_lengthOrder->setGeometry(dlu(55, 165, 104, 12));
    // Stored as lengthOrder: 0 is longest first, 1 shortest first, 2 ignores the length.
    m_lengthOrder->addItems({QStringLiteral("由长到短"), QStringLiteral("由短到长"), QStringLiteral("不按长度排序")});
    m_lengthOrder->setProperty("korvo_id", 4034);
    label(u"顺序排列", 163, 167, 29, 9);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setGeometry(dlu(161, 193, 50, 14));
    ok->setDefault(true);
    ok->setProperty("korvo_id", 1);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setGeometry(dlu(232, 193, 50, 14));
    cancel->setProperty("korvo_id", 2);
    connect(ok, &QPushButton::clicked, this, &CVEXASTeelGuigeSortDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes only from a user's choice, so filling the box in
    // UpdateData(false) does not call back into OnRangeChanged().
    connect(m_range, qOverload<int>(&QComboBox::activated), this, [this](int) { OnRangeChanged(); });
}

// Depends on the boxes being stored in id order: 1038 gives index 9. Other ids give null.
QCheckBox* CVEXASTeelGuigeSortDlg::checkBox(int id) const
{
    return id >= 1029 && id <= 1038 ? m_boxes[id - 1029] : nullptr;
}

QComboBox* CVEXASTeelGuigeSortDlg::comboBox(int id) const
{
    return id == 4005 ? m_diameterOrder : id == 4034 ? m_lengthOrder : id == 1077 ? m_range : nullptr;
}

void CVEXASTeelGuigeSortDlg::UpdateData(bool save)
{
    // The order must match kBoxes, not the grades: grade5 stands last because its box has id 1038.
    int* flags[10] = {&grade1, &grade2, &grade3, &grade4, &stateGu, &stateGuai, &stateZhi, &gradeL, &gradeN, &grade5};
    if (save) {
        for (int i = 0; i < 10; ++i)
            *flags[i] = m_boxes[i]->isChecked() ? 1 : 0;
        diameterOrder = m_diameterOrder->currentIndex();
        lengthOrder = m_lengthOrder->currentIndex();
        dnStateStyle = m_range->currentIndex();
        DDX_SteelDN(true, *m_dnBox, guigeDN);
        return;
    }
    for (int i = 0; i < 10; ++i)
        m_boxes[i]->setChecked(*flags[i] != 0);
    setIndex(m_diameterOrder, diameterOrder);
    setIndex(m_lengthOrder, lengthOrder);
    setIndex(m_range, dnStateStyle);
    DDX_SteelDN(false, *m_dnBox, guigeDN);
}

void CVEXASTeelGuigeSortDlg::enableDiameter()
{
    // Reads the field, not the combo box, so UpdateData() has to run first whenever the choice has
    // changed.
    m_dnBox->setEnabled(dnStateStyle != 0);
}

void CVEXASTeelGuigeSortDlg::OnInitDialog()
{
    UpdateData(false);
    enableDiameter();
}

void CVEXASTeelGuigeSortDlg::OnRangeChanged()
{
    // Saves all controls, not just the range, so the fields can change before OK is pressed.
    UpdateData(true);
    enableDiameter();
}

void CVEXASTeelGuigeSortDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dialog can be shown more than once in a run; loading again would discard what the user has
    // already set.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
}

std::function<int(CVEXASTeelGuigeSortDlg&)>& CVEXASTeelGuigeSortDlg::runner()
{
    static std::function<int(CVEXASTeelGuigeSortDlg&)> run = [](CVEXASTeelGuigeSortDlg& dlg) { return dlg.DoModal(); };
    return run;
}

int CVEXASTeelGuigeSortDlg::DoModal()
{
    // Lets a reused dialog object load its fields afresh on each run.
    m_initialised = false;
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CVEXASTeelGuigeSortDlg::accept()
{
    // The widgets are read before the base class ends the modal loop, so the fields are current
    // when DoModal() returns.
    UpdateData(true);
    QDialog::accept();
}
