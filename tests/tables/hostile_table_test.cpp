// Tables and templates read from files that claim what no real list has: the page stays what the
// page holds, and every page computation stays defined (the suite runs under
// UndefinedBehaviorSanitizer, which stops at the first fault).
#include "faketable.h"
#include "process/processtable.h"
#include "processsteel.h"
#include "quantity/sltable.h"
#include "setuptable.h"
#include "tabletest_util.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

namespace {
// Tests pass a folder name of their own, so the files of one do not mix with those of another.
CString tempFile(const char* dir, const char* name)
{
    return CString(korvo_test::freshDir(dir).toUtf8().constData()) + "/" + name;
}
} // namespace

TEST(HostileTable, ALineClaimingMillionsOfRowsDrawsOnePage)
{
    const CString path = tempFile("hostile-rows", "rows.pld");
    {
        CFakeTable t;
        // The row count is 2^24 - 2.
        t.addLine(new CFakeLine("huge", 16777214));
        t.addLines(3);
        ASSERT_EQ(t.SaveFile(path), 1);
    }
    CFakeTable t;
    ASSERT_EQ(t.OpenFile(path), 1);
    // Loading keeps the claimed row count as it is, so it is up to paging and drawing to stay
    // within one page.
    ASSERT_EQ(t.line(0)->getRows(), 16777214);
    // The tall line has a page of its own, which it fills: the caption row and the line, and no row
    // below the page.
    ASSERT_EQ(t.resetPages(), 3);
    CRecordDC dc(96, 800, 1100);
    CRect client(0, 0, 800, 1100);
    // Grid rows for each page, the caption row counted first. Page 1 has its sixteen rows and no
    // line, as the tall one does not fit beside anything and moves to page 2. Page 3 takes the
    // three short lines and thirteen blank rows, again sixteen in all.
    const int rows[] = {1 + 16, 1 + 1, 1 + 3 + 13};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        t.setPageTo(page, 1);
        // Without this the limit on records below would count the earlier pages too.
        dc.ClearRecords();
        t.Draw(&dc, client);
        EXPECT_EQ(t.getForm()->GetRowCount(), rows[page - 1]);
        // A loose limit: a draw that went through the claimed rows one by one would pass it by
        // far.
        EXPECT_LT(dc.Records().size(), 2000u);
    }
}

TEST(HostileTable, TemplateValuesBeyondAnyPageAreBroughtInsideTheirBounds)
{
    // Each case puts one extreme value into a template through set, and check tells what must be
    // left of it after a save and a load. Too large a value comes down to the upper bound, and the
    // left margin of INT_MIN comes up to the negative one. Some cases set a second field that goes
    // with the first, such as the gutter's position or the custom paper number.
    const struct
    {
        const char* what;
        std::function<void(CVor_Template&)> set;
        std::function<bool(const CVor_Template&)> check;
    } cases[] = {
        {"top margin 2^30", [](CVor_Template& t) { t.m_marginTop = 1 << 30; },
         [](const CVor_Template& t) { return t.m_marginTop == VOR_TEMPLATE_MAX_MM; }},
        {"left margin INT_MIN", [](CVor_Template& t) { t.m_marginLeft = INT_MIN; },
         [](const CVor_Template& t) { return t.m_marginLeft == -VOR_TEMPLATE_MAX_MM; }},
        {"gutter at the top", [](CVor_Template& t) { t.m_gutter = INT_MAX; t.m_gutterPos = 1; },
         [](const CVor_Template& t) { return t.m_gutter == VOR_TEMPLATE_MAX_MM; }},
        {"custom paper", [](CVor_Template& t) { t.m_paper = 5; t.m_customW = INT_MAX; t.m_customH = INT_MAX; },
         [](const CVor_Template& t) { return t.m_customW == VOR_TEMPLATE_MAX_MM; }},
        {"title text height", [](CVor_Template& t) { t.m_txtHigh[VOR_FIELD_TITLE] = INT_MAX; },
         [](const CVor_Template& t) { return t.m_txtHigh[VOR_FIELD_TITLE] == VOR_TEMPLATE_MAX_01MM; }},
        {"fixed rows", [](CVor_Template& t) { t.m_rowNum = INT_MAX; },
         [](const CVor_Template& t) { return t.m_rowNum == VOR_TEMPLATE_MAX_ROWS; }},
        {"row height", [](CVor_Template& t) { t.m_fixedRows = 0; t.m_rowHigh = INT_MIN; t.m_titleRowHigh = INT_MAX; },
         [](const CVor_Template& t) { return t.m_titleRowHigh == VOR_TEMPLATE_MAX_MM; }},
        {"column width", [](CVor_Template& t) { t.m_widths[0] = INT_MAX; },
         [](const CVor_Template& t) { return t.m_widths[0] == VOR_TEMPLATE_MAX_WIDTH; }},
        {"summary rows", [](CVor_Template& t) { t.m_pageSummary = 1; t.m_pageSummaryRows = INT_MAX; },
         [](const CVor_Template& t) { return t.m_pageSummaryRows == VOR_TEMPLATE_MAX_ROWS; }},
        {"border", [](CVor_Template& t) { t.m_outerBorder = 1e300; },
         [](const CVor_Template& t) { return t.m_outerBorder == 4.0; }},
    };
    const CString path = tempFile("hostile-template", "form.tpl");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeTable source;
        // Gives the head and the foot a text, so that they have something to lay out when the page
        // is computed and drawn.
        source.m_varHead1.m_text = "工程";
        source.m_varFootRight.m_text = "审核";
        c.set(source);
        ASSERT_EQ(source.saveTemplateFile(path), 1);
        CFakeTable t;
        t.addLines(3);
        ASSERT_EQ(t.loadTemplateFromFile(path), 1);
        // Looks at the table that was loaded and not at the source, so it does not matter whether
        // saving or loading brings the value inside.
        EXPECT_TRUE(c.check(t));
        int footer = 0, gap = 0;
        const CRect grid = t.getGridPageRect(&footer, &gap);
        // The limits from here on are upper bounds and not exact results, because each case leads
        // to a different layout.
        EXPECT_LE(std::abs(grid.top), 1000000);
        EXPECT_LE(t.pageRowNum(), 10 * VOR_TEMPLATE_MAX_MM);
        t.firstPage();
        // The page is drawn both as on a screen and as on a printer.
        for (bool printing : {false, true}) {
            CRecordDC dc(96, 800, 1100);
            dc.SetPrinting(printing);
            CRect client(0, 0, 800, 1100);
            t.Draw(&dc, client);
            // One caption row, the fixed rows and the summary rows at up to VOR_TEMPLATE_MAX_ROWS
            // each, and the three lines.
            EXPECT_LE(t.getForm()->GetRowCount(), 1 + 2 * VOR_TEMPLATE_MAX_ROWS + 3);
        }
    }
}

// Reading a damaged table file answers 0 and leaves the open table as it was: page values, columns
// and lines.
TEST(HostileTable, ADamagedTableFileLeavesTheOpenTableWhole)
{
    const CString path = tempFile("hostile-open", "table.pld");
    {
        // Differs from a new CFakeTable in its top margin (40 against 15), its line count and its
        // labels, so anything taken over from the file would show in the checks below.
        CFakeTable other;
        other.m_marginTop = 40;
        other.addLines(5, "N");
        ASSERT_EQ(other.SaveFile(path), 1);
    }
    QByteArray good;
    {
        QFile f(QString::fromUtf8(path.GetString()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    // The column count: the int 3 before the first caption ("编号", 4 bytes).
    const QByteArray countAndCaption = QByteArray("\x03\x00\x00\x00\x04", 5) + QByteArray("编号");
    const qsizetype at = good.indexOf(countAndCaption);
    ASSERT_GT(at, 0);
    QByteArray hugeColumns = good;
    // Overwrites the four bytes of the count in place, lowest byte first, which gives 2147483647.
    // The length and the rest of the file stay the same, so only the count is wrong.
    hugeColumns.replace(at, 4, QByteArray("\xff\xff\xff\x7f", 4));
    // The damage sits at different depths: the first cut loses only the end of the last line,
    // after the template part and earlier lines are readable, and the second stops in the middle
    // of the column count.
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut by 3 bytes", good.left(good.size() - 3)},
        {"cut in the template part", good.left(at + 2)},
        {"column count 2^31-1", hugeColumns},
        {"zero bytes", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(QString::fromUtf8(path.GetString()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        CFakeTable open;
        open.addLines(2, "O");
        EXPECT_EQ(open.OpenFile(path), 0);
        // A new table supplies the values the constructor sets, which the open table must still
        // have after the refused read.
        const CFakeTable untouched;
        EXPECT_EQ(open.m_marginTop, untouched.m_marginTop);
        EXPECT_EQ(open.m_marginLeft, untouched.m_marginLeft);
        EXPECT_EQ(open.m_columnNum, 3);
        EXPECT_EQ(open.m_widths.GetSize(), 3);
        ASSERT_EQ(open.getLines().size(), 2u);
        // The label shows that the two lines are the table's own and not two of the file's "N"
        // lines.
        EXPECT_EQ(open.line(1)->m_label, CString("O2"));
    }
}

// Processing and quantity lists keep the bar list's limits: a file over the byte limit is not read,
// a body of more lines than the limit is damaged, and a save past either is refused with the old
// file kept and no temporary file left.
TEST(HostileTable, ProcessingAndQuantityListsKeepTheBarListLimits)
{
    // What differs between the two lists: the file name, how to build a table with a given number
    // of lines, and the function that reads the same format from memory.
    struct Kind
    {
        const char* name;
        std::function<std::unique_ptr<CVor_TableBase>(int lines)> make;
        std::function<int(const QByteArray&)> readBytes;
    };
    const Kind kinds[] = {
        {"list.jgd",
         [](int lines) {
             auto t = std::make_unique<CVor_ProcessTable>();
             for (int i = 0; i < lines; ++i) {
                 CVor_ProcessSteel bar;
                 bar.setSteel(3, 16.0f, 0);
                 // Numbers the bars 2, 3, 4 and so on, so no two bars in a list are equal.
                 bar.setNum(2 + i);
                 t->Add(&bar);
             }
             return std::unique_ptr<CVor_TableBase>(std::move(t));
         },
         [](const QByteArray& b) { return Vor_ReadProcessTableBytes(b); }},
        {"list.ylb",
         [](int lines) {
             auto t = std::make_unique<CVor_SLTable>();
             for (int i = 0; i < lines; ++i) {
                 CVor_Steel bar;
                 bar.setSteel(3, 16.0f, 0);
                 bar.setNum(2 + i);
                 t->Add(&bar);
             }
             return std::unique_ptr<CVor_TableBase>(std::move(t));
         },
         [](const QByteArray& b) { return Vor_ReadSLTableBytes(b); }},
    };
    const QString dir = korvo_test::freshDir("hostile-limits");
    auto bytesOf = [](const CString& path) {
        QFile f(QString::fromUtf8(path.GetString()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const CString three = CString(QFile::encodeName(dir + QStringLiteral("/3.") + QString::fromUtf8(k.name)).constData());
        const CString four = CString(QFile::encodeName(dir + QStringLiteral("/4.") + QString::fromUtf8(k.name)).constData());
        // Both files are written while the normal limits still hold; under the lowered ones the
        // save of four lines would be refused.
        ASSERT_EQ(k.make(3)->SaveFile(three), 1);
        ASSERT_EQ(k.make(4)->SaveFile(four), 1);
        const QByteArray threeBytes = bytesOf(three), fourBytes = bytesOf(four);

        // The bar list's limits, lowered: three lines, then the size of the three-line file less one.
        const CVor_SetupFileLimits old = Vor_SetupFileLimits();
        // Each case starts from the old limits and lowers just one of them, so a refusal can be
        // put down to that one.
        CVor_SetupFileLimits lines = old;
        lines.maxLines = 3;
        CVor_SetupFileLimits bytes = old;
        // One byte less than the three-line file takes, so even that file is over the limit.
        bytes.maxBytes = (unsigned long long)threeBytes.size() - 1;
        struct Case
        {
            const char* what;
            CVor_SetupFileLimits limits;
            bool threeOpens;
        };
        const Case cases[] = {{"three lines", lines, true}, {"fewer bytes than three lines take", bytes, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The limits hold for the whole process and are put back at the end of the loop body.
            // Only EXPECT checks stand in between, since a failing ASSERT would return at once and
            // leave the lowered limits to later tests.
            Vor_SetSetupFileLimits(c.limits);
            EXPECT_EQ(k.make(0)->OpenFile(three), c.threeOpens ? 1 : 0);
            // Reading from memory must give the same answer as opening the file.
            EXPECT_EQ(k.readBytes(threeBytes), c.threeOpens ? 1 : 0);
            // Starts with one line, so that a read which cleared the table or added some lines
            // before failing would change the count.
            std::unique_ptr<CVor_TableBase> open = k.make(1);
            EXPECT_EQ(open->OpenFile(four), 0);
            EXPECT_EQ(open->getLines().size(), 1u) << "a refused file changes nothing";
            EXPECT_EQ(k.readBytes(fourBytes), 0);
            // The save of four lines is refused and leaves the three-line file as it was.
            EXPECT_EQ(k.make(4)->SaveFile(three), 0);
            // Comparing all bytes also catches a save that wrote part of the file before it was
            // refused.
            EXPECT_EQ(bytesOf(three), threeBytes);
            Vor_SetSetupFileLimits(old);
        }
        // With the old limits back the four-line file opens, so the refusals above came from the
        // limits and not from the file.
        EXPECT_EQ(k.make(0)->OpenFile(four), 1);
    }
    // Two files for each of the two lists. Hidden files are counted too, so a temporary file whose
    // name starts with a dot would be noticed.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 4) << "no temporary file left";
}
