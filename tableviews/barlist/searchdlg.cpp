/*
 * Runs find and replace over a bar table from a modeless window. Create makes the window,
 * OnInitDialog builds and connects the controls, and attachView binds a table and takes the first
 * search from its current cell. The searching handlers copy the controls into members and then
 * call the table. Row i of m_results belongs to m_entries[i], so the two must change together, and
 * m_filling is set while code changes controls so that their signals are ignored. The line
 * pointers kept here can outlive their lines, hence the isValid checks before use.
 */
#include "searchdlg.h"

#include "codec.h"
#include "setuptable.h"
#include "variable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString q(const CString& s)
{
    return Vor_ToQString(s);
}
CString c(const QString& s)
{
    return Vor_FromQString(s);
}
} // namespace

// The list is made on first use and outlives each dialog, so attachView can offer the texts of
// earlier dialogs, oldest first.
std::vector<CString>& CVor_SearchDlg::findHistory()
{
    static std::vector<CString> list;
    return list;
}

std::vector<CString>& CVor_SearchDlg::replaceHistory()
{
    static std::vector<CString> list;
    return list;
}

BOOL CVor_SearchDlg::Create(CWnd* view)
{
    if (!CreateDialogWindow("查找与替换", 280, 250, nullptr))
        return FALSE;
    // Without a view window the dialog gets no parent and stands alone.
    QWidget* top = view && view->GetSafeHwnd() ? view->GetSafeHwnd()->window() : nullptr;
    // Qt::Tool makes it a floating window of the main one. setParent also hides a widget, so it
    // has to be shown afterwards.
    m_hWnd->setParent(top, Qt::Tool);
    m_hWnd->setObjectName(QStringLiteral("d4028"));
    m_hWnd->setProperty("korvo_dialog_id", int(IDD));
    return TRUE;
}

BOOL CVor_SearchDlg::OnInitDialog()
{
    QWidget* w = m_hWnd;
    auto name = [](QWidget* x, int id) { x->setObjectName(QStringLiteral("c%1").arg(id)); };
    auto* outer = new QVBoxLayout(w);
    m_tabs = new QTabBar(w);
    name(m_tabs, IDC_TAB);
    outer->addWidget(m_tabs);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("查找项目"), w), 0, 0);
    m_fieldBox = new QComboBox(w);
    name(m_fieldBox, IDC_FIELD);
    // The entry index is the field number passed to the table's searches. Entry 5, the shape
    // variable, is the one showHit tests for, so the order can't change on its own.
    for (const char16_t* item : {u"构件编号", u"钢筋编号", u"钢筋规格", u"钢筋间距", u"钢筋形状", u"钢筋形状变量",
                                 u"每件根数", u"备注"})
        m_fieldBox->addItem(QString::fromUtf16(item));
    grid->addWidget(m_fieldBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("查找内容"), w), 1, 0);
    m_findBox = new QComboBox(w);
    m_findBox->setEditable(true);
    name(m_findBox, IDC_FIND);
    grid->addWidget(m_findBox, 1, 1);
    m_replaceLabel = new QLabel(QStringLiteral("替换为"), w);
    name(m_replaceLabel, IDC_REPLACE_LABEL);
    grid->addWidget(m_replaceLabel, 2, 0);
    m_replaceBox = new QComboBox(w);
    m_replaceBox->setEditable(true);
    name(m_replaceBox, IDC_REPLACE);
    grid->addWidget(m_replaceBox, 2, 1);
    outer->addLayout(grid);

    auto* scope = new QHBoxLayout;
    auto* group = new QButtonGroup(w);
    const char16_t* scopes[3] = {u"当前页", u"整表", u"指定页"};
    for (int i = 0; i < 3; ++i) {
        m_scopeButtons[i] = new QRadioButton(QString::fromUtf16(scopes[i]), w);
        // The three buttons take consecutive ids, 4124 to 4126, and their index is the value of
        // m_scope.
        name(m_scopeButtons[i], IDC_SCOPE + i);
        group->addButton(m_scopeButtons[i], i);
        scope->addWidget(m_scopeButtons[i]);
    }
    m_firstEdit = new QLineEdit(w);
    name(m_firstEdit, IDC_FIRSTPAGE);
    m_lastEdit = new QLineEdit(w);
    name(m_lastEdit, IDC_LASTPAGE);
    for (QLineEdit* e : {m_firstEdit, m_lastEdit}) {
        e->setValidator(new QIntValidator(0, 99999, e));
        e->setMaximumWidth(50);
    }
    scope->addWidget(m_firstEdit);
    scope->addWidget(new QLabel(QStringLiteral("至"), w));
    scope->addWidget(m_lastEdit);
    outer->addLayout(scope);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char16_t* text, int id) {
        auto* b = new QPushButton(QString::fromUtf16(text), w);
        // In a QDialog a push button is auto-default, and Enter typed in a text box could press
        // it.
        b->setAutoDefault(false);
        name(b, id);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* next = button(u"查找下一个", IDC_FINDNEXT);
    QPushButton* all = button(u"查找全部", IDC_FINDALL);
    m_replaceButton = button(u"替换", IDC_REPLACEONE);
    m_replaceAllButton = button(u"替换全部", IDC_REPLACEALL);
    QPushButton* close = button(u"关闭", 1);
    outer->addLayout(buttons);

    m_results = new QListWidget(w);
    name(m_results, IDC_RESULTS);
    outer->addWidget(m_results, 1);

    QObject::connect(next, &QPushButton::clicked, w, [this] { OnFindNext(); });
    QObject::connect(all, &QPushButton::clicked, w, [this] { OnFindAll(); });
    QObject::connect(m_replaceButton, &QPushButton::clicked, w, [this] { OnReplace(); });
    QObject::connect(m_replaceAllButton, &QPushButton::clicked, w, [this] { OnReplaceAll(); });
    QObject::connect(close, &QPushButton::clicked, w, [this] { SendMessage(WM_CLOSE); });
    QObject::connect(m_results, &QListWidget::currentRowChanged, w, [this] {
        if (!m_filling)
            OnResultSelChange();
    });
    QObject::connect(m_fieldBox, qOverload<int>(&QComboBox::currentIndexChanged), w, [this] {
        if (!m_filling)
            OnFieldSelChange();
    });
    QObject::connect(m_findBox, &QComboBox::editTextChanged, w, [this] {
        if (!m_filling)
            OnFindTextChange();
    });
    QObject::connect(m_replaceBox, &QComboBox::editTextChanged, w, [this] {
        if (!m_filling)
            OnReplaceTextChange();
    });
    // Focus in an editable combo box sits in its inner line edit, so a child counts as inside. A
    // box is left when the old widget was inside and the new one isn't; the new one is null when
    // the application loses focus, which records the text as well.
    QObject::connect(qApp, &QApplication::focusChanged, w, [this](QWidget* old, QWidget* now) {
        auto inside = [](QWidget* box, QWidget* x) { return x && box && (x == box || box->isAncestorOf(x)); };
        if (inside(m_findBox, old) && !inside(m_findBox, now))
            OnFindTextKillFocus();
        if (inside(m_replaceBox, old) && !inside(m_replaceBox, now))
            OnReplaceTextKillFocus();
    });
    QObject::connect(m_tabs, &QTabBar::currentChanged, w, [this] {
        if (!m_filling)
            OnTabSelChange();
    });
    // idClicked comes from the user's clicks and not from setChecked, so it needs no m_filling
    // test.
    QObject::connect(group, &QButtonGroup::idClicked, w, [this] { readControls(); });
    return TRUE;
}

LRESULT CVor_SearchDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The view is told while m_view is still set. After that the null table makes the search and
    // replace handlers return at once, and no line pointer is left behind.
    if (message == WM_DESTROY) {
        if (m_view)
            m_view->OnSearchDialogClosed(this);
        m_view = nullptr;
        m_table = nullptr;
        m_current = nullptr;
        m_entries.clear();
    }
    return CVor_SearchDlgBase::WindowProc(message, wParam, lParam);
}

// For a table of another class the cast gives null, and the dialog opens but its searches do
// nothing.
void CVor_SearchDlg::attachView(CVor_TableViewBase* view, int mode)
{
    m_view = view;
    m_table = view ? dynamic_cast<CVor_SetupTable*>(view->getTable()) : nullptr;
    if (m_table) {
        const int row = m_table->getCurRow(), col = m_table->getCurCol();
        const unsigned type = m_table->getUNITType(row, col);
        // Types 0 to 7 match the eight entries of the field list; a cell of another type leaves
        // the field as it was.
        if (type <= 7)
            m_field = type;
        m_findText = m_table->getUNITString(row, col);
        m_current = m_table->getLine(row);
    }
    m_filling = true;
    m_findBox->clear();
    for (const CString& s : findHistory())
        m_findBox->addItem(q(s));
    m_replaceBox->clear();
    for (const CString& s : replaceHistory())
        m_replaceBox->addItem(q(s));
    // Attaching again would otherwise add a second pair of tabs.
    while (m_tabs->count())
        m_tabs->removeTab(0);
    m_tabs->addTab(QStringLiteral("查找"));
    m_tabs->addTab(QStringLiteral("替换"));
    m_tabs->setCurrentIndex(mode == 1 ? 1 : 0);
    m_filling = false;
    // Called by hand because the tab signal was ignored while m_filling was set; without it the
    // replace controls could be visible on the find tab.
    OnTabSelChange();
    // Has to follow the refilling: the first item added to an empty combo box becomes its text,
    // and this puts the search text back.
    showValues();
}

void CVor_SearchDlg::showValues()
{
    m_filling = true;
    m_fieldBox->setCurrentIndex(int(m_field));
    m_findBox->setEditText(q(m_findText));
    m_replaceBox->setEditText(q(m_replaceText));
    m_firstEdit->setText(QString::number(m_firstPage));
    m_lastEdit->setText(QString::number(m_lastPage));
    m_scopeButtons[std::min(m_scope, 2u)]->setChecked(true);
    m_filling = false;
}

// A field box with no selection counts as field 0, and an empty page box as page 0.
void CVor_SearchDlg::readControls()
{
    m_field = unsigned(std::max(0, m_fieldBox->currentIndex()));
    m_findText = c(m_findBox->currentText());
    m_replaceText = c(m_replaceBox->currentText());
    m_firstPage = m_firstEdit->text().toInt();
    m_lastPage = m_lastEdit->text().toInt();
    for (unsigned i = 0; i < 3; ++i)
        if (m_scopeButtons[i]->isChecked())
            m_scope = i;
}

// Membership in the table is tested first, so getInfo is never called with a pointer the table no
// longer holds. A line without a positive page and row is rejected too.
bool CVor_SearchDlg::isValid(CVor_TableBaseLine* line)
{
    if (!m_table || !line || m_table->indexOfLine(line) < 0)
        return false;
    int page = 0, row = 0;
    m_table->getInfo(line, page, row);
    return page > 0 && row > 0;
}

void CVor_SearchDlg::showHit(CVor_TableBaseLine* line)
{
    if (!m_view || !isValid(line))
        return;
    if (m_field == 5 && line->isSteelLine()) {
        CVor_Steel& bar = static_cast<CVor_SetupTableLine*>(line)->steel();
        if (CVor_Variable* v = bar.findVar(m_findText)) {
            // The mark moves within the hit's bar; the view's former variable may be gone.
            bar.clearVarStatus();
            v->setStatus(2);
            m_view->setCurEditVar(v);
        }
    }
    m_table->setCurPage(line);
    m_view->setCurRowVisible();
    m_view->Invalidate(TRUE);
}

// Selects the row without running OnResultSelChange, which would show the same hit a second time.
// A line that isn't listed leaves the selection alone.
void CVor_SearchDlg::selectEntryOf(CVor_TableBaseLine* line)
{
    const auto it = std::find(m_entries.begin(), m_entries.end(), line);
    if (it == m_entries.end())
        return;
    m_filling = true;
    m_results->setCurrentRow(int(it - m_entries.begin()));
    m_filling = false;
}

// Emptying the widget can signal a row change while m_entries still holds the old lines, hence the
// guard.
void CVor_SearchDlg::clearResults()
{
    m_filling = true;
    m_results->clear();
    m_entries.clear();
    m_filling = false;
}

void CVor_SearchDlg::OnFindNext()
{
    if (!m_table)
        return;
    readControls();
    // A line deleted since the last search can't serve as the starting point; the search then
    // begins with no line.
    CVor_TableBaseLine* from = isValid(m_current) ? m_current : nullptr;
    CVor_TableBaseLine* hit =
        m_table->searchNextLine(from, m_findText, m_field, m_scope, m_firstPage, m_lastPage);
    // Stored even when null, so after a search without a hit the next click starts with no line.
    m_current = hit;
    if (!hit)
        return;
    showHit(hit);
    selectEntryOf(hit);
}

void CVor_SearchDlg::OnFindAll()
{
    if (!m_table)
        return;
    readControls();
    clearResults();
    const std::vector<CVor_SearchHit> hits =
        m_table->searchAllHits(m_findText, m_field, m_scope, m_firstPage, m_lastPage);
    m_filling = true;
    int k = 0;
    for (const CVor_SearchHit& h : hits) {
        // Text and pointer are added in step to keep row and index equal. The entry numbers start
        // at 1.
        m_results->addItem(q(m_table->searchEntryText(++k, h, m_field)));
        m_entries.push_back(h.line);
    }
    m_filling = false;
    if (!hits.empty()) {
        m_current = hits.front().line;
        showHit(m_current);
        selectEntryOf(m_current);
    }
}

// Called once per command after its replacements, so replacing in twenty lines is undone in one
// step. The callers have checked m_table.
void CVor_SearchDlg::recordChange()
{
    m_table->commitEdit();
    if (m_view) {
        m_view->setModify(1);
        m_view->Invalidate(TRUE);
    }
}

// Drops entries that have left the table or no longer match. It runs from the end so that erasing
// one doesn't shift those still to be checked: removing entry 3 leaves 0 to 2 in place.
void CVor_SearchDlg::prune()
{
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        CVor_TableBaseLine* l = m_entries[size_t(i)];
        if (isValid(l) && m_table->isFindLine(l, m_findText, m_field))
            continue;
        m_entries.erase(m_entries.begin() + i);
        m_filling = true;
        // takeItem hands ownership to the caller, so the item must be deleted here.
        delete m_results->takeItem(i);
        m_filling = false;
    }
}

void CVor_SearchDlg::OnReplace()
{
    if (!m_table)
        return;
    readControls();
    const int sel = m_results->currentRow();
    // A selected result takes precedence over the last hit.
    if (sel >= 0 && sel < int(m_entries.size()))
        m_current = m_entries[size_t(sel)];
    m_lastReplaced = isValid(m_current) ? m_table->replaceInLine(m_current, m_field, m_findText, m_replaceText) : 0;
    if (!m_lastReplaced)
        return;
    recordChange();
    // The search goes on from the line just changed, and only then is the list pruned; a line that
    // still matches stays listed.
    OnFindNext();
    prune();
}

void CVor_SearchDlg::OnReplaceAll()
{
    if (!m_table)
        return;
    readControls();
    m_lastReplaced = 0;
    // Works through the listed hits alone, so without a previous find-all nothing is replaced.
    // Lines deleted since then are skipped.
    for (CVor_TableBaseLine* l : m_entries)
        if (isValid(l))
            m_lastReplaced += m_table->replaceInLine(l, m_field, m_findText, m_replaceText);
    if (m_lastReplaced)
        recordChange();
    prune();
    if (!m_entries.empty()) {
        selectEntryOf(m_entries.front());
        m_current = m_entries.front();
        showHit(m_current);
    }
}

void CVor_SearchDlg::OnResultSelChange()
{
    const int sel = m_results->currentRow();
    // The row is -1 when nothing is selected.
    if (sel < 0 || sel >= int(m_entries.size()))
        return;
    m_current = m_entries[size_t(sel)];
    showHit(m_current);
}

void CVor_SearchDlg::OnFieldSelChange()
{
    readControls();
    clearResults();
}

// The listed hits belong to the old text. Left in place, OnReplaceAll would run the new text over
// them.
void CVor_SearchDlg::OnFindTextChange()
{
    readControls();
    clearResults();
}

// The replacement text has no influence on what matches, so the hits stay listed.
void CVor_SearchDlg::OnReplaceTextChange()
{
    readControls();
}

void CVor_SearchDlg::addToHistory(std::vector<CString>& history, QComboBox* box, const CString& text,
                                  bool findList)
{
    // A blank search text isn't worth keeping, but an empty replacement is a valid one that
    // deletes the match. The test trims a copy; the text is stored with its blanks.
    if (findList) {
        CString t = text;
        t.TrimLeft();
        if (t.IsEmpty())
            return;
    }
    if (std::find(history.begin(), history.end(), text) != history.end())
        return;
    history.push_back(text);
    m_filling = true;
    // Adding the first item to an empty combo box overwrites its text, so the typed text is saved
    // and put back.
    const QString current = box->currentText();
    box->addItem(q(text));
    box->setEditText(current);
    m_filling = false;
}

void CVor_SearchDlg::OnFindTextKillFocus()
{
    addToHistory(findHistory(), m_findBox, c(m_findBox->currentText()), true);
}

void CVor_SearchDlg::OnReplaceTextKillFocus()
{
    addToHistory(replaceHistory(), m_replaceBox, c(m_replaceBox->currentText()), false);
}

void CVor_SearchDlg::OnTabSelChange()
{
    const bool replace = m_tabs->currentIndex() == 1;
    for (QWidget* x : {static_cast<QWidget*>(m_replaceBox), static_cast<QWidget*>(m_replaceLabel),
                       static_cast<QWidget*>(m_replaceButton), static_cast<QWidget*>(m_replaceAllButton)})
        x->setVisible(replace);
}
