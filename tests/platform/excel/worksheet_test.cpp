// The worksheet interface: cell references, ranges over the recording sheet, and the xlsx sheet
// read back from its file.
#include "testsupport.h"
#include "worksheet.h"
#include "xlsxbook.h"
#include "xlsxread.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The buffer writes straight into bytes, so the picture never touches the disk. Its pixel size
// matters to the callers: the sheets work out the recorded or anchored size from it.
QByteArray png(int w, int h)
{
    QImage im(w, h, QImage::Format_RGB32);
    im.fill(Qt::white);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    im.save(&buf, "PNG");
    return bytes;
}

// Gives the path in the byte encoding of the file system, because the xlsx reader takes a
// std::string and not a QString.
std::string local(const QString& p)
{
    return QFile::encodeName(p).toStdString();
}

} // namespace

// Column letters are digits 1 to 26 in base 26, with no zero. So aa is 1 * 26 + 1 = 27, and XFD is
// 24 * 676 + 6 * 26 + 4 = 16384, the last column allowed. Dollar signs and lower case are
// accepted; a leading zero in the row, a range or a missing part is refused.
TEST(CellRef, ParsesCellsAndRefusesTheRest)
{
    struct Case
    {
        const char* ref;
        bool ok;
        int row, col;
    } cases[] = {
        {"A1", true, 1, 1},         {"F6", true, 6, 6},        {"$B$3", true, 3, 2},     {"aa10", true, 10, 27},
        {"XFD1048576", true, 1048576, 16384},                  {"", false, 0, 0},        {"A0", false, 0, 0},
        {"1A", false, 0, 0},        {"XFE1", false, 0, 0},     {"A1048577", false, 0, 0}, {"AAAA1", false, 0, 0},
        {"A01", false, 0, 0},       {"A1:B2", false, 0, 0},    {"A", false, 0, 0},
    };
    for (const Case& c : cases) {
        int row = 0, col = 0;
        EXPECT_EQ(Vor_ParseCellRef(c.ref, row, col), c.ok) << c.ref;
        // What a refused reference leaves in row and col is not part of the contract tested here.
        if (c.ok) {
            EXPECT_EQ(row, c.row) << c.ref;
            EXPECT_EQ(col, c.col) << c.ref;
        }
    }
    // The pairs sit where the name grows by a letter: 26 * 26 + 26 = 702 is the last two-letter
    // name, and 703 starts the three-letter ones. Numbers on either side of 1 to 16384 give an
    // empty name.
    struct Col
    {
        int col;
        const char* name;
    } cols[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}, {0, ""}, {16385, ""}};
    for (const Col& c : cols)
        EXPECT_STREQ(Vor_ColumnName(c.col).GetString(), c.name) << c.col;
}

// The calls that change the sheet or its selection leave one line each in the records, in call
// order. Reading a position or an area leaves none, which is why the list has six lines.
TEST(RecordSheet, RangesWriteBorderSelectAndPlacePictures)
{
    CVor_RecordSheet sheet("钢筋用量汇总表");
    sheet.Cells().PutItem(1, 1, "标题");
    CVor_ExcelRange r = sheet.Range("F6", "A5"); // corners in either order
    // The area reads first row, first column, last row, last column, sorted whatever corner was
    // named first.
    EXPECT_EQ(r.Area(), (CVor_CellArea{5, 1, 6, 6}));
    r.GetBorders().SetLineStyle(1);
    r.PutItem(2, 3, "x"); // relative to A5: C6
    sheet.Range("A6", "A6").Select();
    sheet.Range("A6", "A6").Activate();
    CVor_ExcelRange e = sheet.Range("E6");
    // Default cells are 48 by 15 points. Column E has four columns before it, so its left is 192,
    // and row 6 has five rows above it, so its top is 75. The picture, moved by 2 and 3, is
    // therefore recorded at 194 and 78.
    EXPECT_DOUBLE_EQ(e.GetLeft(), 4 * 48.0);
    EXPECT_DOUBLE_EQ(e.GetTop(), 5 * 15.0);
    EXPECT_EQ(sheet.InsertPicture(png(180, 32), e.GetLeft() + 2, e.GetTop() + 3, "pic"), 1);

    EXPECT_EQ(sheet.GetValue(6, 3), CString("x"));
    EXPECT_EQ(sheet.Selection(), (CVor_CellArea{6, 1, 6, 1}));
    const std::vector<std::string> want = {
        u8"Put(A1,\"标题\")",          "Borders(A5:F6,1)",        "Put(C6,\"x\")", "Select(A6:A6)",
        "ActivateCell(A6)",          "Picture(1,180x32,194.00,78.00,\"pic\")",
    };
    EXPECT_EQ(sheet.Records(), want);
}

TEST(RecordSheet, RefusedCallsThrowTheAutomationError)
{
    CVor_RecordSheet sheet;
    EXPECT_THROW(sheet.Range("A5", "F"), CVor_ExcelException);
    EXPECT_THROW(sheet.Range("A0"), CVor_ExcelException);
    EXPECT_THROW(sheet.Cells().PutItem(0, 1, "x"), CVor_ExcelException);
    EXPECT_THROW(sheet.Cells().PutItem(1, 16385, "x"), CVor_ExcelException);
    // The range itself is valid, but its second column would be sheet column 16385, so the limit
    // is checked on the final cell and not on the relative index.
    EXPECT_THROW(sheet.Range("XFD1").PutItem(1, 2, "x"), CVor_ExcelException);
    // A cell takes at most 32767 characters; the next check writes exactly that many.
    EXPECT_THROW(sheet.Cells().PutItem(1, 1, CString(std::string(32768, 'a').c_str())), CVor_ExcelException);
    EXPECT_NO_THROW(sheet.Cells().PutItem(1, 1, CString(std::string(32767, 'a').c_str())));
    EXPECT_THROW(sheet.InsertPicture(QByteArray("not an image"), 0, 0), CVor_ExcelException);
    // The single record is the accepted put, so the refused calls above left nothing behind.
    EXPECT_TRUE(sheet.Records().size() == 1);
}

TEST(XlsxSheet, WritesCellsBordersSelectionLayoutAndPictures)
{
    const QString dir = korvo_test::freshDir("xlsxsheet");
    const QString path = dir + QStringLiteral("/book.xlsx");
    {
        CVor_XlsxWorkbook book(CString(QFile::encodeName(path).constData()), dir);
        ASSERT_TRUE(book.IsOpen());
        CVor_XlsxSheet* a = book.AddSheet("加工汇总单");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(book.AddSheet("加工汇总单"), nullptr); // taken
        EXPECT_EQ(book.AddSheet("a/b"), nullptr);      // not allowed in a sheet name
        CVor_XlsxSheet* b = book.AddSheet("Second");
        ASSERT_NE(b, nullptr);

        // The sizes are set before the position of C3 is read, because that position depends on
        // them.
        a->SetColumnPixels(2, 190);
        a->SetRowPixels(3, 40);
        CVor_XlsxStyle title;
        title.bold = true;
        title.size = 16;
        a->SetStyle(1, 1, title);
        a->Cells().PutItem(1, 1, "钢筋加工单");
        a->Merge(CVor_CellArea{1, 1, 1, 3});
        a->Cells().PutItem(5, 1, "编号");
        a->Range("A5", "C7").GetBorders().SetLineStyle(1);
        a->Range("A6").Select();
        a->Range("A6").Activate();
        CVor_ExcelRange c3 = a->Range("C3");
        EXPECT_DOUBLE_EQ(c3.GetLeft(), (64 + 190) * 0.75);
        // The 40 here is not the height of row 3 but rows 1 and 2 at the default 20 pixels each. A
        // pixel is 0.75 points, so the top is 30 points.
        EXPECT_DOUBLE_EQ(c3.GetTop(), 40 * 0.75);
        a->InsertPicture(png(180, 32), c3.GetLeft() + 2, c3.GetTop() + 3, "图");
        a->Activate();
        b->Cells().PutItem(2, 2, "b");
        EXPECT_TRUE(book.Close());
        EXPECT_FALSE(book.IsOpen());
    }
    const xlsxtest::Book book = xlsxtest::readBook(local(path));
    ASSERT_TRUE(book.ok);
    ASSERT_EQ(book.sheets.size(), 2u);
    const xlsxtest::Sheet& s = book.sheets[0];
    EXPECT_EQ(s.name, u8"加工汇总单");
    EXPECT_EQ(book.sheets[1].name, "Second");
    EXPECT_EQ(s.cells.at("A1"), u8"钢筋加工单");
    EXPECT_EQ(s.merges, std::vector<std::string>{"A1:C1"});
    EXPECT_EQ(s.cells.at("A5"), u8"编号");
    EXPECT_TRUE(s.cells.count("C7")); // a bordered blank
    EXPECT_EQ(s.activeCell, "A6");
    EXPECT_NEAR(s.colWidths.at(2), 190 / 7.0, 0.01); // 190 px with the padding of 5
    EXPECT_DOUBLE_EQ(s.rowHeights.at(3), 30.0);  // 40 px
    ASSERT_EQ(s.images.size(), 1u);
    // Anchors count from zero, so column 2 and row 2 mean C3. The offsets are in units of 9525 to
    // the pixel: 2 / 0.75 = 2.67 rounds to 3 pixels, and 3 / 0.75 is exactly 4.
    EXPECT_EQ(s.images[0].col, 2);
    EXPECT_EQ(s.images[0].row, 2);
    EXPECT_EQ(s.images[0].colOff, 3 * 9525); // 2 points = 3 pixels
    EXPECT_EQ(s.images[0].rowOff, 4 * 9525);
    EXPECT_EQ(s.images[0].description, u8"图");
    EXPECT_EQ(s.images[0].cx, 180 * 9525); // one image pixel per screen pixel
    EXPECT_EQ(s.images[0].cy, 32 * 9525);
    EXPECT_EQ(book.sheets[1].cells.at("B2"), "b");
}

// Opening the book and adding a sheet succeed although the folder does not exist. The failure
// comes out in the result of Close, so that result has to be checked.
TEST(XlsxSheet, CloseIntoAMissingFolderFails)
{
    const QString dir = korvo_test::freshDir("xlsxmissing");
    CVor_XlsxWorkbook book(CString(QFile::encodeName(dir + QStringLiteral("/no/such/book.xlsx")).constData()), dir);
    ASSERT_TRUE(book.IsOpen());
    ASSERT_NE(book.AddSheet("S"), nullptr);
    EXPECT_FALSE(book.Close());
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/no/such/book.xlsx")));
}
