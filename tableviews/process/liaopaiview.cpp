/*
 * Rebuilds the tag sheet at draw time, not when the list changes; setting a source resets the
 * last-seen mark.
 */
#include "liaopaiview.h"

#include "process/liaopaitable.h"

void CVor_LiaoPaiView::setTagSource(CVor_ProcessTable* list)
{
    m_source = list;
    m_seen = ~0ull;
}

void CVor_LiaoPaiView::OnDraw(CDC* dc)
{
    if (auto* sheet = dynamic_cast<CVor_LiaoPaiTable*>(m_table); sheet && m_source)
        Vor_RefreshLiaoPaiTable(*m_source, *sheet, m_seen);
    CVor_TableViewBase::OnDraw(dc);
}
