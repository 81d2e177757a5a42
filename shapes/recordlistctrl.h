#pragma once
// The thumbnail list of the shape dialogs: a list in icon mode whose images are drawn from the
// shape records each time it is filled, labelled "101-001" or "101-001(自定义：A1)" with the user id.
// Item i shows record i of the array; a record that gives no image gets no item.
#include "pickermodel.h"

#include <QImage>
#include <QListWidget>

#include <vector>

class CVor_RecordListCtrl : public QListWidget
{
    Q_OBJECT
public:
    explicit CVor_RecordListCtrl(QWidget* parent = nullptr);
    ~CVor_RecordListCtrl() override;

    // Shows the records (null shows nothing): images redrawn, user-id file read again.
    void setRecords(const CVor_RecordList* records);
    void rebuildImages();
    // The record drawn on the thumbnail background; a null image for no record.
    QImage drawThumbnail(CVor_ModelRecord* record) const;

    // Space between icons in pixels; an empty size leaves the control's default.
    void setIconSpacing(int cx, int cy);
    void setLabelColours(QColor text, QColor background = QColor());

    // Selected rows: the lowest and the highest, -1 when none.
    int firstSelected() const;
    int lastSelected() const;
    void selectOnly(int row);

    const CVor_RecordList* m_pRecords = nullptr;
    int m_nThumbWidth = 150;
    int m_nThumbHeight = 30;
    unsigned m_nItemMask = 7; // 7 text, image, parameter; 6 without text
    unsigned long m_crThumbBack = 0x00FFFFFF;
    int m_bShowValues = 0;
    int m_bShowNames = 1;
    int m_nUnitsPerInch = 130;
    int m_bStartLib = 0;
    int m_bInnerLabel = 0;
    std::vector<QImage> m_images;
    QStringList m_labels;
};
