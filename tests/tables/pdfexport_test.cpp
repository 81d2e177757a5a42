// The PDF export: the bytes of the file, its check by qpdf and poppler, the page images, the
// failures that must leave the target alone, and the default names of both exports.
#include "codec.h"
#include "exportcommon.h"
#include "faketable.h"
#include "pdfexport.h"
#include "promptrecorder.h"
#include "tabletest_util.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>
#include <zlib.h>

#include <regex>

namespace {

// Turns a Qt path into the program's own string type, the form the export functions take and the
// prompts show. Both the export calls and the expected message texts go through it, so the two
// sides are compared in the same encoding.
CString local(const QString& p)
{
    return Vor_FromQString(p);
}

// Runs a tool and answers its exit code, with its output in *out.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    // Answers -1 when the tool can't be started, runs past 60 seconds or crashes. A missing tool
    // therefore fails a check against exit code 0 instead of passing unnoticed.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Objects of a written PDF found through its cross-reference table.
struct Pdf
{
    std::string bytes;
    std::vector<size_t> offsets; // by object number; [0] unused
    int size = 0;

    // Follows a reader's own path: the last "startxref" gives the offset of the table, and the
    // table gives the offset of each object. If the keyword or the table's header is not as
    // expected, size stays 0, so tests must check size before they call object() or stream().
    explicit Pdf(std::string b) : bytes(std::move(b))
    {
        const size_t sx = bytes.rfind("startxref\n");
        if (sx == std::string::npos)
            return;
        const size_t xref = std::stoull(bytes.substr(sx + 10));
        // 64 bytes are ample for the header. With seven objects it is "xref\n" (5), "0 7\n" (4)
        // and the free entry of object 0 (20), 29 bytes in all, which is also the distance from
        // xref to the entry of object 1.
        const std::string head = bytes.substr(xref, 64);
        std::smatch m;
        std::regex re("^xref\n0 (\\d+)\n0000000000 65535 f \n");
        if (!std::regex_search(head, m, re))
            return;
        size = std::stoi(m[1]);
        offsets.assign(size_t(size), 0);
        size_t at = xref + size_t(m.length(0));
        // Entries are exactly 20 bytes long and begin with a ten-digit offset, so they can be
        // stepped through without parsing the rest of the line.
        for (int k = 1; k < size; ++k, at += 20)
            offsets[size_t(k)] = std::stoull(bytes.substr(at, 10));
    }
    // The text of object k from its header to "endobj".
    std::string object(int k) const
    {
        const size_t at = offsets[size_t(k)];
        return bytes.substr(at, bytes.find("endobj\n", at) + 7 - at);
    }
    // The caller passes the length because compressed data may hold any bytes, even ones that look
    // like "endstream". The search starts at the object's own offset, so an earlier object's
    // stream is not found by mistake.
    std::string stream(int k, size_t length) const
    {
        const size_t at = bytes.find("stream\n", offsets[size_t(k)]) + 7;
        return bytes.substr(at, length);
    }
};

std::string inflate(const std::string& in, size_t expected)
{
    // The 16 spare bytes let a slightly too long result unpack, so that its wrong size shows in
    // the caller's comparison. Data longer than that, or damaged data, makes uncompress fail, and
    // the empty string answered then fails the same comparison.
    std::string out(expected + 16, '\0');
    uLongf n = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.data()),
                   uLong(in.size())) != Z_OK)
        return std::string();
    out.resize(n);
    return out;
}

// A fake table that notes the pages it paints and can fail on one of them.
class PagedTable : public CFakeTable
{
public:
    void Draw(CDC* dc, CRect& client) override
    {
        // The page is noted before the throw, so a failing page is the last entry of drawn. That
        // is how a test sees that the export stopped there.
        drawn.push_back(m_curPage);
        if (m_curPage == failOn)
            throw CFileException(CFileException::genericException);
        CFakeTable::Draw(dc, client);
    }
    std::vector<int> drawn;
    // A number that no page has: the cover is page 0 and the others count from 1.
    int failOn = -100;
};

QStringList filesIn(const QString& dir)
{
    // Hidden files are listed too, so a temporary file left behind under a dotted name would also
    // be found.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(PdfExport, OneA4PageHasTheExactStructure)
{
    const QString dir = korvo_test::freshDir("pdf_one");
    const QString path = dir + QStringLiteral("/one.pdf");
    CFakeTable t;
    t.addLines(3);
    PromptRecorder rec;
    // The export asks at its end whether to open the file. The answer has to be set before the
    // call; No keeps a viewer from starting.
    rec.answerMessage(IDNO);
    ASSERT_EQ(NativeExportTablePdfToFile(&t, local(path)), 1);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, "PDF 导出完成。\n" + local(path) + "\n\n是否立即打开文件？");
    EXPECT_EQ(rec.prompts()[0].type, MB_YESNO | MB_ICONINFORMATION);

    const Pdf pdf(tabletest::readFile(local(path)));
    EXPECT_EQ(pdf.bytes.substr(0, 15), std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
    // Three entries are fixed: the free object 0, the catalog and the page tree. Each page adds
    // four: the page, its content, its image and the image's length. One page gives 7, the same
    // number as /Size in the trailer.
    ASSERT_EQ(pdf.size, 4 * 1 + 3);
    // The header before object 1 is 15 bytes. Object 1 is 49 bytes long, so object 2 starts at 64;
    // object 2 has 58 bytes, so object 3 starts at 122. Any change to the wording of these objects
    // moves the later offsets.
    EXPECT_EQ(pdf.offsets[1], 15u);
    EXPECT_EQ(pdf.offsets[2], 64u);
    EXPECT_EQ(pdf.offsets[3], 122u);
    for (int k = 1; k < pdf.size; ++k)
        EXPECT_EQ(pdf.bytes.substr(pdf.offsets[size_t(k)], std::to_string(k).size() + 7), std::to_string(k) + " 0 obj\n");
    EXPECT_EQ(pdf.object(1), "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    EXPECT_EQ(pdf.object(2), "2 0 obj\n<< /Type /Pages /Count 1 /Kids [3 0 R ] >>\nendobj\n");
    // The media box is A4 in points: 210 mm * 72 / 25.4 = 595.276 and 297 mm * 72 / 25.4 =
    // 841.890.
    EXPECT_EQ(pdf.object(3), "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.890] /Resources << "
                             "/XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>\nendobj\n");
    // An image is drawn into a square of side 1, so the cm matrix stretches it to the full page.
    // The /Length of 39 counts up to the newline after Q; the further newline before "endstream"
    // is not part of it.
    const std::string content = "q\n595.276 0 0 841.890 0 0 cm\n/Im0 Do\nQ\n";
    EXPECT_EQ(content.size(), 39u);
    EXPECT_EQ(pdf.object(4), "4 0 obj\n<< /Length 39 >>\nstream\n" + content + "\nendstream\nendobj\n");
    // At 300 dpi, 210 mm are 2480 pixels and 297 mm are 3508. The length stands in an object of
    // its own, so the test has to read object 6 before it can cut the stream out of object 5.
    EXPECT_NE(pdf.object(5).find("/Width 2480 /Height 3508 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter "
                                 "/FlateDecode /Length 6 0 R >>\nstream\n"),
              std::string::npos);
    // Skips the 8 bytes of "6 0 obj\n"; the number conversion stops at the newline after the
    // digits.
    const size_t length = std::stoull(pdf.object(6).substr(8));
    const std::string pixels = inflate(pdf.stream(5, length), size_t(3) * 2480 * 3508);
    EXPECT_EQ(pixels.size(), size_t(3) * 2480 * 3508);
    EXPECT_EQ(pdf.bytes.substr(pdf.bytes.size() - 6), "%%EOF\n");
    EXPECT_NE(pdf.bytes.find("trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n"), std::string::npos);

    // The page image in the printed form: white paper, the grid's left edge at the template's
    // left margin (20 mm = 236 px at 300 dpi), not moved by a printer's unreachable border.
    ASSERT_EQ(pixels.size(), size_t(3) * 2480 * 3508);
    // QImage only borrows this memory, so pixels must live as long as page. The row length is
    // passed because the rows are packed at three bytes a pixel, 7440 bytes each.
    const QImage page(reinterpret_cast<const uchar*>(pixels.data()), 2480, 3508, 2480 * 3, QImage::Format_RGB888);
    EXPECT_EQ(page.pixel(5, 5), qRgb(255, 255, 255));
    const int midY = 3508 / 2;
    // Walks along the middle row until the first pixel darker than half grey. If the page is
    // blank, left stays -1 and the comparison below fails.
    int left = -1;
    for (int x = 0; x < 2480 && left < 0; ++x)
        if (qGray(page.pixel(x, midY)) < 128)
            left = x;
    EXPECT_NEAR(left, 236, 3);
    // A quarter-size copy for looking at by eye; no check depends on it.
    Vor_SaveImageAsPng(page.scaled(620, 877, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                       QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/pdf_page1.png"));
}

TEST(PdfExport, ToolsAcceptTheFileAndCountCoverAndPages)
{
    const QString dir = korvo_test::freshDir("pdf_tools");
    const QString path = dir + QStringLiteral("/cover.PDF"); // capitals accepted
    PagedTable t;
    t.m_paper = 11; // A5 keeps the test quick
    t.addLines(40); // 16 rows a page: 3 pages
    t.setFengmian(1);
    // Page 2 is made current so that the check after the export can tell a restored page from one
    // left at the first or the last page drawn.
    t.setPageTo(2, 1);
    PromptRecorder rec;
    rec.answerMessage(IDNO);
    ASSERT_EQ(NativeExportTablePdfToFile(&t, local(path)), 1);
    // The cover is painted first, as page 0, and each page is painted once.
    EXPECT_EQ(t.drawn, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(t.getCurPage(), 2);

    EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}), 0);
    QByteArray info;
    ASSERT_EQ(run(QStringLiteral("pdfinfo"), {path}, &info), 0);
    // pdfinfo pads its columns with blanks. Reducing each run to one blank lets the texts below
    // match whatever the padding.
    const QString simple = QString::fromUtf8(info).simplified();
    EXPECT_TRUE(simple.contains(QStringLiteral("Pages: 4"))) << info.constData();
    // A5 in points: 148 mm give 419.528 and 210 mm give 595.276.
    EXPECT_TRUE(simple.contains(QStringLiteral("Page size: 419.528 x 595.276 pts"))) << info.constData();
    QByteArray text;
    EXPECT_EQ(run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}, &text), 0);
    EXPECT_TRUE(text.trimmed().replace('\f', "").isEmpty()); // image pages hold no text
    const Pdf pdf(tabletest::readFile(local(path)));
    // Cover and three pages: 4 * 4 + 3 = 19.
    EXPECT_EQ(pdf.size, 4 * 4 + 3);
    const QString png = QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/pdf_cover");
    // Rendering the cover and page 1 makes poppler decode the images, which the page count alone
    // does not need.
    EXPECT_EQ(run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                               QStringLiteral("2"), path, png}),
              0);
}

TEST(PdfExport, FailuresLeaveTheTargetAndTheCurrentPage)
{
    const QString dir = korvo_test::freshDir("pdf_fail");
    const QString target = dir + QStringLiteral("/old.pdf");
    tabletest::writeFile(local(target), "old bytes");
    const CString warn = "文件名必须以 .pdf 结尾。";
    const CString noTemp = "无法创建 PDF 临时文件。";
    const CString failed = "PDF 导出失败，请检查输出路径和文件权限。";
    // Each case names the message it must end in. A bad name is refused before anything is
    // created, an unusable folder stops at the temporary file, and trouble with the pages gives
    // the general failure. The size of 1000 by 1000 is one that Vor_PdfPageImageSize refuses as
    // well.
    struct Case
    {
        const char* name;
        int paper, w, h, failOn;
        QString path;
        CString message;
    } cases[] = {
        {"huge paper", 5, 1000, 1000, -100, target, failed},
        {"page 3 throws", 9, 0, 0, 3, target, failed},
        {"not .pdf", 9, 0, 0, -100, dir + QStringLiteral("/old.pdf.txt"), warn},
        {"too short", 9, 0, 0, -100, QStringLiteral("pdf"), warn},
        {"no folder part", 9, 0, 0, -100, QStringLiteral("old.pdf"), noTemp},
        {"missing folder", 9, 0, 0, -100, dir + QStringLiteral("/none/old.pdf"), noTemp},
    };
    for (const Case& c : cases) {
        PagedTable t;
        t.m_paper = unsigned(c.paper);
        t.m_customW = c.w;
        t.m_customH = c.h;
        // Short pages make the 12 lines reach past page 3, where one case throws, and up to page
        // 5, which has to stay current.
        t.m_fixedRows = 1;
        t.m_rowNum = 2;
        t.addLines(12);
        t.failOn = c.failOn;
        t.setPageTo(5, 1);
        PromptRecorder rec;
        EXPECT_EQ(NativeExportTablePdfToFile(&t, local(c.path)), 0) << c.name;
        ASSERT_EQ(rec.prompts().size(), 1u) << c.name;
        EXPECT_EQ(rec.prompts()[0].text, c.message) << c.name;
        EXPECT_EQ(t.getCurPage(), 5) << c.name;
        EXPECT_EQ(tabletest::readFile(local(target)), "old bytes") << c.name;
        // The old file must be the only one in the folder, so neither a half-written PDF nor a
        // temporary file may remain after any of the failures.
        EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("old.pdf")}) << c.name;
        if (c.failOn > 0) {
            EXPECT_EQ(t.drawn, (std::vector<int>{1, 2, 3})) << c.name; // stopped at the failing page
        }
    }
    EXPECT_EQ(NativeExportTablePdfToFile(nullptr, local(target)), 0);
}

TEST(PdfExport, PageImageSizeStepsDownTheResolution)
{
    // 500 by 600 mm would need about 5906 by 7087 pixels at 300 dpi, so it falls to 200 dpi and
    // 3937 by 4724. 1000 by 1000 mm finds no acceptable resolution, and a width of 0 is refused
    // too. The three results are compared only on success.
    struct Case
    {
        int wMm, hMm;
        bool ok;
        int w, h, dpi;
    } cases[] = {
        {210, 297, true, 2480, 3508, 300}, {297, 420, true, 3508, 4961, 300}, {500, 600, true, 3937, 4724, 200},
        {1000, 1000, false, 0, 0, 0},      {0, 297, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0, dpi = 0;
        EXPECT_EQ(Vor_PdfPageImageSize(c.wMm, c.hMm, w, h, dpi), c.ok) << c.wMm << "x" << c.hMm;
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
            EXPECT_EQ(dpi, c.dpi);
        }
    }
}

TEST(PdfExport, SaveDialogStartsWithTheDefaultNameAndOpensOnYes)
{
    const QString dir = korvo_test::freshDir("pdf_dialog");
    CFakeTable t;
    t.m_paper = 11;
    t.m_varHead1.m_formula = "工程";
    PromptRecorder rec;
    rec.answerFile(local(dir + QStringLiteral("/chosen.pdf")));
    rec.answerMessage(IDYES);
    QString opened;
    // The opener stands in for starting a viewer and keeps a reference to the local variable
    // opened, so it must be taken out again before this test returns.
    Vor_SetExportOpener([&](const QString& p) {
        opened = p;
        return true;
    });
    EXPECT_EQ(NativeExportTablePdf(&t), 1);
    Vor_SetExportOpener(nullptr);
    ASSERT_EQ(rec.prompts().size(), 2u);
    EXPECT_EQ(rec.prompts()[0].kind, PromptRecorder::SaveFilePrompt);
    EXPECT_EQ(rec.prompts()[0].filter, CString("PDF (*.pdf)|*.pdf||"));
    EXPECT_EQ(rec.prompts()[0].defaultExt, CString("pdf"));
    // The two Chinese characters take 4 bytes and "_table_" takes 7, which makes 11. The time that
    // follows depends on the clock and is left out of the comparison.
    EXPECT_EQ(rec.prompts()[0].value.Left(11), CString("工程_table_"));
    EXPECT_EQ(opened, dir + QStringLiteral("/chosen.pdf"));

    PromptRecorder cancel; // no answer: the dialog is cancelled
    EXPECT_EQ(NativeExportTablePdf(&t), 0);
    EXPECT_EQ(NativeExportTablePdf(nullptr), 0);
}

TEST(ExportNames, DefaultNamesOfBothExports)
{
    // A fixed time, so that the whole name can be compared.
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    // PDF names join the first two headings and keep runs of underscores; workbook names reduce
    // them to one. Forbidden characters become underscores, line breaks become blanks, and tabs
    // and trailing dots go. An empty first heading reads "unnamed" in a workbook name, and an
    // empty second one reads "table" in a PDF name. In the Location case the third heading, L3,
    // takes the place of the second.
    struct Case
    {
        const char* head1;
        const char* head2;
        const char* label3;
        const char* head3;
        bool workbook;
        const char* want;
    } cases[] = {
        {"A/B: C. ", "", "", "", false, "A_B_ C_table_20260304_050607.pdf"},
        {"工程A", "一层\n二层", "", "", true, "工程A_一层 二层_20260304_050607.xlsx"},
        {"", "x", "", "", true, "unnamed_x_20260304_050607.xlsx"},
        {"a__b", "c___d", "", "", true, "a_b_c_d_20260304_050607.xlsx"},
        {"a__b", "<x>", "", "", false, "a__b__x__20260304_050607.pdf"},
        {"P", "level", "Location", "L3", true, "P_L3_20260304_050607.xlsx"},
        {"tab\there", "..", "", "", false, "tabhere_table_20260304_050607.pdf"},
    };
    for (const Case& c : cases) {
        CFakeTable t;
        t.m_varHead1.m_formula = c.head1;
        t.m_varHead2.m_formula = c.head2;
        t.m_varHead3.m_text = c.label3;
        t.m_varHead3.m_formula = c.head3;
        const CString name = c.workbook ? Vor_XlsxDefaultName(t, at) : Vor_PdfDefaultName(t, at);
        EXPECT_EQ(name, CString(c.want)) << c.want;
    }
}

TEST(ExportNames, LongNamesAreCutAtACharacterBoundary)
{
    // 79 single bytes and a double-byte character: the character does not fit whole and stays out.
    const std::string ascii(79, 'a');
    EXPECT_EQ(Vor_ExportNamePart(CString((ascii + "层").c_str()), false), CString(ascii.c_str()));
    EXPECT_EQ(Vor_ExportNamePart(CString((ascii + "b层").c_str()), true), CString((ascii + "b").c_str()));
    // 40 double-byte characters fit exactly.
    std::string wide;
    // 41 characters are 82 bytes, two over the limit of 80, so the last one has to go as a whole.
    for (int i = 0; i < 41; ++i)
        wide += "层";
    EXPECT_EQ(Vor_ExportNamePart(CString(wide.c_str()), true).GetLength(), 80);
    // A trail byte that looks like a backslash or a bar stays part of its character.
    const char kTrailBackslash[] = "\x95\x5c\x81\x7c"; // two characters with trail bytes '\' and '|'
    EXPECT_EQ(Vor_ExportNamePart(kTrailBackslash, false), CString(kTrailBackslash));
    // A lone lead byte at the end is no character.
    EXPECT_EQ(Vor_ExportNamePart("ab\x95", false), CString("ab"));
}
