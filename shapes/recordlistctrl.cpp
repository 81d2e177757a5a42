/*
 * Draws shape records into images and shows them as icon items. setRecords keeps the array
 * pointer, has rebuildImages fill m_images and m_labels side by side, then makes one item per
 * image. Sizes, colours, label mask and library flag are plain members to be set before
 * setRecords, since changing them redraws nothing. The array is not owned, so the list must be
 * emptied before the records go.
 */
#include "recordlistctrl.h"

#include "backends.h"
#include "codec.h"
#include "userid.h"

#include <QPalette>

namespace {
// The pixels per inch thumbnails are drawn at.
constexpr int kScreenDpi = 96;
}

CVor_RecordListCtrl::CVor_RecordListCtrl(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setIconSize(QSize(m_nThumbWidth, m_nThumbHeight));
}

CVor_RecordListCtrl::~CVor_RecordListCtrl() = default;

void CVor_RecordListCtrl::setIconSpacing(int cx, int cy)
{
    if (cx > 0 && cy > 0)
        setGridSize(QSize(cx, cy));
}

void CVor_RecordListCtrl::setLabelColours(QColor text, QColor background)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, text);
    if (background.isValid())
        p.setColor(QPalette::Base, background);
    setPalette(p);
}

QImage CVor_RecordListCtrl::drawThumbnail(CVor_ModelRecord* record) const
{
    if (!record || m_nThumbWidth <= 0 || m_nThumbHeight <= 0)
        return QImage();
    CImageDC dc(m_nThumbWidth, m_nThumbHeight, kScreenDpi, COLORREF(m_crThumbBack));
    if (!dc.IsValid())
        return QImage();
    // Maps m_nUnitsPerInch logical units onto 96 pixels. At 130 units an image 150 pixels wide
    // spans about 203 units, so a larger value draws the shape smaller. The rectangle starts in
    // pixels and is converted, because the fill and DrawEx work in logical units.
    const int oldMode = dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(m_nUnitsPerInch, m_nUnitsPerInch);
    dc.SetViewportExt(kScreenDpi, kScreenDpi);
    CRect rect(0, 0, m_nThumbWidth, m_nThumbHeight);
    dc.DPtoLP(&rect);
    dc.SetBkColor(COLORREF(m_crThumbBack));
    dc.SetBkMode(TRANSPARENT);
    dc.FillSolidRect(&rect, COLORREF(m_crThumbBack));
    record->DrawEx(&dc, RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 0, 0), RGB(0, 0, 255), 0, 0, 0, &rect, m_bShowNames,
                   m_bShowValues, 0.5);
    if (m_bInnerLabel && !record->m_outDim)
        dc.TextOut(0, 0, record->m_kind == 0 ? CString("内皮尺寸(纵)") : CString("内皮尺寸(箍)"));
    dc.SetMapMode(oldMode);
    return dc.GetImage();
}

// Refills the two vectors only; the items on screen change in setRecords.
void CVor_RecordListCtrl::rebuildImages()
{
    m_images.clear();
    m_labels.clear();
    if (!m_pRecords)
        return;
    CVor_SteelModelUserIdLib ids;
    if (m_bStartLib)
        ids.readStartFile("");
    else
        ids.readFile("");
    for (CVor_ModelRecord* record : *m_pRecords) {
        const QImage image = drawThumbnail(record);
        if (image.isNull())
            continue;
        // Yellow is the mask colour: it shows as the list's background.
        QImage masked = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < masked.height(); ++y) {
            // The test ignores alpha and the 0 clears it, so 0xFFFFFF00 becomes a fully
            // transparent pixel.
            QRgb* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
            for (int x = 0; x < masked.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == 0x00FFFF00)
                    line[x] = 0;
        }
        m_images.push_back(masked);
        const CSteelRecordId id = record->getID();
        CString label;
        // The precision pads the sub id to at least three digits: 7 gives 007, while 1234 keeps
        // all four.
        if (const CVor_SteelModelUserId* userId = ids.getModelUserId(id))
            label.Format("%d-%.3d(自定义：%s)", id.mainId, id.subId, userId->getUseId().GetString());
        else
            label.Format("%d-%.3d", id.mainId, id.subId);
        m_labels.push_back(Vor_ToQString(label));
    }
}

void CVor_RecordListCtrl::setRecords(const CVor_RecordList* records)
{
    m_pRecords = records;
    rebuildImages();
    setIconSize(QSize(m_nThumbWidth, m_nThumbHeight));
    clear();
    for (size_t i = 0; i < m_images.size(); ++i) {
        // Bit 0 of the mask decides about the text: 7 shows the label, 6 leaves it empty.
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(m_images[i])),
                                         (m_nItemMask & 1) ? m_labels[int(i)] : QString());
        item->setData(Qt::UserRole, int(i));
        addItem(item);
    }
    // Gives the keyboard a starting row without selecting it, so OK pressed straight away finds no
    // selection.
    if (count() > 0)
        setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

int CVor_RecordListCtrl::firstSelected() const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            return i;
    return -1;
}

int CVor_RecordListCtrl::lastSelected() const
{
    for (int i = count() - 1; i >= 0; --i)
        if (item(i)->isSelected())
            return i;
    return -1;
}

void CVor_RecordListCtrl::selectOnly(int row)
{
    // A row out of range, such as -1, ends with nothing selected.
    clearSelection();
    if (row >= 0 && row < count()) {
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        scrollToItem(item(row));
    }
}
