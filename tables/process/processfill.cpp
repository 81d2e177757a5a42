// Pages and worksheets of the processing lists.
#include "processtable.h"

#include "bartext.h"

void CVor_ProcessListTable::Draw(CDC* dc, CRect& client)
{
    CVor_TableBase::Draw(dc, client);
}

void CVor_ProcessListTable::fillTable(CDC*) {}

int CVor_ProcessListTable::fillExcel(CVor_Worksheet*)
{
    return 1;
}

std::vector<CVor_TableBaseLine*> CVor_ProcessListTable::getlineOfPage(int page)
{
    return CVor_TableBase::getlineOfPage(page, 0);
}

void CVor_ProcessTable::fillTable(CDC*) {}

int CVor_ProcessTable::fillExcel(CVor_Worksheet*)
{
    return 1;
}

void CVor_ProcessListTable::tagLabels(const CVor_ProcessSteel& bar, CStringArray& labels, CStringArray& texts)
{
    for (int i = 0; i < bar.getLPNum(); ++i) {
        const CVor_LiaoPai& t = bar.m_lpArray[i];
        CString s;
        if (t.m_third < 1)
            s.Format("料牌 %d", t.m_pid);
        else
            s.Format("料牌 %d.%d", t.m_pid, t.m_third);
        labels.Add(s);
        texts.Add(t.m_text);
    }
}
