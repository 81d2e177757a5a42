// Draws page 1 and page 1000 of a 20 000-line table and page 1 of a 200-line table through the
// recording context, and prints the times per page and their ratios. Turning to and drawing a page
// should cost the same whatever the page and the size of the table (ratios near 1).
#include "backends.h"
#include "tablebase.h"

#include <QGuiApplication>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>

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
    explicit BenchTable(int lines)
    {
        m_paper = 9;
        m_marginTop = m_marginBottom = 15;
        m_marginLeft = 20;
        m_marginRight = 15;
        m_rowHigh = 10;
        m_titleRowHigh = 12;
        m_titleTxtHigh = 4;
        m_fixedRows = 1; // 16 rows: 1250 pages of 20 000 lines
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

double timePage(BenchTable& t, int page, int repeats)
{
    CRecordDC dc(96, 800, 1100);
    CRect client(0, 0, 800, 1100);
    t.setPageTo(page, 1);
    t.Draw(&dc, client); // warm up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
        dc.ClearRecords();
        t.setPageTo(page, 1);
        t.Draw(&dc, client);
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / repeats;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    BenchTable small(200), large(20000);
    large.setPageTo(1, 1);
    std::printf("rows per page %d, pages %d (small table %d pages)\n", large.getRowNum(), large.getPages(),
                small.resetPages());
    // Interleave the runs so that a warmer cache favours none of them.
    double smallPage1 = 0, largePage1 = 0, largePage1000 = 0;
    for (int round = 0; round < 3; ++round) {
        smallPage1 += timePage(small, 1, repeats);
        largePage1 += timePage(large, 1, repeats);
        largePage1000 += timePage(large, 1000, repeats);
    }
    smallPage1 /= 3;
    largePage1 /= 3;
    largePage1000 /= 3;
    std::printf("draw page 1 of 200 lines:       %8.1f us\n", smallPage1);
    std::printf("draw page 1 of 20000 lines:     %8.1f us\n", largePage1);
    std::printf("draw page 1000 of 20000 lines:  %8.1f us\n", largePage1000);
    std::printf("ratio page 1000 / page 1 (20000 lines): %.2f\n", largePage1000 / largePage1);
    std::printf("ratio 20000 lines / 200 lines (page 1): %.2f\n", largePage1 / smallPage1);
    return 0;
}
