/*
 * Reads and writes the sort rules as one versioned record and tests bar grades against the grade
 * filter. Both file functions run Serialize on a copy, and loading assigns the copy back only
 * after a full read. The storing and loading branches must keep the same field order, and a new
 * field needs a higher version with its own check on loading.
 */
#include "sortrules.h"

#include "afx.h"
#include "folders.h"
#include "archivefile.h"

void CVor_SortRules::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(9) << DWORD(m_sortDN) << DWORD(m_sortLen) << DWORD(m_sortZheShu) << m_guibing << m_byDiameterClass
           << m_coilMaxDN << m_showLoss << m_lossBar << m_lossCoil << m_lossBarPercent << m_lossCoilPercent
           << m_lossPlace << m_byGrade << m_totalPrice << m_stirrupFee << m_stirrupFeeEach << m_stirrupAutoCount
           << m_stirrupCount << m_byEleType << m_showZeroNum << m_autoMidConnect << m_reverseSleeve << m_guigeDN
           << DWORD(m_DNstateStyle) << m_guibingShow;
        return;
    }
    int version = 0;
    ar >> version;
    Vor_CheckVersion(version, 9, 1);
    auto readU = [&ar](unsigned& v) {
        DWORD d = 0;
        ar >> d;
        v = d;
    };
    readU(m_sortDN);
    // Fields that a record's version lacks keep their current value: a version 3 record has no
    // m_sortLen, so reading goes from m_sortDN straight to m_guibing.
    if (version >= 4)
        readU(m_sortLen);
    if (version >= 9)
        readU(m_sortZheShu);
    ar >> m_guibing;
    if (version >= 2)
        ar >> m_byDiameterClass;
    ar >> m_coilMaxDN;
    if (version >= 3)
        ar >> m_showLoss;
    ar >> m_lossBar >> m_lossCoil >> m_lossBarPercent >> m_lossCoilPercent >> m_lossPlace >> m_byGrade
        >> m_totalPrice >> m_stirrupFee >> m_stirrupFeeEach >> m_stirrupAutoCount >> m_stirrupCount >> m_byEleType;
    // A stored 250 or NaN becomes 2.5 instead of failing the load.
    m_lossBarPercent = checkedLossPercent(m_lossBarPercent);
    m_lossCoilPercent = checkedLossPercent(m_lossCoilPercent);
    if (version >= 5)
        ar >> m_showZeroNum;
    if (version >= 6)
        ar >> m_autoMidConnect >> m_reverseSleeve;
    if (version >= 7) {
        ar >> m_guigeDN;
        readU(m_DNstateStyle);
    }
    if (version >= 8)
        ar >> m_guibingShow;
}

int CVor_SortRules::passGrade(int grade) const
{
    static const int codes[7] = {1, 2, 3, 4, 12, 14, 5};
    // The position in codes is the filter bit: grade 12 sits at index 4 and tests 0x10.
    for (int i = 0; i < 7; ++i)
        if (codes[i] == grade)
            return (m_sortGrade & (1u << i)) ? 1 : 0;
    return 1;
}

int CVor_SortRules::readFromFile(const CString& path)
{
    // A record that cannot be read whole (missing file, unknown version, early end) changes nothing.
    CVor_SortRules fresh(*this);
    // The copy carries m_sortGrade and m_state, which are not stored, so they survive the
    // assignment.
    return Vor_LoadFresh(
               path, fresh, [](CVor_SortRules& r, CArchive& ar) { r.Serialize(ar); },
               [this](CVor_SortRules& r) { *this = r; })
               ? 1
               : 0;
}

int CVor_SortRules::saveFile(const CString& path) const
{
    // Serialize is not const, so this const method works on a copy.
    CVor_SortRules self(*this);
    return Vor_StoreArchive(path, [&](CArchive& ar) { self.Serialize(ar); }) ? 1 : 0;
}

CString Vor_SortRulesFile()
{
    return Vor_UserDataSubPath("userdata") + "sortrule.rul";
}
