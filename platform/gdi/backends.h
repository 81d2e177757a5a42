#pragma once
// Back ends of the device context: the recording context for tests, an image of any size and
// resolution, and a PDF writer. The printer lives in korvo_gdiprint (printdc.h).
#include "afxdc.h"

#include <QImage>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPdfWriter;
class QBuffer;

// Draws nothing; lists every call with its arguments in logical units, one entry per call, e.g.
// "MoveTo(0,0)", "LineTo(100,0)", "SelectPen(0,2,0x0000FF)", "TextOut(10,20,\"text\")" (texts in
// UTF-8, colours as 0xBBGGRR). Mapping, selection and text measuring work as on a device of the
// given resolution.
class CRecordDC : public CDC
{
public:
    explicit CRecordDC(double dpi = 96.0, int width = 1920, int height = 1080);
    const std::vector<std::string>& Records() const { return m_records; }
    void ClearRecords() { m_records.clear(); }
    // The entries whose call name is one of the names given ("LineTo", "TextOut", ...).
    std::vector<std::string> RecordsOf(std::initializer_list<const char*> names) const;
    void SetPrinting(BOOL printing) { m_bPrinting = printing; }
    // Answers GetDeviceCaps(TECHNOLOGY) as a printer does (DT_RASPRINTER) and prints.
    void SetPrinterDevice()
    {
        m_dev.technology = DT_RASPRINTER;
        m_bPrinting = TRUE;
    }

private:
    std::vector<std::string> m_records;
};

// Draws on an image of its own: width x height pixels at the given resolution, filled with the
// background colour first.
class CImageDC : public CDC
{
public:
    CImageDC(int width, int height, double dpi = 96.0, COLORREF background = RGB(255, 255, 255));
    ~CImageDC() override;
    // A copy of the image as drawn so far.
    QImage GetImage() const;
    // The image itself (32 bits per pixel, 0xFFRRGGBB), for reading it without a copy.
    const QImage& Image() const { return *m_image; }
    BOOL IsValid() const { return !m_image->isNull(); }

private:
    std::unique_ptr<QImage> m_image;
};

// The document and page steps shared by the contexts that paint pages on a paged device (the PDF
// writer, a printer): StartPage after the first page opens a new one; EndDoc ends the painter.
class CPagedDC : public CDC
{
public:
    int StartPage() override;
    int EndPage() override;
    int EndDoc() override;

protected:
    // Opens a painter on the device for a new document; 0 when one is open or painting fails.
    int beginDoc(QPagedPaintDevice* device);
    // Ends the painter of an open document without further steps.
    void closeDoc();
    bool isOpen() const { return m_open; }

private:
    QPagedPaintDevice* m_device = nullptr;
    int m_pages = 0;
    bool m_open = false;
};

// Writes a PDF file through Qt's PDF writer: pages of the given size in millimetres at the given
// resolution, without margins. IsPrinting is TRUE.
class CPdfDC : public CPagedDC
{
public:
    CPdfDC(const QString& path, double widthMm, double heightMm, int dpi = 300);
    ~CPdfDC() override;
    int StartDoc(LPCTSTR docName) override;
    // Writes the document to its file through the safe save; 0 when it cannot be written.
    int EndDoc() override;
    int AbortDoc() override;

private:
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QString m_path;
};

// Writes an image as a Windows BMP file: 24 bits per pixel, rows bottom-up, each padded to 4 bytes,
// a 14-byte file header and a 40-byte information header (bits at offset 54). An existing file is
// replaced. Returns 1 on success, 0 for a null image or a file that cannot be written.
int Vor_SaveImageAsBmp(const QImage& image, const QString& path);
// The same for a bitmap; 0 for a null or empty bitmap.
int SaveBitmapToFile(const CBitmap* bitmap, const char* path);
// PNG through Qt; 1 on success.
int Vor_SaveImageAsPng(const QImage& image, const QString& path);
