/*
 * Edits a group of shape records in a modal dialog. The caller sets the string members and
 * m_bStart, adds records with setGroup and runs DoModal, which fills the widgets from the members.
 * The button handlers change m_records directly and then hand it to the list again, since the list
 * displays that same vector and row numbers serve as indexes into it. m_bStart decides throughout
 * whether the start library or the steel library, with its matching user id file, is used. Cancel
 * does not roll m_records back, so the result of DoModal decides whether the caller may take it.
 */
#include "changyongeditdlg.h"

#include "codec.h"
#include "inputdlgs.h"
#include "libmanager.h"
#include "modellib.h"
#include "prompts.h"
#include "recordlistctrl.h"
#include "userid.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace {
// Scales dialog units to pixels by 3/2 across and 13/8 down, with integer division dropping the
// fraction: dlu(7, 11, 33, 8) gives x 10, y 17, width 49 and height 13.
QRect dlu(int x, int y, int cx, int cy)
{
    return QRect(x * 3 / 2, y * 13 / 8, cx * 3 / 2, cy * 13 / 8);
}

QPushButton* button(QWidget* parent, const char16_t* text, const char* name, QRect where)
{
    auto* b = new QPushButton(QString::fromUtf16(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(where);
    // Push buttons in a QDialog are auto-default, so Enter would press whichever has the focus;
    // turning that off leaves Enter to the OK button, which is made the default.
    b->setAutoDefault(false);
    return b;
}
} // namespace

CVor_ChangYongSteelEditDlg::CVor_ChangYongSteelEditDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("常用钢筋编辑"));
    setFixedSize(dlu(0, 0, 371, 272).size());
    (new QLabel(QStringLiteral("分类名称"), this))->setGeometry(dlu(7, 11, 33, 8));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("edit2046"));
    m_nameEdit->setGeometry(dlu(41, 8, 56, 14));
    m_list = new CVor_RecordListCtrl(this);
    m_list->setObjectName(QStringLiteral("list2001"));
    m_list->setGeometry(dlu(7, 24, 357, 176));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(button(this, u"上移编号", "button2031", dlu(7, 201, 50, 14)), &QPushButton::clicked, this,
            &CVor_ChangYongSteelEditDlg::OnMoveUp);
    connect(button(this, u"下移编号", "button2032", dlu(62, 201, 50, 14)), &QPushButton::clicked, this,
            &CVor_ChangYongSteelEditDlg::OnMoveDown);
    connect(button(this, u"删除编号", "button2034", dlu(119, 201, 50, 14)), &QPushButton::clicked, this,
            &CVor_ChangYongSteelEditDlg::OnRemove);
    connect(button(this, u"添加用户编号", "button2035", dlu(174, 201, 50, 14)), &QPushButton::clicked, this,
            &CVor_ChangYongSteelEditDlg::OnUserId);
    connect(button(this, u"从钢筋大样库选择添加", "button2052", dlu(269, 202, 95, 14)), &QPushButton::clicked, this,
            &CVor_ChangYongSteelEditDlg::OnAddFromLibrary);
    auto* frame = new QGroupBox(QStringLiteral("直接输入钢筋编号，批量添加常用钢筋形状"), this);
    frame->setGeometry(dlu(7, 219, 357, 30));
    m_idListEdit = new QLineEdit(this);
    m_idListEdit->setObjectName(QStringLiteral("edit2053"));
    m_idListEdit->setGeometry(dlu(13, 232, 141, 14));
    connect(button(this, u"批量加入", "button2056", dlu(158, 231, 34, 14)), &QPushButton::clicked, this,
            &CVor_ChangYongSteelEditDlg::OnAddIds);
    (new QLabel(QStringLiteral("输入格式举例"), this))->setGeometry(dlu(210, 235, 42, 8));
    m_exampleEdit = new QLineEdit(this);
    m_exampleEdit->setObjectName(QStringLiteral("edit2054"));
    m_exampleEdit->setReadOnly(true);
    m_exampleEdit->setGeometry(dlu(253, 231, 103, 14));
    auto* ok = button(this, u"确定", "IDOK", dlu(255, 253, 50, 14));
    ok->setDefault(true);
    // accept is virtual, so the click runs this class's override and the edits reach the members
    // before the dialog closes.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(button(this, u"取消", "IDCANCEL", dlu(314, 253, 50, 14)), &QPushButton::clicked, this, &QDialog::reject);
}

// The list is a child widget and outlives this body, so it has to let go of m_records before the
// records are deleted.
CVor_ChangYongSteelEditDlg::~CVor_ChangYongSteelEditDlg()
{
    m_list->setRecords(nullptr);
    for (CVor_ModelRecord* r : m_records)
        delete r;
}

// Adds to what is already there: a second call extends the group, and duplicates are not filtered
// here.
void CVor_ChangYongSteelEditDlg::setGroup(const CVor_RecordList* list)
{
    if (!list)
        return;
    for (CVor_ModelRecord* r : *list)
        m_records.push_back(new CVor_ModelRecord(r));
}

// The members must be set before the call, because the edits are filled from them here and
// overwrite whatever they showed.
int CVor_ChangYongSteelEditDlg::DoModal()
{
    m_nameEdit->setText(Vor_ToQString(m_strName));
    m_idListEdit->setText(Vor_ToQString(m_strIdList));
    m_exampleEdit->setText(Vor_ToQString(m_strExample));
    if (m_bStart) {
        m_list->m_nThumbWidth = 90;
        m_list->m_nThumbHeight = 70;
    } else {
        m_list->m_nThumbWidth = 150;
        m_list->m_nThumbHeight = 30;
        m_list->setIconSpacing(150, 80);
    }
    m_list->m_bShowValues = 0;
    m_list->m_bStartLib = m_bStart;
    m_list->setLabelColours(QColor(127, 127, 127));
    m_list->setRecords(&m_records);
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CVor_ChangYongSteelEditDlg::updateData()
{
    m_strName = Vor_FromQString(m_nameEdit->text());
    m_strIdList = Vor_FromQString(m_idListEdit->text());
    m_strExample = Vor_FromQString(m_exampleEdit->text());
}

void CVor_ChangYongSteelEditDlg::accept()
{
    updateData();
    QDialog::accept();
}

// Used after m_records has changed, so that rows and indexes agree again. A select of -1, as
// results from an empty group, stands for no row.
void CVor_ChangYongSteelEditDlg::refill(int select)
{
    m_list->setRecords(&m_records);
    m_list->selectOnly(select);
    m_list->setFocus();
}

// Keeps additions from the library or the id list from repeating a shape; the scan is linear.
bool CVor_ChangYongSteelEditDlg::holds(CSteelRecordId id) const
{
    for (CVor_ModelRecord* r : m_records)
        if (r->getID() == id)
            return true;
    return false;
}

// The list allows several selected rows, but just the first one moves. With row 2 selected,
// records 2 and 1 swap and row 1 is selected, so repeated clicks carry the same shape upwards; row
// 0 stays.
void CVor_ChangYongSteelEditDlg::OnMoveUp()
{
    const int i = m_list->firstSelected();
    if (i > 0 && i < int(m_records.size())) {
        std::swap(m_records[size_t(i)], m_records[size_t(i - 1)]);
        refill(i - 1);
    }
    m_list->setFocus();
}

void CVor_ChangYongSteelEditDlg::OnMoveDown()
{
    // Counterpart of OnMoveUp that takes the last selected row; the final record has no successor
    // to swap with and stays.
    const int i = m_list->lastSelected();
    if (i >= 0 && i + 1 < int(m_records.size())) {
        std::swap(m_records[size_t(i)], m_records[size_t(i + 1)]);
        refill(i + 1);
    }
    m_list->setFocus();
}

void CVor_ChangYongSteelEditDlg::OnRemove()
{
    const int i = m_list->lastSelected();
    if (i >= 0 && i < int(m_records.size())) {
        // The list shows the record until it is refilled.
        CVor_ModelRecord* gone = m_records[size_t(i)];
        m_records.erase(m_records.begin() + i);
        m_list->setRecords(&m_records);
        delete gone;
        // The record that slid into place i gets the selection. After removing the last of three,
        // i is 2 and the size is 2, so nothing is selected.
        m_list->selectOnly(i < int(m_records.size()) ? i : -1);
    }
    m_list->setFocus();
}

// A pick that yields nothing, or a shape already in the group, changes nothing and shows no
// message. The group gets its own copy because chosen is freed on return.
void CVor_ChangYongSteelEditDlg::OnAddFromLibrary()
{
    std::unique_ptr<CVor_ModelRecord> chosen = Kurvel_GetLibraryManager()->pick(m_bStart);
    if (!chosen || holds(chosen->getID()))
        return;
    auto* record = new CVor_ModelRecord;
    record->set(chosen.get());
    m_records.push_back(record);
    refill(int(m_records.size()) - 1);
}

// Splits the typed text at semicolons: in "101-001;201-008" the first piece ends at index 7 and
// the next starts at 8. The last piece runs to the end of the text, so no closing semicolon is
// needed.
void CVor_ChangYongSteelEditDlg::OnAddIds()
{
    updateData();
    const std::string& text = m_strIdList.str();
    size_t from = 0;
    CVor_ModelRecordMainLib steelLib;
    for (;;) {
        const size_t semi = text.find(';', from);
        const CString piece(text.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
        const CSteelRecordId id = CSteelRecordId::setId(piece);
        // Pieces with a negative id part are skipped silently, as are ids without a library entry.
        // Records are pushed during the loop, so holds also sees those added by earlier pieces.
        if (id.mainId >= 0 && id.subId >= 0 && !holds(id)) {
            CVor_ModelRecord* found = nullptr;
            CVor_ModelStartMainLib startLib;
            if (m_bStart)
                found = startLib.getStartModel(id);
            else
                found = steelLib.getModel(id, 0);
            // The copy is made while startLib, which lives for one pass of the loop, still exists.
            if (found)
                m_records.push_back(new CVor_ModelRecord(found));
        }
        if (semi == std::string::npos)
            break;
        from = semi + 1;
    }
    refill(int(m_records.size()) - 1);
}

// Works on the first selected shape and saves the user ids before returning, so cancelling the
// editor afterwards does not take the change back.
void CVor_ChangYongSteelEditDlg::OnUserId()
{
    const int i = m_list->firstSelected();
    if (i < 0 || i >= int(m_records.size()))
        return;
    const CSteelRecordId id = m_records[size_t(i)]->getID();
    CVor_SteelModelUserIdLib ids;
    if (m_bStart)
        ids.readStartFile("");
    else
        ids.readFile("");
    CVorEditDlg input(this);
    input.m_strCaption = "钢筋大样用户自定义编号";
    input.m_strPrompt = "输入自定义编号";
    input.m_strText = "";
    if (input.DoModal() != 1)
        return;
    CString text = input.m_strText;
    text.TrimLeft();
    // The first attempt passes 0 and a result other than 1 is taken as the id being in use. The
    // holder is then named in the question, and Yes repeats the call with 1.
    if (ids.addRecord(id, text, 0) != 1) {
        const CSteelRecordId holder = ids.getRecordId(text);
        CString question;
        question.Format("用户自定义编号[%s]已经用于[%d-%d],是否继续？", text.GetString(), holder.mainId, holder.subId);
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
            ids.addRecord(id, text, 1);
    }
    if (m_bStart)
        ids.writeStartFile("");
    else
        ids.writeFile("");
    m_list->setRecords(&m_records);
    m_list->selectOnly(i);
    m_list->setFocus();
}
