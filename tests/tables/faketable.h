/*
 * Gives the abstract table base just enough to be paged, saved, loaded and drawn in a test. The
 * constructor of CFakeTable sets the template values, addLines or a load fills in CFakeLine
 * objects, and Draw puts the labels of the current page into the form after the base has done its
 * part. One Serialize serves both directions, so whatever is stored must be read back in the same
 * order: the base part, a version, the line count, then the lines. Adding a page or an undo step
 * does nothing but raise a counter that tests can read.
 */
#pragma once
// A small concrete table for the framework tests: lines with a label and a row count, stored after
// the template part, drawn as one label per grid row.
#include "backends.h"
#include "tablebase.h"

#include <string>
#include <vector>

class CFakeLine : public CVor_TableBaseLine
{
public:
    explicit CFakeLine(const char* label = "", int rows = 1, int lock = 0)
    {
        m_type = 1;
        m_label = label;
        m_rows = rows;
        m_lock = lock;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_label << m_rows << m_lock;
        } else {
            ar >> m_label >> m_rows >> m_lock;
        }
    }
    // The cast is unchecked, so a table compared this way must hold CFakeLine objects only.
    bool lessthan(const CVor_TableBaseLine*& other) const override
    {
        return m_label < static_cast<const CFakeLine*>(other)->m_label;
    }
    CString m_label;
};

class CFakeTable : public CVor_TableBase
{
public:
    CFakeTable()
    {
        m_paper = 9;
        m_orientation = 1;
        m_marginTop = 15;
        m_marginBottom = 15;
        m_marginLeft = 20;
        m_marginRight = 15;
        m_rowHigh = 10;
        m_titleRowHigh = 12;
        m_titleTxtHigh = 4;
        m_rowNum = 16;
        m_fixedRows = 1;
        // Has to agree with the three captions, widths and units added below.
        m_columnNum = 3;
        m_captions.Add("编号");
        m_captions.Add("名称");
        m_captions.Add("长度");
        m_widths.Add(15);
        m_widths.Add(60);
        m_widths.Add(25);
        m_units.Add(-1);
        m_units.Add(-1);
        m_units.Add(0);
        m_stretchCol = 1;
        m_txtHigh[VOR_FIELD_TITLE] = 80;
        for (int i = VOR_FIELD_TOPRIGHT; i < VOR_FIELD_COUNT; ++i)
            m_txtHigh[i] = 40;
        m_varTitle.m_text = "表单标题";
        m_varTitle.m_formula = "钢筋配料单";
        m_varTitle.m_align = 6;
    }

    // Adds n one-row lines labelled prefix1, prefix2, ...
    void addLines(int n, const char* prefix = "L")
    {
        for (int i = 0; i < n; ++i)
            addLine(new CFakeLine((CString(prefix) + CString(std::to_string(i + 1))).GetString()));
    }
    // Neither the index nor the line's class is checked; the caller stays within 0 to the line
    // count less one.
    CFakeLine* line(int index) const { return static_cast<CFakeLine*>(getLines()[size_t(index)]); }

    CVor_TableBase* newEmptyTable() const override { return new CFakeTable; }

    void Serialize(CArchive& ar) override
    {
        CVor_TableBase::Serialize(ar);
        if (ar.IsStoring()) {
            ar << int(1) << int(getLines().size());
            for (CVor_TableBaseLine* l : getLines())
                l->Serialize(ar);
        } else {
            int version = 0, n = 0;
            ar >> version >> n;
            Vor_CheckVersion(version, 1, 1);
            // A stored line takes at least 9 bytes: one for the length of an empty label and four
            // for each of its two ints. A count the rest of the file cannot hold is refused here,
            // before any line is made. A negative count is taken as 0 and gives a table without
            // lines.
            ar.CheckCount(ULONGLONG(n < 0 ? 0 : n), 9);
            clearnAllLine();
            for (int i = 0; i < n; ++i) {
                auto* l = new CFakeLine;
                addLine(l); // owned by the table before anything can throw
                l->Serialize(ar);
            }
        }
    }

    void Draw(CDC* dc, CRect& client) override
    {
        CVor_TableBase::Draw(dc, client);
        // Written as a negated comparison so that a scale that is not a number also stops here.
        if (m_curPage <= 0 || !(m_unitsPer01 > 0))
            return;
        const int h = int(35 * m_unitsPer01);
        for (int i = 0; i < int(m_pageLines.size()); ++i) {
            const auto* l = static_cast<const CFakeLine*>(m_pageLines[size_t(i)]);
            // Row 0 holds the captions, so line i goes to row i + 1. A line gets one label row
            // here, whatever its own row count says.
            m_form->setCellText(i + 1, 0, l->m_label, 6, h, CPoint(), "宋体");
        }
        m_form->OnDraw(dc);
    }

    void addPage() override { ++addPageCalls; }
    void AddUndo() override { ++undoCalls; }

    int addPageCalls = 0;
    int undoCalls = 0;
};
