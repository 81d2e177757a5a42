/*
 * Looks up both unit names, takes the two outer locations and joins the parts the style asks for.
 * A range, meaning a nonempty end that differs from the start, is finished in the first branch
 * with the suffix about the bars; a single unit falls through to the code after it.
 */
#include "unitlabel.h"

namespace {

int indexOf(const CStringArray& names, const CString& name)
{
    for (int i = 0; i < names.GetSize(); ++i)
        if (names[i] == name)
            return i;
    return -1;
}

CString at(const CStringArray& list, int i)
{
    return i >= 0 && i < list.GetSize() ? list[i] : CString();
}

} // namespace

CString Vor_UnitLabel(const CStringArray& names, const CStringArray& locs, const CString& start, const CString& end,
                      int mergeUnitNames, int sameBarsInUnits, int style)
{
    const int s = indexOf(names, start);
    const int e = indexOf(names, end);
    const CString ls = s >= 0 ? at(locs, s) : CString();
    // Unit i ends at location i + 1, so units 0 to 2 read locations 0 and 3; an unknown name or a
    // short location list gives an empty text.
    const CString le = e >= 0 ? at(locs, e + 1) : CString();
    CString label;
    if (start != end && !end.IsEmpty()) {
        CString n;
        if (style != 1) {
            if (mergeUnitNames) {
                n.Format("%s～%s", start, end);
            } else {
                // An unknown start (s is -1) adds no name. An end that is not met from the start
                // onwards lets the list run to the last unit.
                for (int i = s; i >= 0 && i < names.GetSize(); ++i) {
                    if (!n.IsEmpty())
                        n += ",";
                    n += names[i];
                    if (names[i] == end)
                        break;
                }
            }
        }
        CString p;
        if (style != 0 && (!ls.IsEmpty() || !le.IsEmpty()))
            p.Format("%s～%s", ls, le);
        const CString suffix = sameBarsInUnits ? ";  各单元之间钢筋相同" : ";  各单元之间钢筋不同";
        if (style == 1)
            label = p + suffix;
        else if (style == 2 && !p.IsEmpty())
            label.Format("%s（%s）%s", n, p, suffix);
        else
            label = n + suffix;
        return label;
    }
    CString p;
    if (!ls.IsEmpty() || !le.IsEmpty())
        p.Format("%s～%s", ls, le);
    if (style == 1)
        return p;
    if (style == 2) {
        label.Format("%s（%s）", start, p);
        return label;
    }
    return start;
}
