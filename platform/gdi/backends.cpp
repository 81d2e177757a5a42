/*
 * Gives CDC contexts that list calls, draw into an image or produce PDF pages, and saves images as
 * BMP or PNG. The constructors describe resolution and extent through setDevice; calls then end in
 * a record list or reach an attached painter. A document runs StartDoc, StartPage before each
 * page, then EndDoc: beginDoc attaches the painter, closeDoc detaches it, and only after that are
 * the PDF bytes complete. PDF, BMP and PNG data are all built in memory before Vor_SafeSave takes
 * them to the target.
 */
#include "backends.h"

#include "gditext.h"
#include "programname.h"

#include "codec.h"
#include "safesave.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QBuffer>

#include <cmath>
#include <cstring>

// --- CRecordDC ----------------------------------------------------------------------------------

CRecordDC::CRecordDC(double dpi, int width, int height)
{
    Device d;
    d.dpiX = d.dpiY = dpi;
    d.width = d.physWidth = width;
    d.height = d.physHeight = height;
    setDevice(d);
    setLog(&m_records);
}

// Compares the text before the first '(' with each name, so "LineTo(3,4)" matches "LineTo" but not
// "Line". Records keep their call order, and the break lists a record once even when a name is
// given twice.
std::vector<std::string> CRecordDC::RecordsOf(std::initializer_list<const char*> names) const
{
    std::vector<std::string> out;
    for (const auto& r : m_records) {
        const std::string name = r.substr(0, r.find('('));
        for (const char* n : names)
            if (name == n) {
                out.push_back(r);
                break;
            }
    }
    return out;
}

// --- CImageDC -----------------------------------------------------------------------------------

CImageDC::CImageDC(int width, int height, double dpi, COLORREF background)
    : m_image(std::make_unique<QImage>(std::max(1, width), std::max(1, height), QImage::Format_RGB32))
{
    if (!m_image->isNull()) {
        // QImage holds whole dots per metre: 96 dpi becomes 3780, which reads back as about 96.01.
        // The exact dpi is therefore put into the device description below.
        m_image->setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        m_image->setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        m_image->fill(QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
        Device d = describe(m_image.get());
        d.dpiX = d.dpiY = dpi;
        setDevice(d);
        attachPainter(new QPainter(m_image.get()), true);
    }
}

CImageDC::~CImageDC()
{
    // The painter must end while m_image still exists; the base destructor runs only after the
    // members here are gone.
    detachPainter();
}

QImage CImageDC::GetImage() const
{
    // A deep copy, so later drawing through the still active painter does not change the image
    // handed out.
    return m_image->copy();
}

// --- CPdfDC -------------------------------------------------------------------------------------

CPdfDC::CPdfDC(const QString& path, double widthMm, double heightMm, int dpi)
    : m_buffer(std::make_unique<QBuffer>()), m_path(path)
{
    // The document is made in memory and written through the safe save when it ends, so a
    // failed or abandoned export never damages the file it was to replace.
    m_buffer->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_buffer.get());
    m_writer->setResolution(dpi);
    m_writer->setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter));
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    m_writer->setCreator(Vor_ProgramTitle());
    Device d;
    d.dpiX = d.dpiY = dpi;
    // With zero margins the printable area equals the paper: 210 mm at 600 dpi gives 4961 pixels.
    d.width = d.physWidth = int(std::lround(widthMm / 25.4 * dpi));
    d.height = d.physHeight = int(std::lround(heightMm / 25.4 * dpi));
    d.technology = DT_RASPRINTER;
    d.bitsPixel = 24;
    setDevice(d);
    m_bPrinting = TRUE;
}

CPdfDC::~CPdfDC()
{
    // A document still open is finished and written to its path here; AbortDoc is the way to
    // discard it.
    if (isOpen())
        EndDoc();
}

int CPdfDC::StartDoc(LPCTSTR docName)
{
    if (isOpen())
        return 0;
    if (docName)
        m_writer->setTitle(gdiToQString(docName, -1));
    return beginDoc(m_writer.get());
}

int CPdfDC::AbortDoc()
{
    closeDoc();
    m_buffer->buffer().clear();
    return 1;
}

int CPdfDC::EndDoc()
{
    if (!isOpen())
        return 0;
    // Ending the painter writes the end of the PDF into the buffer, so this must precede the save.
    closeDoc();
    const QByteArray& bytes = m_buffer->buffer();
    const bool saved = Vor_SafeSave(Vor_FromQString(m_path), [&](CFile& f) { f.Write(bytes.constData(), UINT(bytes.size())); });
    m_buffer->buffer().clear();
    // Clearing the bytes does not move the write position; without the rewind the next document
    // would start behind a gap.
    m_buffer->seek(0);
    return saved ? 1 : 0;
}

// --- CPagedDC -----------------------------------------------------------------------------------

int CPagedDC::beginDoc(QPagedPaintDevice* device)
{
    if (m_open || !device)
        return 0;
    auto* p = new QPainter();
    // On failure the painter is still owned here and must be deleted; on success attachPainter
    // takes it over.
    if (!p->begin(device)) {
        delete p;
        return 0;
    }
    attachPainter(p, true);
    m_device = device;
    m_open = true;
    m_pages = 0;
    return 1;
}

void CPagedDC::closeDoc()
{
    if (!m_open)
        return;
    detachPainter();
    m_open = false;
    m_device = nullptr;
}

int CPagedDC::StartPage()
{
    if (!m_open)
        return 0;
    // Beginning the painter already opened the first page, so only later calls ask for a new one:
    // three pages take two newPage calls.
    if (m_pages > 0 && !m_device->newPage())
        return 0;
    ++m_pages;
    return 1;
}

int CPagedDC::EndPage()
{
    // The page break waits for the next StartPage, so no blank page follows the last one.
    return m_open ? 1 : 0;
}

int CPagedDC::EndDoc()
{
    if (!m_open)
        return 0;
    closeDoc();
    return 1;
}

// --- BMP and PNG --------------------------------------------------------------------------------

namespace {
// Low byte first, as BMP requires: 0x1234 is stored as 34 12. The array must already reach past at
// + 1.
void put16(QByteArray& b, int at, unsigned v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void put32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
}

int Vor_SaveImageAsBmp(const QImage& image, const QString& path)
{
    if (image.isNull() || path.isEmpty())
        return 0;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    // Rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16. The 64-bit
    // arithmetic lets the size check below see totals beyond the int range.
    const qint64 row = ((24LL * w + 31) / 32) * 4;
    const qint64 dataSize = row * h;
    if (dataSize + 54 > 0x7FFFFFFFLL)
        return 0;
    QByteArray out(int(54 + dataSize), '\0');
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, uint32_t(dataSize + 54));
    put32(out, 10, 54);
    put32(out, 14, 40);
    put32(out, 18, uint32_t(w));
    put32(out, 22, uint32_t(h));
    put16(out, 26, 1);
    put16(out, 28, 24);
    for (int y = 0; y < h; ++y) {
        // A positive height in the header means bottom-up rows, so file row 0 is the image's last
        // line. Padding bytes keep the zeros the array was filled with.
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(h - 1 - y));
        char* dst = out.data() + 54 + row * y;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = char(qBlue(src[x]));
            dst[3 * x + 1] = char(qGreen(src[x]));
            dst[3 * x + 2] = char(qRed(src[x]));
        }
    }
    return Vor_SafeSave(Vor_FromQString(path), [&](CFile& f) { f.Write(out.constData(), UINT(out.size())); }) ? 1 : 0;
}

int SaveBitmapToFile(const CBitmap* bitmap, const char* path)
{
    if (!bitmap || !bitmap->IsValid() || bitmap->image().isNull() || !path)
        return 0;
    return Vor_SaveImageAsBmp(bitmap->image(), gdiToQString(path, -1));
}

int Vor_SaveImageAsPng(const QImage& image, const QString& path)
{
    if (image.isNull())
        return 0;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Encoding finishes before the target is touched, so a failure here leaves an existing file as
    // it was.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return 0;
    return Vor_SafeSave(Vor_FromQString(path), [&](CFile& f) { f.Write(bytes.constData(), UINT(bytes.size())); }) ? 1 : 0;
}
