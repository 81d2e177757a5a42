/*
 * Finds bar lines that lack data and pairs of lines that contradict each other, and appends an
 * HTML list item for each finding. A line is tested for completeness first, then compared with the
 * lines before it: through a bucket for its number and, if complete, through buckets for its
 * specification, shape and length. A bucket holds classes of equal bars, and a class is matched
 * through its first member alone. Classes store indexes into the caller's list.
 */
#include "barcheck.h"

#include "armix.h"
#include "modelrecord.h"
#include "variable.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

int Vor_BarIsComplete(CVor_Armix& bar, int& problem)
{
    CString number = bar.getSteelId();
    number.Trim(" ");
    if (number.IsEmpty() || number == "0") {
        problem = VOR_PROBLEM_NUMBER;
        return 0;
    }
    if (bar.getDN() < 3.0f || bar.getGrade() == 0) {
        problem = VOR_PROBLEM_SPEC;
        return 0;
    }
    const float length = bar.isAutoLength() ? bar.getLength(0, 1.0) : bar.typedLength();
    // Finiteness is tested first because converting NaN or infinity to int is undefined. The
    // conversion drops the fraction, so 0.9 counts as no length.
    if (!std::isfinite(length) || int(length) <= 0) {
        problem = VOR_PROBLEM_LENGTH;
        return 0;
    }
    if (bar.getNum() <= 0) {
        problem = VOR_PROBLEM_COUNT;
        return 0;
    }
    CVor_VariableArray* vars = bar.getVarArray();
    for (int i = 0; i < vars->GetSize(); ++i) {
        const CVor_Variable* v = (*vars)[i];
        // The hidden standard variables (anchorage lengths and the like) and texts are not sides.
        if (v && v->m_varType != VOR_VAR_HIDDEN && v->m_varType != VOR_VAR_TEXT && v->m_value <= 0) {
            problem = VOR_PROBLEM_SHAPE;
            return 0;
        }
    }
    // The output is set on success too, so only the return value tells a complete bar from one
    // with a bad shape.
    problem = VOR_PROBLEM_SHAPE;
    return 1;
}

// Works in one pass over the source, so the ampersands it writes are not escaped again; a second
// call on the result would change it.
CString Vor_HtmlEscape(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

// Drops the fraction, so 1200.9 gives 1200; a length that is not finite gives 0.
int wholeLength(CVor_Armix& bar)
{
    const float len = bar.isAutoLength() ? bar.calculateLength(0, 1.0) : bar.typedLength();
    return std::isfinite(len) ? int(len) : 0;
}

// Bars equal by isSame within one bucket of the index.
struct SameClass
{
    std::vector<int> members; // item indexes
    // Members counted per whole length, over all of them and over those with a typed length; the
    // length check uses the counts to skip classes that cannot give a finding.
    std::map<int, int> byLength, manualByLength;
    int manual = 0;
};

struct Seen
{
    int length = 0;
    int autoLength = 0;
};

} // namespace

int Vor_CheckBars(const std::vector<CVor_CheckedBar>& bars, CString& html)
{
    // Indexed by the VOR_PROBLEM values, so both must keep the same order.
    static const char* const problems[] = {"【钢筋编号】错误！", "【钢筋规格】错误！", "【钢筋形状】错误！",
                                           "【断料长度】错误！", "【每件根数】错误！"};
    html += "<UL>";
    int result = 1;
    // Earlier bars by number, and by grade, diameter, kind, shape and a 0.1 mm length slot, each as
    // classes of equal bars, so a bar is compared with classes, not with every earlier bar.
    std::unordered_map<std::string, std::vector<SameClass>> byNumber;
    std::map<std::tuple<int, float, int, int, int, long long>, std::vector<SameClass>> byShape;
    std::vector<Seen> info(bars.size());
    for (size_t li = 0; li < bars.size(); ++li) {
        const CVor_CheckedBar& item = bars[li];
        CVor_Armix* bar = item.bar;
        if (!bar)
            continue;
        const int page = item.page, row = item.row;
        const CString number = bar->getSteelId();
        int code = VOR_PROBLEM_SHAPE;
        const bool complete = Vor_BarIsComplete(*bar, code) != 0;
        if (item.report && !complete) {
            result = 0;
            CString s;
            s.Format("<LI>第%d页 第%d行  第 %s 号钢筋信息不完整——", page, row, Vor_HtmlEscape(number).GetString());
            html += s;
            html += problems[code >= 0 && code <= 4 ? code : 2];
        }
        // An incomplete line marked as compared goes on: it joins the bucket of its number, but
        // stops before the length check.
        if (!item.compared && !(item.report && complete))
            continue;
        const bool checks = item.report && complete;
        const Seen me{wholeLength(*bar), bar->isAutoLength()};
        info[li] = me;

        // Same number, different bar.
        std::vector<SameClass>& numbered = byNumber[std::string(number.GetString())];
        // Points into the vector, which grows only when no class was found, so the pointer stays
        // valid.
        SameClass* own = nullptr;
        for (SameClass& c : numbered) {
            if (bar->isSame(bars[size_t(c.members.front())].bar)) {
                own = &c;
                // A checked line goes through the remaining classes too, since an unequal class
                // gives one finding per member; an unchecked line needs only its own class.
                if (!checks)
                    break;
                continue;
            }
            if (!checks)
                continue;
            for (int m : c.members) {
                const CVor_CheckedBar& M = bars[size_t(m)];
                result = 0;
                CString s;
                s.Format("\n\n <LI>两根<b>%s号钢筋</b>中<I>（第%d页/第%d行 与 第%d页/第%d行）</I>， "
                         "编号相同，但<b>钢筋</b>不同！",
                         Vor_HtmlEscape(number).GetString(), page, row, M.page, M.row);
                html += s;
            }
        }
        if (own)
            own->members.push_back(int(li));
        else
            numbered.push_back(SameClass{{int(li)}, {}, {}, 0});
        if (!complete)
            continue;

        // Same bar under another number with another whole-millimetre length.
        const float len = bar->isAutoLength() ? bar->calculateLength(0, 1.0) : bar->typedLength();
        // Slots are tenths: 1199.96 falls in 11999 and 1200.04 in 12000, although they differ by
        // less than one slot. The loop below therefore looks in both neighbours as well.
        const long long slot = std::isfinite(len) ? (long long)std::floor(double(len) * 10.0) : 0;
        const CSteelRecordId id = bar->getRecordId();
        const bool sided = bar->getRecord() && bar->getRecord()->getSideArraySize() >= 1;
        SameClass* mine = nullptr;
        for (long long k = slot - 1; k <= slot + 1 && !mine; ++k) {
            auto it = byShape.find({bar->getGrade(), bar->getDN(), bar->getSteelType(), id.mainId, id.subId, k});
            if (it == byShape.end())
                continue;
            for (SameClass& c : it->second) {
                if (bar->isSame(bars[size_t(c.members.front())].bar)) {
                    mine = &c;
                    break;
                }
            }
        }
        if (checks && mine && sided) {
            // Two automatic lengths are not reported against each other, so an automatic line
            // counts only typed ones. With 5 typed members, 3 of them at this length, 2 candidates
            // remain; at 0 the walk over the members is skipped. Indexing an absent length yields
            // 0.
            const int candidates = me.autoLength ? mine->manual - mine->manualByLength[me.length]
                                                 : int(mine->members.size()) - mine->byLength[me.length];
            if (candidates > 0) {
                for (int m : mine->members) {
                    const CVor_CheckedBar& M = bars[size_t(m)];
                    const Seen& MS = info[size_t(m)];
                    const CString other = M.bar->getSteelId();
                    if (other == number || MS.length == me.length || (me.autoLength && MS.autoLength))
                        continue;
                    result = 0;
                    CString s;
                    s.Format("\n\n <LI>第%d页/第%d行 <b>第%s号钢筋</b>与第%d页 第%d行 <b>第%s号钢筋</b>， "
                             "钢筋规格与形状相同，但<b>长度不同</b>！",
                             page, row, Vor_HtmlEscape(number).GetString(), M.page, M.row,
                             Vor_HtmlEscape(other).GetString());
                    html += s;
                }
            }
        }
        if (!mine) {
            auto& classes = byShape[{bar->getGrade(), bar->getDN(), bar->getSteelType(), id.mainId, id.subId, slot}];
            classes.push_back(SameClass{});
            mine = &classes.back();
        }
        // The counts must change together with the members, since the candidate count subtracts
        // one from the other. Adding comes after the comparison, so a line is not compared with
        // itself.
        mine->members.push_back(int(li));
        mine->byLength[me.length]++;
        if (!me.autoLength) {
            mine->manual++;
            mine->manualByLength[me.length]++;
        }
    }
    html += "</UL>";
    return result;
}
