#pragma once
// The toolbars of the document frames: each toolbar has its buttons (command ids in order, 0 for a
// separator) and eight image strips of its own icons, one per icon height (24, 30, 32, 36, 42, 48,
// 54 and 60 pixels), each one square icon per button side by side. The loader fills a QToolBar that
// the frame has just added with the buttons and the icons of the strip that fits the screen.
#include "afxtypes.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class QToolBar;

// Toolbar resources of the bar list frame.
constexpr UINT IDR_TB_GRADE = 179;   // "钢筋规格"
constexpr UINT IDR_TB_INSERT = 215;  // "插入行"
constexpr UINT IDR_TB_HOOK = 207;    // "钢筋弯钩设置"
constexpr UINT IDR_TB_CONNECT = 234; // "连接类型"
constexpr UINT IDR_TB_SHAPE = 280;   // "钢筋大样"
constexpr UINT IDR_TB_SUMMARY = 244; // "汇总设置"
constexpr UINT IDR_TB_TOOLS = 285;   // "计算工具"
constexpr UINT IDR_TB_MOREGRADE = 292; // "钢筋级别"

struct CVor_ToolButtonInfo
{
    UINT id;           // 0: separator
    const char16_t* tip; // the button's prompt
    const char16_t* glyph; // what its icon shows
};

// The buttons of a toolbar resource in order; empty for an unknown one.
const std::vector<CVor_ToolButtonInfo>& Vor_ToolBarButtons(UINT toolBarId);
// The number of button images of a toolbar (its buttons without separators).
int Vor_ToolBarImageCount(UINT toolBarId);
// The image ids of a toolbar at 24 and 32 pixels (its normal and large images); 0 when unknown.
UINT Vor_ToolBarNormalImage(UINT toolBarId);
UINT Vor_ToolBarLargeImage(UINT toolBarId);

// The strip of a toolbar nearest to the wanted icon size (a tie goes to the smaller height); for a
// toolbar without strips, the large image from 32 pixels on, else the normal one.
UINT chooseToolBarImage(UINT toolBarId, UINT normalImage, UINT largeImage, int wantedSize);
// The height of an image strip; 0 when there is no such strip.
int Vor_ToolBarImageHeight(UINT imageId);

// Where the strips come from: the default draws our own icons; tests replace it (a null image is a
// strip that cannot be had). Answers the previous provider.
using CVor_ToolBarImageProvider = std::function<QImage(UINT imageId)>;
CVor_ToolBarImageProvider Vor_SetToolBarImageProvider(CVor_ToolBarImageProvider provider);
// The drawn strip of an image id: one square icon per button image, side by side.
QImage Vor_DrawToolBarImage(UINT imageId);

// The horizontal logical DPI of the primary screen, 96 without one.
int Vor_ScreenDpiX();

// Fills the bar with the toolbar's buttons (actions carrying the command ids) and the icons of the
// strip chosen for MulDiv(24, dpi, 96) pixels; false for a null bar or an unknown toolbar. When no
// strip can be had, the buttons get small 16-pixel icons. "计算工具" (285) never shows 33034 and
// 32968. dpi 0: the screen's.
bool loadFrameToolBar(QToolBar* bar, UINT toolBarId, UINT normalImage, UINT largeImage, int dpi = 0);
