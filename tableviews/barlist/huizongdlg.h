#pragma once
// The two small dialogs that narrow a bar list's summaries: the members to summarise (4031
// "选择构件", a tree of the element lines with check boxes) and the keyword to filter the bars by
// (4032 "按关键字进行汇总", in the bar number or in the remark, part of the text or the whole).
#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QTreeWidget;
class CVor_SetupTableLine;

class CVor_SelectEleRow : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_SelectEleRow(QWidget* parent = nullptr);

    // One item per element line, by its name, unchecked.
    void setElements(const std::vector<CVor_SetupTableLine*>& elements);
    // OK: the checked lines, in tree order.
    void accept() override;

    std::vector<CVor_SetupTableLine*> m_chosen;

private:
    QTreeWidget* m_tree;
    std::vector<CVor_SetupTableLine*> m_elements;
};

class CVor_HuizongKeyWordDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_HuizongKeyWordDlg(QWidget* parent = nullptr);

    // The controls show the values when the dialog opens; OK reads them back.
    void accept() override;

    int m_radio = 0; // 0 in the bar number, 1 in the remark
    QString m_keyword;
    int m_wholeWord = 0;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QButtonGroup* m_where;
    QLineEdit* m_edit;
    QCheckBox* m_whole;
};

// Run the dialogs for the bar list's requests (CVor_SelectEleRequest, CVor_KeyWordRequest):
// IDOK with the request filled, or IDCANCEL (the request untouched).
int Vor_RunSummaryScopeDialog(int dialog, void* request);
