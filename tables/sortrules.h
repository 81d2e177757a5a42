#pragma once
// The ordering, filter, loss, price and stirrup-fee options that the derived tables of a bar list
// or quantity list follow. Stored inside ".pld" and ".ylb" files and, as the user's defaults, alone
// in "sortrule.rul" (Vor_SortRulesFile()). Copied by value, never shared.
#include "CString.h"

class CArchive;

class CVor_SortRules
{
public:
    CVor_SortRules() = default;
    CVor_SortRules(const CVor_SortRules&) = default;
    CVor_SortRules& operator=(const CVor_SortRules&) = default;
    virtual ~CVor_SortRules() = default;

    // Storing writes the version-9 record (112 bytes); loading reads versions 1 to 9, each with the
    // fields it had, and throws the int -100 for any other version. A loss percentage read outside
    // the range the settings dialog accepts (kMinLossPercent..kMaxLossPercent) takes the default.
    void Serialize(CArchive& ar);

    // The loss percentages a user can set, and what a stored value out of that range becomes.
    static constexpr double kMinLossPercent = 0.0;
    static constexpr double kMaxLossPercent = 100.0;
    static constexpr double kDefaultLossPercent = 2.5;
    // True for a number within kMinLossPercent..kMaxLossPercent (never for a NaN).
    static bool isLossPercent(double percent)
    {
        return percent >= kMinLossPercent && percent <= kMaxLossPercent;
    }
    // The percentage when it is one, else the default.
    static double checkedLossPercent(double percent)
    {
        return isLossPercent(percent) ? percent : kDefaultLossPercent;
    }
    // Reads one record from the file. The record changes only when the whole record was read: a
    // missing file, an unknown version or a file that ends early leave it as it was. 1 when read.
    int readFromFile(const CString& path);
    // Writes one record through a temporary file renamed over the target; 0 (the old file
    // untouched) when it could not be written.
    int saveFile(const CString& path) const;

    int isSortGrade1() const { return (m_sortGrade & 0x1) ? 1 : 0; }
    int isSortGrade2() const { return (m_sortGrade & 0x2) ? 1 : 0; }
    int isSortGrade3() const { return (m_sortGrade & 0x4) ? 1 : 0; }
    int isSortGrade4() const { return (m_sortGrade & 0x8) ? 1 : 0; }
    int isSortGradeL() const { return (m_sortGrade & 0x10) ? 1 : 0; }
    int isSortGradeN() const { return (m_sortGrade & 0x20) ? 1 : 0; }
    int isSortGrade5() const { return (m_sortGrade & 0x40) ? 1 : 0; }
    void setSortGrade(unsigned grades) { m_sortGrade = grades; }
    // 1 when a bar of the grade code passes the grade filter (codes outside the seven always pass).
    int passGrade(int grade) const;
    unsigned isSortZheShu() const { return m_sortZheShu; }
    int isStateGu() const { return (m_state & 1) ? 1 : 0; }
    int isStateGuai() const { return (m_state & 2) ? 1 : 0; }
    int isStateZhi() const { return (m_state & 4) ? 1 : 0; }
    void setState(unsigned state) { m_state = state; }
    void setStateGu(int on) { setBit(1, on); }
    void setStateGuai(int on) { setBit(2, on); }
    void setStateZhi(int on) { setBit(4, on); }
    float getGuigeDN() const { return m_guigeDN; }
    void setGuigeDN(float d) { m_guigeDN = d; }
    unsigned getDNstateStyle() const { return m_DNstateStyle; }
    void setDNstateStyle(unsigned style) { m_DNstateStyle = style; }
    // 1 for a length order (0 long to short, 1 short to long); any other value means none.
    int hasLengthOrder() const { return (m_sortLen == 0 || m_sortLen == 1) ? 1 : 0; }

    unsigned m_sortGrade = 63;   // grade filter bits (not stored)
    unsigned m_sortDN = 0;       // 0 large to small, 1 small to large
    unsigned m_sortLen = 3;      // 0 long to short, 1 short to long, other: no length order
    unsigned m_sortZheShu = 0;   // 1 order by bend count
    int m_guibing = 0;           // merge equal bars in derived lists
    double m_lossBarPercent = kDefaultLossPercent;
    double m_lossCoilPercent = kDefaultLossPercent;
    int m_showLoss = 1;
    int m_lossBar = 1;
    int m_lossCoil = 1;
    int m_lossPlace = 1;         // 0 at the grand total, 1 at each per-specification total
    int m_byGrade = 0;
    int m_byDiameterClass = 1;
    float m_coilMaxDN = 12.0f;   // largest coil diameter, mm
    int m_totalPrice = 1;
    int m_stirrupFee = 0;
    float m_stirrupFeeEach = 0.1f;
    int m_stirrupAutoCount = 1;
    int m_stirrupCount = 0;
    int m_byEleType = 1;
    unsigned m_state = 7;        // bar-kind filter: 1 stirrups, 2 bent, 4 straight (not stored)
    float m_guigeDN = 10.0f;
    unsigned m_DNstateStyle = 0; // 0 none, 1 below, 2 equal, 3 above m_guigeDN
    int m_showZeroNum = 1;
    int m_autoMidConnect = 1;
    int m_reverseSleeve = 1;
    int m_guibingShow = 2;       // merge-note style 0..3

private:
    void setBit(unsigned bit, int on) { m_state = on ? (m_state | bit) : (m_state & ~bit); }
};

// The user's default rules file: "sortrule.rul" in the per-user "userdata" folder (made when missing).
CString Vor_SortRulesFile();
