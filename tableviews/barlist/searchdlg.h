#pragma once
// The modeless find and replace dialog of the bar list view (dialog 4028, "查找与替换"): one field
// at a time over the current page, the whole table or a page range; lists the hits with page and
// row, jumps to a hit, and replaces in one hit or in every listed hit (one undo step).
#include "tableview.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class CVor_SetupTable;

class CVor_SearchDlg : public CVor_SearchDlgBase
{
public:
    enum
    {
        IDD = 4028,
        IDC_FIND = 4114,
        IDC_TAB = 4115,
        IDC_REPLACE = 4116,
        IDC_REPLACE_LABEL = 4117,
        IDC_FIELD = 4118,
        IDC_FINDNEXT = 4119,
        IDC_FINDALL = 4120,
        IDC_REPLACEONE = 4121,
        IDC_REPLACEALL = 4122,
        IDC_RESULTS = 4123,
        IDC_SCOPE = 4124,
        IDC_FIRSTPAGE = 4049,
        IDC_LASTPAGE = 4050
    };

    CVor_SearchDlg() = default;
    ~CVor_SearchDlg() override = default;

    // The dialog window, hidden, as a tool window of the view's main window.
    BOOL Create(CWnd* view);
    void attachView(CVor_TableViewBase* view, int mode) override;

    // The handlers of the controls.
    void OnFindNext();
    void OnFindAll();
    void OnReplace();
    void OnReplaceAll();
    void OnResultSelChange();
    void OnFieldSelChange();
    void OnFindTextChange();
    void OnFindTextKillFocus();
    void OnReplaceTextChange();
    void OnReplaceTextKillFocus();
    void OnTabSelChange();

    // State, for whoever drives the dialog.
    unsigned field() const { return m_field; }
    CString findText() const { return m_findText; }
    CVor_TableBaseLine* currentHit() const { return m_current; }
    const std::vector<CVor_TableBaseLine*>& entries() const { return m_entries; }
    // Lines changed by the last replace or replace all.
    int lastReplaced() const { return m_lastReplaced; }

    // The process-wide histories of find and replace texts.
    static std::vector<CString>& findHistory();
    static std::vector<CString>& replaceHistory();

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }

private:
    void readControls();
    void showValues();
    bool isValid(CVor_TableBaseLine* line);
    void showHit(CVor_TableBaseLine* line);
    void selectEntryOf(CVor_TableBaseLine* line);
    void clearResults();
    void recordChange();
    void prune();
    void addToHistory(std::vector<CString>& history, QComboBox* box, const CString& text, bool findList);

    CVor_TableViewBase* m_view = nullptr;
    CVor_SetupTable* m_table = nullptr;
    CVor_TableBaseLine* m_current = nullptr;
    std::vector<CVor_TableBaseLine*> m_entries;
    unsigned m_field = 0;
    CString m_findText;
    CString m_replaceText;
    int m_firstPage = 1;
    int m_lastPage = 1;
    unsigned m_scope = 1;
    int m_lastReplaced = 0;
    bool m_filling = false;

    QTabBar* m_tabs = nullptr;
    QComboBox* m_fieldBox = nullptr;
    QComboBox* m_findBox = nullptr;
    QComboBox* m_replaceBox = nullptr;
    QLabel* m_replaceLabel = nullptr;
    QLineEdit* m_firstEdit = nullptr;
    QLineEdit* m_lastEdit = nullptr;
    QRadioButton* m_scopeButtons[3] = {};
    QPushButton* m_replaceButton = nullptr;
    QPushButton* m_replaceAllButton = nullptr;
    QListWidget* m_results = nullptr;
};
