// The recording context lists a drawing as calls with logical arguments.
#include "afxgdi.h"

#include <gtest/gtest.h>

TEST(GdiRecord, ShortDrawingAsAList)
{
    CRecordDC dc(300.0);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    // Red is listed as 0x0000FF because a COLORREF keeps red in its lowest byte.
    CPen pen(PS_SOLID, 2, RGB(255, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(0, 0);
    dc.LineTo(100, 0);
    dc.Arc(0, 0, 200, 200, 200, 100, 100, 0);
    CFont font;
    font.CreateFont(50, 23, 0, 0, 0, 0, 0, 0, GB2312_CHARSET, 0, 0, 2, 0x12, "宋体");
    dc.SelectObject(&font);
    dc.SetTextAlign(TA_LEFT | TA_BASELINE);
    // The length is in bytes, two for each of the two characters; the record holds the text as
    // UTF-8.
    dc.TextOut(10, 80, "钢筋", 4);
    dc.SelectObject(old);
    // Constants are listed by value: mode 8 is MM_ANISOTROPIC, charset 134 is GB2312_CHARSET and
    // alignment 24 is TA_BASELINE. Reading the device caps leaves no line. The last entry is the
    // default pen, put back through old.
    const std::vector<std::string> want = {
        "SetMapMode(8)",
        "SetWindowExt(254,254)",
        "SetViewportExt(300,300)",
        "SelectPen(0,2,0x0000FF)",
        "MoveTo(0,0)",
        "LineTo(100,0)",
        "Arc(0,0,200,200,200,100,100,0)",
        u8"SelectFont(50,23,0,0,0,0,134,\"宋体\")",
        "SetTextAlign(24)",
        u8"TextOut(10,80,\"钢筋\")",
        "SelectPen(0,0,0x000000)",
    };
    EXPECT_EQ(dc.Records(), want);
    // The filter keeps the order of the drawing, not the order in which the names are given.
    EXPECT_EQ(dc.RecordsOf({"LineTo", "MoveTo"}), (std::vector<std::string>{"MoveTo(0,0)", "LineTo(100,0)"}));
    // Measuring works without a device: the text's extent in logical units.
    EXPECT_NEAR(dc.GetTextExtent("钢筋", 4).cy, 50, 1);
}

TEST(GdiRecord, StateCallsAndPrintingFlag)
{
    CRecordDC dc;
    EXPECT_FALSE(dc.IsPrinting());
    // The flag changes what IsPrinting reports but is not a drawing call, so the list below starts
    // with SaveDC.
    dc.SetPrinting(TRUE);
    EXPECT_TRUE(dc.IsPrinting());
    const int level = dc.SaveDC();
    dc.SelectStockObject(NULL_BRUSH);
    dc.SetBkMode(TRANSPARENT);
    dc.IntersectClipRect(0, 0, 10, 10);
    dc.Rectangle(1, 2, 3, 4);
    // The level returned by the first save is 1, and the record shows it as the argument.
    dc.RestoreDC(level);
    const std::vector<std::string> want = {"SaveDC()", "SelectStockObject(5)", "SetBkMode(1)",
                                           "IntersectClipRect(0,0,10,10)", "Rectangle(1,2,3,4)", "RestoreDC(1)"};
    EXPECT_EQ(dc.Records(), want);
    // Invalid arguments are refused and not listed.
    dc.ClearRecords();
    EXPECT_EQ(dc.SetBkMode(7), 0);
    EXPECT_EQ(dc.SetMapMode(99), 0);
    EXPECT_TRUE(dc.Records().empty());
}
