#pragma once
// The rows of the processing lists. A sheet line (CVor_ProcessTableListLine) is one processed bar
// with its bar tags, or a row of plain cell texts (captions and totals). An edit line
// (CVor_ProcessTableEditLine) is a row of the detailed processing list: a processed bar, or a
// heading naming the project, story, element type or element of the bars below it.
//
// Heading lines carry a bar whose null flag is set, so every loop over bars skips them by the
// bar's flag.
#include "barcheck.h"
#include "processsteel.h"
#include "tablebase.h"

// Kinds of a sheet line.
enum
{
    VOR_PLINE_STEEL = 0,
    VOR_PLINE_TEXT = 1
};

// Kinds of an edit line.
enum
{
    VOR_PEDIT_STEEL = 0,
    VOR_PEDIT_ELEMENT = 1,
    VOR_PEDIT_ELETYPE = 2,
    VOR_PEDIT_STORY = 3,
    VOR_PEDIT_PROJECT = 4
};


class CVor_ProcessTableListLine : public CVor_TableBaseLine
{
public:
    CVor_ProcessTableListLine();
    // A text row (the argument is not used).
    explicit CVor_ProcessTableListLine(int);
    // Copies the bar only; the copy is a bar line.
    CVor_ProcessTableListLine(const CVor_ProcessTableListLine& other);
    ~CVor_ProcessTableListLine() override;
    CVor_ProcessTableListLine& operator=(const CVor_ProcessTableListLine&) = delete;

    bool isGreat(const CVor_TableBaseLine& other) const override;
    bool operator==(const CVor_TableBaseLine& other) const override;
    // True when the other line's bar orders before this line's bar: a list sorted with it holds
    // the greatest bar first.
    bool lessthan(const CVor_TableBaseLine*& other) const override;
    int isSteelLine() const override { return m_type == VOR_PLINE_STEEL ? 1 : 0; }
    CVor_Armix* getSteel() const override { return const_cast<CVor_ProcessSteel*>(&m_steel); }
    CVor_TableBaseLine* clone() const override { return new CVor_ProcessTableListLine(*this); }

    int isTextLine() const { return m_type == VOR_PLINE_TEXT ? 1 : 0; }
    CStringArray* getTextArray() { return m_type == VOR_PLINE_TEXT ? &m_texts : nullptr; }
    void getTextArray(CStringArray& out) const;
    // Text rows only: the given texts, further existing cells blanked; the line is no longer empty.
    void SetText(const CStringArray& texts);

    CVor_ProcessSteel* getProcessSteel() { return &m_steel; }
    const CVor_ProcessSteel* getProcessSteel() const { return &m_steel; }
    void getSteel(CVor_ProcessSteel& out) const;
    // The bar is copied in and made not empty; a bar without tags gets one (see the .cpp).
    void setSteel(CVor_ProcessSteel* bar);
    void setSteel(CVor_ProcessSteel& bar) { setSteel(&bar); }
    // The same for a bar filled in place through getProcessSteel(), without the copy.
    void settleSteel();
    // With flag nonzero every tag gets the number (and a bar without tags one tag).
    void setID(int number, int flag);

    int getTagOffset() const { return m_tagOffset; }
    void setTagOffset(int offset) { m_tagOffset = offset; }

protected:
    int m_tagOffset = 0;
    CStringArray m_texts;
    CVor_ProcessSteel m_steel;
};

class CVor_ProcessTableEditLine : public CVor_ProcessTableListLine
{
public:
    CVor_ProcessTableEditLine();
    explicit CVor_ProcessTableEditLine(unsigned kind);
    CVor_ProcessTableEditLine(const CVor_ProcessTableEditLine& other);
    ~CVor_ProcessTableEditLine() override;

    // The line record: version 1, kind, rows, lock, the heading text (kinds 1-4), the bar.
    // Any other version throws the int -100.
    void Serialize(CArchive& ar) override;
    int isNull() const override;
    void setNull(int null) override;
    CVor_TableBaseLine* clone() const override;

    void setSteelNull(int null) { m_steel.setNull(null); }
    int isSteelLine() const override { return m_type == VOR_PEDIT_STEEL ? 1 : 0; }
    int isElementLine() const { return m_type == VOR_PEDIT_ELEMENT ? 1 : 0; }
    int isEleTypeLine() const { return m_type == VOR_PEDIT_ELETYPE ? 1 : 0; }
    int isStoryLine() const { return m_type == VOR_PEDIT_STORY ? 1 : 0; }
    int isProjectLine() const { return m_type == VOR_PEDIT_PROJECT ? 1 : 0; }

    CString getProject() const { return m_project; }
    CString getStory() const { return m_story; }
    CString getEleType() const { return m_eleType; }
    CString getEle() const { return m_ele; }
    void setProject(const CString& s) { m_project = s; }
    void setStory(const CString& s) { m_story = s; }
    void setEleType(const CString& s) { m_eleType = s; }
    void setEle(const CString& s) { m_ele = s; }
    // The text a heading line shows (empty for a bar line).
    CString getHeadingText() const;

    // Becomes a copy of the other line: emptiness, lock, rows, kind, texts and bar.
    void copy(const CVor_ProcessTableEditLine* other);
    // Whether the bar is complete enough to be processed; when not, `problem` says which field.
    int isAvailable(int& problem) const;

private:
    CString m_project;
    CString m_story;
    CString m_eleType;
    CString m_ele;
};

// The texts of a heading kind in pages and workbooks ("构件编号：" ...); empty for a bar line.
const char* Vor_ProcessHeadingCaption(unsigned kind);
