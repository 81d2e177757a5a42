/*
 * Runs two modal dialogs, one asking for a line of text and one for a category from a sorted list.
 * The caller fills the public members, calls DoModal and reads the result from the same members
 * after an answer of 1. Both share the button row, whose OK goes through the virtual accept(), so
 * the category dialog can refuse to close without a choice.
 */
#include "inputdlgs.h"

#include "codec.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QDialogButtonBox* okCancel(QDialog* dlg)
{
    auto* box = new QDialogButtonBox(dlg);
    QPushButton* ok = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    // CVorEditDlg::DoModal finds the button by this name to give it the focus.
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

int rank(QChar c)
{
    if (c.isPunct() || c.isSymbol() || c.isSpace())
        return 0;
    return 1;
}
} // namespace

// The first differing character decides: by rank, then without regard to case, then by code. "10、"
// comes before "2、" because 1 is less than 2; the numbers are not compared as values. Equal texts
// give false, which std::stable_sort requires.
bool Kurvel_ListTextLess(const QString& a, const QString& b)
{
    const int n = int(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        const QChar x = a[i], y = b[i];
        if (x == y)
            continue;
        const int rx = rank(x), ry = rank(y);
        if (rx != ry)
            return rx < ry;
        return x.toCaseFolded().unicode() != y.toCaseFolded().unicode() ? x.toCaseFolded().unicode() < y.toCaseFolded().unicode()
                                                                          : x.unicode() < y.unicode();
    }
    // One text is the start of the other here, and the shorter goes first.
    return a.size() < b.size();
}

CVorEditDlg::CVorEditDlg(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_frame = new QGroupBox(this);
    auto* frameLayout = new QVBoxLayout(m_frame);
    m_edit = new QLineEdit(m_frame);
    m_edit->setObjectName(QStringLiteral("edit2008"));
    frameLayout->addWidget(m_edit);
    layout->addWidget(m_frame);
    QDialogButtonBox* buttons = okCancel(this);
    layout->addWidget(buttons);
    resize(281, 88);
}

int CVorEditDlg::DoModal()
{
    setWindowTitle(Vor_ToQString(m_strCaption));
    m_frame->setTitle(Vor_ToQString(m_strPrompt));
    m_edit->setText(Vor_ToQString(m_strText));
    // The focus starts on the first control of the dialog: OK.
    if (QPushButton* ok = findChild<QPushButton*>(QStringLiteral("IDOK")))
        ok->setFocus();
    // On a cancel m_strText keeps the text the caller put in.
    if (exec() != QDialog::Accepted)
        return 2;
    m_strText = Vor_FromQString(m_edit->text());
    return 1;
}

CVor_RecordSaveToDlg::CVor_RecordSaveToDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("保存到"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("用户钢筋库："), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list2014"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_list);
    layout->addWidget(okCancel(this));
    resize(224, 267);
}

int CVor_RecordSaveToDlg::DoModal()
{
    // Cleared so that a choice from an earlier run cannot be taken for this one's.
    m_pChosen = nullptr;
    m_list->clear();
    if (m_pSubLibs) {
        std::vector<std::pair<QString, int>> lines;
        for (int i = 0; i < m_pSubLibs->GetSize(); ++i) {
            CString line;
            // The number is the category's place in the library, counted from 1 and fixed before
            // sorting.
            line.Format("%d、%s", i + 1, m_pSubLibs->GetAt(i)->name().GetString());
            lines.emplace_back(Vor_ToQString(line), i);
        }
        std::stable_sort(lines.begin(), lines.end(),
                         [](const auto& a, const auto& b) { return Kurvel_ListTextLess(a.first, b.first); });
        for (const auto& line : lines) {
            auto* item = new QListWidgetItem(line.first, m_list);
            // Sorting moves the lines, so each item carries its index in m_pSubLibs for accept()
            // to look up.
            item->setData(Qt::UserRole, line.second);
        }
    }
    return exec() == QDialog::Accepted && m_pChosen ? 1 : 2;
}

QStringList CVor_RecordSaveToDlg::lines() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

// Closes the dialog only once m_pChosen is set; with no selection or an index outside the array it
// stays open. The choice points to the library's own category, not to a copy.
void CVor_RecordSaveToDlg::accept()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty() || !m_pSubLibs)
        return; // stays open
    const int index = selected.first()->data(Qt::UserRole).toInt();
    if (index < 0 || index >= m_pSubLibs->GetSize())
        return;
    m_pChosen = m_pSubLibs->GetAt(index);
    QDialog::accept();
}
