/*
 * Paints the pages of a table into RGB images and writes them as a PDF by hand, one image per
 * page. NativeExportTablePdf asks for a path and passes it to NativeExportTablePdfToFile, which
 * opens the save file, runs writeDocument and commits. writeDocument numbers the objects ahead of
 * writing them, calls writePage for each page and ends with the offset table. The bytes of the
 * document must go through one PdfWriter, since the offsets it counts are what that table holds. A
 * failure is thrown up to NativeExportTablePdfToFile, which drops the file and shows one message.
 */
#include "pdfexport.h"

#include "backends.h"
#include "codec.h"
#include "exportcommon.h"
#include "prompts.h"
#include "safesave.h"
#include "tablebase.h"

#include <QDateTime>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr long long kMaxPixels = 25000000;

// A failure of the writer; the export reports it once.
struct PdfFailure
{
};

// Counts the bytes it passes on and notes where each object starts. The count begins at 0, so the
// file must be empty and at its start when the writer is made.
class PdfWriter
{
public:
    // Slot 0 belongs to the free entry of the offset table, 1 and 2 to the catalog and the page
    // tree, and each page takes four more: two pages need 4 * 2 + 3 = 11 slots.
    PdfWriter(CFile& file, int pages) : m_file(file), m_offsets(size_t(4 * pages + 3), 0) {}

    void write(const void* data, size_t n)
    {
        const char* p = static_cast<const char*>(data);
        while (n > 0) {
            // The length is cast to UINT for CFile, so a block is split into pieces of at most 1
            // GiB.
            const size_t chunk = std::min<size_t>(n, size_t(1) << 30);
            m_file.Write(p, UINT(chunk)); // throws when not every byte was written
            p += chunk;
            n -= chunk;
            m_pos += chunk;
        }
    }
    void write(const char* text) { write(text, std::strlen(text)); }
    template <typename... Args>
    void format(const char* fmt, Args... args)
    {
        // Text that does not fit is refused as a whole; a cut object header would leave a broken
        // document.
        char buf[256];
        const int n = std::snprintf(buf, sizeof buf, fmt, args...);
        if (n < 0 || n >= int(sizeof buf))
            throw PdfFailure();
        write(buf, size_t(n));
    }
    // Must be called right before the object's body is written, as the current position becomes
    // its entry in the offset table.
    void startObject(int number)
    {
        if (number <= 0 || size_t(number) >= m_offsets.size())
            throw PdfFailure();
        m_offsets[size_t(number)] = m_pos;
        format("%d 0 obj\n", number);
    }
    unsigned long long pos() const { return m_pos; }
    const std::vector<unsigned long long>& offsets() const { return m_offsets; }

private:
    CFile& m_file;
    unsigned long long m_pos = 0;
    std::vector<unsigned long long> m_offsets;
};

// "%d.%03d" points of a length in mm.
std::string points(int mm)
{
    // Works in thousandths of a point with integers, so the decimal sign can't depend on the
    // locale. 210 mm gives (151200000 + 127) / 254 = 595276, written as 595.276.
    const long long v = (static_cast<long long>(mm) * 720000 + 127) / 254;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%03lld", v / 1000, v % 1000);
    return buf;
}

int mulDivRound(int a, int b, int c)
{
    // Adding half the divisor rounds to nearest for values that aren't negative: 2970 * 300 / 254
    // gives 3508. The product is taken in 64 bits.
    return int((static_cast<long long>(a) * b + c / 2) / c);
}

// Deflates the image rows (red, green, blue per pixel, no padding) straight into the file.
void writePixels(PdfWriter& out, const QImage& image)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw PdfFailure();
    // Frees the deflate state on every way out, also when a write to the file throws.
    struct End
    {
        z_stream* z;
        ~End() { deflateEnd(z); }
    } end{&z};
    const int w = image.width(), h = image.height();
    std::vector<unsigned char> row(size_t(w) * 3);
    std::vector<unsigned char> buf(32768);
    // Runs deflate until the row is taken in and no output is left waiting; a full buffer means
    // there may be more. With Z_FINISH it goes on to the end of the stream. Z_BUF_ERROR without
    // input left only says there was nothing to do, as after output that filled the buffer
    // exactly.
    auto drain = [&](int flush) {
        int r;
        do {
            z.next_out = buf.data();
            z.avail_out = uInt(buf.size());
            r = deflate(&z, flush);
            if (r == Z_STREAM_ERROR || (r == Z_BUF_ERROR && flush != Z_FINISH && z.avail_in > 0))
                throw PdfFailure();
            const size_t n = buf.size() - z.avail_out;
            if (n)
                out.write(buf.data(), n);
        } while (flush == Z_FINISH ? r != Z_STREAM_END : (z.avail_in > 0 || z.avail_out == 0));
    };
    for (int y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        unsigned char* d = row.data();
        for (int x = 0; x < w; ++x) {
            *d++ = static_cast<unsigned char>(qRed(src[x]));
            *d++ = static_cast<unsigned char>(qGreen(src[x]));
            *d++ = static_cast<unsigned char>(qBlue(src[x]));
        }
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        drain(Z_NO_FLUSH);
    }
    z.next_in = nullptr;
    z.avail_in = 0;
    drain(Z_FINISH);
}

void writePage(PdfWriter& out, CVor_TableBase& table, int tablePage, int index, int widthMm, int heightMm)
{
    int w = 0, h = 0, dpi = 0;
    if (!Vor_PdfPageImageSize(widthMm, heightMm, w, h, dpi))
        throw PdfFailure();
    // The resolution goes in with the size, and a bitmap of another size is refused because the
    // image object below states w and h.
    CImageDC dc(w, h, dpi, RGB(255, 255, 255));
    if (!dc.IsValid() || dc.Image().width() != w || dc.Image().height() != h)
        throw PdfFailure();
    dc.m_bPrinting = TRUE;
    dc.SetMapMode(MM_ANISOTROPIC);
    // 254 logical units cover one inch, so the table draws in tenths of a millimetre at any
    // resolution: 2100 units span 210 mm.
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dpi, dpi);
    dc.SetViewportOrg(0, 0);
    try {
        table.setPageTo(tablePage, 0);
        CRect client(1, 1, 100, 100);
        table.Draw(&dc, client);
    } catch (...) {
        // Whatever the drawing throws becomes the one failure type that the export catches.
        throw PdfFailure();
    }

    const std::string pw = points(widthMm), ph = points(heightMm);
    // Page 0 owns objects 3 to 6 and page 1 owns 7 to 10. The list of kids in writeDocument uses
    // the same formula, so both must change together.
    const int pageObj = 4 * index + 3, contentObj = pageObj + 1, imageObj = pageObj + 2, lengthObj = pageObj + 3;
    out.startObject(pageObj);
    out.format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %s %s] /Resources << /XObject << /Im0 %d 0 R >> >> "
               "/Contents %d 0 R >>\nendobj\n",
               pw.c_str(), ph.c_str(), imageObj, contentObj);

    // An image fills a unit square in PDF, so the matrix stretches it to the paper's width and
    // height in points.
    const std::string content = "q\n" + pw + " 0 0 " + ph + " 0 0 cm\n/Im0 Do\nQ\n";
    out.startObject(contentObj);
    out.format("<< /Length %u >>\nstream\n", unsigned(content.size()));
    out.write(content.data(), content.size());
    out.write("\nendstream\nendobj\n");

    out.startObject(imageObj);
    // The length refers to a later object because it is known only after the pixels are deflated;
    // the image needn't be held in memory in compressed form.
    out.format("<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 "
               "/Filter /FlateDecode /Length %d 0 R >>\nstream\n",
               w, h, lengthObj);
    const unsigned long long before = out.pos();
    writePixels(out, dc.Image());
    const unsigned long long length = out.pos() - before;
    out.write("\nendstream\nendobj\n");

    out.startObject(lengthObj);
    out.format("%llu\nendobj\n", length);
}

// Writes the whole document; throws PdfFailure or a file exception.
void writeDocument(CFile& file, CVor_TableBase& table)
{
    // A table that reports no pages still gets one page.
    const int n = std::max(table.resetPages(), 1);
    const bool cover = table.haveFengmian() != 0;
    const int pages = cover ? n + 1 : n;
    // Table page 0 is the cover. Three pages with a cover give four PDF pages from table pages 0
    // to 3, without it three from 1 to 3.
    const int first = cover ? 0 : 1;
    const int widthMm = table.getRealW(), heightMm = table.getRealH();
    if (pages - 1 > 9999 || widthMm < 1 || heightMm < 1)
        throw PdfFailure();

    PdfWriter out(file, pages);
    // The four bytes above 127 in the second line mark the file as binary for programs that move
    // it.
    out.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    out.startObject(1);
    out.write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    out.startObject(2);
    out.format("<< /Type /Pages /Count %d /Kids [", pages);
    for (int i = 0; i < pages; ++i)
        out.format("%d 0 R ", 4 * i + 3);
    out.write("] >>\nendobj\n");

    // The current page comes back whatever happens to the pages.
    const int current = table.getCurPage();
    struct Restore
    {
        CVor_TableBase& table;
        int page;
        ~Restore()
        {
            if (page >= 0)
                table.setPageTo(page, 0);
        }
    } restore{table, current};
    for (int i = 0; i < pages; ++i)
        writePage(out, table, first + i, i, widthMm, heightMm);

    const unsigned size = unsigned(4 * pages + 3);
    const unsigned long long xref = out.pos();
    out.format("xref\n0 %u\n0000000000 65535 f \n", size);
    for (unsigned k = 1; k < size; ++k) {
        const unsigned long long off = out.offsets()[k];
        // The header comes first, so offset 0 can only mean an object that was never started. An
        // entry has room for ten digits.
        if (off == 0 || off > 9999999999ULL)
            throw PdfFailure();
        // Each entry must be exactly 20 bytes, the space before the line end included, since
        // readers find entries by multiplying.
        out.format("%010llu 00000 n \n", off);
    }
    out.format("trailer\n<< /Size %u /Root 1 0 R >>\nstartxref\n%llu\n%%%%EOF\n", size, xref);
}

} // namespace

bool Vor_PdfPageImageSize(int widthMm, int heightMm, int& w, int& h, int& dpi)
{
    if (widthMm < 1 || heightMm < 1)
        return false;
    // The outputs are set by the first resolution that fits; after false they hold the last
    // attempt and must not be used.
    for (dpi = 300; dpi >= 150; dpi -= 50) {
        w = mulDivRound(widthMm * 10, dpi, 254);
        h = mulDivRound(heightMm * 10, dpi, 254);
        if (w <= 0 || h <= 0)
            return false;
        if (static_cast<long long>(w) * h <= kMaxPixels)
            return true;
    }
    return false;
}

int NativeExportTablePdfToFile(CVor_TableBase* table, const CString& path)
{
    if (!table)
        return 0;
    if (!Vor_HasExtension(path, ".pdf")) {
        AfxMessageBox("文件名必须以 .pdf 结尾。", MB_OK | MB_ICONWARNING);
        return 0;
    }
    const QString wide = Vor_ToQString(path);
    const int slash = std::max(wide.lastIndexOf(QLatin1Char('/')), wide.lastIndexOf(QLatin1Char('\\')));
    CVor_SaveFile file;
    // A path needs a folder part, so a bare file name is refused, as is a folder part of 260
    // characters or more.
    if (wide.isEmpty() || slash < 0 || slash + 1 >= 260 || !file.Open(path)) {
        AfxMessageBox("无法创建 PDF 临时文件。", MB_OK | MB_ICONERROR);
        return 0;
    }
    bool ok = false;
    try {
        writeDocument(file, *table);
        // Commit comes last, when the document is complete; an exception before it leaves ok false
        // and leads to Abort.
        ok = file.Commit() != FALSE;
    } catch (const PdfFailure&) {
    } catch (const CException&) {
    }
    if (!ok) {
        file.Abort();
        AfxMessageBox("PDF 导出失败，请检查输出路径和文件权限。", MB_OK | MB_ICONERROR);
        return 0;
    }
    if (AfxMessageBox("PDF 导出完成。\n" + path + "\n\n是否立即打开文件？", MB_YESNO | MB_ICONINFORMATION) == IDYES)
        Vor_OpenExportedFile(path);
    return 1;
}

int NativeExportTablePdf(CVor_TableBase* table)
{
    if (!table)
        return 0;
    const CString name = Vor_PdfDefaultName(*table, QDateTime::currentDateTime());
    const CString path = Vor_SaveFileDialog("PDF (*.pdf)|*.pdf||", "pdf", name);
    if (path.IsEmpty())
        return 0;
    return NativeExportTablePdfToFile(table, path);
}
