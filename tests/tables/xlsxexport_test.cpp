// The workbook exports: the spreadsheet export of any table over the worksheet interface (the
// recording sheet and the xlsx sheet), and the native workbook frame read back from its file.
#include "codec.h"
#include "exportcommon.h"
#include "faketable.h"
#include "promptrecorder.h"
#include "tableexcel.h"
#include "tabletest_util.h"
#include "testsupport.h"
#include "worksheet.h"
#include "xlsxexport.h"
#include "xlsxread.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <xlsxwriter.h>

#include <gtest/gtest.h>

namespace {

CString local(const QString& p)
{
    return Vor_FromQString(p);
}

// readBook takes a path as bytes in the file system's encoding, while the exports take a CString,
// hence two conversions of the same path.
std::string localStd(const QString& p)
{
    return QFile::encodeName(p).toStdString();
}

// Hidden files are listed too, so a temporary file with a leading dot that an export left behind
// would be noticed.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The fake table as another table type, with an optional fill of its own.
class TypedTable : public CFakeTable
{
public:
    // Only the labels (m_text) are set. The values (m_formula) stay empty until a test fills them,
    // which lets the tests see how an empty head line is written.
    explicit TypedTable(unsigned type) : m_kind(type)
    {
        m_varHead1.m_text = "工程名称";
        m_varHead2.m_text = "施工部位";
        m_varHead3.m_text = "日期";
    }
    unsigned getTableType() override { return m_kind; }
    int fillExcel(CVor_Worksheet* sheet) override
    {
        // With no fill set the fake table's own rows are used, so a test needs a lambda only when
        // it cares about the cells.
        if (!fill)
            return CFakeTable::fillExcel(sheet);
        return fill(sheet);
    }
    std::function<int(CVor_Worksheet*)> fill;

private:
    unsigned m_kind;
};

// An opener that notes what it was asked to open.
struct OpenRecorder
{
    QStringList opened;
    bool answer = true;
    OpenRecorder()
    {
        // The lambda holds this, so the object must stay where it was built, and the destructor
        // has to take the opener out again. Two recorders should not overlap: the first to go
        // removes the opener of the other as well.
        Vor_SetExportOpener([this](const QString& p) {
            opened << p;
            return answer;
        });
    }
    ~OpenRecorder() { Vor_SetExportOpener(nullptr); }
};

// Two drawings of one size differ only by colour, so the caller decides with it whether the export
// sees equal pictures or distinct ones.
QImage drawing(int w, int h, QColor colour)
{
    QImage im(w, h, QImage::Format_RGB32);
    im.fill(Qt::white);
    QPainter p(&im);
    p.setPen(QPen(colour, 6));
    p.drawLine(10, h / 2, w - 10, h / 2);
    return im;
}

} // namespace

TEST(ExcelExport, QuantitySummaryOnTheRecordingSheetWritesTheTitleBlockOnly)
{
    TypedTable t(VOR_TABLE_SL_SUMMARY);
    t.m_varTitle.m_formula = "钢筋用量汇总表";
    CString sheetName, file;
    char last = 0;
    ASSERT_TRUE(Vor_ExcelTemplateOf(t.getTableType(), sheetName, file, last));
    EXPECT_EQ(sheetName, CString("钢筋用量汇总表"));
    EXPECT_EQ(file, CString("ylb.xlt"));
    EXPECT_EQ(last, 'F');

    CVor_RecordSheet sheet(sheetName);
    // Preset puts text into the sheet as a template would and leaves no record, so A2 must be
    // absent from the list below.
    sheet.Preset(2, 1, "工程名称：（模板）");
    Vor_FillExcelSheet(t, sheet, last);
    // Compared in order, so a moved call fails as well as a missing one. The border starts at
    // caption row 5 and ends in column F, the letter Vor_ExcelTemplateOf returned.
    const std::vector<std::string> want = {
        u8"Put(A1,\"钢筋用量汇总表\")", u8"Put(A3,\"施工部位：\")", u8"Put(A4,\"日期：\")",
        "Borders(A5:F6,1)",           "Select(A6:A6)",             "ActivateCell(A6)",
        "Activate",
    };
    EXPECT_EQ(sheet.Records(), want);
    EXPECT_EQ(sheet.GetValue(2, 1), CString("工程名称：（模板）")); // an empty project name leaves A2 alone

    t.m_varHead1.m_formula = "工程A";
    CVor_RecordSheet again(sheetName);
    Vor_FillExcelSheet(t, again, last);
    EXPECT_EQ(again.GetValue(2, 1), CString("工程名称：工程A"));
}

TEST(ExcelExport, TemplateTableAndTypesWithoutATemplate)
{
    struct Case
    {
        unsigned type;
        const char* sheet;
        char last;
    } cases[] = {{1, "配料单", 'K'}, {2, "加工明细单", 'I'}, {3, "钢筋用量明细表", 'J'}, {20, "加工汇总单", 'H'},
                 {31, "钢筋用量汇总表", 'F'}, {32, "钢筋接头汇总表", 'F'}, {0, "", 0}, {6, "", 0}, {21, "", 0}};
    for (const Case& c : cases) {
        CString sheet, file;
        // A last column of 0 in the cases marks types without a template. Starting from 'x' shows
        // that a refusal also sets the letter, to 0, and does not leave the caller's value.
        char last = 'x';
        EXPECT_EQ(Vor_ExcelTemplateOf(c.type, sheet, file, last), c.last != 0) << c.type;
        EXPECT_EQ(sheet, CString(c.sheet)) << c.type;
        EXPECT_EQ(last, c.last) << c.type;
    }

    const QString dir = korvo_test::freshDir("excel_refused");
    for (unsigned type : {VOR_TABLE_LIAOPAI, VOR_TABLE_BASE}) {
        TypedTable t(type);
        PromptRecorder rec;
        EXPECT_EQ(Vor_ExportTableExcel(&t, local(dir + QStringLiteral("/t.xlsx"))), 0);
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(rec.prompts()[0].text, CString(VOR_EXCEL_NO_TEMPLATE));
    }
    EXPECT_TRUE(filesIn(dir).isEmpty());
}

TEST(ExcelExport, WritesTheFilledSheetAndOpensIt)
{
    const QString dir = korvo_test::freshDir("excel_write");
    TypedTable t(VOR_TABLE_PROCESS_LIST);
    t.m_varTitle.m_formula = "钢筋加工单";
    t.m_varHead1.m_formula = "工程A";
    // Two cells are filled before the bad picture, so the failure comes with work under way. Even
    // then no file may appear, and the user sees the text of the failed call.
    t.fill = [](CVor_Worksheet* s) {
        s->Cells().PutItem(6, 1, "1");
        s->Cells().PutItem(7, 2, "HRB400 Φ12");
        CVor_ExcelRange c = s->Range("C6");
        c.Select();
        s->InsertPicture(Vor_PngAt96Dpi(QByteArray()), 0, 0, "x"); // not a picture: refused below
        return 2;
    };
    {
        // A refused call is the automation error: reported, nothing written.
        PromptRecorder rec;
        OpenRecorder open;
        EXPECT_EQ(Vor_ExportTableExcel(&t, local(dir + QStringLiteral("/bad"))), 0);
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(rec.prompts()[0].text, CString("no picture"));
        EXPECT_TRUE(open.opened.isEmpty());
        EXPECT_TRUE(filesIn(dir).isEmpty());
    }
    t.fill = [](CVor_Worksheet* s) {
        s->Cells().PutItem(6, 1, "1");
        s->Cells().PutItem(7, 2, "HRB400 Φ12");
        return 2;
    };
    PromptRecorder rec;
    OpenRecorder open;
    const QString path = dir + QStringLiteral("/加工.xlsx");
    // The name is passed without an extension; the file opened and listed below has .xlsx added.
    ASSERT_EQ(Vor_ExportTableExcel(&t, local(dir + QStringLiteral("/加工"))), 1);
    // Unlike Vor_WriteXlsx with its dialog, this export asks nothing on success and opens the file
    // at once.
    EXPECT_TRUE(rec.prompts().empty());
    EXPECT_EQ(open.opened, QStringList{path});
    const xlsxtest::Book book = xlsxtest::readBook(localStd(path));
    ASSERT_TRUE(book.ok);
    ASSERT_EQ(book.sheets.size(), 1u);
    const xlsxtest::Sheet& s = book.sheets[0];
    EXPECT_EQ(s.name, u8"加工汇总单");
    EXPECT_EQ(s.cells.at("A1"), u8"钢筋加工单");
    EXPECT_EQ(s.cells.at("A2"), u8"工程名称：工程A");
    EXPECT_EQ(s.cells.at("A4"), u8"日期：");
    EXPECT_EQ(s.cells.at("A5"), u8"编号"); // the template's caption row
    EXPECT_EQ(s.cells.at("B7"), u8"HRB400 Φ12");
    // H7 holds no value and is in the file only for its format, so finding it but no I7 shows how
    // far the border reaches.
    EXPECT_TRUE(s.cells.count("H7")); // bordered to the last column and row
    EXPECT_FALSE(s.cells.count("I7"));
    EXPECT_EQ(s.merges, std::vector<std::string>{"A1:H1"});
    EXPECT_EQ(s.fitWidth, 1); // printed one page wide
    EXPECT_EQ(s.fitHeight, 0);
    EXPECT_EQ(s.activeCell, "A6");
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("加工.xlsx")});
}

TEST(ExcelExport, ASpreadsheetThatCannotStartIsAFailureNotAnExit)
{
    const QString dir = korvo_test::freshDir("excel_nostart");
    const QByteArray old = qgetenv("TMPDIR");
    // A temporary folder under a plain file cannot be made, whoever runs the test.
    tabletest::writeFile(local(dir + QStringLiteral("/file")), "x");
    qputenv("TMPDIR", QFile::encodeName(dir + QStringLiteral("/file")));
    TypedTable t(VOR_TABLE_SL_SUMMARY);
    PromptRecorder rec;
    OpenRecorder open;
    const int r = Vor_ExportTableExcel(&t, local(dir + QStringLiteral("/s.xlsx")));
    // Restored before the first check, because ASSERT_EQ leaves the test at once and later tests
    // would inherit a temporary folder that cannot be made.
    qputenv("TMPDIR", old);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, CString(VOR_EXCEL_START_FAILED));
    EXPECT_EQ(rec.prompts()[0].type, MB_OK);
    EXPECT_TRUE(open.opened.isEmpty());
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("file")});
}

namespace {

// Two sheets of the fake table: rows of labels, a drawing per row (two equal, one not), a
// specification with a grade code.
std::vector<CVor_XlsxSheetSpec> fakeSheets(CFakeTable& t, CFakeTable& second, int rows)
{
    // The specs hold plain pointers to the tables, which must therefore outlive the export call.
    CVor_XlsxSheetSpec a;
    a.name = "钢筋配料单";
    a.table = &t;
    a.drawingColumn = 2;
    a.landscape = true;
    a.captionHeight = 72;
    a.firstColumnWidth = 145;
    // The row count is captured by value because the callback runs after this function has
    // returned. It gives back the 0-based index of the last row written: three rows from index 5
    // give 7, which is sheet row 8 and the end of the filter A5:C8. With no rows it gives 4, the
    // caption row.
    a.rows = [rows](CVor_XlsxExport& x, lxw_worksheet* ws, int columns) {
        EXPECT_EQ(columns, 3);
        int row = 5;
        for (int i = 0; i < rows; ++i, ++row) {
            x.setRowPixels(ws, row, 56);
            x.writeText(ws, row, 0, CString(std::to_string(i + 1).c_str()), VOR_XF_BODY);
            x.writeText(ws, row, 1, "%%C12\r\n二行", VOR_XF_LEFT);
            x.writeText(ws, row, 2, "", VOR_XF_IMAGE);
            // Drawn at 540 by 144 pixels and shown at 180 by 48. Only the third is red, so three
            // rows need just two different pictures.
            x.insertImage(ws, row, 2, drawing(540, 144, i == 2 ? Qt::red : Qt::green), "Rebar detail drawing");
        }
        return row - 1;
    };
    CVor_XlsxSheetSpec b;
    b.name = "规格排序";
    b.table = &second;
    // columns replaces the table's own three, and with no rows callback the sheet gets its frame
    // only.
    b.columns = 5;
    return {a, b};
}

} // namespace

TEST(XlsxExport, TheWorkbookFrameReadBack)
{
    const QString dir = korvo_test::freshDir("xlsx_frame");
    const QString path = dir + QStringLiteral("/book.xlsx");
    CFakeTable t, second;
    t.m_varHead1.m_text = "工程名称";
    t.m_varHead1.m_formula = "工程A";
    t.m_varHead2.m_text = "施工部位";
    t.m_varHead3.m_formula = "2026";
    PromptRecorder rec;
    rec.answerMessage(IDNO);
    OpenRecorder open;
    ASSERT_EQ(Vor_WriteXlsx(fakeSheets(t, second, 3), local(path), true), 1);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].caption, CString("柯沃算料表"));
    EXPECT_EQ(rec.prompts()[0].text, "EXCEL表格文件导出完成\n" + local(path) + "\n\n是否立即打开文件？");
    EXPECT_EQ(rec.prompts()[0].type, MB_YESNO | MB_ICONINFORMATION);
    EXPECT_TRUE(open.opened.isEmpty());
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("book.xlsx")});

    const xlsxtest::Book book = xlsxtest::readBook(localStd(path));
    ASSERT_TRUE(book.ok);
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].name, u8"钢筋配料单");
    EXPECT_EQ(book.sheets[1].name, u8"规格排序");
    const xlsxtest::Sheet& s = book.sheets[0];
    EXPECT_EQ(s.ySplit, 5);
    EXPECT_EQ(s.xSplit, 0);
    EXPECT_EQ(s.paneTopLeft, "A6");
    EXPECT_TRUE(s.landscape);
    EXPECT_EQ(s.fitWidth, 1);
    EXPECT_EQ(s.fitHeight, 0);
    EXPECT_EQ(s.cells.at("A1"), u8"钢筋配料单");
    // Three forms of a head line: label and value joined by a colon, the label alone, and the
    // value alone.
    EXPECT_EQ(s.cells.at("A2"), u8"工程名称: 工程A");
    EXPECT_EQ(s.cells.at("A3"), u8"施工部位");
    EXPECT_EQ(s.cells.at("A4"), u8"2026");
    EXPECT_EQ(s.merges, (std::vector<std::string>{"A1:C1", "A2:C2", "A3:C3", "A4:C4"}));
    EXPECT_EQ(s.cells.at("A5"), u8"编号");
    EXPECT_EQ(s.cells.at("C5"), u8"长度\n(mm)");
    // The cell-text rule: line ends as "\n", the grade code in its spreadsheet form.
    EXPECT_EQ(s.cells.at("B6").find("%%"), std::string::npos);
    // Nine bytes of UTF-8: two digits, the line break and two Chinese characters of three bytes
    // each. The grade sign in front of them is left out of the comparison.
    EXPECT_EQ(s.cells.at("B6").substr(s.cells.at("B6").size() - 9), u8"12\n二行");
    EXPECT_EQ(s.autoFilter, "A5:C8");
    // Rows in points (pixels x 3/4), columns: template width x 0.82 (at most 40), column 1 in
    // pixels, the drawing column 190 pixels.
    EXPECT_DOUBLE_EQ(s.rowHeights.at(1), 22.5);
    // The pixel heights behind these points are 21 for 15.75, the caption's 72 for 54 and the 56
    // set by the rows callback for 42.
    EXPECT_DOUBLE_EQ(s.rowHeights.at(2), 15.75);
    EXPECT_DOUBLE_EQ(s.rowHeights.at(4), 15.75);
    EXPECT_DOUBLE_EQ(s.rowHeights.at(5), 54.0);
    EXPECT_DOUBLE_EQ(s.rowHeights.at(6), 42.0);
    // A template width of 15 becomes 12.3 characters, then pixels, and is compared at 7 pixels a
    // character; the tolerance takes up rounding in the file.
    EXPECT_NEAR(s.colWidths.at(1), Vor_XlsxColumnPixels(15 * 0.82) / 7.0, 0.01);
    EXPECT_NEAR(s.colWidths.at(2), 145 / 7.0, 0.01);
    EXPECT_NEAR(s.colWidths.at(3), 190 / 7.0, 0.01);
    // Images: at the drawing cell, 3 and 4 pixels in, a third of their size, moving with the cell.
    ASSERT_EQ(s.images.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Image cells count from 0, so row 5 is sheet row 6, while the row heights above are keyed
        // from 1. 9525 is the number of drawing units in one pixel at 96 dpi.
        const xlsxtest::Image& im = s.images[size_t(i)];
        EXPECT_EQ(im.col, 2);
        EXPECT_EQ(im.row, 5 + i);
        EXPECT_EQ(im.colOff, 3 * 9525);
        EXPECT_EQ(im.rowOff, 4 * 9525);
        EXPECT_EQ(im.cx, 180 * 9525);
        EXPECT_EQ(im.cy, 48 * 9525);
        EXPECT_EQ(im.editAs, "oneCell");
        EXPECT_EQ(im.description, "Rebar detail drawing");
    }
    EXPECT_EQ(s.images[0].media, s.images[1].media);
    EXPECT_NE(s.images[0].media, s.images[2].media);
    int media = 0;
    for (const auto& f : book.files)
        media += f.first.rfind("xl/media/", 0) == 0 ? 1 : 0;
    EXPECT_EQ(media, 2); // one PNG for the equal drawings
    // The second sheet: five columns of its own count, the frame only, no filter.
    const xlsxtest::Sheet& s2 = book.sheets[1];
    EXPECT_EQ(s2.merges.front(), "A1:E1");
    EXPECT_TRUE(s2.cells.count("E5"));
    EXPECT_TRUE(s2.autoFilter.empty());
    EXPECT_FALSE(s2.landscape);
}

TEST(XlsxExport, ResultDialogFailuresAndTheBridge)
{
    const QString dir = korvo_test::freshDir("xlsx_fail");
    const QString target = dir + QStringLiteral("/old.xlsx");
    tabletest::writeFile(local(target), "old bytes");
    CFakeTable t, second;

    // A refused sheet (a name the format does not allow) fails the export; the target stays.
    {
        // Only the second sheet is bad, yet the whole export must fail and the old file keep its
        // bytes, so the target may be replaced only once the workbook is complete.
        auto sheets = fakeSheets(t, second, 1);
        sheets[1].name = "a/b";
        PromptRecorder rec;
        EXPECT_EQ(Vor_WriteXlsx(sheets, local(target), true), 0);
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(rec.prompts()[0].text, VOR_XLSX_FAILED_TEXT + local(target));
        EXPECT_EQ(tabletest::readFile(local(target)), "old bytes");
        EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("old.xlsx")});
    }
    // A missing folder.
    {
        PromptRecorder rec;
        EXPECT_EQ(Vor_WriteXlsx(fakeSheets(t, second, 1), local(dir + QStringLiteral("/no/x.xlsx")), true), 0);
        ASSERT_EQ(rec.prompts().size(), 1u);
        // Left counts two for each Chinese character: five for the Latin part with its blank, plus
        // four, makes 9.
        EXPECT_EQ(rec.prompts()[0].text.Left(9), CString("XLSX 导出"));
    }
    // A failed drawing: still written, the dialog warns with the count; open fails with a warning.
    {
        auto sheets = fakeSheets(t, second, 1);
        // The first callback is copied out because the new one takes its place in the same member
        // and still has to call it. The null image put in front of it is the one failure counted
        // in the message.
        auto rows = sheets[0].rows;
        sheets[0].rows = [rows](CVor_XlsxExport& x, lxw_worksheet* ws, int c) {
            x.insertImage(ws, 5, 2, QImage(), "x");
            return rows(x, ws, c);
        };
        PromptRecorder rec;
        rec.answerMessage(IDYES);
        OpenRecorder open;
        // The opener refuses, which must bring the second message but not turn the result 1 into a
        // failure.
        open.answer = false;
        EXPECT_EQ(Vor_WriteXlsx(sheets, local(target), true), 1);
        ASSERT_EQ(rec.prompts().size(), 2u);
        EXPECT_EQ(rec.prompts()[0].text,
                  "EXCEL表格文件导出完成\n" + local(target) + "\n1个大样图未能生成。\n\n是否立即打开文件？");
        EXPECT_EQ(rec.prompts()[0].type, MB_YESNO | MB_ICONWARNING);
        EXPECT_EQ(rec.prompts()[1].text, "无法使用系统默认程序打开该文件，但文件已成功保存。\n" + local(target));
        EXPECT_EQ(open.opened, QStringList{target});
        EXPECT_NE(tabletest::readFile(local(target)), "old bytes");

        // The bridge shows nothing and counts the failed drawing as a failure.
        PromptRecorder quiet;
        // Without a dialog there is nowhere to show the count of missing drawings, so the result
        // has to carry it; the same sheets without the null image give 1.
        EXPECT_EQ(Vor_WriteXlsx(sheets, local(target), false), 0);
        EXPECT_EQ(Vor_WriteXlsx(fakeSheets(t, second, 1), local(target), false), 1);
        EXPECT_TRUE(quiet.prompts().empty());
    }
    // The bridge refuses a relative path and another extension.
    for (const char* p : {"old.xlsx", "../old.xlsx", ""}) {
        PromptRecorder rec;
        EXPECT_EQ(Vor_WriteXlsx(fakeSheets(t, second, 1), p, false), 0) << p;
        EXPECT_TRUE(rec.prompts().empty());
    }
    // The extension is not corrected on this path: .xls is refused, while a name from the file
    // dialog gets .xlsx added.
    EXPECT_EQ(Vor_WriteXlsx(fakeSheets(t, second, 1), local(dir + QStringLiteral("/x.xls")), false), 0);
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("old.xlsx")});
}

TEST(XlsxExport, ChosenPathsGetTheExtension)
{
    struct Case
    {
        // The check ignores case and looks only at the end of the name. The extension is added and
        // never swapped, so x.xls becomes x.xls.xlsx.
        const char* chosen;
        const char* want;
    } cases[] = {{"/d/x.XLSX", "/d/x.XLSX"}, {"/d/x", "/d/x.xlsx"}, {"x", "x.xlsx"}, {".xlsx", ".xlsx"}, {"a.b", "a.b.xlsx"},
                 {"/d/x.xls", "/d/x.xls.xlsx"}};
    for (const Case& c : cases)
        EXPECT_EQ(Vor_XlsxPath(c.chosen), CString(c.want)) << c.chosen;

    const QString dir = korvo_test::freshDir("xlsx_dialog");
    CFakeTable t, second;
    t.m_varHead1.m_formula = "工程A";
    PromptRecorder rec;
    rec.answerFile(local(dir + QStringLiteral("/chosen")));
    rec.answerMessage(IDNO);
    EXPECT_EQ(Vor_ExportXlsx(t, fakeSheets(t, second, 0)), 1);
    ASSERT_EQ(rec.prompts().size(), 2u);
    EXPECT_EQ(rec.prompts()[0].filter, CString("Excel Workbook (*.xlsx)|*.xlsx||"));
    // Fourteen again counts two for each Chinese character: four for 工程, one for A and nine for
    // _unnamed_. The rest of the proposed name is not checked.
    EXPECT_EQ(rec.prompts()[0].value.Left(14), CString("工程A_unnamed_"));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/chosen.xlsx")));
    // A recorder that was given no file answer acts as a cancelled dialog.
    PromptRecorder cancel;
    EXPECT_EQ(Vor_ExportXlsx(t, fakeSheets(t, second, 0)), 0);
}
