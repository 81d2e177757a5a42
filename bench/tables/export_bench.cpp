// Exports against drawing the same pictures only, each phase in a process of its own so its peak
// memory is its own:
//   - a 200-page PDF of the bench table against painting its 200 page images (300 dpi A4);
//   - a 2 000-row workbook with a drawing per row against making those 2 000 drawings.
// Prints time, file size and peak resident memory of each phase and the ratios export / drawing.
#include "backends.h"
#include "pdfexport.h"
#include "prompts.h"
#include "tablebase.h"
#include "xlsxexport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The program measures by starting itself again. Run normally, main is the parent: it spawns its
// own executable four times, one after another, passing a phase name and a shared temporary
// directory. Such a child does that one piece of work in runPhase and prints a single line of
// seconds and bytes, which the parent reads through a pipe, while the peak memory comes from the
// wait call. Each export is paired with a reference phase built from the same BenchTable pages or
// rowDrawing pictures, so the printed ratios compare like with like.
extern char** environ;

namespace {

class BenchLine : public CVor_TableBaseLine
{
public:
    explicit BenchLine(const CString& label) : m_label(label) { m_type = 1; }
    CString m_label;
};

class BenchTable : public CVor_TableBase
{
public:
    // The 16 rows set here go with the kPages * 16 lines that runPhase asks for, so change both
    // together. The three widths add up to 100.
    explicit BenchTable(int lines)
    {
        m_paper = 9;
        m_orientation = 1;
        m_marginTop = m_marginBottom = 15;
        m_marginLeft = 20;
        m_marginRight = 15;
        m_rowHigh = 10;
        m_titleRowHigh = 12;
        m_titleTxtHigh = 4;
        m_fixedRows = 1;
        m_rowNum = 16;
        m_columnNum = 3;
        for (const char* c : {"编号", "名称", "长度"})
            m_captions.Add(c);
        m_widths.Add(15);
        m_widths.Add(60);
        m_widths.Add(25);
        for (int i = 0; i < 3; ++i)
            m_units.Add(-1);
        m_txtHigh[VOR_FIELD_TITLE] = 80;
        m_varTitle.m_formula = "钢筋配料单";
        for (int i = 0; i < lines; ++i) {
            CString s;
            s.Format("KL%d", i + 1);
            addLine(new BenchLine(s));
        }
    }
    // Line i goes into form row i + 1, leaving row 0 to the captions. The cast holds because the
    // constructor adds nothing but BenchLine objects.
    void Draw(CDC* dc, CRect& client) override
    {
        CVor_TableBase::Draw(dc, client);
        const int h = int(35 * m_unitsPer01);
        for (int i = 0; i < int(m_pageLines.size()); ++i)
            m_form->setCellText(i + 1, 0, static_cast<BenchLine*>(m_pageLines[size_t(i)])->m_label, 6, h, CPoint(),
                                "宋体");
        m_form->OnDraw(dc);
    }
};

// Answers every prompt at once with a refusal, so a phase running unattended in a child process
// never waits for a user.
class NoPrompts : public CVor_PromptHandler
{
public:
    int MessageBox(const CString&, const CString&, UINT) override { return IDNO; }
    int Question(const CString&, const CString&, CString&) override { return IDCANCEL; }
    CString FileDialog(bool, const CString&, const CString&, const CString&, const CString&) override
    {
        return CString();
    }
};

constexpr int kPages = 200;
constexpr int kRows = 2000;

// The drawing of a row: a bent bar with its label, at three times a 180 x 48 cell.
QImage rowDrawing(int row)
{
    // The bar shifts by row % 200, so rows 0 and 200 get the same lines, but the labels 1000 and
    // 1200 still make every picture of the run different.
    CImageDC dc(540, 144, 96);
    CPen pen(PS_SOLID, 3, RGB(0, 255, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(20, 110);
    dc.LineTo(120 + row % 200, 110);
    dc.LineTo(200 + row % 200, 30);
    // The pen is declared after dc and so is destroyed first; it has to be deselected before that.
    dc.SelectObject(old);
    CString label;
    label.Format("%d", 1000 + row);
    dc.TextOut(150, 115, label);
    return dc.GetImage();
}

long long fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

// One phase; prints "<seconds> <bytes>".
int runPhase(const std::string& phase, const QString& dir)
{
    NoPrompts prompts;
    Vor_SetPromptHandler(&prompts);
    long long bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    if (phase == "pages") {
        BenchTable t(kPages * 16);
        for (int p = 1; p <= kPages; ++p) {
            int w = 0, h = 0, dpi = 0;
            Vor_PdfPageImageSize(t.getRealW(), t.getRealH(), w, h, dpi);
            CImageDC dc(w, h, dpi);
            dc.m_bPrinting = TRUE;
            dc.SetMapMode(MM_ANISOTROPIC);
            // 254 logical units map to dpi pixels, that is one inch, so a unit is 0.1 mm: at 300
            // dpi, 254 units cover 300 pixels.
            dc.SetWindowExt(254, 254);
            dc.SetViewportExt(dpi, dpi);
            t.setPageTo(p, 0);
            CRect r(1, 1, 100, 100);
            t.Draw(&dc, r);
            // Counts 3 bytes for each 4-byte pixel, the size as plain RGB. 200 A4 pages at 300 dpi
            // come to about 5.2 billion bytes, which is why the sum is a long long.
            bytes += dc.Image().sizeInBytes() / 4 * 3;
        }
    } else if (phase == "pdf") {
        BenchTable t(kPages * 16);
        const QString path = dir + QStringLiteral("/bench.pdf");
        if (NativeExportTablePdfToFile(&t, CString(QFile::encodeName(path).constData())) != 1)
            return 1;
        bytes = fileSize(path);
    } else if (phase == "drawings") {
        // Each picture is dropped as soon as its size is added, so the pictures don't pile up in
        // this phase's peak memory.
        for (int r = 0; r < kRows; ++r)
            bytes += rowDrawing(r).sizeInBytes();
    } else if (phase == "xlsx") {
        BenchTable t(kRows);
        CVor_XlsxSheetSpec s;
        s.name = "Bench";
        s.table = &t;
        s.drawingColumn = 2;
        // Data starts at row index 5, and the return value is the index of the last row written: r
        // = 1999 lands on 2004 = 4 + 2000. The drawings are made in here, so their cost is part of
        // the export time just as in the reference phase.
        s.rows = [](CVor_XlsxExport& x, lxw_worksheet* ws, int) {
            for (int r = 0; r < kRows; ++r) {
                CString label;
                label.Format("KL%d", r + 1);
                x.setRowPixels(ws, 5 + r, 56);
                x.writeText(ws, 5 + r, 0, label, VOR_XF_BODY);
                x.writeText(ws, 5 + r, 1, "HRB400 12", VOR_XF_BODY);
                x.writeText(ws, 5 + r, 2, "", VOR_XF_IMAGE);
                x.insertImage(ws, 5 + r, 2, rowDrawing(r), "Rebar detail drawing");
            }
            return 4 + kRows;
        };
        const QString path = dir + QStringLiteral("/bench.xlsx");
        if (Vor_WriteXlsx({s}, CString(QFile::encodeName(path).constData()), false) != 1)
            return 1;
        bytes = fileSize(path);
    } else {
        return 2;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f %lld\n", secs, bytes);
    Vor_SetPromptHandler(nullptr);
    return 0;
}

struct Result
{
    double secs = 0;
    long long bytes = 0;
    long rssKb = 0;
};

// Runs one phase in a child and collects its line and peak memory. When the pipe or the spawn
// fails, or the child prints nothing, secs and bytes stay 0.
Result spawnPhase(const char* self, const char* phase, const QString& dir)
{
    Result r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output becomes the write end of the pipe, so its printf reaches the
    // parent.
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    const QByteArray d = QFile::encodeName(dir);
    // Two arguments after the program name make argc 3, which is what main tests to act as a
    // child.
    char* argv[] = {const_cast<char*>(self), const_cast<char*>(phase), const_cast<char*>(d.constData()), nullptr};
    pid_t pid = 0;
    const int err = posix_spawn(&pid, self, &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its own write end, or the read loop below would never see end of file.
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        return r;
    }
    std::string out;
    char buf[256];
    // Reads until the child has closed its end, since the output may arrive in pieces.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    struct rusage ru;
    // wait4 reports the usage of this one child, so the peak of an earlier phase can't leak into
    // the figure.
    wait4(pid, &status, 0, &ru);
    std::sscanf(out.c_str(), "%lf %lld", &r.secs, &r.bytes);
    r.rssKb = ru.ru_maxrss;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QGuiApplication, which picks its platform plugin while being
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Comes after the application object because Qt sets the locale from the environment on Unix.
    // Parent and child both need the point as decimal sign for the seconds to survive printf and
    // sscanf.
    std::setlocale(LC_NUMERIC, "C");
    if (argc == 3)
        return runPhase(argv[1], QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    auto show = [](const char* name, const Result& r) {
        std::printf("  %-34s %8.2f s %12lld bytes %8.1f MB peak RSS\n", name, r.secs, r.bytes, r.rssKb / 1024.0);
    };
    const Result pages = spawnPhase(self.c_str(), "pages", dir.path());
    const Result pdf = spawnPhase(self.c_str(), "pdf", dir.path());
    std::printf("PDF of %d A4 pages at 300 dpi:\n", kPages);
    show("page images only (reference)", pages);
    show("PDF export", pdf);
    std::printf("  ratios PDF / images: time %.2f, peak RSS %.2f; file %.1f%% of the raw RGB pixels\n",
                pdf.secs / pages.secs, double(pdf.rssKb) / pages.rssKb, 100.0 * pdf.bytes / pages.bytes);

    const Result drawings = spawnPhase(self.c_str(), "drawings", dir.path());
    const Result xlsx = spawnPhase(self.c_str(), "xlsx", dir.path());
    std::printf("Workbook of %d rows, a 540 x 144 drawing each:\n", kRows);
    show("drawings only (reference)", drawings);
    show("workbook export", xlsx);
    std::printf("  ratios workbook / drawings: time %.2f, peak RSS %.2f; file %.1f%% of the raw drawings\n",
                xlsx.secs / drawings.secs, double(xlsx.rssKb) / drawings.rssKb, 100.0 * xlsx.bytes / drawings.bytes);
    return 0;
}
