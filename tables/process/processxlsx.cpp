// The processing list's own workbook: the sheet "Detail" from the detailed list and "Summary" from
// the processing sheet built from it, written through the native workbook export.
#include "processxlsx.h"

#include "backends.h"
#include "steelspec.h"
#include "vorstring.h"
#include "xlsxexport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const int kBarRow = 58;
const int kGroupRow = 26;
const int kTextRow = 24;

// A number in a unit: no decimals for mm and the other units, one for cm, three for m; a last
// "0" after the point goes, with the point for cm (12.0 -> 12, 2.500 -> 2.50).
CString numberText(double v, int unit)
{
    const int decimals = unit == VOR_TUNIT_CM ? 1 : unit == VOR_TUNIT_M ? 3 : 0;
    if (!std::isfinite(v))
        v = 0;
    CString s;
    s.Format("%.*f", decimals, v);
    if (decimals > 0 && s.GetLength() > 0 && s[s.GetLength() - 1] == '0')
        s = s.Left(s.GetLength() - (unit == VOR_TUNIT_CM ? 2 : 1));
    return s;
}

// The cut length from the drawing column's unit to the length column's.
CString lengthText(CVor_ProcessSteel& bar, int unitD, int unitL)
{
    const double f = CVor_Template::transUnit(VOR_TUNIT_MM, unitD);
    const double g = CVor_Template::transUnit(unitD, unitL);
    if (bar.isMultiVal()) {
        const int n = bar.getMultiGroup();
        const double a = double(bar.getLength(0, f)) * g;
        const double b = double(bar.getLength(1, f)) * g;
        const double step = n < 2 ? 0.0 : std::fabs(b - a) / (n - 1);
        return numberText(a, unitL) + "~" + numberText(b, unitL) + "\n等差: " + numberText(step, unitL);
    }
    return numberText(CVor_ProcessListTable::oneBarLength(bar, unitD) * g, unitL);
}

CString countText(const CVor_ProcessSteel& bar)
{
    CString s;
    if (bar.isMultiVal())
        s.Format("%d支/组\n共%d组", bar.getMultiGroup(), bar.getNum());
    else
        s.Format("%d", std::max(bar.getNum(), 0));
    return s;
}

// The grade mark: the symbol-font specification on white, cut to its ink.
QImage gradeMark(const CVor_ProcessSteel& bar)
{
    CImageDC dc(168, 84);
    if (!dc.IsValid())
        return QImage();
    writeText(&dc, Steel_SpecToTableString(bar.getGrade(), bar.getDN(), bar.getSteelType()), CPoint(12, 9), 45, 0,
              0, "Microsoft YaHei", 400, 1.0);
    const QImage& img = dc.Image();
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) < 250 || qGreen(p) < 250 || qBlue(p) < 250) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    if (x1 < 0)
        return img.copy();
    const QRect box(QPoint(std::max(0, x0 - 6), std::max(0, y0 - 6)),
                    QPoint(std::min(img.width() - 1, x1 + 7), std::min(img.height() - 1, y1 + 7)));
    return img.copy(box);
}

// Writes a bar row's frame: empty cells, the drawing cell and the one after it in their formats.
void barFrame(CVor_XlsxExport& x, lxw_worksheet* ws, int row, int columns, int drawing)
{
    x.setRowPixels(ws, row, kBarRow);
    for (int c = 0; c < columns; ++c)
        x.writeText(ws, row, c, CString(), c == drawing ? VOR_XF_IMAGE : c == drawing + 1 ? VOR_XF_AFTERIMAGE
                                                                                           : VOR_XF_BODY);
}

void specAndMark(CVor_XlsxExport& x, lxw_worksheet* ws, int row, int col, const CVor_ProcessSteel& bar)
{
    x.writeText(ws, row, col, Steel_SpecToExcelString(bar.getGrade(), bar.getDN(), bar.getSteelType()), VOR_XF_BODY);
    x.insertImage(ws, row, col, gradeMark(bar), "Rebar grade mark");
}

void drawing(CVor_XlsxExport& x, lxw_worksheet* ws, int row, int col, CVor_ProcessSteel& bar)
{
    const CSteelRecordId id = bar.getRecordId();
    if (!bar.isAutoLength() && (id.mainId < 0 || id.subId < 0) && !bar.getRecord())
        return;
    CBitmap bitmap;
    bar.ToBitmap(bitmap, 540, 144, nullptr);
    if (bitmap.image().isNull() || !x.insertImage(ws, row, col, bitmap.image(), "Rebar detail drawing")) {
        if (bitmap.image().isNull())
            x.addFailedDrawing();
        x.writeText(ws, row, col, VOR_XLSX_DRAWING_FAILED, VOR_XF_LEFT);
    }
}

void tagTexts(const CVor_ProcessSteel& bar, CString& labels, CString& materials)
{
    CStringArray l, m;
    CVor_ProcessListTable::tagLabels(bar, l, m);
    for (int i = 0; i < l.GetSize(); ++i) {
        if (i > 0) {
            labels += "\n";
            materials += "\n";
        }
        labels += l[i];
        materials += m[i];
    }
}

const char* headingName(unsigned kind)
{
    switch (kind) {
    case VOR_PEDIT_ELEMENT: return "构件编号";
    case VOR_PEDIT_ELETYPE: return "构件类型";
    case VOR_PEDIT_STORY: return "所在层号";
    default: return "工程名称";
    }
}

int detailRows(CVor_ProcessTable& t, CVor_XlsxExport& x, lxw_worksheet* ws, int columns)
{
    const int unitD = t.m_units.GetSize() > 3 ? t.m_units[3] : VOR_TUNIT_MM;
    const int unitL = t.m_units.GetSize() > 4 ? t.m_units[4] : VOR_TUNIT_MM;
    int row = 5;
    for (CVor_TableBaseLine* l : t.getLinelist()) {
        auto* line = static_cast<CVor_ProcessTableEditLine*>(l);
        if (line->isNull())
            continue;
        const unsigned kind = line->getType();
        if (kind >= VOR_PEDIT_ELEMENT && kind <= VOR_PEDIT_PROJECT) {
            CString text = line->getHeadingText();
            if (text.IsEmpty())
                continue;
            text.Replace("|", "\n");
            x.setRowPixels(ws, row, kGroupRow);
            x.writeMerged(ws, row, 0, columns - 1, CString(headingName(kind)) + ": " + text, VOR_XF_GROUP);
            ++row;
            continue;
        }
        CVor_ProcessSteel* bar = line->getProcessSteel();
        if (kind != VOR_PEDIT_STEEL || bar->isNull())
            continue;
        barFrame(x, ws, row, columns, 3);
        x.writeText(ws, row, 1, bar->getSteelId(), VOR_XF_BODY);
        specAndMark(x, ws, row, 2, *bar);
        drawing(x, ws, row, 3, *bar);
        x.writeText(ws, row, 4, lengthText(*bar, unitD, unitL), VOR_XF_AFTERIMAGE);
        x.writeText(ws, row, 5, countText(*bar), VOR_XF_BODY);
        x.writeText(ws, row, 8, bar->getRemark(), VOR_XF_LEFT);
        CString labels, materials;
        tagTexts(*bar, labels, materials);
        x.writeText(ws, row, 6, labels, VOR_XF_LEFT);
        x.writeText(ws, row, 7, materials, VOR_XF_LEFT);
        ++row;
    }
    return row - 1;
}

int summaryRows(CVor_ProcessListTable& s, CVor_XlsxExport& x, lxw_worksheet* ws, int columns)
{
    static const int kColumns[8] = {0, 1, 2, 3, 4, 7, 8, 9};
    if (s.m_captions.GetSize() > 9) {
        for (int c = 0; c < 8 && c < columns; ++c) {
            const int from = kColumns[c];
            CString caption = s.m_captions[from];
            const int unit = from < s.m_units.GetSize() ? s.m_units[from] : -1;
            static const char* const units[] = {"mm", "cm", "m", "g", "kg", "t"};
            if (unit >= 0 && unit <= 5)
                caption += CString("\n(") + units[unit] + ")";
            x.writeText(ws, 4, c, caption, VOR_XF_CAPTION);
        }
    }
    const int unitD = s.m_units.GetSize() > 2 ? s.m_units[2] : VOR_TUNIT_MM;
    const int unitL = s.m_units.GetSize() > 3 ? s.m_units[3] : VOR_TUNIT_MM;
    int row = 5;
    for (CVor_TableBaseLine* l : s.getLinelist()) {
        auto* line = static_cast<CVor_ProcessTableListLine*>(l);
        if (line->isNull())
            continue;
        if (line->isTextLine()) {
            const CStringArray* texts = line->getTextArray();
            x.setRowPixels(ws, row, kTextRow);
            for (int c = 0; c < columns; ++c)
                x.writeText(ws, row, c, CString(), VOR_XF_BODY);
            const int n = int(texts->GetSize());
            for (int c = 0; c < columns && c < 8; ++c) {
                const int from = n < 10 ? c : kColumns[c];
                if (from < n)
                    x.writeText(ws, row, c, (*texts)[from], c == 0 ? VOR_XF_LEFT : VOR_XF_BODY);
            }
            ++row;
            continue;
        }
        CVor_ProcessSteel* bar = line->getProcessSteel();
        if (bar->isNull())
            continue;
        barFrame(x, ws, row, columns, 2);
        CString pid;
        pid.Format("%d", bar->getPID());
        x.writeText(ws, row, 0, pid, VOR_XF_BODY);
        specAndMark(x, ws, row, 1, *bar);
        drawing(x, ws, row, 2, *bar);
        x.writeText(ws, row, 3, lengthText(*bar, unitD, unitL), VOR_XF_AFTERIMAGE);
        x.writeText(ws, row, 4, countText(*bar), VOR_XF_BODY);
        x.writeText(ws, row, 7, bar->getRemark(), VOR_XF_LEFT);
        CString labels, materials;
        tagTexts(*bar, labels, materials);
        x.writeText(ws, row, 5, labels, VOR_XF_LEFT);
        x.writeText(ws, row, 6, materials, VOR_XF_LEFT);
        ++row;
    }
    return row - 1;
}

} // namespace

std::vector<CVor_XlsxSheetSpec> Vor_ProcessTableXlsxSheets(CVor_ProcessTable& table, CVor_ProcessListTable& sheet)
{
    CVor_XlsxSheetSpec detail;
    detail.name = "Detail";
    detail.table = &table;
    detail.columns = 9;
    detail.drawingColumn = 3;
    detail.captionHeight = 42;
    detail.rows = [&table](CVor_XlsxExport& x, lxw_worksheet* ws, int columns) {
        return detailRows(table, x, ws, columns);
    };
    CVor_XlsxSheetSpec summary;
    summary.name = "Summary";
    summary.table = &sheet;
    summary.columns = 8;
    summary.drawingColumn = 2;
    summary.captionHeight = 42;
    summary.rows = [&sheet](CVor_XlsxExport& x, lxw_worksheet* ws, int columns) {
        return summaryRows(sheet, x, ws, columns);
    };
    return {detail, summary};
}

int NativeWriteProcessTable(CVor_ProcessTable* table, const CString& path, int dialog)
{
    if (!table || path.IsEmpty())
        return 0;
    std::unique_ptr<CVor_ProcessListTable> sheet(table->toListSheet(nullptr));
    return Vor_WriteXlsx(Vor_ProcessTableXlsxSheets(*table, *sheet), path, dialog != 0);
}

int NativeExportProcessTableXlsx(CVor_ProcessTable* table)
{
    if (!table)
        return 0;
    std::unique_ptr<CVor_ProcessListTable> sheet(table->toListSheet(nullptr));
    return Vor_ExportXlsx(*table, Vor_ProcessTableXlsxSheets(*table, *sheet));
}

void CVor_ProcessTable::exportExcel()
{
    NativeExportProcessTableXlsx(this);
}
