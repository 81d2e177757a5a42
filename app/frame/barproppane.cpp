/*
 * Fills a property grid from the selected bars of a table and writes the user's edits back to
 * them. refresh picks the page: the bar page, a hint when no bar row is current, or a table page
 * supplied through tablePages. The bar page is built once per table by buildSteelPage and then
 * updated in place by refreshSteelPage. Edits arrive in onItemChanged and onButtonClicked, go to
 * the table or its line selection, and usually end in a posted refresh. m_filling marks the time
 * when the pane itself changes the rows, so that expansions are not taken for the user's.
 */
#include "barproppane.h"

#include "Setrix.h"
#include "SetrixInfo.h"
#include "afxwin.h"
#include "backends.h"
#include "codec.h"
#include "gradetable.h"
#include "hook.h"
#include "kurvel.h"
#include "modelrecord.h"
#include "modelreference.h"
#include "process/processtable.h"
#include "propertygrid.h"
#include "setuptable.h"
#include "steel.h"
#include "steelgrade.h"
#include "tablebase.h"

#include <QPainter>

#include <cmath>

namespace {
using Grid = CVor_PropertyGrid;

const QColor kCategoryBlue(0, 0, 255);

QString u(const char16_t* s)
{
    return QString::fromUtf16(s);
}

QString oneDecimal(double v)
{
    return QString::asprintf("%.1f", v);
}

// A variable value as the bar page shows it: "%.1f", a negative value (mixed, missing) empty.
QString varText(double v)
{
    return v < 0 ? QString() : oneDecimal(v);
}

// The grade icons: ten small signs, drawn once.
const std::vector<QIcon>& gradeIcons()
{
    // Built on the first call and not at program start, because a QPixmap needs the GUI
    // application to exist.
    static const std::vector<QIcon> icons = [] {
        const struct
        {
            QColor colour;
            const char16_t* mark;
        } signs[10] = {{QColor(0, 128, 0), u"A"},   {QColor(0, 0, 192), u"B"},   {QColor(192, 0, 0), u"C"},
                       {QColor(128, 0, 128), u"D"}, {QColor(0, 128, 128), u"L"}, {QColor(128, 96, 0), u"N"},
                       {QColor(192, 64, 0), u"6"},  {QColor(192, 64, 0), u"6"},  {QColor(96, 96, 96), u"H"},
                       {QColor(96, 96, 96), u"H"}};
        std::vector<QIcon> out;
        for (int i = 0; i < 10; ++i) {
            QPixmap p(12, 12);
            p.fill(Qt::transparent);
            QPainter g(&p);
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(signs[i].colour);
            // Signs 7 and 9 repeat the letter and colour of 6 and 8, so a tinted disc instead of a
            // white one tells them apart.
            g.setBrush(i == 7 || i == 9 ? QBrush(signs[i].colour.lighter(170)) : QBrush(Qt::white));
            g.drawEllipse(QRectF(0.5, 0.5, 11, 11));
            QFont f = g.font();
            f.setPixelSize(9);
            f.setBold(true);
            g.setFont(f);
            g.drawText(QRect(0, 0, 12, 12), Qt::AlignCenter, QString::fromUtf16(signs[i].mark));
            // Painting has to end before the pixmap is copied into the icon.
            g.end();
            out.emplace_back(p);
        }
        return out;
    }();
    return icons;
}

// The grades offered: the named grades in the order a user picks them, then the grades the model
// knows without a name of that list (shown by their table letters), the cold-worked ones named.
std::vector<Grid::Choice> gradeChoices()
{
    std::vector<Grid::Choice> out;
    // One slot per grade, indexed by pickOrder, sorts the named grades without a sort call. Slots
    // that no grade claims stay null and are skipped; if two grades share a pickOrder, the later
    // one in the table takes the slot.
    std::vector<const CVor_Grade*> named(size_t(Vor_GradeCount()), nullptr);
    for (int i = 0; i < Vor_GradeCount(); ++i) {
        const CVor_Grade& g = Vor_GradeAt(i);
        if (g.pickOrder >= 0 && g.pickOrder < int(named.size()))
            named[size_t(g.pickOrder)] = &g;
    }
    for (const CVor_Grade* g : named)
        if (g)
            out.push_back({CSteelPropertiesPane::gradeDisplayText(g->code), g->code});
    for (int i = 0; i < Vor_GradeCount(); ++i) {
        const CVor_Grade& g = Vor_GradeAt(i);
        // A pickOrder of 0 or more belongs to the first pass, so no grade is listed twice. It must
        // stay below the grade count, since a larger one is taken by neither pass.
        if (g.pickOrder >= 0 || !Steel_isValidGrade(g.code))
            continue;
        out.push_back({CSteelPropertiesPane::gradeDisplayText(g.code), g.code});
    }
    return out;
}

// The choice value is the connection style number itself, 0 to 8, which fillConnection and
// onItemChanged compare against directly.
std::vector<Grid::Choice> connectChoices()
{
    std::vector<Grid::Choice> out;
    for (int s = 0; s <= 8; ++s)
        out.push_back({Vor_ToQString(armix_getConnectString(s)), s});
    return out;
}

QStringList diameterTexts()
{
    QStringList out;
    for (const auto& d : CSteelPropertiesPane::diameterList())
        out << d.first;
    return out;
}

// The mating-diameter choices carry the diameter in tenths of a millimetre.
std::vector<Grid::Choice> diameterChoices()
{
    // The grid's choices are keyed by whole numbers, so 6.5 mm becomes 65 and 8.2 mm becomes 82.
    // Rounding matters because a float such as 8.2 may lie slightly below its decimal value.
    std::vector<Grid::Choice> out;
    for (const auto& d : CSteelPropertiesPane::diameterList())
        out.push_back({d.first, int(std::lround(d.second * 10))});
    return out;
}

// Gives the same key as diameterChoices, so a stored diameter finds its choice. A negative
// diameter gives -1, which matches none of them.
int tenths(double d)
{
    return d < 0 ? -1 : int(std::lround(d * 10));
}

// The number at the start of a diameter text ("6.5 mm" 6.5); 0 when there is none.
double leadingNumber(QString text)
{
    // Only digits and points at the very start count: "12 mm" gives 12, "C12" gives 0 because it
    // starts with a letter, and "1.2.3" gives 0 because the conversion fails. The caller takes 0
    // as no diameter.
    text = text.trimmed();
    int n = 0;
    while (n < text.size() && (text[n].isDigit() || text[n] == QLatin1Char('.')))
        ++n;
    bool ok = false;
    const double v = text.left(n).toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

// ---- pictures ----------------------------------------------------------------------------------

QRect Vor_FitRecordRect(const QRect& cell, double ratio)
{
    // The negated comparison also catches a NaN ratio. With an empty cell or an unusable ratio the
    // cell is returned unchanged, which also keeps the divisions below away from zero.
    if (cell.isEmpty() || !(ratio > 0) || !std::isfinite(ratio))
        return cell;
    // Both ratios are height over width. A 110 x 28 cell has about 0.25: a record of ratio 1 is
    // taller than that, so the height stays 28 and the width becomes 28; a record of ratio 0.2
    // keeps the width 110 and gets the height 22.
    const double own = double(cell.height()) / double(cell.width());
    int w = cell.width(), h = cell.height();
    if (ratio > own)
        w = int(std::floor(h / ratio));
    else
        h = int(std::floor(w * ratio));
    // Centres the fitted rectangle: the 28 x 28 one in a 110 x 28 cell at the origin has its
    // centre at 55, 14 and so starts at 41, 0.
    const int cx = cell.left() + cell.width() / 2, cy = cell.top() + cell.height() / 2;
    return QRect(cx - w / 2, cy - h / 2, w, h);
}

QPixmap Vor_RecordPicture(CVor_ModelRecord* record, const QSize& size)
{
    // A null record is a normal case, since the sketch rows pass null when there is no common
    // shape to draw. The result is then a null pixmap.
    if (!record || size.isEmpty())
        return QPixmap();
    // A record without a width is drawn as a square, which avoids dividing by zero.
    const double ratio = record->m_rectW > 0 ? double(record->m_rectH) / double(record->m_rectW) : 1.0;
    const QRect fit = Vor_FitRecordRect(QRect(QPoint(0, 0), size), ratio);
    CImageDC dc(size.width(), size.height(), 96.0, RGB(255, 255, 255));
    if (!dc.IsValid())
        return QPixmap();
    dc.SaveDC();
    CRect r(fit.left(), fit.top(), fit.left() + fit.width(), fit.top() + fit.height());
    record->Draw(&dc, 0, 0, 0, r.left, r.top, 0, &r, 1, 0, 0.5);
    dc.RestoreDC(-1);
    // The loop below treats a scan line as an array of QRgb, which needs 32 bits per pixel.
    QImage image = dc.GetImage().convertToFormat(QImage::Format_ARGB32);
    // White is the cell's own background.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The mask leaves alpha out of the comparison. Only pure white becomes transparent; an
        // almost white pixel at the edge of a line keeps its colour.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
    }
    return QPixmap::fromImage(image);
}

// ---- tables of the page ------------------------------------------------------------------------

const std::vector<std::pair<QString, float>>& CSteelPropertiesPane::diameterList()
{
    // The list is made once and lives until the program ends, so callers may keep the reference.
    static const std::vector<std::pair<QString, float>> list = [] {
        const float ds[] = {3,  4,  4.5f, 5,  5.5f, 6,  6.5f, 7,  7.5f, 8,  8.2f, 8.5f, 9,  9.5f, 10, 10.5f,
                            11, 11.5f, 12, 14, 16,   18, 20,   22, 25,   28, 30,   32,   36, 38,   40, 50};
        std::vector<std::pair<QString, float>> out;
        // QString::number uses six significant digits, so 8.2f reads "8.2 mm" and not the longer
        // value the float really holds. The text has to start with the number, because
        // leadingNumber reads it back when the user picks it.
        for (float d : ds)
            out.emplace_back(QString::number(double(d)) + QStringLiteral(" mm"), d);
        return out;
    }();
    return list;
}

QString CSteelPropertiesPane::gradeDisplayText(int grade)
{
    // These two names are decided before the grade table is asked, so they do not depend on what
    // the table holds for 12 and 14.
    if (grade == 12)
        return u(u"冷轧带肋钢筋");
    if (grade == 14)
        return u(u"冷轧扭钢筋");
    const CVor_Grade* g = Vor_Grade(grade);
    if (!g)
        return QString();
    const QString name = QString::fromUtf16(g->name);
    const QString token = QString::fromUtf16(g->token);
    if (name.isEmpty()) // a grade of the model without a listed name: its table letters
        return QString::fromLatin1(g->letters);
    // The token is added in brackets only when it says something more than the name.
    return token == name || token.isEmpty() ? name : name + QStringLiteral(" (") + token + QLatin1Char(')');
}

// Gives the position in gradeIcons, so the numbers must follow the order of the signs there: grade
// 53 has the first "6" at position 6, grade 54 the tinted one at 7. -1 means no icon and must be
// tested before indexing.
int CSteelPropertiesPane::gradeImageIndex(int grade)
{
    switch (grade) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 12: return 4;
    case 14: return 5;
    case 53: return 6;
    case 54: return 7;
    case 55: return 8;
    case 56: return 9;
    default: return -1;
    }
}

// Returns a reference to the stored function, so a caller can assign another picker in place of
// the default one. A picker returns 1 when it has put a choice into the id it was given.
std::function<int(CSteelRecordId*)>& CSteelPropertiesPane::shapePicker()
{
    static std::function<int(CSteelRecordId*)> pick = [](CSteelRecordId* id) { return quickSelectSteelNew(id); };
    return pick;
}

// One set of callbacks is shared by all panes. The pane tests build and changed before calling
// them, so either may be left unset.
CSteelPropertiesPane::TablePages& CSteelPropertiesPane::tablePages()
{
    static TablePages pages;
    return pages;
}

// ---- the pane ----------------------------------------------------------------------------------

CSteelPropertiesPane::CSteelPropertiesPane() = default;
CSteelPropertiesPane::~CSteelPropertiesPane() = default;

QWidget* CSteelPropertiesPane::createClient()
{
    m_grid = new CVor_PropertyGrid(this);
    m_grid->setObjectName(QStringLiteral("barPropertyGrid"));
    connect(m_grid, &CVor_PropertyGrid::itemChanged, this, &CSteelPropertiesPane::onItemChanged);
    connect(m_grid, &CVor_PropertyGrid::buttonClicked, this, &CSteelPropertiesPane::onButtonClicked);
    // The tree reports items, while the pane works with row ids, so the item is translated before
    // it is passed on.
    connect(m_grid, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* it) { onExpandedChanged(m_grid->idOf(it), true); });
    connect(m_grid, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* it) { onExpandedChanged(m_grid->idOf(it), false); });
    return m_grid;
}

// Dereferences the table without a test; callers must have made sure that m_pTable is set.
CVor_LineSelection CSteelPropertiesPane::selection() const
{
    return CVor_LineSelection(*m_pTable);
}

bool CSteelPropertiesPane::isSetupTable() const
{
    return dynamic_cast<CVor_SetupTable*>(m_pTable) != nullptr;
}

bool CSteelPropertiesPane::isProcessTable() const
{
    return dynamic_cast<CVor_ProcessTable*>(m_pTable) != nullptr;
}

// Decides whether the bar page can be shown. The tests run from page to row to line, so that a
// line is asked for only with a row number of at least 1. An empty line does not count even if it
// is a bar line.
bool CSteelPropertiesPane::hasBarRow() const
{
    if (!m_pTable || m_pTable->getCurPage() <= 0)
        return false;
    const int row = m_pTable->getSelectRow();
    if (row < 1)
        return false;
    CVor_TableBaseLine* line = m_pTable->getLine(row);
    return line && line->isSteelLine() && !line->isNull() && m_pTable->getSteel(row);
}

// The message is queued and not handled at once, so the handler that posts it can finish its own
// grid updates first.
void CSteelPropertiesPane::postRefresh()
{
    if (m_pNotifyWnd)
        m_pNotifyWnd->PostMessage(kRefreshMessage, 0, 0);
}

// Page 0 lets the selection decide, 1 asks for the bar page and other values show the table page.
// Returns 0 when there is nothing to fill, else 1 or the result of refreshSteelPage.
int CSteelPropertiesPane::refresh(int page)
{
    // The requested page is remembered even if there is no table or grid yet.
    if (page != 0)
        m_nPage = page;
    if (!m_pTable || !m_grid)
        return 0;
    // With a negative current page the grid is emptied, except when page 2 is asked for by number.
    // The built flag must fall with the rows, or the next bar page would be refreshed without
    // existing.
    if (m_pTable->getCurPage() < 0 && page != 2) {
        m_grid->clearItems();
        m_bSteelPageBuilt = 0;
        m_grid->viewport()->update();
        return 0;
    }
    const bool barRow = hasBarRow();
    // The choice is stored in m_nPage too, so the member holds the page really shown and not the 0
    // that was passed.
    if (page == 0) {
        page = barRow ? 1 : 2;
        m_nPage = page;
    }
    int result = 1;
    // Reached when page 1 was asked for by number but no bar row is current.
    if (page == 1 && !barRow) {
        buildHint();
        m_bSteelPageBuilt = 0;
    } else if (page == 1) {
        // The rows are reused only for the table they were built for, because a setup table has
        // extra groups. Updating in place also keeps the tree's expansion and selection. The test
        // for ID_GRADE confirms that the rows are still in the grid.
        if (m_bSteelPageBuilt && m_builtFor == m_pTable && m_grid->contains(ID_GRADE)) {
            result = refreshSteelPage();
        } else {
            // Painting is held back so that the half-built tree is not shown.
            m_grid->setUpdatesEnabled(false);
            m_grid->clearItems();
            buildSteelPage();
            m_grid->setUpdatesEnabled(true);
            m_bSteelPageBuilt = 1;
            m_builtFor = m_pTable;
        }
    } else {
        m_grid->setUpdatesEnabled(false);
        m_grid->clearItems();
        if (tablePages().build)
            tablePages().build(*m_grid, *m_pTable);
        m_grid->setUpdatesEnabled(true);
        // clearItems has removed the bar rows, so the next bar page must be built anew.
        m_bSteelPageBuilt = 0;
    }
    if (m_grid->isVisible())
        m_grid->viewport()->update();
    return result;
}

void CSteelPropertiesPane::buildHint()
{
    m_grid->clearItems();
    m_grid->addCategory(CAT_HINT, u(u"钢筋属性"));
    m_grid->addItem(ID_HINT, Grid::Text, u(u"提示"), u(u"请选择钢筋行"), CAT_HINT);
    m_grid->setReadOnly(ID_HINT, true);
    m_grid->setItemExpanded(CAT_HINT, true);
}

// Lays out the rows with empty values and leaves the values to refreshSteelPage, so a new page and
// a reused one are filled by the same code.
void CSteelPropertiesPane::buildSteelPage()
{
    Grid& g = *m_grid;
    // Stays set until the rows are filled; otherwise the expansions below could reach
    // onExpandedChanged as if the user had made them.
    m_filling = true;
    const std::vector<Grid::Choice> grades = gradeChoices();
    const std::vector<Grid::Choice> connects = connectChoices();
    const std::vector<Grid::Choice> counted = {{u(u"不统计"), 0}, {u(u"统计"), 1}};
    const std::vector<Grid::Choice> threads = {{u(u"反丝"), 0}, {u(u"正丝"), 1}};

    // The two top groups take their expansion from members that onExpandedChanged keeps, so a
    // rebuild leaves them as the user had them.
    g.addCategory(ID_BASIC, u(u"钢筋基本属性"), 0, m_bBasicExpanded != 0);
    g.setCaptionColor(ID_BASIC, kCategoryBlue);
    g.addItem(ID_NUMBER, Grid::Text, u(u"钢筋编号"), QString(), ID_BASIC);
    g.addItem(ID_COUNT, Grid::Number, u(u"每件根数"), QString(), ID_BASIC);
    g.addCheck(ID_MULTVAR, u(u"钢筋是否缩尺"), false, ID_BASIC);
    // The row hangs below the taper check box because it applies only when that is ticked.
    g.addItem(ID_GROUP, Grid::Number, u(u"每组根数"), QString(), ID_MULTVAR);
    g.setItemExpanded(ID_MULTVAR, true, true);

    g.addCategory(CAT_SPEC, u(u"钢筋规格"), ID_BASIC, false);
    g.addCombo(ID_GRADE, u(u"级别"), grades, 0, CAT_SPEC);
    // gradeImageIndex is tested first, as -1 would be an invalid index into the icons.
    for (const Grid::Choice& c : grades)
        if (gradeImageIndex(c.value) >= 0)
            g.setChoiceIcon(ID_GRADE, c.value, gradeIcons()[size_t(gradeImageIndex(c.value))]);
    // A text row with suggestions and not a combo, so a diameter outside the list can be typed.
    g.addItem(ID_DN, Grid::Text, u(u"直径(mm)"), QString(), CAT_SPEC);
    g.setSuggestions(ID_DN, diameterTexts());
    g.addCombo(ID_STEELTYPE, u(u"种类"), {{u(u"普通钢筋"), 0}, {u(u"环氧树脂涂层钢筋"), 1}}, 0, CAT_SPEC);

    g.addCategory(CAT_LENGTH, u(u"断料长度(mm)"), ID_BASIC, true);
    g.addCheck(ID_AUTOCAL, u(u"系统计算"), false, CAT_LENGTH);
    g.addItem(ID_LENGTH, Grid::Number, u(u"人工填写"), QString(), CAT_LENGTH);
    g.addCombo(ID_CALTYPE, u(u"如何计算"), {{u(u"按纵筋设置计算"), 0}, {u(u"按箍筋设置计算"), 1}}, 0, CAT_LENGTH);
    g.addCombo(ID_OUTDIM, u(u"尺寸标注"), {{u(u"按内皮标注"), 0}, {u(u"按外皮标注"), 1}}, 0, CAT_LENGTH);

    // Only a setup table has spacings and a start sketch; refreshSteelPage fills these rows under
    // the same test.
    if (isSetupTable()) {
        g.addCategory(CAT_DIST, u(u"钢筋间距"), ID_BASIC, true);
        g.addItem(ID_DIST_MI, Grid::Text, u(u"加密区"), QString(), CAT_DIST);
        g.addItem(ID_DIST_FEI, Grid::Text, u(u"非加密区"), QString(), CAT_DIST);
        g.addItem(ID_DIST_DA, Grid::Text, u(u"搭接区"), QString(), CAT_DIST);
        g.addCategory(CAT_START, u(u"安装起点"), ID_BASIC, false);
    }
    // Left empty here: the rows depend on the shape's variables and are added by buildShapeRows.
    g.addCategory(CAT_SHAPE, u(u"钢筋大样"), ID_BASIC, true);

    g.addCategory(ID_DETAIL, u(u"钢筋高级属性"), 0, m_bDetailExpanded != 0);
    g.setCaptionColor(ID_DETAIL, kCategoryBlue);
    g.addCategory(CAT_HOOKS, u(u"端头弯钩构造"), ID_DETAIL, true);
    // These numbers go to the selection's angle and direction setters unchanged, and its getters
    // are matched against them. The captions can change freely, the numbers cannot.
    const std::vector<Grid::Choice> angles = {{u(u"180°"), 4}, {u(u"135°"), 2}, {u(u"90°"), 1}};
    const std::vector<Grid::Choice> dirs = {{u(u"顺时针"), 8}, {u(u"逆时针"), 16}};
    // Presence is asked once per end while building: negative means the selected bars differ, 0 no
    // hook, 1 a hook. The angle and direction rows take the two ids after the check box, which
    // fillHooks and onItemChanged rely on.
    const struct
    {
        int first;
        const char16_t* caption;
        int presence;
    } hooks[2] = {{ID_HOOK_L, u"端头一", selection().isSameHookLeftOfSelLine()},
                  {ID_HOOK_R, u"端头二", selection().isSameHookRightOfSelLine()}};
    for (const auto& h : hooks) {
        // Ends whose hook presence differs among the selected bars have no group.
        if (h.presence < 0)
            continue;
        g.addCheck(h.first, u(h.caption), false, CAT_HOOKS);
        g.addCombo(h.first + 1, u(u"角度"), angles, -1, h.first);
        g.addCombo(h.first + 2, u(u"方向"), dirs, -1, h.first);
        g.setItemExpanded(h.first, true, true);
    }
    // If neither end got a group, the heading would stand alone, so it is hidden.
    if (g.childIds(CAT_HOOKS).empty())
        g.setItemHidden(CAT_HOOKS, true);

    // Both ends use the same id layout from their first id: +0 style, +1 length, +2 counted, +3
    // own thread, +4 mating thread, +5 mating diameter. fillConnection and onItemChanged address
    // the rows by these offsets, so a new row must not shift them.
    const struct
    {
        int cat;
        int first;
        const char16_t* caption;
    } ends[2] = {{CAT_CONN_L, ID_CONN_L, u"端头一连接参数"}, {CAT_CONN_R, ID_CONN_R, u"端头二连接参数"}};
    for (const auto& e : ends) {
        g.addCategory(e.cat, u(e.caption), ID_DETAIL, true);
        g.addCombo(e.first, u(u"连接方式"), connects, -1, e.cat);
        g.addItem(e.first + 1, Grid::Number, u(u"连接长度"), QString(), e.cat);
        g.setItemButton(e.first + 1, u(u"计算"), false);
        g.addCombo(e.first + 2, u(u"是否统计"), counted, -1, e.cat);
        g.addCombo(e.first + 3, u(u"本钢筋丝扣"), threads, -1, e.cat);
        g.addCombo(e.first + 4, u(u"对接钢筋丝扣"), threads, -1, e.cat);
        g.addCombo(e.first + 5, u(u"对接钢筋直径"), diameterChoices(), -1, e.cat);
    }

    g.addCategory(ID_MID, u(u"超长钢筋中间连接设置"), ID_DETAIL, true);
    g.addCombo(ID_MID_STATE, u(u"是否统计"), counted, -1, ID_MID);
    g.addCombo(ID_MID_STYLE, u(u"连接方式"), connects, -1, ID_MID);
    g.addCombo(ID_MID_AUTOCAL, u(u"接头数计算"), {{u(u"人工填写"), 0}, {u(u"按定尺计算"), 1}}, -1, ID_MID);
    g.addItem(ID_MID_DINGCHI, Grid::Number, u(u"定尺长度(mm)"), QString(), ID_MID);
    g.addItem(ID_MID_NUMSTRING, Grid::Text, u(u"人工填写"), QString(), ID_MID);
    // Runs while m_filling is still set; it puts the flag back to the value it found, so it
    // remains set until the next line.
    refreshSteelPage();
    m_filling = false;
    // Has to come after the fill, because fillMid shows the group.
    if (selection().isSameMidConnect_HaveSteelGroupOfSelLine() != 0)
        g.setItemHidden(ID_MID, true);
    g.selectItem(ID_NUMBER);
}

// Updates the values, captions and visibility of the existing rows from the selection and returns
// 1. Without a current bar row it returns 0 and leaves the grid alone. The page is reused for
// other selections, so a row hidden for one must be shown again for the next.
int CSteelPropertiesPane::refreshSteelPage()
{
    if (!m_pTable || !m_grid || !hasBarRow())
        return 0;
    Grid& g = *m_grid;
    CVor_TableBase& t = *m_pTable;
    const CVor_LineSelection sel = selection();
    const int row = t.getSelectRow();
    CVor_Armix* bar = t.getSteel(row);
    // Rows made or expanded here are no user's doing.
    const bool wasFilling = m_filling;
    // The old value is restored at the end instead of false, because buildSteelPage calls this
    // with the flag already set.
    m_filling = true;

    // The number comes from the current row's bar alone, so it is hidden while several rows are
    // selected.
    g.setValue(ID_NUMBER, Vor_ToQString(bar->getSteelId()));
    g.setItemHidden(ID_NUMBER, t.isMultSelect() != 0);

    // Negative when the selected bars disagree, 0 for plain and 1 for tapered bars. At -1 both
    // rows are hidden, at 0 only the check box shows, at 1 the bars per group show as well.
    const int m = sel.isSameMultVarOfSelLine();
    if (m >= 0)
        g.setChecked(ID_MULTVAR, m != 0);
    g.setItemHidden(ID_MULTVAR, m < 0);
    g.setNumber(ID_GROUP, sel.isSameGroupOfSelLine());
    g.setItemHidden(ID_GROUP, m < 1);

    // A negative count means the bars have no common one; it is shown empty so that it cannot be
    // read as a value.
    const int count = sel.isSameGenshuOfselLine();
    if (count < 0)
        g.setValue(ID_COUNT, QString());
    else
        g.setNumber(ID_COUNT, count);
    // Taper is tested first, so tapered bars are counted in groups even in a process table.
    g.setCaption(ID_COUNT, m >= 1 ? u(u"每件组数") : isProcessTable() ? u(u"总根数") : u(u"每件根数"));

    fillSpec();
    fillLength();
    fillMid();
    if (isSetupTable()) {
        g.setValue(ID_DIST_MI, Vor_ToQString(t.isSameDistMiOfSelLine()));
        g.setValue(ID_DIST_FEI, Vor_ToQString(t.isSameDistFeiOfSelLine()));
        g.setValue(ID_DIST_DA, Vor_ToQString(t.isSameDistDaOfSelLine()));
        buildStartRows();
    }
    // The sketch rows come last among the value groups that can change their number of rows; they
    // are replaced only if the variables differ from those shown.
    buildShapeRows();
    fillHooks(ID_HOOK_L, sel.isSameHookLeftOfSelLine());
    fillHooks(ID_HOOK_R, sel.isSameHookRightOfSelLine());
    fillConnection(ID_CONN_L);
    fillConnection(ID_CONN_R);
    m_filling = wasFilling;
    return 1;
}

// Fills grade, diameter and kind. For a truss series the same three rows become read-only and get
// other captions and texts, since the model is entered in the table's specification column.
void CSteelPropertiesPane::fillSpec()
{
    Grid& g = *m_grid;
    const CVor_LineSelection sel = selection();
    const int grade = sel.isSameGradeOfSelLine();
    const bool truss = Steel_IsTrussSeries(grade) != 0;
    g.setChoice(ID_GRADE, grade);
    g.setCaption(ID_GRADE, truss ? u(u"桁架系列") : u(u"级别"));
    // Set after setChoice, so that the series token is what the row ends up showing.
    if (truss)
        g.setValue(ID_GRADE, Vor_ToQString(Steel_GradeInputToken(grade)));
    g.setReadOnly(ID_GRADE, truss);

    // A diameter that is not positive, such as the answer for mixed bars, leaves the row empty.
    const double dn = sel.querySelField(VorSelField::DN);
    g.setValue(ID_DN, dn > 0 ? oneDecimal(dn) : QString());
    g.setCaption(ID_DN, truss ? u(u"桁架高度(mm)") : u(u"直径(mm)"));
    g.setReadOnly(ID_DN, truss);
    g.setToolTip(ID_DN, truss ? u(u"在规格列输入完整桁架型号，如 B80、D240。米重按 PDF 的 A～G 102 型号计算。")
                              : QString());

    g.setChoice(ID_STEELTYPE, sel.isSameSteelTypeOfSelLine());
    if (truss)
        g.setValue(ID_STEELTYPE, u(u"钢筋桁架"));
    g.setReadOnly(ID_STEELTYPE, truss);
}

// Shows either the typed length or the options of the calculation. With automatic calculation off,
// only the check box and the length remain; with it on, the length gives way to the two combos.
void CSteelPropertiesPane::fillLength()
{
    Grid& g = *m_grid;
    const CVor_LineSelection sel = selection();
    const int a = sel.isSameAutoCalOfLine();
    // If some bars calculate and others do not, neither set of rows fits, so all four are hidden.
    if (a < 0) {
        for (int id : {ID_AUTOCAL, ID_LENGTH, ID_OUTDIM, ID_CALTYPE})
            g.setItemHidden(id, true);
        return;
    }
    g.setChecked(ID_AUTOCAL, a != 0);
    g.setItemHidden(ID_AUTOCAL, false);
    const int length = sel.isSameDlLengthOfSelLine();
    g.setValue(ID_LENGTH, length < 0 ? QString() : QString::asprintf("%.0f", double(length)));
    g.setItemHidden(ID_LENGTH, a != 0);
    g.setChoice(ID_OUTDIM, sel.isSameOutDimOfLine());
    g.setChoice(ID_CALTYPE, sel.isSameSteelTypeOfLine());
    g.setItemHidden(ID_OUTDIM, a == 0);
    g.setItemHidden(ID_CALTYPE, a == 0);
}

// The rows depend on two answers. With state 0 only the state row is left. Otherwise the count
// mode selects one of the last two rows: 0 shows the typed text, while another value, including a
// mixed one, shows the stock length.
void CSteelPropertiesPane::fillMid()
{
    Grid& g = *m_grid;
    const CVor_LineSelection sel = selection();
    g.setItemHidden(ID_MID, false);
    g.setItemHidden(ID_MID_STATE, false);
    const int st = sel.isSameMidConnect_StateOfSelLine();
    g.setChoice(ID_MID_STATE, st);
    if (st != 0) {
        const int ac = sel.isSameMidConnect_AutoCalOfSelLine();
        g.setChoice(ID_MID_STYLE, sel.isSameMidConnect_StyleOfSelLine());
        g.setChoice(ID_MID_AUTOCAL, ac);
        g.setNumber(ID_MID_DINGCHI, sel.isSameMidConnect_DingChiOfSelLine());
        g.setValue(ID_MID_NUMSTRING, Vor_ToQString(sel.isSameMidConnect_NumStringOfSelLine()));
        g.setItemHidden(ID_MID_STYLE, false);
        g.setItemHidden(ID_MID_AUTOCAL, false);
        g.setItemHidden(ID_MID_DINGCHI, ac == 0);
        g.setItemHidden(ID_MID_NUMSTRING, ac != 0);
    } else {
        for (int id : {ID_MID_STYLE, ID_MID_AUTOCAL, ID_MID_DINGCHI, ID_MID_NUMSTRING})
            g.setItemHidden(id, true);
    }
}

void CSteelPropertiesPane::fillHooks(int first, int presence)
{
    Grid& g = *m_grid;
    const CVor_LineSelection sel = selection();
    // The group is missing if the two kinds of bars were mixed when the page was built; there is
    // then nothing to fill.
    if (!g.contains(first))
        return;
    const bool left = first == ID_HOOK_L;
    if (presence >= 0)
        g.setChecked(first, presence != 0);
    g.setItemHidden(first, presence < 0);
    g.setChoice(first + 1, left ? sel.isSameHookLeftAngOfSelLine() : sel.isSameHookRightAngOfSelLine());
    g.setChoice(first + 2, left ? sel.isSameHookLeftDirectOfSelLine() : sel.isSameHookRightDirectOfSelLine());
    // Angle and direction need a hook on all selected bars, so they are hidden for 0 and for a
    // mixed answer.
    g.setItemHidden(first + 1, presence < 1);
    g.setItemHidden(first + 2, presence < 1);
}

// The style decides which rows are seen. Style 4 has the allowance caption, an active calculate
// button and no thread rows; style 7 has the same caption, an inactive button and the three thread
// rows. A mixed, negative style keeps the length row but has neither button nor thread rows.
void CSteelPropertiesPane::fillConnection(int first)
{
    Grid& g = *m_grid;
    const CVor_LineSelection sel = selection();
    const bool left = first == ID_CONN_L;
    const int s = left ? sel.isSameConnect_Style_LeftOfSelLine() : sel.isSameConnect_Style_RightOfSelLine();
    g.setChoice(first, s);
    const int len = left ? sel.isSameConnect_Len_LeftOfSelLine() : sel.isSameConnect_Len_RightOfSelLine();
    if (len < 0)
        g.setValue(first + 1, QString());
    else
        g.setNumber(first + 1, len);
    g.setCaption(first + 1, s < 2 ? u(u"连接长度") : u(u"连接留量"));
    g.setItemButtonEnabled(first + 1, s == 1 || s == 4 || s == 5);
    g.setItemHidden(first + 1, s == 0);
    g.setChoice(first + 2, left ? sel.isSameConnect_State_LeftOfSelLine() : sel.isSameConnect_State_RightOfSelLine());
    g.setItemHidden(first + 2, s == 0);
    g.setChoice(first + 3, left ? sel.isSameConnect_SiKou_LeftOfSelLine() : sel.isSameConnect_SiKou_RightOfSelLine());
    g.setChoice(first + 4,
                left ? sel.isSameConnect_SiKouOrther_LeftOfSelLine() : sel.isSameConnect_SiKouOrther_RightOfSelLine());
    // The stored millimetres become the key of diameterChoices: 25 selects 250.
    g.setChoice(first + 5, tenths(sel.querySelField(left ? VorSelField::ConnDNOrtherL : VorSelField::ConnDNOrtherR)));
    for (int k = 3; k <= 5; ++k)
        g.setItemHidden(first + k, s < 7);
}

// Tries to put new values into the variable rows already shown and returns true if that was
// possible. Avoiding a rebuild keeps the rows the user is working in.
bool CSteelPropertiesPane::keepVarRows(int cat, int fixedRows, int nameBase, const std::vector<VarRow>& rows,
                                       bool withEnd, const QString& valueCaption)
{
    Grid& g = *m_grid;
    // fixedRows is the number of rows above the variables, so three variables under the shape's
    // three fixed rows must give six children.
    if (g.childIds(cat).size() != size_t(fixedRows) + rows.size())
        return false;
    // All rows are compared before one is written, so false leaves the old rows unchanged for the
    // caller to replace. A row fits if its name, its value caption and the presence of an end
    // value agree.
    for (size_t k = 0; k < rows.size(); ++k) {
        const int nameId = nameBase + kVarStride * int(k);
        if (g.value(nameId) != rows[k].name || g.contains(nameId + 2) != withEnd
            || g.caption(nameId + 1) != valueCaption)
            return false;
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        const int nameId = nameBase + kVarStride * int(k);
        g.setValue(nameId + 1, rows[k].value);
        if (withEnd)
            g.setValue(nameId + 2, rows[k].end);
    }
    return true;
}

// Variable k takes the id nameBase + k * kVarStride for its name, the next id for its value and
// the one after for its end value. keepVarRows finds the rows by this pattern, and onItemChanged
// takes it apart again.
void CSteelPropertiesPane::addVarRows(int cat, int nameBase, const std::vector<VarRow>& rows, bool withEnd,
                                      const QString& valueCaption)
{
    Grid& g = *m_grid;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int nameId = nameBase + kVarStride * int(k);
        g.addItem(nameId, Grid::Text, u(u"变量名称"), rows[k].name, cat);
        // onItemChanged reads the variable's name from this row, so the user must not alter it.
        g.setEditable(nameId, false);
        g.addItem(nameId + 1, Grid::Text, valueCaption, rows[k].value, nameId);
        if (withEnd)
            g.addItem(nameId + 2, Grid::Text, u(u"终止值"), rows[k].end, nameId);
        g.setItemExpanded(nameId, true, true);
    }
}

// Fills the start sketch group. It returns at once where the group was not built, as for tables
// that are not setup tables.
void CSteelPropertiesPane::buildStartRows()
{
    Grid& g = *m_grid;
    CVor_TableBase& t = *m_pTable;
    const CVor_LineSelection sel = selection();
    if (!g.contains(CAT_START))
        return;
    const CSteelRecordId id = t.isSameSteelStartOfSelLIne();
    // Only a CVor_Steel carries a start reference; for another kind of bar the cast gives null and
    // no variables are listed.
    auto* steel = dynamic_cast<CVor_Steel*>(t.getSteel(t.getSelectRow()));
    CVor_SteelStartReference* ref = steel ? &steel->m_startRef : nullptr;
    // The sketch is drawn only if the selected bars share one, which both ids being 0 or more
    // tells. The record itself is then taken from the current row.
    CVor_ModelRecord* record = id.mainId >= 0 && id.subId >= 0 && ref ? ref->getRecord() : nullptr;
    std::vector<VarRow> rows;
    if (ref) {
        CVor_VariableArray* vars = ref->getVarArray();
        for (int i = 0; i < vars->GetSize(); ++i) {
            CVor_Variable* v = vars->GetAt(i);
            // Variables of type 1 or below are not offered for editing.
            if (!v || v->m_varType <= 1)
                continue;
            // A text variable is read from the current row's reference, while a number is asked of
            // the whole selection and left empty when negative.
            const QString value = v->m_varType == VOR_VAR_TEXT ? Vor_ToQString(ref->getVarString(v->m_text))
                                                                : varText(sel.isSameVarvalueOfSelLine(v->m_text));
            rows.push_back({Vor_ToQString(v->m_text), value, QString()});
        }
    }
    const QPixmap picture = Vor_RecordPicture(record, QSize(110, 28));
    // The same variables as shown: their values change in place.
    if (g.contains(ID_START) && keepVarRows(CAT_START, 2, ID_START_VAR_NAME, rows, false, u(u"变量值"))) {
        g.setPicture(ID_START, picture);
        return;
    }
    // The variables differ, so the whole group is rebuilt. The picture and the flip button are the
    // two fixed rows that the call to keepVarRows counts.
    g.removeChildren(CAT_START);
    g.addItem(ID_START, Grid::Picture, u(u"形状"), QString(), CAT_START);
    g.setPicture(ID_START, picture);
    g.setItemButton(ID_START, QStringLiteral("..."), true);
    g.addItem(ID_START_MIRROR_H, Grid::Button, u(u"水平翻转"), u(u"水平翻转"), CAT_START);
    addVarRows(CAT_START, ID_START_VAR_NAME, rows, false, u(u"变量值"));
}

// Works like buildStartRows, but with three fixed rows, numeric values only, and an end value for
// tapered bars.
void CSteelPropertiesPane::buildShapeRows()
{
    Grid& g = *m_grid;
    CVor_TableBase& t = *m_pTable;
    const CVor_LineSelection sel = selection();
    const CSteelRecordId id = sel.isSameSteelRecordOfSelLIne();
    CVor_Armix* bar = t.getSteel(t.getSelectRow());
    CVor_ModelRecord* record = id.mainId >= 0 && id.subId >= 0 && bar ? bar->getRecord() : nullptr;
    // A mixed answer counts as tapered as well, so the end values are shown once a tapered bar may
    // be in the selection.
    const bool multi = sel.isSameMultVarOfSelLine() != 0;
    std::vector<VarRow> rows;
    if (bar) {
        CVor_VariableArray* vars = bar->getVarArray();
        for (int i = 0; i < vars->GetSize(); ++i) {
            CVor_Variable* v = vars->GetAt(i);
            if (!v || v->m_varType <= 1)
                continue;
            rows.push_back({Vor_ToQString(v->m_text), varText(sel.isSameVarvalueOfSelLine(v->m_text)),
                            multi ? varText(sel.isSameVarvalueEOfSelLine(v->m_text)) : QString()});
        }
    }
    // The caption is part of what keepVarRows compares, so switching taper on or off leads to new
    // rows.
    const QString valueCaption = multi ? u(u"起始值") : u(u"变量值");
    const QPixmap picture = Vor_RecordPicture(record, QSize(110, 28));
    if (g.contains(ID_SHAPE) && keepVarRows(CAT_SHAPE, 3, ID_VAR_NAME, rows, multi, valueCaption)) {
        g.setPicture(ID_SHAPE, picture);
        return;
    }
    g.removeChildren(CAT_SHAPE);
    g.addItem(ID_SHAPE, Grid::Picture, u(u"形状"), QString(), CAT_SHAPE);
    g.setPicture(ID_SHAPE, picture);
    g.setItemButton(ID_SHAPE, QStringLiteral("..."), true);
    g.addItem(ID_SHAPE_MIRROR_H, Grid::Button, u(u"水平翻转"), u(u"水平翻转"), CAT_SHAPE);
    g.addItem(ID_SHAPE_MIRROR_V, Grid::Button, u(u"垂直翻转"), u(u"垂直翻转"), CAT_SHAPE);
    addVarRows(CAT_SHAPE, ID_VAR_NAME, rows, multi, valueCaption);
}

// ---- notifications -----------------------------------------------------------------------------

void CSteelPropertiesPane::onExpandedChanged(int id, bool expanded)
{
    // Expansions made while the rows are being filled must not overwrite the remembered state or
    // post another refresh.
    if (!m_pTable || m_filling)
        return;
    if (id == ID_BASIC)
        m_bBasicExpanded = expanded ? 1 : 0;
    else if (id == ID_DETAIL)
        m_bDetailExpanded = expanded ? 1 : 0;
    postRefresh();
}

// The item is the length row, so the style stands one id before it. The length worked out for that
// style is stored for the selected bars and then shown.
void CSteelPropertiesPane::connectionLength(int item)
{
    const CVor_LineSelection sel = selection();
    const int s = m_grid->choice(item - 1, -1);
    const int length = sel.selLineJointLength(s);
    if (item == ID_CONN_L + 1)
        sel.setSelLineConnect_Len_Left(length);
    else
        sel.setSelLineConnect_Len_Right(length);
    m_grid->setNumber(item, length);
}

void CSteelPropertiesPane::onButtonClicked(int id)
{
    if (!m_pTable)
        return;
    CVor_TableBase& t = *m_pTable;
    const CVor_LineSelection sel = selection();
    switch (id) {
    case ID_SHAPE: {
        // The id starts as invalid and is used only when the picker returns 1; cancelling leaves
        // the bars unchanged.
        CSteelRecordId picked(-1, -1);
        if (shapePicker()(&picked) == 1) {
            sel.setSelLineSteelRecord(picked);
            refreshSteelPage();
        }
        return;
    }
    // The calculate button sits in the length row and therefore reports that row's id.
    case ID_CONN_L + 1:
    case ID_CONN_R + 1:
        connectionLength(id);
        return;
    // The flip buttons act as a changed value does.
    case ID_SHAPE_MIRROR_H: sel.setSelLineModelMirrorHor(); break;
    case ID_SHAPE_MIRROR_V: sel.setSelLineModelMirrorVer(); break;
    case ID_START_MIRROR_H: t.setSelLineStartMirrorHor(); break;
    default: break;
    }
    // A flip changes the sketch, so the picture is redrawn at once without waiting for the posted
    // refresh.
    if (id == ID_SHAPE_MIRROR_H || id == ID_SHAPE_MIRROR_V || id == ID_START_MIRROR_H) {
        refreshSteelPage();
    }
    postRefresh();
}

// Takes an edited row to the matching setter. Rows of variables are recognised first, then the id
// range of the table pages, and the switch handles the fixed rows of the bar page.
void CSteelPropertiesPane::onItemChanged(int id)
{
    if (!m_pTable || !m_grid)
        return;
    Grid& g = *m_grid;
    CVor_TableBase& t = *m_pTable;
    const CVor_LineSelection sel = selection();
    // The value is read in several forms up front; the row's kind decides which of them means
    // something.
    const int choice = g.choice(id, -1);
    const bool checked = g.isChecked(id);
    const QString text = g.value(id);
    const CString ctext = Vor_FromQString(text);
    auto markStale = [&t] { t.setModified(1); };

    // Rows of the shape-variable and start-sketch sub-lists.
    const int base = id % kVarStride;
    // The remainder is the same for all variables: the third value row has the id ID_VAR_VALUE + 2
    // * kVarStride and leaves ID_VAR_VALUE. A fixed row must therefore not have an id with one of
    // these remainders, or it would be handled here.
    if (id > 0 && (base == ID_VAR_VALUE || base == ID_VAR_VALUE_E || base == ID_START_VAR_VALUE)) {
        // The name is the value of the row above in the tree.
        const CString name = Vor_FromQString(g.value(id - (base == ID_VAR_VALUE_E ? 2 : 1)));
        if (base == ID_VAR_VALUE) {
            sel.setSelLineVarValue(name, ctext);
            // The end value is read again after the start value was stored, so the row beside it
            // shows what the bars now hold.
            if (sel.isSameMultVarOfSelLine() != 0)
                g.setValue(id + 1, varText(sel.isSameVarvalueEOfSelLine(name)));
        } else if (base == ID_VAR_VALUE_E) {
            sel.setSelLineVarValueE(name, ctext);
        } else if (base == ID_START_VAR_VALUE) {
            t.setSelLineSteelStartVarValue(name, ctext);
        }
        postRefresh();
        return;
    }
    // These ids belong to the table page. The table is marked as modified before the callback
    // runs.
    if (id >= 1001 && id <= 2999) {
        markStale();
        if (tablePages().changed)
            tablePages().changed(g, t, id);
        postRefresh();
        return;
    }
    switch (id) {
    case ID_NUMBER: {
        // The bar of the current row takes the number as one recorded edit.
        const int row = t.getSelectRow();
        CVor_TableBaseLine* line = row >= 1 ? t.getLine(row) : nullptr;
        CVor_Armix* bar = line ? t.getSteel(row) : nullptr;
        // A locked line is left alone, and an unchanged number records no edit unless the line was
        // still empty.
        if (bar && !line->getLock() && (bar->getSteelId() != ctext || line->isNull())) {
            bar->setSteelId(ctext);
            // A line with a number is no longer empty; this is set before the commit so that both
            // changes fall into one edit.
            line->setNull(0);
            t.commitEdit();
        }
        break;
    }
    case ID_MULTVAR:
        sel.setSelLineMultVar(checked ? 1 : 0);
        // Taper governs the group row, the caption of the count and the end values, so the page is
        // refreshed as a whole.
        refreshSteelPage();
        break;
    case ID_GROUP: sel.setSelLineGroup(int(g.number(id))); break;
    case ID_AUTOCAL: {
        const int v = checked ? 1 : 0;
        sel.setSelLineAutoCal(v);
        // The same visibility rule as in fillLength; the two must be kept in step.
        g.setItemHidden(ID_LENGTH, v != 0);
        g.setItemHidden(ID_OUTDIM, v == 0);
        g.setItemHidden(ID_CALTYPE, v == 0);
        break;
    }
    case ID_LENGTH: sel.setSelLineDlLength(int(g.number(id))); break;
    case ID_COUNT: sel.setSellineGenshu(int(g.number(id))); break;
    case ID_OUTDIM: sel.setSelLineOutDim(choice); break;
    case ID_CALTYPE: sel.setSelLineSteelCalType(unsigned(choice)); break;
    case ID_GRADE: sel.setSelLineGrade(choice); break;
    case ID_DN: {
        // "12 mm" sets 12. Text without a leading number sets nothing, and fillSpec then replaces
        // it with the stored diameter, written with one decimal.
        const double d = leadingNumber(text);
        if (d > 0)
            sel.setSelLineDN(float(d));
        fillSpec();
        break;
    }
    case ID_STEELTYPE: sel.setSelLineSteelType(choice); break;
    case ID_DIST_MI: t.setSelLineDistMi(ctext); break;
    case ID_DIST_FEI: t.setSelLineDistFei(ctext); break;
    case ID_DIST_DA: t.setSelLineDistDa(ctext); break;
    case ID_HOOK_L:
    case ID_HOOK_R:
        if (id == ID_HOOK_L)
            sel.setSelLineHookLeft(checked ? 1 : 0);
        else
            sel.setSelLineHookRight(checked ? 1 : 0);
        // Angle and direction appear and vanish with the hook, as in fillHooks.
        g.setItemHidden(id + 1, !checked);
        g.setItemHidden(id + 2, !checked);
        break;
    case ID_HOOK_L + 1: sel.setSelLineHookLeftAng(choice); break;
    case ID_HOOK_L + 2: sel.setSelLineHookLeftDirect(choice); break;
    case ID_HOOK_R + 1: sel.setSelLineHookRightAng(choice); break;
    case ID_HOOK_R + 2: sel.setSelLineHookRightDirect(choice); break;
    case ID_CONN_L:
    case ID_CONN_R: {
        const int v = choice;
        if (id == ID_CONN_L)
            sel.setSelLineConnect_Style_Left(unsigned(v));
        else
            sel.setSelLineConnect_Style_Right(unsigned(v));
        // Repeats the rules of fillConnection for the new style, so the rows follow at once; a
        // change to one needs the same change in the other.
        g.setItemHidden(id + 1, v == 0);
        g.setItemHidden(id + 2, v == 0);
        g.setItemButtonEnabled(id + 1, v == 1 || v == 4 || v == 5);
        g.setCaption(id + 1, v < 2 ? u(u"连接长度") : u(u"连接留量"));
        for (int k = 3; k <= 5; ++k)
            g.setItemHidden(id + k, v < 7);
        break;
    }
    // The offsets are case labels, so the ids of the two ends must lie at least six apart.
    case ID_CONN_L + 1: sel.setSelLineConnect_Len_Left(int(g.number(id))); break;
    case ID_CONN_R + 1: sel.setSelLineConnect_Len_Right(int(g.number(id))); break;
    case ID_CONN_L + 2: sel.setSelLineConnect_State_Left(choice); break;
    case ID_CONN_R + 2: sel.setSelLineConnect_State_Right(choice); break;
    case ID_CONN_L + 3: sel.setSelLineConnect_SiKou_Left(choice); break;
    case ID_CONN_R + 3: sel.setSelLineConnect_SiKou_Right(choice); break;
    case ID_CONN_L + 4: sel.setSelLineConnect_SiKouOrther_Left(choice); break;
    case ID_CONN_R + 4: sel.setSelLineConnect_SiKouOrther_Right(choice); break;
    // Turns the choice key back into millimetres: 65 becomes 6.5.
    case ID_CONN_L + 5: sel.setSelLineConnect_DNOrther_Left(float(choice) / 10.0f); break;
    case ID_CONN_R + 5: sel.setSelLineConnect_DNOrther_Right(float(choice) / 10.0f); break;
    case ID_MID_STATE:
        markStale();
        sel.setSelLineMidConnect_State(choice);
        // The state decides whether the other rows of the group are shown, so the page is filled
        // again.
        refreshSteelPage();
        break;
    case ID_MID_STYLE:
        markStale();
        sel.setSelLineMidConnect_Style(unsigned(choice));
        break;
    case ID_MID_AUTOCAL:
        markStale();
        sel.setSelLineMidConnect_AutoCal(choice);
        // Switching the count mode exchanges the stock length row and the typed text row.
        refreshSteelPage();
        break;
    case ID_MID_DINGCHI:
        markStale();
        sel.setSelLineMidConnect_DingChi(int(g.number(id)));
        break;
    case ID_MID_NUMSTRING:
        markStale();
        sel.setSelLineMidConnect_NumString(ctext);
        break;
    default: break;
    }
    // Reached by all cases of the switch, so the refresh follows even when an edit was ignored.
    postRefresh();
}
