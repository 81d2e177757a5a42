// The dialogs that set what a bar list's summaries cover and how they are computed.
#include "setuptable.h"

#include "prompts.h"

int CVor_SetupTable::selectEleHuizong()
{
    CArray<int, int> pages;
    CVor_SelectEleRequest request;
    request.elements = getAllEleList(pages);
    if (Vor_RunTableDialog(VOR_DLG_SELECT_ELEMENTS, this, &request) != IDOK)
        return 0;
    pickMembers(request.chosen);
    return 1;
}

int CVor_SetupTable::selectKeyWordHuizong()
{
    CVor_KeyWordRequest request;
    request.radio = m_huizong.m_scope == 4 ? 1 : 0;
    request.keyword = m_huizong.m_keyword;
    request.wholeWord = m_huizong.m_wholeWord;
    if (Vor_RunTableDialog(VOR_DLG_KEYWORD_SCOPE, this, &request) != IDOK)
        return 0;
    m_huizong.m_scope = request.radio == 1 ? 4 : 3;
    m_huizong.selectKeyWordHuizong(request.keyword, request.wholeWord);
    return 1;
}

int CVor_SetupTable::setSumray()
{
    CVor_SortRules edited(m_rules);
    const int result = Vor_RunTableDialog(VOR_DLG_TABLE_SUMMARY_SET, this, &edited);
    if (result != IDOK)
        return result;
    m_rules = edited;
    editDone();
    return result;
}

int CVor_SetupTable::setYuanCai()
{
    // The dialog edits the records in place; OK is a change the list keeps.
    const int answer = Vor_RunTableDialog(VOR_DLG_TABLE_YUANCAI, this);
    if (answer == IDOK)
        setModified(1);
    return answer;
}
