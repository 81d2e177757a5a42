// Printing a table view to a PDF file through the printer: page ranges, copies in collated and
// uncollated order, the cover page, and the page shown before coming back.
#include "backends.h"
#include "testsupport.h"
#include "view_util.h"

#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
// The text of each page of a PDF file.
std::vector<QString> pdfPages(const QString& path, int pages)
{
    // Runs pdftotext once per page with the same first and last page; the final "-" sends the text
    // to standard output. p is the position in the file from 1, which differs from the printed
    // number when a range or a cover is printed.
    std::vector<QString> out;
    for (int p = 1; p <= pages; ++p) {
        QProcess proc;
        proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                                                  QString::number(p), path, QStringLiteral("-")});
        proc.waitForFinished(30000);
        out.push_back(QString::fromUtf8(proc.readAllStandardOutput()));
    }
    return out;
}

// Output that isn't a number, including none at all when qpdf doesn't run, gives 0, so a failure
// shows up as a wrong count.
int pdfPageCount(const QString& path)
{
    QProcess proc;
    proc.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path});
    proc.waitForFinished(30000);
    return QString::fromUtf8(proc.readAllStandardOutput()).trimmed().toInt();
}

bool qpdfCheck(const QString& path)
{
    QProcess proc;
    proc.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    proc.waitForFinished(30000);
    // The exit code means something only after a normal exit. qpdf also returns a nonzero code for
    // mere warnings, so these count as a failure too.
    return proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
}

// The page number a printed page carries ("第 n 页").
int pageNumberOf(const QString& text)
{
    const qsizetype at = text.indexOf(QStringLiteral(u"第"));
    if (at < 0)
        return -1;
    // For "第 12 页" the rest is "12 页"; the loop builds 1, then 12, and stops at the space. Without
    // a digit after the sign i stays 0 and the result is -1.
    const QString rest = text.mid(at + 1).trimmed();
    int n = 0;
    qsizetype i = 0;
    while (i < rest.size() && rest.at(i).isDigit())
        n = n * 10 + rest.at(i++).digitValue();
    return i ? n : -1;
}

// Stands in for the user at the print dialog: the fields are the answers, seen is what the dialog
// offered. The hook holds a pointer to this object, so it must stay in place while installed; the
// destructor removes the hook.
struct PrintAnswer
{
    QString file;
    bool collate = true;
    int copies = 1;
    int from = 0, to = 0; // 0: all pages
    PRINTDLG seen;
    bool cancel = false;
    ~PrintAnswer() { CPrintDialog::SetHook(nullptr); }
    void install()
    {
        CPrintDialog::SetHook([this](CPrintDialog& d) -> INT_PTR {
            // Copied before anything is changed, so the tests can check the offered values even
            // when the answer is Cancel.
            seen = d.m_pd;
            if (cancel)
                return IDCANCEL;
            d.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
            d.GetPrinter()->setOutputFileName(file);
            d.m_pd.nCopies = WORD(copies);
            // Both flags are cleared first, so defaults set by the view can't mix with the answer.
            // With from at 0 PD_PAGENUMS stays off, which means all pages.
            d.m_pd.Flags &= ~DWORD(PD_COLLATE | PD_PAGENUMS);
            if (collate)
                d.m_pd.Flags |= PD_COLLATE;
            if (from) {
                d.m_pd.Flags |= PD_PAGENUMS;
                d.m_pd.nFromPage = WORD(from);
                d.m_pd.nToPage = WORD(to);
            }
            return IDOK;
        });
    }
};
} // namespace

TEST(TablePrint, CopiesInCollatedAndUncollatedOrder)
{
    ViewFixture f(40);
    // Shows page 2 before printing, so that both the offered start page and the return to it can
    // be told from page 1.
    f.table.setPageTo(2, 1);
    ASSERT_EQ(f.table.resetPages(), 3);
    const QString dir = korvo_test::freshDir("print");
    struct Case
    {
        bool collate;
        std::vector<int> order;
    };
    // Two copies of three pages: collated repeats the whole set, uncollated repeats each page.
    const Case cases[] = {{true, {1, 2, 3, 1, 2, 3}}, {false, {1, 1, 2, 2, 3, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collate);
        PrintAnswer answer;
        answer.file = dir + (c.collate ? QStringLiteral("/collated.pdf") : QStringLiteral("/uncollated.pdf"));
        answer.collate = c.collate;
        answer.copies = 2;
        answer.install();
        // Sent as a menu command, so the routing to the print handler is covered too; the next
        // test calls OnFilePrint() directly.
        f.view.SendMessage(WM_COMMAND, ID_FILE_PRINT);
        // The dialog offered pages 1 to 3, from and to the current page.
        EXPECT_EQ(answer.seen.nMinPage, 1);
        EXPECT_EQ(answer.seen.nMaxPage, 3);
        EXPECT_EQ(answer.seen.nFromPage, 2);
        EXPECT_TRUE(answer.seen.Flags & PD_NOSELECTION);
        ASSERT_TRUE(qpdfCheck(answer.file));
        ASSERT_EQ(pdfPageCount(answer.file), 6);
        const auto pages = pdfPages(answer.file, 6);
        std::vector<int> order;
        for (const QString& p : pages) {
            EXPECT_TRUE(p.contains(QStringLiteral(u"钢筋配料单"))) << p.toStdString();
            order.push_back(pageNumberOf(p));
        }
        EXPECT_EQ(order, c.order);
        // The page shown before comes back.
        EXPECT_EQ(f.table.getCurPage(), 2);
    }
}

TEST(TablePrint, RangeCoverAndCancel)
{
    ViewFixture f(40);
    const QString dir = korvo_test::freshDir("printrange");
    {
        PrintAnswer answer;
        answer.file = dir + QStringLiteral("/range.pdf");
        answer.from = 2;
        answer.to = 3;
        answer.install();
        f.view.OnFilePrint();
        // ASSERT, because the page texts are indexed right after it.
        ASSERT_EQ(pdfPageCount(answer.file), 2);
        const auto pages = pdfPages(answer.file, 2);
        EXPECT_EQ(pageNumberOf(pages[0]), 2);
        EXPECT_EQ(pageNumberOf(pages[1]), 3);
    }
    {
        // With a cover "all" starts at the cover, page 0.
        f.table.setFengmian(1);
        f.table.initTableCover();
        PrintAnswer answer;
        answer.file = dir + QStringLiteral("/cover.pdf");
        answer.install();
        f.view.OnFilePrint();
        EXPECT_EQ(answer.seen.nMinPage, 0);
        ASSERT_TRUE(qpdfCheck(answer.file));
        // The cover plus the three pages of the table.
        EXPECT_EQ(pdfPageCount(answer.file), 4);
        const auto pages = pdfPages(answer.file, 4);
        // The cover is the first page of the file, so the second one carries the number 1.
        EXPECT_EQ(pageNumberOf(pages[1]), 1);
        // Takes the cover off again, as the table is shared with the blocks below.
        f.table.setFengmian(0);
    }
    {
        // A landscape table prints on landscape pages.
        f.table.m_orientation = 2;
        PrintAnswer answer;
        answer.file = dir + QStringLiteral("/landscape.pdf");
        answer.from = answer.to = 1;
        answer.install();
        f.view.OnFilePrint();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {answer.file});
        info.waitForFinished(30000);
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        const qsizetype at = out.indexOf(QStringLiteral("Page size:"));
        ASSERT_GE(at, 0) << out.toStdString();
        // Skips the ten characters of "Page size:". A rest such as "842 x 595 pts" splits into
        // width at 0, "x" at 1 and height at 2, so landscape means the first is larger than the
        // third.
        const QStringList size = out.mid(at + 10).trimmed().split(QLatin1Char(' '));
        ASSERT_GE(size.size(), 3);
        EXPECT_GT(size[0].toDouble(), size[2].toDouble());
        f.table.m_orientation = 1;
    }
    {
        // Cancel prints nothing and changes nothing.
        PrintAnswer answer;
        answer.file = dir + QStringLiteral("/cancel.pdf");
        answer.cancel = true;
        answer.install();
        // Page 3 is neither the first page nor one printed above, so an unwanted page change would
        // be noticed.
        f.table.setPageTo(3, 1);
        f.view.OnFilePrint();
        EXPECT_FALSE(QFile::exists(answer.file));
        EXPECT_EQ(f.table.getCurPage(), 3);
    }
}

TEST(TablePrint, PreviewPathDrawsTheAskedPageInTenthsOfAMillimetre)
{
    ViewFixture f(40);
    f.table.setPageTo(1, 1);
    CPrintInfo info;
    // Accepts without touching anything, so info keeps the range the view itself prepared.
    CPrintDialog::SetHook([](CPrintDialog&) -> INT_PTR { return IDOK; });
    ASSERT_TRUE(f.view.OnPreparePrinting(&info));
    CPrintDialog::SetHook(nullptr);
    EXPECT_EQ(info.GetMinPage(), 1u);
    EXPECT_EQ(info.GetMaxPage(), UINT(f.table.getPages()));
    EXPECT_EQ(info.GetFromPage(), 1u);
    // Asks for a page other than the one on show, to prove that OnPrint() follows info and not the
    // current page.
    info.m_nCurPage = 3;
    CRecordDC dc(600.0, 4960, 7016);
    dc.SetPrinting(TRUE);
    f.view.OnPrint(&dc, &info);
    // OnPrint() leaves the table on the page it drew; it is OnFilePrint() that goes back to the
    // earlier one.
    EXPECT_EQ(f.table.getCurPage(), 3);
    EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
    // 254 tenths of a millimetre are 25.4 mm, one inch, and map to the 600 dots per inch of the
    // device. One logical unit is thus 0.1 mm, and 4960 dots are about 2100 units.
    EXPECT_EQ(dc.GetWindowExt(), CSize(254, 254));
    EXPECT_EQ(dc.GetViewportExt(), CSize(600, 600));
    EXPECT_FALSE(dc.RecordsOf({"TextOut"}).empty());
    // A cancelled dialog cancels the preparation.
    CPrintDialog::SetHook([](CPrintDialog&) -> INT_PTR { return IDCANCEL; });
    CPrintInfo again;
    // FALSE tells the caller not to go on to printing.
    EXPECT_FALSE(f.view.OnPreparePrinting(&again));
    CPrintDialog::SetHook(nullptr);
}
