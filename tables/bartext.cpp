/*
 * Independent helpers that keep no state between calls: they count up a label, build a pen, set a
 * mapping, walk a folder tree and scale points.
 */
#include "bartext.h"

#include "afxdc.h"
#include "codec.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

CString getNextNumberText(CString label)
{
    label.Trim();
    int start = label.GetLength();
    while (start > 0 && label[start - 1] >= '0' && label[start - 1] <= '9')
        --start;
    // Beyond the range of an int the run counts as its largest value rather than wrapping.
    long long value = 0;
    // Leading zeros are not kept: "A007" gives 7 and becomes "A8". The loop stops at the int
    // limit, so a long run of digits cannot overflow the long long either: "A9999999999" becomes
    // "A2147483647".
    for (int i = start; i < label.GetLength() && value < 2147483647LL; ++i)
        value = value * 10 + (label[i] - '0');
    if (value > 2147483646LL)
        value = 2147483646LL;
    CString out;
    out.Format("%s%d", label.Left(start), int(value + 1));
    return out;
}

CPen* createLinePen(unsigned type, int width, COLORREF color, double s)
{
    if (type == 0)
        return new CPen(PS_SOLID, width, color);
    // Dash and gap lengths in turn, cut to whole units: type 3 at scale 0.5 gives 16, 8, 2, 8.
    DWORD pattern[6];
    int count = 0;
    switch (type) {
    case 1: pattern[0] = DWORD(int(32 * s)); pattern[1] = DWORD(int(16 * s)); count = 2; break;
    case 2: pattern[0] = DWORD(int(12 * s)); pattern[1] = DWORD(int(12 * s)); count = 2; break;
    case 3:
        pattern[0] = DWORD(int(32 * s)); pattern[1] = DWORD(int(16 * s));
        pattern[2] = DWORD(int(4 * s)); pattern[3] = DWORD(int(16 * s));
        count = 4;
        break;
    case 4:
        pattern[0] = DWORD(int(32 * s)); pattern[1] = DWORD(int(16 * s));
        pattern[2] = DWORD(int(4 * s)); pattern[3] = DWORD(int(16 * s));
        pattern[4] = DWORD(int(4 * s)); pattern[5] = DWORD(int(16 * s));
        count = 6;
        break;
    case 7: pattern[0] = DWORD(int(2 * s)); pattern[1] = DWORD(int(12 * s)); count = 2; break;
    default: return nullptr;
    }
    LOGBRUSH brush;
    brush.lbStyle = BS_SOLID;
    brush.lbColor = color;
    brush.lbHatch = 0;
    return new CPen(PS_GEOMETRIC | PS_USERSTYLE, width, &brush, count, pattern);
}

int setPrintMapMode(CDC* dc, int yFactor)
{
    if (!dc)
        return 0;
    // The mode comes first, since the extents can be set freely only in it. 254 units of 0.1 mm
    // are one inch and the viewport extent is the pixels of one inch, so at 600 dpi 254 units
    // cover 600 pixels. A yFactor of -1 turns the y axis round.
    const int old = dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(254, 254);
    dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX), yFactor * dc->GetDeviceCaps(LOGPIXELSY));
    return old;
}

void findPldFiles(const CString& folder, const CString& pattern, CStringArray& out)
{
    const QString dirPath = Vor_ToQString(folder);
    QDir dir(dirPath);
    if (!dir.exists())
        return;
    // The pattern picks files only; every folder is walked. "*.*" means every name, as it does on
    // the system the files come from, also one without a dot.
    QString wanted = Vor_ToQString(pattern);
    if (wanted == QStringLiteral("*.*"))
        wanted = QStringLiteral("*");
    const QStringList filters{wanted};
    const QFileInfoList entries =
        dir.entryInfoList(filters, QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& e : entries) {
        const CString name = Vor_FromQString(e.fileName());
        if (e.isDir()) {
            // A linked folder is not entered: a link back up the tree would never end.
            if (!name.IsEmpty() && name[0] != '.' && !e.isSymLink())
                findPldFiles(folder + name + "/", pattern, out);
            continue;
        }
        // The pattern may let other names through, so the ending is tested here as well; the size
        // test leaves out a file named just ".pld".
        if (e.fileName().endsWith(QStringLiteral(".pld"), Qt::CaseInsensitive) && e.fileName().size() > 4)
            out.Add(folder + name);
    }
}

CPoint scalePointDiv(CPoint a, CPoint b, double scale)
{
    // The result is the offset from a to b, cut toward zero: a (10,10), b (25,30) and scale 2 give
    // (7,10). The scale must not be zero.
    return CPoint(int((b.x - a.x) / scale), int((b.y - a.y) / scale));
}

CPoint scalePointMul(CPoint a, CPoint b, double scale)
{
    // Here b is an offset, not a point: a (10,10), b (7,10) and scale 2 give (24,30), so a
    // division before it can cost a unit.
    return CPoint(int(a.x + b.x * scale), int(a.y + b.y * scale));
}
