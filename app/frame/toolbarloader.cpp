#include "toolbarloader.h"

#include "afxcmd.h"
#include "uiscale.h"

#include <QApplication>
#include <QAction>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <map>

namespace {
const int kHeights[8] = {24, 30, 32, 36, 42, 48, 54, 60};

struct StripRow
{
    UINT toolBar;
    UINT images[8];
};
const StripRow kStrips[] = {
    {IDR_TB_GRADE, {327, 343, 328, 344, 345, 346, 347, 348}},
    {IDR_TB_INSERT, {329, 349, 330, 350, 351, 352, 353, 354}},
    {IDR_TB_HOOK, {331, 355, 332, 356, 357, 358, 359, 360}},
    {IDR_TB_CONNECT, {333, 361, 334, 362, 363, 364, 365, 366}},
    {IDR_TB_SHAPE, {335, 367, 336, 368, 369, 370, 371, 372}},
    {IDR_TB_SUMMARY, {337, 373, 338, 374, 375, 376, 377, 378}},
    {IDR_TB_TOOLS, {339, 379, 340, 380, 381, 382, 383, 384}},
    {IDR_TB_MOREGRADE, {341, 385, 342, 386, 387, 388, 389, 390}},
};

const StripRow* stripRow(UINT toolBarId)
{
    for (const StripRow& r : kStrips)
        if (r.toolBar == toolBarId)
            return &r;
    return nullptr;
}

// The toolbar and size index of an image id.
bool imageOf(UINT imageId, UINT& toolBar, int& index)
{
    for (const StripRow& r : kStrips)
        for (int i = 0; i < 8; ++i)
            if (r.images[i] == imageId) {
                toolBar = r.toolBar;
                index = i;
                return true;
            }
    return false;
}

using B = CVor_ToolButtonInfo;
const std::map<UINT, std::vector<B>>& buttonTable()
{
    static const std::map<UINT, std::vector<B>> table = {
        {IDR_TB_GRADE,
         {{32829, u"HPB300", u"Ⅰ"}, {32831, u"HRB400", u"Ⅲ"}, {32828, u"HRB500", u"Ⅳ"},
          {32853, u"HRB600", u"600"}, {33035, u"HRB630", u"630"}, {33009, u"更多钢筋级别", u"…"},
          {0, nullptr, nullptr},
          {32848, u"直径 6", u"6"}, {32849, u"直径 8", u"8"}, {32847, u"直径 10", u"10"},
          {32833, u"直径 12", u"12"}, {32834, u"直径 14", u"14"}, {32835, u"直径 16", u"16"},
          {32836, u"直径 18", u"18"}, {32837, u"直径 20", u"20"}, {32838, u"直径 22", u"22"},
          {32839, u"直径 25", u"25"}, {32840, u"直径 28", u"28"}, {32841, u"直径 30", u"30"},
          {32842, u"直径 32", u"32"}, {32843, u"直径 36", u"36"}, {32844, u"直径 38", u"38"},
          {32845, u"直径 40", u"40"}, {32846, u"直径 50", u"50"},
          {0, nullptr, nullptr},
          {32850, u"普通钢筋", u"普"}, {32851, u"环氧涂层钢筋", u"涂"}, {32852, u"缩尺钢筋", u"缩"}}},
        {IDR_TB_INSERT,
         {{32806, u"插入钢筋行", u"筋"}, {32915, u"插入构件行", u"构"}, {32805, u"插入图片行", u"图"},
          {32808, u"插入文字行", u"文"}}},
        {IDR_TB_HOOK,
         {{32903, u"无弯钩\n鼠标组合CTRL或SHIFT键，可分别控制左右两端", u"无"},
          {32904, u"180°弯钩\n鼠标组合CTRL或SHIFT键，可分别控制左右两端", u"180"},
          {32905, u"135°弯钩\n鼠标组合CTRL或SHIFT键，可分别控制左右两端", u"135"},
          {32906, u"90°弯钩\n鼠标组合CTRL或SHIFT键，可分别控制左右两端", u"90"},
          {32907, u"弯钩方向翻转\n鼠标组合CTRL或SHIFT键，可分别控制左右两端", u"翻"}}},
        {IDR_TB_CONNECT,
         {{32928, u"绑扎搭接", u"绑"}, {32929, u"闪光对焊", u"闪"}, {32930, u"电渣压力焊", u"渣"},
          {32931, u"双面搭接焊", u"双"}, {32932, u"", u"单"}, {32933, u"挤压套筒", u"挤"},
          {32935, u"锥螺纹套筒", u"锥"}, {32934, u"直螺纹套筒", u"直"}, {32937, u"反丝", u"反"},
          {32936, u"无端头连接", u"无"}}},
        {IDR_TB_SHAPE,
         {{32971, u"左右镜像", u"↔"}, {32970, u"上下镜像", u"↕"}, {32972, u"自动/手动计算下料长度", u"自"}}},
        {IDR_TB_SUMMARY,
         {{32939, u"汇总设置", u"汇"}, {32952, u"本表原材", u"原"}, {32953, u"提货单表头", u"提"}}},
        {IDR_TB_TOOLS,
         {{33785, u"设计参数", u"参"}, {32974, u"梁箍筋根数", u"梁"}, {33786, u"柱箍筋根数", u"柱"},
          {33788, u"暗柱箍筋根数", u"暗"}, {33787, u"均布钢筋根数", u"均"}, {33784, u"搭接长度", u"搭"},
          {33034, u"", u"计"}, {32968, u"", u"算"}}},
        {IDR_TB_MOREGRADE,
         {{32990, u"冷轧扭钢筋", u"扭"}, {32991, u"冷轧带肋钢筋", u"肋"},
          {0, nullptr, nullptr},
          {32995, u"HPB300E", u"ⅠE"}, {32992, u"HRB335E", u"ⅡE"}, {32993, u"HRB400E", u"ⅢE"},
          {32994, u"HRB500E", u"ⅣE"}, {33027, u"HRB600E", u"600E"}, {33035, u"HRB630", u"630"},
          {33036, u"HRB630E", u"630E"},
          {0, nullptr, nullptr},
          {32996, u"HRBF335", u"F335"}, {32997, u"HRBF400", u"F400"}, {32999, u"HRBF500", u"F500"},
          {0, nullptr, nullptr},
          {33000, u"钢绞线", u"绞"}, {33001, u"碳素钢丝", u"丝"}, {33006, u"预应力螺纹钢筋", u"螺"},
          {33002, u"光面消除应力钢丝", u"光"}, {33003, u"螺旋肋消除应力钢丝", u"旋"},
          {33004, u"光面中强度预应力钢丝", u"中"}, {33005, u"螺旋肋中强度预应力钢丝", u"螺肋"},
          {33007, u"HTRB600E", u"HT"}, {32989, u"CRB600H", u"CRB"}, {33008, u"关闭", u"×"}}},
    };
    return table;
}

QColor colourOf(UINT toolBarId)
{
    switch (toolBarId) {
    case IDR_TB_GRADE:
    case IDR_TB_MOREGRADE:
        return QColor(0, 96, 168);
    case IDR_TB_INSERT:
        return QColor(40, 130, 60);
    case IDR_TB_HOOK:
        return QColor(150, 90, 20);
    case IDR_TB_CONNECT:
        return QColor(120, 60, 150);
    case IDR_TB_SHAPE:
        return QColor(30, 120, 130);
    case IDR_TB_SUMMARY:
        return QColor(170, 50, 50);
    default:
        return QColor(90, 90, 90);
    }
}

CVor_ToolBarImageProvider& provider()
{
    static CVor_ToolBarImageProvider p = &Vor_DrawToolBarImage;
    return p;
}

// The icon of image i of a strip of height h.
QIcon iconFrom(const QImage& strip, int i, int h)
{
    return QIcon(QPixmap::fromImage(strip.copy(i * h, 0, h, h)));
}
}

const std::vector<CVor_ToolButtonInfo>& Vor_ToolBarButtons(UINT toolBarId)
{
    static const std::vector<CVor_ToolButtonInfo> none;
    const auto& t = buttonTable();
    const auto it = t.find(toolBarId);
    return it == t.end() ? none : it->second;
}

int Vor_ToolBarImageCount(UINT toolBarId)
{
    int n = 0;
    for (const B& b : Vor_ToolBarButtons(toolBarId))
        n += b.id != 0 ? 1 : 0;
    return n;
}

UINT Vor_ToolBarNormalImage(UINT toolBarId)
{
    const StripRow* r = stripRow(toolBarId);
    return r ? r->images[0] : 0;
}

UINT Vor_ToolBarLargeImage(UINT toolBarId)
{
    const StripRow* r = stripRow(toolBarId);
    return r ? r->images[2] : 0;
}

UINT chooseToolBarImage(UINT toolBarId, UINT normalImage, UINT largeImage, int wantedSize)
{
    const StripRow* r = stripRow(toolBarId);
    if (!r)
        return wantedSize >= 32 ? largeImage : normalImage;
    int best = 0;
    for (int i = 1; i < 8; ++i)
        if (std::abs(kHeights[i] - wantedSize) < std::abs(kHeights[best] - wantedSize))
            best = i;
    return r->images[best];
}

int Vor_ToolBarImageHeight(UINT imageId)
{
    UINT tb = 0;
    int i = 0;
    return imageOf(imageId, tb, i) ? kHeights[i] : 0;
}

CVor_ToolBarImageProvider Vor_SetToolBarImageProvider(CVor_ToolBarImageProvider p)
{
    CVor_ToolBarImageProvider old = provider();
    provider() = p ? std::move(p) : CVor_ToolBarImageProvider(&Vor_DrawToolBarImage);
    return old;
}

QImage Vor_DrawToolBarImage(UINT imageId)
{
    UINT tb = 0;
    int index = 0;
    if (!imageOf(imageId, tb, index))
        return QImage();
    const int h = kHeights[index];
    const int n = Vor_ToolBarImageCount(tb);
    QImage strip(n * h, h, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor colour = colourOf(tb);
    int i = 0;
    for (const B& b : Vor_ToolBarButtons(tb)) {
        if (b.id == 0)
            continue;
        const QRectF cell(i * h + 1, 1, h - 2, h - 2);
        QPainterPath tile;
        tile.addRoundedRect(cell, h / 6.0, h / 6.0);
        p.fillPath(tile, colour);
        p.setPen(Qt::white);
        const QString g = QString::fromUtf16(b.glyph);
        QFont f = QApplication::font();
        f.setBold(true);
        const int len = int(g.size());
        f.setPixelSize(std::max(6, int(h * (len <= 1 ? 0.62 : len == 2 ? 0.42 : len == 3 ? 0.34 : 0.26))));
        p.setFont(f);
        p.drawText(cell, Qt::AlignCenter, g);
        ++i;
    }
    p.end();
    return strip;
}

int Vor_ScreenDpiX()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? int(s->logicalDotsPerInchX() + 0.5) : 96;
}

bool loadFrameToolBar(QToolBar* bar, UINT toolBarId, UINT normalImage, UINT largeImage, int dpi)
{
    if (!bar)
        return false;
    if (dpi <= 0)
        dpi = Vor_ScreenDpiX();
    const int size = MulDiv(24, dpi, 96);
    const UINT image = chooseToolBarImage(toolBarId, normalImage, largeImage, size);

    // No gripper; the buttons first, without icons.
    bar->setMovable(false);
    const auto& buttons = Vor_ToolBarButtons(toolBarId);
    if (buttons.empty())
        return false;
    bar->clear();
    std::vector<QAction*> actions;
    for (const B& b : buttons) {
        if (b.id == 0) {
            bar->addSeparator();
            continue;
        }
        const QString tip = QString::fromUtf16(b.tip);
        QAction* a = Vor_NewCommandAction(bar, tip.section(QLatin1Char('\n'), 0, 0), b.id);
        a->setToolTip(tip.isEmpty() ? QString::fromUtf16(b.glyph) : tip);
        bar->addAction(a);
        actions.push_back(a);
    }

    // The icons of the chosen strip, else of the normal one; the strip must hold every image.
    auto stripOf = [&](UINT id) {
        const int h = Vor_ToolBarImageHeight(id);
        QImage s = h > 0 ? provider()(id) : QImage();
        const bool whole = !s.isNull() && s.height() >= h && s.width() >= h * int(actions.size());
        return std::make_pair(whole ? s : QImage(), h);
    };
    auto [strip, h] = stripOf(image);
    if (strip.isNull() && image != normalImage)
        std::tie(strip, h) = stripOf(normalImage);
    QSize iconSize, buttonSize;
    if (!strip.isNull()) {
        for (size_t i = 0; i < actions.size(); ++i)
            actions[i]->setIcon(iconFrom(strip, int(i), h));
        buttonSize = size > 36 ? QSize(size - 2, size) : QSize(34, 36);
        // The strip's own size, as far as the button leaves room for it.
        const int side = std::min(h, std::min(buttonSize.width(), buttonSize.height()) - 4);
        iconSize = QSize(std::max(24, side), std::max(24, side));
    } else {
        // The toolbar's own small icons.
        QImage small(int(actions.size()) * 16, 16, QImage::Format_ARGB32_Premultiplied);
        small.fill(Qt::transparent);
        QPainter p(&small);
        QFont f = QApplication::font();
        f.setPixelSize(10);
        p.setFont(f);
        int i = 0;
        for (const B& b : buttons) {
            if (b.id == 0)
                continue;
            p.fillRect(QRect(i * 16 + 1, 1, 14, 14), colourOf(toolBarId));
            p.setPen(Qt::white);
            p.drawText(QRect(i * 16, 0, 16, 16), Qt::AlignCenter, QString::fromUtf16(b.glyph).left(1));
            ++i;
        }
        p.end();
        for (size_t k = 0; k < actions.size(); ++k)
            actions[k]->setIcon(iconFrom(small, int(k), 16));
        iconSize = QSize(16, 16);
        buttonSize = QSize(26, 28);
    }
    bar->setIconSize(iconSize);
    for (QAction* a : actions)
        if (auto* w = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            w->setFixedSize(buttonSize);

    if (toolBarId == IDR_TB_TOOLS) {
        for (QAction* a : bar->actions())
            if (Vor_CommandId(a) == 33034 || Vor_CommandId(a) == 32968) {
                bar->removeAction(a);
                delete a;
            }
    }
    bar->setProperty("korvoToolBarId", toolBarId);
    bar->setProperty("korvoToolBarImage", image);
    bar->updateGeometry();
    return true;
}
