// Shape id texts.
#include "steelrecordid.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// atoi without its undefined behaviour: leading blanks and a sign, then digits; out of range
// clamps to the int limits.
int toInt(const CString& text)
{
    errno = 0;
    const long long v = std::strtoll(text.GetString(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

} // namespace

CString CSteelRecordId::ToString() const
{
    CString s;
    s.Format("%d-%.3d", mainId, subId);
    return s;
}

CSteelRecordId CSteelRecordId::setId(CString text)
{
    CSteelRecordId id;
    const int p = text.Find('-');
    if (p > 0) {
        id.mainId = toInt(text.Left(p));
        id.subId = toInt(text.Mid(p + 1));
        return id;
    }
    if (text.GetLength() < 4)
        return id;
    id.mainId = toInt(text.Left(3));
    CString digits;
    for (int i = 3; i < text.GetLength() && digits.GetLength() < 3; ++i) {
        const char c = text.GetAt(i);
        if (c >= '0' && c <= '9')
            digits += c;
    }
    id.subId = toInt(digits);
    return id;
}
