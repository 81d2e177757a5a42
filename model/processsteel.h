#pragma once
// Processing bars: the bars a workshop cuts and bends, gathered from bar lists. A processing bar
// carries its processing id, the bar tags saying where its pieces go (one per source or element)
// and the numbers of the source bars it was merged from.
#include "armix.h"

// One bar tag. It has no stored form of its own: the processing bar writes its numbers and text.
class CVor_LiaoPai : public CObject
{
public:
    CVor_LiaoPai() = default;
    CVor_LiaoPai(int num, int pid, int third, CString text, int flag);
    CVor_LiaoPai(const CVor_LiaoPai& other) = default;
    CVor_LiaoPai& operator=(const CVor_LiaoPai& other) = default;
    ~CVor_LiaoPai() override = default;

    // The three numbers and the flag equal, the texts equal ignoring case.
    bool operator==(const CVor_LiaoPai& other) const;

    int m_num = 0;   // bars on the tag
    int m_pid = 1;   // processing id of the bar the tag was made for
    int m_third = 0; // set by the processing list
    int m_flag = 0;  // set by the processing list; not stored
    CString m_text;
};

// One source bar number and its count.
struct OriginalBH
{
    OriginalBH() = default;
    OriginalBH(CString text, int count) : m_text(text), m_count(count) {}

    CString m_text;
    int m_count = 0;
};

class CVor_ProcessSteel : public CVor_Armix
{
public:
    // As a new bar of a bar list: count 1, diameter 10, grade 1, automatic length 100.
    CVor_ProcessSteel();
    CVor_ProcessSteel(CVor_ProcessSteel& other);
    CVor_ProcessSteel& operator=(CVor_ProcessSteel& other);
    ~CVor_ProcessSteel() override;

    // Version 1 after the model reference's form: the bar's fields, rows, processing id, null flag
    // and the tags (numbers and text; the tag flags and the source numbers are not stored).
    void Serialize(CArchive& ar) override;

    using CVor_Armix::set;
    // A bar of a bar list becomes a processing bar: its values, then the end connections made fit
    // for processing (no tied laps; sleeves joined to a bar of the same thread and diameter).
    void set(const CVor_Armix* bar) override;
    void set(CVor_ProcessSteel* other);
    void set(CVor_ProcessSteel& other) { set(&other); }

    void AddLp(int num, int pid, int third, CString text, int flag);
    void AddLp(CVor_LiaoPai tag);
    void deleteLp(CVor_LiaoPai tag);
    void setLp(CArray<CVor_LiaoPai, CVor_LiaoPai>& tags);
    void setLpNum(int num, int index);
    int getLPNum() const { return m_lpArray.GetSize(); }
    void getLpArray(CArray<CVor_LiaoPai, CVor_LiaoPai>& out) const;
    CArray<CVor_LiaoPai, CVor_LiaoPai>* getLpArrayPtr() { return &m_lpArray; }
    // The tags' processing ids, a run of equal ids given once.
    void getLpID(CStringArray& out) const;
    // Table rows the tags need, three to a row.
    int resetRows() const;

    // Takes the other bar in when it is the same bar: its tags (counted with its count), count,
    // group count and source numbers. 1 when joined, else 0 and nothing changes.
    int join(CVor_ProcessSteel& other);
    // The same for a bar the caller has already found to be the same bar (isSame answered 1).
    void joinSame(CVor_ProcessSteel& other);
    // Collapses the tags into the first one, counted with the bar's count.
    void merge();

    void addOriginalBH(CString text, int count);
    void addOriginalBH(OriginalBH source);
    void setOriginalBH(CArray<OriginalBH, OriginalBH>& list);

    int getPID() const { return m_pid; }
    void setPID(int pid) { m_pid = pid; }
    int isNull() const { return m_null; }
    void setNull(int null) { m_null = null; }
    int isAvailable() const;

    CArray<OriginalBH, OriginalBH> m_sourceBH; // not stored
    CArray<CVor_LiaoPai, CVor_LiaoPai> m_lpArray;
    int m_rows = 1;
    int m_pid = 0;
    int m_null = 1;

private:
    void normalizeConnections();
};
