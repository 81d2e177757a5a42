/*
 * Turns the values of one bar into the texts, pictures and formatted cells of a data row. The free
 * functions build strings or images and touch no sheet; the row methods place them through the
 * shared CVor_XlsxExport, which also counts failed drawings. A row kind such as barRow comes
 * first, because it fills the row with formatted blanks that text, spec and drawing then write
 * over. Lengths go from mm into the drawing column's unit and from there into the unit of the
 * column written.
 */
#include "xlsxrows.h"

#include "backends.h"
#include "pastedgraphic.h"
#include "processsteel.h"
#include "steelgrade.h"
#include "template.h"
#include "vorstring.h"
#include "xlsxexport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

CString diameterText(float d)
{
    CString s;
    if (std::fabs(d - int(d)) > 0)
        s.Format("%.1f", double(d));
    else
        s.Format("%d", int(d));
    return s;
}

const char* gradeName(int grade)
{
    struct Name
    {
        int code;
        const char* name;
    };
    static const Name names[] = {
        {1, "φ"},         {2, "HRB335"},    {3, "HRB400"},    {4, "HRB500"},     {10, "φRH"},
        {11, "φE"},       {12, "φL"},       {13, "φT"},       {14, "φN"},        {15, "φHM"},
        {16, "φPM"},      {17, "φH"},       {18, "φP"},       {19, "φS"},        {21, "HRB335F"},
        {23, "HRB335E"},  {31, "HRB400F"},  {32, "RRB400"},   {33, "HRB400E"},   {34, "HRBF400E"},
        {41, "HRB500F"},  {42, "HRB500E"},  {43, "HRBF500E"}, {51, "HTRB600E"},  {52, "HTRB630"},
        {53, "HRB600"},   {54, "HRB600E"},  {55, "HRB630"},   {56, "HRB630E"},
    };
    for (const Name& n : names)
        if (n.code == grade)
            return n.name;
    // A code missing from the table answers null, and Vor_XlsxSpecText then asks
    // Steel_GradeToString.
    return nullptr;
}

char markLetter(int grade)
{
    const bool own = (grade >= 2 && grade <= 5) || (grade >= 10 && grade <= 21) || grade == 23 ||
                     (grade >= 31 && grade <= 34) || (grade >= 41 && grade <= 43) || grade == 51 ||
                     (grade >= 53 && grade <= 56);
    // The letter is the character 64 above the code: 3 gives 67, "C", and 33 gives 97, "a". Code
    // 52 below shares the "s" of code 51, and codes without a letter of their own take "A".
    if (own)
        return char(grade + 64);
    if (grade == 52)
        return 's';
    return 'A';
}

double finiteOr0(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// One bar's length in the drawing column's unit (before the length column's factor).
double oneLength(CVor_Armix& bar, int unitD)
{
    const double f = CVor_Template::transUnit(VOR_TUNIT_MM, unitD);
    // A typed length is kept in mm: it takes the same factor as a computed one.
    return bar.isAutoLength() ? double(bar.getLength(0, f)) : double(bar.typedLength()) * f;
}

} // namespace

CString Vor_XlsxNumber(double value, int unit)
{
    const int decimals = unit == VOR_TUNIT_CM ? 1 : unit == VOR_TUNIT_M ? 3 : 0;
    CString s;
    s.Format("%.*f", decimals, finiteOr0(value));
    // The test for decimals keeps the zeros of whole numbers: 1200 in mm stays "1200". In cm the
    // point goes with the zero, so two characters are cut; in m one zero is cut.
    if (decimals > 0 && s.GetLength() > 0 && s[s.GetLength() - 1] == '0')
        s = s.Left(s.GetLength() - (unit == VOR_TUNIT_CM ? 2 : 1));
    return s;
}

CString Vor_XlsxSpecText(int grade, float d, int kind)
{
    if (Steel_IsTrussSeries(grade))
        return Steel_TrussSpecText(grade, d);
    const char* name = gradeName(grade);
    CString s = name ? CString(name) : Steel_GradeToString(grade);
    s += " Φ" + diameterText(d);
    if (kind == 1)
        s += "环";
    return s;
}

CString Vor_XlsxGradeMarkText(int grade, float d, int kind)
{
    if (Steel_IsTrussSeries(grade))
        return Steel_TrussSpecText(grade, d);
    CString s;
    // Four percent signs in the format print as two, and "%c" adds the letter, giving "%%C" for
    // grade 3.
    s.Format("%%%%%c", markLetter(grade));
    s += diameterText(d);
    if (kind == 1)
        s += "环";
    return s;
}

QImage Vor_XlsxGradeMark(int grade, float d, int kind)
{
    CImageDC dc(168, 84);
    if (!dc.IsValid())
        return QImage();
    writeText(&dc, Vor_XlsxGradeMarkText(grade, d, kind), CPoint(12, 9), 45, 0, 0, "Microsoft YaHei", 400, 1.0);
    const QImage& img = dc.Image();
    // The box starts inside out, so the first ink pixel sets all four sides; x1 still at -1 after
    // the scan means that no ink was found.
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = line[x];
            if (qRed(p) < 250 || qGreen(p) < 250 || qBlue(p) < 250) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0)
        return img.copy();
    // QRect counts both corners as part of the box. Ink in columns 20 to 100 gives 14 to 107, 94
    // pixels wide; the limits keep the margin inside the bitmap.
    const QRect box(QPoint(std::max(0, x0 - 6), std::max(0, y0 - 6)),
                    QPoint(std::min(img.width() - 1, x1 + 7), std::min(img.height() - 1, y1 + 7)));
    return img.copy(box);
}

CString Vor_XlsxLengthText(CVor_Armix& bar, int unitD, int unitL)
{
    const double f = CVor_Template::transUnit(VOR_TUNIT_MM, unitD);
    const double g = CVor_Template::transUnit(unitD, unitL);
    if (bar.isMultiVal()) {
        const int n = bar.getMultiGroup();
        const double a = double(bar.getLength(0, f)) * g;
        const double b = double(bar.getLength(1, f)) * g;
        // A group of n bars has n - 1 steps, and a single bar would divide by zero. From 1000 to
        // 2000 with 5 bars the step is 250; falling lengths give a positive step too.
        const double step = n < 2 ? 0.0 : std::fabs(b - a) / (n - 1);
        return Vor_XlsxNumber(a, unitL) + "~" + Vor_XlsxNumber(b, unitL) + "\n等差: " + Vor_XlsxNumber(step, unitL);
    }
    return Vor_XlsxNumber(oneLength(bar, unitD) * g, unitL);
}

CString Vor_XlsxCountText(const CVor_Armix& bar)
{
    CString s;
    if (bar.isMultiVal())
        s.Format("%d支/组\n共%d组", bar.getMultiGroup(), bar.getNum());
    else
        s.Format("%d", std::max(bar.getNum(), 0));
    return s;
}

CString Vor_XlsxTotalCountText(const CVor_Armix& bar, int m)
{
    // The product is formed in 64 bits, so a large count times many elements does not overflow an
    // int. For a multi-value bar the groups are multiplied and the bars per group stay as they
    // are.
    const long long total = (long long)bar.getNum() * std::max(m, 1);
    CString s;
    if (bar.isMultiVal())
        s.Format("%d支/组\n共%lld组", bar.getMultiGroup(), total);
    else
        s.Format("%lld", total);
    return s;
}

double Vor_XlsxTotal(CVor_Armix& bar, int m, int unitD)
{
    double one;
    if (bar.isMultiVal()) {
        const double f = CVor_Template::transUnit(VOR_TUNIT_MM, unitD);
        // The sum of an evenly stepped group is the mean of its first and last length times its
        // bars: 1000 to 2000 with 5 bars gives 7500, and 3 groups in 2 elements give 45000.
        one = (double(bar.getLength(0, f)) + double(bar.getLength(1, f))) / 2 * bar.getMultiGroup();
    } else {
        one = oneLength(bar, unitD);
    }
    return finiteOr0(one * std::max(bar.getNum(), 0) * std::max(m, 1));
}

CString Vor_XlsxTotalLengthText(CVor_Armix& bar, int m, int unitD, int unit)
{
    CString s;
    s.Format("%.2f", finiteOr0(Vor_XlsxTotal(bar, m, unitD) * CVor_Template::transUnit(unitD, unit)));
    return s;
}

CString Vor_XlsxTotalWeightText(CVor_Armix& bar, int m, int unitD, int unit)
{
    // The unit weight applies to metres, so the total is brought from unitD to metres before the
    // kg are converted to the column's unit.
    const double kg = Steel_UnitWeight(bar.getGrade(), bar.getDN()) * Vor_XlsxTotal(bar, m, unitD) *
                      CVor_Template::transUnit(unitD, VOR_TUNIT_M);
    CString s;
    s.Format("%.3f", finiteOr0(kg * CVor_Template::transUnit(VOR_TUNIT_KG, unit)));
    return s;
}

CString Vor_XlsxSpacingText(const CString& normal, const CString& dense, const CString& lap)
{
    const int a = atoi(normal.GetString());
    const int b = atoi(dense.GetString());
    const int c = atoi(lap.GetString());
    CString out, part;
    if (a > 0)
        out.Format("%d", a);
    if (b > 0 && b != a) {
        part.Format("\n%d", b);
        out += part;
    }
    // The lap spacing is left out when it equals both others: 200, 100 and 200 give three lines,
    // 200 three times gives "200" alone.
    if (c > 0 && (c != a || c != b)) {
        part.Format("\n(搭%d)", c);
        out += part;
    }
    return out;
}

void Vor_XlsxTagTexts(const CVor_ProcessSteel& bar, int from, int to, CString& numbers, CString& materials)
{
    numbers.Empty();
    materials.Empty();
    const int n = bar.getLPNum();
    const int end = to < 0 ? n : std::min(to, n);
    for (int i = std::max(from, 0); i < end; ++i) {
        const CVor_LiaoPai& t = bar.m_lpArray[i];
        CString s;
        if (t.m_third >= 1)
            s.Format("料牌 %d.%d", t.m_pid, t.m_third);
        else
            s.Format("料牌 %d", t.m_pid);
        // The break depends on the index and not on the text so far, so a tag with an empty
        // material still takes its line and both texts stay in step.
        if (i > std::max(from, 0)) {
            numbers += "\n";
            materials += "\n";
        }
        numbers += s;
        materials += t.m_text;
    }
}

// --- rows ---------------------------------------------------------------------------------------

void CVor_XlsxRows::barRow(int row, int drawingColumn)
{
    // Borders belong to the cells, so a cell without a formatted blank would show no frame. The
    // contents are written over these blanks afterwards.
    m_x.setRowPixels(m_sheet, row, VOR_XLSX_BAR_ROW);
    for (int c = 0; c < m_columns; ++c)
        m_x.writeText(m_sheet, row, c, CString(),
                      c == drawingColumn ? VOR_XF_IMAGE : c == drawingColumn + 1 ? VOR_XF_AFTERIMAGE : VOR_XF_BODY);
}

void CVor_XlsxRows::textRow(int row)
{
    m_x.setRowPixels(m_sheet, row, VOR_XLSX_TEXT_ROW);
    for (int c = 0; c < m_columns; ++c)
        m_x.writeText(m_sheet, row, c, CString(), VOR_XF_BODY);
}

void CVor_XlsxRows::groupRow(int row, const CString& text)
{
    m_x.setRowPixels(m_sheet, row, VOR_XLSX_GROUP_ROW);
    m_x.writeMerged(m_sheet, row, 0, m_columns - 1, text, VOR_XF_GROUP);
}

void CVor_XlsxRows::text(int row, int col, const CString& text, int format)
{
    // A column outside the sheet is ignored without noting a failure, so a caller may pass -1 for
    // a column that the table lacks.
    if (col >= 0 && col < m_columns)
        m_x.writeText(m_sheet, row, col, text, format);
}

void CVor_XlsxRows::spec(int row, int col, const CVor_Armix& bar)
{
    text(row, col, Vor_XlsxSpecText(bar.getGrade(), bar.getDN(), bar.getSteelType()), VOR_XF_BODY);
    m_x.insertImage(m_sheet, row, col, Vor_XlsxGradeMark(bar.getGrade(), bar.getDN(), bar.getSteelType()),
                    "Rebar grade mark");
}

void CVor_XlsxRows::drawing(int row, int col, CVor_Armix& bar)
{
    const CSteelRecordId id = bar.getRecordId();
    if (!bar.isAutoLength() && (id.mainId < 0 || id.subId < 0) && !bar.getRecord())
        return;
    CBitmap bitmap;
    try {
        // The bitmap is three times the 180 x 48 pixels shown, which fit the 58 px row. An
        // exception ends in an empty bitmap and so takes the failure path below.
        bar.ToBitmap(bitmap, 540, 144, nullptr);
    } catch (...) {
        bitmap.DeleteObject();
    }
    if (bitmap.image().isNull()) {
        // The failure is counted here because insertImage is not reached; further down insertImage
        // counts its own, so just the text is written.
        m_x.addFailedDrawing();
        text(row, col, VOR_XLSX_DRAWING_FAILED, VOR_XF_LEFT);
        return;
    }
    if (!m_x.insertImage(m_sheet, row, col, bitmap.image(), "Rebar detail drawing"))
        text(row, col, VOR_XLSX_DRAWING_FAILED, VOR_XF_LEFT);
}

int CVor_XlsxRows::imageHeight(int lineRows)
{
    return std::clamp(lineRows * 48, 144, 320);
}

QImage CVor_XlsxRows::wideImage(CVor_ReferenceBase* graphic, int h)
{
    if (!graphic)
        return QImage();
    CImageDC dc(2160, 3 * h);
    if (!dc.IsValid())
        return QImage();
    if (auto* pasted = dynamic_cast<CVor_PastedGraphicReference*>(graphic)) {
        if (!pasted->DrawDevice(&dc, CRect(0, 0, 2160, 3 * h)))
            return QImage();
        return dc.GetImage();
    }
    if (!graphic->getRecord())
        return QImage();
    // The mode must come before the extents, which fixed mapping modes ignore. 90 logical units
    // then span one inch of the device, so at 96 dpi the 2160 pixels become 2025 units after
    // DPtoLP.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(90, 90);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    CRect rc(0, 0, 2160, 3 * h);
    dc.DPtoLP(&rc);
    dc.SetBkColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    graphic->Draw(&dc, 0x00FF00, 0x0000FF, 0, 0, 0, 0, &rc, 0, 0.2);
    return dc.GetImage();
}

void CVor_XlsxRows::imageRow(int row, CVor_ReferenceBase* graphic, int lineRows, int last)
{
    const int h = imageHeight(lineRows);
    m_x.setRowPixels(m_sheet, row, h + 8);
    // The merge goes first because it writes the blank of column 0, which is also where the
    // failure text lands.
    m_x.writeMerged(m_sheet, row, 0, std::min(last, m_columns - 1), CString(), VOR_XF_GROUP);
    QImage image;
    try {
        image = wideImage(graphic, h);
    } catch (...) {
        image = QImage();
    }
    if (image.isNull())
        m_x.addFailedDrawing();
    // The null test keeps insertImage from being called, so a failure counted above is not counted
    // twice.
    if (image.isNull() || !m_x.insertImage(m_sheet, row, 0, image, "Wide rebar detail drawing"))
        m_x.writeText(m_sheet, row, 0, VOR_XLSX_DRAWING_FAILED, VOR_XF_LEFT);
}
