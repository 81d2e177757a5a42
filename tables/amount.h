#pragma once
// Records of the quantity summaries: the weight per grade, diameter and bar kind, and the number
// of joints per connection type and size, counted bar by bar, for a whole table or per named group.
// They live only while a summary is built.
#include "afx.h"

#include <vector>

class CVor_Armix;
class CVor_Connect;
class CVor_MidConnect;

class CVor_AmoutSteel
{
public:
    virtual ~CVor_AmoutSteel() = default;
    int m_grade = 0;
    float m_dn = 0;
    int m_steelType = 0; // 0 normal, 1 ring, 2 truss
    double m_amount = 0;
};

class CVor_AmoutConnect
{
public:
    virtual ~CVor_AmoutConnect() = default;
    int m_spare = 0;
    float m_dn = 0;         // the bar's diameter
    int m_num = 0;          // joints counted
    int m_style = 0;        // connection type 1 to 8
    int m_siKou = 1;        // thread of this side: 1 forward, 0 reverse
    int m_siKouOrther = 1;  // thread of the other side
    float m_dnOrther = 0;   // mm, the diameter on the far side of the joint (6.5 stays 6.5)
};

// What the records read of a bar: its grade, diameter and kind.
struct CVor_AmoutBar
{
    int grade = 0;
    float dn = 0;
    int steelType = 0;
};

class CVor_AmoutGroup
{
public:
    CVor_AmoutGroup() = default;
    explicit CVor_AmoutGroup(const CString& name) : m_name(name) {}

    // The joints of a bar's two ends, each counted `count` times; nothing when count <= 0.
    static void addEndConnect(const CVor_AmoutBar& bar, const CVor_Connect& left, const CVor_Connect& right,
                              int count, std::vector<CVor_AmoutConnect>& list);
    // The bar's mid-length splices (as recomputed for the bar), each counted count x its number.
    static void addMidConnect(const CVor_AmoutBar& bar, const std::vector<CVor_MidConnect>& splices, int count,
                              std::vector<CVor_AmoutConnect>& list);
    // The same for a bar: its two end connections, and its splices after it has recomputed them.
    static void addEndConnect(CVor_Armix* bar, int count, std::vector<CVor_AmoutConnect>& list);
    static void addMidConnect(CVor_Armix* bar, int count, std::vector<CVor_AmoutConnect>& list);

    CString m_name;
    std::vector<CVor_AmoutConnect> m_connects;
    std::vector<CVor_AmoutSteel> m_steels;
};

// Adds the amount to the record of the bar's grade, diameter and kind, or appends one.
void addAmoutSteel(const CVor_AmoutBar& bar, double amount, std::vector<CVor_AmoutSteel>& list);
// The same in the group of that name (made and appended when missing, whatever the amount).
void addAmoutGroupSteel(const CVor_AmoutBar& bar, double amount, const CString& group,
                        std::vector<CVor_AmoutGroup>& groups);
// Joints in a named group; nothing, and no group made, when count <= 0.
void addAmoutGroupConnect(const CVor_AmoutBar& bar, const CVor_Connect& left, const CVor_Connect& right, int count,
                          const CString& group, std::vector<CVor_AmoutGroup>& groups);
void addAmoutGroupMidConnect(const CVor_AmoutBar& bar, const std::vector<CVor_MidConnect>& splices, int count,
                             const CString& group, std::vector<CVor_AmoutGroup>& groups);

// The operations above for a bar.
CVor_AmoutBar Vor_AmoutBarOf(const CVor_Armix* bar);
void addAmoutSteel(CVor_Armix* bar, double amount, std::vector<CVor_AmoutSteel>& list);
void addAmoutGroupSteel(CVor_Armix* bar, double amount, const CString& group, std::vector<CVor_AmoutGroup>& groups);
void addAmoutGroupConnect(CVor_Armix* bar, int count, const CString& group, std::vector<CVor_AmoutGroup>& groups);
void addAmoutGroupMidConnect(CVor_Armix* bar, int count, const CString& group, std::vector<CVor_AmoutGroup>& groups);

// Orders the records by diameter, then grade, then kind (joints by style, then diameter), stable;
// descending reverses the whole order.
void Vor_SortAmoutSteels(std::vector<CVor_AmoutSteel>& list, bool descending = false);
void Vor_SortAmoutConnects(std::vector<CVor_AmoutConnect>& list, bool descending = false);
