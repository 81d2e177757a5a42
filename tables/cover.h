#pragma once
// The cover page of a table: a one-column grid of text rows, each row an entry whose text may hold
// {name} placeholders. Stored inside every table file and alone as a cover template file (".fmt").
#include "afx.h"

#include <vector>

class CVor_Form;
class CVor_Variable;

class CVor_TableCover
{
public:
    CVor_TableCover();
    virtual ~CVor_TableCover();
    CVor_TableCover(const CVor_TableCover&) = delete;
    CVor_TableCover& operator=(const CVor_TableCover&) = delete;

    // Appends one entry per row (text height 50, centred, 100 / rows percent high).
    void initVar();
    void clearVar();
    // Takes the other cover's rows, counts and heights; nothing when it has no rows.
    void copy(const CVor_TableCover* source);
    CVor_Variable* getCurVar() const;
    // The grid's hit test with -1 as the answer when no cell is hit; always 1.
    int HitTest(CPoint pt, int& row, int& col) const;
    // Version 2 written, 1 and 2 read; any other version throws the int -100.
    void Serialize(CArchive& ar);
    // Cover template files; 1 on success, 0 for an empty path, a missing file or any error (an
    // unknown version included), the cover then stays as it was.
    int saveToFile(const CString& path);
    int loadFromFile(const CString& path);

    CVor_Form* getForm() const { return m_form; }
    int getRowNum() const { return m_rowNum; }
    int getColNum() const { return m_colNum; }
    int getVarCount() const { return int(m_vars.size()); }
    CVor_Variable* getVar(int row) const;

    CVor_Form* m_form;
    int m_rowNum = 20;
    int m_colNum = 1;
    int m_curRow = -1;
    int m_curCol = -1;
    std::vector<int> m_heights;          // percent of the cover area, one per row
    std::vector<CVor_Variable*> m_vars;  // owned
    CStringArray m_specLines;            // filled by the owning table before the cover is shown
    CStringArray m_jointLines;
};
