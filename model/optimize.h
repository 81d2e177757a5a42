#pragma once
// Cutting plans: piece kinds, stock-bar kinds, cutting patterns, the built-in pattern search
// (OptimizeSteel) and the raw-material list read from an XML file. All lengths are whole mm.
#include "CString.h"
#include "afxcoll.h"

#include <list>
#include <vector>

// One kind of piece: the bar it comes from (the caller's processing id) and its length identify
// the kind; the count is the demand, or the pieces per stock bar inside a pattern.
class CVor_OptimizeUnit
{
public:
    CVor_OptimizeUnit() = default;
    CVor_OptimizeUnit(int length, int count);
    CVor_OptimizeUnit(int length, int count, int bent, int id);
    CVor_OptimizeUnit(const CVor_OptimizeUnit& other) = default;
    CVor_OptimizeUnit& operator=(const CVor_OptimizeUnit& other) = default;
    virtual ~CVor_OptimizeUnit() = default;

    void AddOne() { ++m_count; }
    double getTotalLen() const { return double(m_length) * double(m_count); }

    int m_id = 0;
    int m_count = 0;
    int m_length = 0;
    int m_bent = 0; // nonzero for a piece of a bent bar; only the texts use it
};

// One kind of stock bar. A negative count means as many as needed.
class CVor_SteelYuanCai
{
public:
    CVor_SteelYuanCai() = default;
    CVor_SteelYuanCai(int length, int count);
    CVor_SteelYuanCai(const CVor_SteelYuanCai& other) = default;
    CVor_SteelYuanCai& operator=(const CVor_SteelYuanCai& other) = default;
    virtual ~CVor_SteelYuanCai() = default;

    bool operator<(const CVor_SteelYuanCai& other) const { return m_length < other.m_length; }

    float m_diameter = 0.0f;
    unsigned int m_type = 0;
    unsigned int m_grade = 0;
    int m_length = 12000;
    int m_count = 1;
    float m_price = 0.0f;
    int m_reserve1 = 0; // carried along with the stock kind
    int m_reserve2 = 0;
};

// The pieces of one grade, diameter and type.
class CVor_OptimizeUnitlib
{
public:
    CVor_OptimizeUnitlib() = default;
    CVor_OptimizeUnitlib(const CVor_OptimizeUnitlib& other) = default;
    CVor_OptimizeUnitlib& operator=(const CVor_OptimizeUnitlib& other) = default;
    virtual ~CVor_OptimizeUnitlib() = default;

    void addUnit(int length, int count, int bent, int id);
    void clearUnit();

    float m_diameter = 0.0f;
    int m_type = 0;
    int m_grade = 0;
    std::list<CVor_OptimizeUnit> m_units;
};

// One cutting pattern: the pieces cut from one stock bar and how many stock bars are cut so.
class CVor_OptimizeCombine
{
public:
    CVor_OptimizeCombine() = default;
    CVor_OptimizeCombine(const CVor_OptimizeCombine& other) = default;
    CVor_OptimizeCombine& operator=(const CVor_OptimizeCombine& other) = default;
    virtual ~CVor_OptimizeCombine() = default;

    void set(const CVor_OptimizeCombine& other) { *this = other; }

    // Sum of length x count of the pieces; also kept in m_usedLength.
    int getlistXLlen();
    // The offcut: stock length minus the used length.
    int getlistSLlen();
    // Adds one piece of the kind (whatever its count); 0 when it does not fit into the offcut.
    int addUnit(CVor_OptimizeUnit piece);
    // Takes count x multiplier of every piece kind from the first demand entry of the same kind.
    void collectNum(std::list<CVor_OptimizeUnit>& demand) const;
    // Gives it back.
    void releaseNum(std::list<CVor_OptimizeUnit>& demand) const;
    // How many stock bars the demand (and the stock count) allow to cut with the pattern.
    int getMaxNum(std::list<CVor_OptimizeUnit> demand) const;
    // "6.5×2 ，3×1\n─────────\n(12) ，(15)", a bent piece marked "√"; empty without pieces.
    CString getZhuheStr() const;
    // One element per piece kind: "6.5×2\n(12√)".
    void getZhuheStrArray(CStringArray& out) const;

    std::list<CVor_OptimizeUnit> m_units;
    int m_multiplier = 1;
    int m_usedLength = 0;
    CVor_SteelYuanCai m_stock;
};

// Appends patterns until the demand or the stock is used up. Demand counts go down and leading
// used-up demand entries are removed; stock counts go down and stock kinds that are used up or
// fit no piece are removed. The search for each pattern is bounded (OptimizeSteelLimits), so
// long lists of short pieces end in good time with the best pattern found so far.
void OptimizeSteel(std::list<CVor_OptimizeUnit>& demand, std::list<CVor_SteelYuanCai>& stock,
                   std::list<CVor_OptimizeCombine>& patterns);

// The bounds of the search for one pattern.
struct OptimizeSteelLimits
{
    long nodes;           // search steps for one pattern
    int depth;            // nesting of the search (pieces added on one path)
    int milliseconds;     // wall time for one pattern
    int callMilliseconds; // wall time of the whole call, after which each pattern gets only the
                          // steps to fill one bar along the first path
};
OptimizeSteelLimits Steel_OptimizeLimits();
// For tests and benchmarks; the program keeps the defaults.
void Steel_SetOptimizeLimits(const OptimizeSteelLimits& limits);

// The raw-material list: stock lengths and prices by diameter, grade and type, read from XML:
//   <STEELYUANCAI><STEEL DN="12" TYPE="0" GRADE="3"><PRICE>4100</PRICE><LENGTH>9000</LENGTH>
//   </STEEL>...</STEELYUANCAI>
class CVor_SteelYuanCaiLib
{
public:
    CVor_SteelYuanCaiLib() = default;
    CVor_SteelYuanCaiLib(const CVor_SteelYuanCaiLib&) = delete;
    CVor_SteelYuanCaiLib& operator=(const CVor_SteelYuanCaiLib&) = delete;
    virtual ~CVor_SteelYuanCaiLib();

    // Empties the list and reads the file. 1 when a list was read; 0 (and an empty list) when the
    // file is missing, too large, not well-formed, has no root "STEELYUANCAI", or carries a
    // document type declaration or entity references, which are refused unread.
    int readFile(CString path);
    int writeFile(CString path) const;

    int getYuanCaiLength(float diameter, unsigned int grade, unsigned int type) const;
    float getYuanCaiPrice(float diameter, unsigned int grade, unsigned int type) const;
    void removeAllYuanCai();

    int GetSize() const { return int(m_yuanCai.size()); }
    const CVor_SteelYuanCai* GetAt(int index) const;

private:
    const CVor_SteelYuanCai* find(float diameter, unsigned int grade, unsigned int type) const;

    std::vector<CVor_SteelYuanCai*> m_yuanCai;
};
