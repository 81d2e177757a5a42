/*
 * Builds the four modal dialogs that count stirrups for a beam, for a beam from a table of
 * heights, for a column storey and for a hidden column, and draws their pictures.
 * Vor_RunStirrupDlg picks a dialog by its code, runs it and copies the count and spacings back to
 * the caller when it is accepted. The dialogs gather typed text, hand it to the counting functions
 * and show what comes back; the counting rules themselves are not worked out here. The beam,
 * column and hidden column dialogs keep their inputs in process-wide memory structures, which are
 * rewritten at each recalculation, so a cancelled dialog still changes what the next one opens
 * with. Writes made by the code into a grid are guarded by m_filling, since they raise the same
 * signals as edits made by the user.
 */
#include "stirrupdlg.h"

#include "SetrixInfo.h"
#include "SetrixWidgets.h"
#include "prompts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Object name of a control: id 4090 becomes "c4090". Several ids recur in different dialogs (4069
// is a radio button in one and an edit field in another), so a name identifies a control only
// within its own dialog.
QString ctl(int id)
{
    return QStringLiteral("c%1").arg(id);
}

// A COLORREF holds blue in the high byte and red in the low one, so 0xFDEFE2 gives red E2, green
// EF and blue FD, a pale blue. Reading such a constant as RRGGBB would swap the two.
QColor color(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A typed length: whole units in mm and cm, decimals kept in m; not a number counts as 0.
double lengthOf(const QString& text, int mode)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // Truncates towards zero rather than rounding: "1250.8" counts as 1250 in mm or cm, while
    // "1.25" in m stays 1.25. The field keeps the text as typed, so display and counted value can
    // differ.
    return mode == VOR_LEN_M ? v : std::trunc(v);
}

// Counts go through the mm rule to lose their decimals: "3.9" gives 3, and an empty or unreadable
// field gives 0.
int intOf(const QString& text)
{
    return int(lengthOf(text, VOR_LEN_MM));
}

// Up to ten significant digits without trailing zeros, so one formatter serves all units: 200
// shows as "200" and 0.2 as "0.2".
QString text(double v)
{
    return QString::number(v, 'g', 10);
}

// The parent owns the field. Result fields are made read-only here and are written by the
// recalculation.
QLineEdit* edit(QWidget* parent, int id, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(ctl(id));
    e->setMaximumWidth(80);
    e->setReadOnly(readOnly);
    return e;
}

// An id of 0 leaves the label unnamed; the labels that are named are those given their own id by
// the caller.
QLabel* label(const char16_t* s, QWidget* parent, int id = 0)
{
    auto* l = new QLabel(QString::fromUtf16(s), parent);
    if (id)
        l->setObjectName(ctl(id));
    return l;
}

// Wires OK and Cancel to accept and reject of the dialog. The box is returned so that the caller
// can place it and, as the table dialog does, get hold of the OK button to disable it.
QDialogButtonBox* okCancel(QDialog* d)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("确定"));
    ok->setObjectName(ctl(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(ctl(IDCANCEL));
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return buttons;
}

// Any mode other than cm and m counts as mm.
QString unitName(int mode)
{
    return mode == VOR_LEN_CM ? QStringLiteral("cm") : mode == VOR_LEN_M ? QStringLiteral("m") : QStringLiteral("mm");
}

// Creates the item on first use and reuses it afterwards; setItem hands its ownership to the grid.
// Text, flags and background each may raise the grid's change signals, so callers set m_filling
// around it once those signals are connected.
void setCell(QTableWidget* grid, int row, int col, const QString& s, bool editable, const QColor& back)
{
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    item->setText(s);
    item->setTextAlignment(Qt::AlignCenter);
    // The flags are set as a whole, so a cell that was editable before becomes locked again when
    // editable is false.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        f |= Qt::ItemIsEditable;
    item->setFlags(f);
    item->setBackground(back);
}

// A cell without an item reads as empty text, which the number readers above turn into 0.
QString cellText(const QTableWidget* grid, int row, int col)
{
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? item->text() : QString();
}

// ---- values remembered for the life of the process ----

struct BeamMemory
{
    // The depth is kept both as typed and as a number, so that the combo box can show again
    // exactly what the user entered.
    QString hbText = QStringLiteral("400");
    double hb = 400;
    int rule = 1;
    double s1 = 100;
    double s2 = 200;
};
// A function-local static: built on the first call and shared by every later beam dialog. The s1()
// and s2() getters of the dialog read it too.
BeamMemory& beamMemory()
{
    static BeamMemory m;
    return m;
}

// The rounding digits start from the user setting at the moment this memory is first built. Later
// openings take the remembered digits, unlike the beam dialog, which asks for the setting each
// time it is constructed.
struct ColumnMemory
{
    double H = 0, Hc = 0, Hj = 0, s1 = 100, s2 = 200;
    bool upper = true, lower = true;
    int rule = 0;
    int extra = 0;
    int up = Info_UserCustomGenshuJinwei();
    int down = Info_UserCustomGenshuJinwei() - 1;
};
ColumnMemory& columnMemory()
{
    static ColumnMemory m;
    return m;
}

// Lengths here are in mm, as the hidden column dialog has no unit mode. Only the lower rounding
// digit is kept, because the upper one is always shown as that digit plus one.
struct WallMemory
{
    double H = 0;
    float d = 12;
    int grade = 1;
    int kind = 0;
    double s = 200;
    double sl = 100;
    bool lapOn = true;
    int down = 1;
};
WallMemory& wallMemory()
{
    static WallMemory m;
    return m;
}

// ---- the pictures ----

void arrowDim(QPainter& p, QPointF a, QPointF b, const QString& caption, bool vertical)
{
    p.drawLine(a, b);
    const double s = 3;
    // The heads point outwards from the line between a and b, so a must be the upper end and b the
    // lower one. In the horizontal branch a must be the left end.
    if (vertical) {
        p.drawLine(a, a + QPointF(-s, s * 2));
        p.drawLine(a, a + QPointF(s, s * 2));
        p.drawLine(b, b + QPointF(-s, -s * 2));
        p.drawLine(b, b + QPointF(s, -s * 2));
        p.save();
        // Moves the origin just left of the middle of the line before turning by -90 degrees, so
        // the caption reads upwards and lies to the left of the line. save and restore keep the
        // turn from affecting later drawing.
        p.translate((a + b) / 2 + QPointF(-4, 0));
        p.rotate(-90);
        p.drawText(QRectF(-60, -14, 120, 14), Qt::AlignCenter, caption);
        p.restore();
    } else {
        p.drawLine(a, a + QPointF(s * 2, -s));
        p.drawLine(a, a + QPointF(s * 2, s));
        p.drawLine(b, b + QPointF(-s * 2, -s));
        p.drawLine(b, b + QPointF(-s * 2, s));
        p.drawText(QRectF((a.x() + b.x()) / 2 - 60, a.y() - 15, 120, 14), Qt::AlignCenter, caption);
    }
}

// The step must be above 0, or the loop would not end; the callers derive it from the picture
// width. The 0.01 tolerance keeps the last line when repeated addition lands slightly past x1.
void stirrupLines(QPainter& p, double x0, double x1, double y0, double y1, double step)
{
    for (double x = x0; x <= x1 + 0.01; x += step)
        p.drawLine(QPointF(x, y0), QPointF(x, y1));
}

// Everything is a fraction of the picture size, except for small pixel offsets. Both beam pictures
// share the body and the stirrups, and table selects which dimensions and captions go on top.
void drawBeam(QPainter& p, QSize size, bool table)
{
    const double w = size.width(), h = size.height();
    const double top = h * 0.38, bottom = h * 0.7;
    const double left = w * 0.1, right = w * 0.9;
    p.setPen(QPen(Qt::black, 1));
    // Supports.
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(left - w * 0.06, top - 4, w * 0.06, h - top));
    p.drawRect(QRectF(right, top - 4, w * 0.06, h - top));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(left, top, right - left, bottom - top));
    // Each end zone takes a fifth of the span. At a width of 509 the span is 407.2, the zone
    // 81.44, and the red lines stand about 10.2 apart against 20.4 for the blue ones between the
    // zones.
    const double zone = (right - left) * 0.2;
    p.setPen(QPen(QColor(200, 0, 0), 1));
    stirrupLines(p, left + 3, left + zone, top + 2, bottom - 2, zone / 8);
    stirrupLines(p, right - zone, right - 3, top + 2, bottom - 2, zone / 8);
    p.setPen(QPen(QColor(0, 0, 160), 1));
    stirrupLines(p, left + zone + zone / 4, right - zone - zone / 8, top + 2, bottom - 2, zone / 4);
    p.setPen(Qt::black);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(table ? 10 : 11);
    p.setFont(f);
    const double dimY = top - 6;
    if (table) {
        arrowDim(p, {left + zone, dimY}, {right - zone, dimY}, QStringLiteral("L2"), false);
        p.drawText(QRectF(left, bottom + 2, right - left, h - bottom - 2), Qt::AlignCenter,
                   QStringLiteral("根数 = (净跨 - L2) / 间距 + N"));
    } else {
        arrowDim(p, {left, dimY}, {left + zone, dimY}, QStringLiteral("加密区"), false);
        arrowDim(p, {left + zone, dimY}, {right - zone, dimY}, QStringLiteral("非加密区"), false);
        arrowDim(p, {right - zone, dimY}, {right, dimY}, QStringLiteral("加密区"), false);
        arrowDim(p, {left, h - 6}, {right, h - 6}, QString(), false);
        p.drawText(QRectF(left, h - 20, right - left, 12), Qt::AlignCenter, QStringLiteral("单跨净长 Ln"));
        arrowDim(p, {right + w * 0.08, top}, {right + w * 0.08, bottom}, QStringLiteral("hb"), true);
    }
}

// Draws the hidden column for id 4027 and returns early; the other ids share the storey picture
// with densified zones at head and foot.
void drawColumn(QPainter& p, QSize size, int id)
{
    const double w = size.width(), h = size.height();
    const double left = w * 0.38, right = w * 0.72;
    const double beamTop = h * 0.04, beamBottom = h * 0.16, floor = h * 0.96;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(210, 210, 210));
    p.drawRect(QRectF(w * 0.2, beamTop, w * 0.7, beamBottom - beamTop));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(left, beamTop, right - left, floor - beamTop));
    p.drawLine(QPointF(w * 0.15, floor), QPointF(w * 0.95, floor));
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(10);
    p.setFont(f);
    const double hn = floor - beamBottom;
    // The lap zone takes 35 percent of the clear height. At a picture height of 338 the clear
    // height is 270.4, so the red lines are about 7.9 apart and the blue ones above them about
    // 16.2.
    if (id == 4027) {
        // Hidden column: the lap zone at the foot, closer stirrups.
        const double lap = hn * 0.35;
        p.setPen(QPen(QColor(200, 0, 0), 1));
        for (double y = floor - 3; y >= floor - lap; y -= lap / 12)
            p.drawLine(QPointF(left + 2, y), QPointF(right - 2, y));
        p.setPen(QPen(QColor(0, 0, 160), 1));
        for (double y = floor - lap - hn * 0.06; y >= beamTop + 3; y -= hn * 0.06)
            p.drawLine(QPointF(left + 2, y), QPointF(right - 2, y));
        p.setPen(Qt::black);
        // Lapped longitudinal bars.
        p.drawLine(QPointF(left + 6, floor), QPointF(left + 6, beamTop));
        p.drawLine(QPointF(left + 9, floor - lap), QPointF(left + 9, floor + 2));
        arrowDim(p, {w * 0.25, floor - lap}, {w * 0.25, floor}, QStringLiteral("搭接区"), true);
        arrowDim(p, {w * 0.25, beamTop}, {w * 0.25, floor - lap}, QStringLiteral("非搭接区"), true);
        arrowDim(p, {w * 0.9, beamTop}, {w * 0.9, floor}, QStringLiteral("层高 H"), true);
        return;
    }
    // The upper zone is measured from the top of the beam, so it covers the beam depth as well as
    // a sixth of the clear height, matching its caption Hn/6+Hj.
    const double upper = hn / 6 + (beamBottom - beamTop);
    // The two storey pictures differ in the foot zone alone: a third of the clear height for 4022,
    // a sixth for 4021.
    const double lower = id == 4022 ? hn / 3 : hn / 6;
    p.setPen(QPen(QColor(200, 0, 0), 1));
    for (double y = beamTop + 3; y <= beamTop + upper; y += upper / 10)
        p.drawLine(QPointF(left + 2, y), QPointF(right - 2, y));
    // Steps by upper / 10 and not by a share of lower, so the stirrups at the foot are drawn as
    // close as those at the head whichever foot zone is shown.
    for (double y = floor - 3; y >= floor - lower; y -= upper / 10)
        p.drawLine(QPointF(left + 2, y), QPointF(right - 2, y));
    p.setPen(QPen(QColor(0, 0, 160), 1));
    for (double y = beamTop + upper + hn * 0.06; y < floor - lower; y += hn * 0.06)
        p.drawLine(QPointF(left + 2, y), QPointF(right - 2, y));
    p.setPen(Qt::black);
    arrowDim(p, {w * 0.2, beamTop}, {w * 0.2, beamTop + upper}, QStringLiteral("Hn/6+Hj"), true);
    arrowDim(p, {w * 0.2, floor - lower}, {w * 0.2, floor}, id == 4022 ? QStringLiteral("Hn/3") : QStringLiteral("Hn/6"),
             true);
    arrowDim(p, {w * 0.9, beamBottom}, {w * 0.9, floor}, QStringLiteral("Hn"), true);
}

} // namespace

// Draws the picture for an id at its own pixel size. An unknown id gives a null pixmap, which the
// picture control shows as plain background.
QPixmap Vor_StirrupPicture(int id)
{
    QSize size;
    switch (id) {
    case 4015:
        size = QSize(509, 85);
        break;
    case 4018:
        size = QSize(360, 68);
        break;
    case 4021:
    case 4022:
        size = QSize(85, 338);
        break;
    case 4027:
        size = QSize(90, 338);
        break;
    default:
        return QPixmap();
    }
    QPixmap pm(size);
    // A pixmap made from a size starts with undefined content, so it has to be filled before
    // anything is drawn on it.
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (id == 4015 || id == 4018)
        drawBeam(p, size, id == 4018);
    else
        drawColumn(p, size, id);
    return pm;
}

// ---- picture control ----

CVor_DpiBitmapStatic::CVor_DpiBitmapStatic(QWidget* parent) : QWidget(parent)
{
    // Tells Qt not to clear the background first. In return paintEvent must cover the whole
    // widget, which its fillRect does before any early return.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Can be called again to swap the picture, as the column dialog does when the rule changes.
// updateGeometry is needed because sizeHint follows the pixmap.
void CVor_DpiBitmapStatic::loadPicture(int id)
{
    m_id = id;
    m_pixmap = Vor_StirrupPicture(id);
    updateGeometry();
    update();
}

QSize CVor_DpiBitmapStatic::sizeHint() const
{
    return m_pixmap.isNull() ? QSize(50, 50) : m_pixmap.size();
}

void CVor_DpiBitmapStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (m_pixmap.isNull() || m_pixmap.width() <= 0 || m_pixmap.height() <= 0)
        return;
    // Fits the width first and falls back to the height when the result would be too tall, keeping
    // the proportions. A 360 x 68 picture in a 180 x 68 widget is drawn 180 x 34, with 17 pixels
    // of background above and below.
    QSizeF s(width(), double(width()) * m_pixmap.height() / m_pixmap.width());
    if (s.height() > height())
        s = QSizeF(double(height()) * m_pixmap.width() / m_pixmap.height(), height());
    const QRectF target((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, m_pixmap, QRectF(m_pixmap.rect()));
}

// ---- beam span by span ----

namespace {
const QColor kGridBack = color(0xFDEFE2);
const QColor kFixedBack = color(0xF0E6E6);
const QColor kReadOnlyBack = color(0xEDEDED);
} // namespace

CVor_BeanGuJinGenShuDlg::CVor_BeanGuJinGenShuDlg(int unitMode, const double* barSpacing, QWidget* parent)
    : QDialog(parent)
    , m_mode(unitMode)
    , m_up(Info_UserCustomGenshuJinwei())
{
    BeamMemory& M = beamMemory();
    // Index 0 is the densified spacing and index 1 the normal one; a null pointer or two zeros
    // leave the remembered values. A bar with {100, 200} sets both, while {0, 150} sets s2 to 150
    // and s1 to 0.
    if (barSpacing) {
        if (barSpacing[1] > 0)
            M.s2 = barSpacing[1];
        // A bar with only a normal spacing has no densified zone.
        if (barSpacing[0] > 0)
            M.s1 = barSpacing[0];
        else if (barSpacing[1] > 0)
            M.s1 = 0;
    }
    setWindowTitle(QStringLiteral("梁箍筋根数计算"));
    auto* outer = new QVBoxLayout(this);
    // Ties the dialog to the size its contents ask for, so the user can't resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* picture = new CVor_DpiBitmapStatic(this);
    picture->setObjectName(ctl(4143));
    picture->loadPicture(4015);
    picture->setFixedSize(509, 85);
    outer->addWidget(picture);

    const QString unit = unitName(m_mode);
    auto* zoneRow = new QHBoxLayout;
    zoneRow->addWidget(label(u"梁 高 hb", this));
    m_height = new QComboBox(this);
    m_height->setObjectName(ctl(4061));
    m_height->setEditable(true);
    // Typed depths are accepted but not added to the list.
    m_height->setInsertPolicy(QComboBox::NoInsert);
    QStringList items;
    // The step grows with the depth: 300 to 800 by 50, then 900 and 1000, then 1200. All values
    // are multiples of 10, so the integer division for cm is exact: 350 gives 35, and in m it
    // gives 0.35.
    for (int mm = 300; mm <= 1200; mm += (mm < 800 ? 50 : mm < 1000 ? 100 : 200)) {
        if (m_mode == VOR_LEN_CM)
            items << QString::number(mm / 10);
        else if (m_mode == VOR_LEN_M)
            items << QString::number(mm / 1000.0, 'f', 2);
        else
            items << QString::number(mm);
    }
    m_height->addItems(items);
    if (m_mode == VOR_LEN_CM && M.hb == 400) {
        M.hb = 40;
        M.hbText = QStringLiteral("40");
    } else if (m_mode == VOR_LEN_M && M.hb >= 10) {
        M.hb /= 1000;
        M.hbText = QString::number(M.hb, 'f', 2);
    }
    m_height->setEditText(M.hbText);
    zoneRow->addWidget(m_height);
    auto* u1 = new QLabel(unit, this);
    u1->setObjectName(ctl(4132));
    zoneRow->addWidget(u1);
    zoneRow->addSpacing(12);
    zoneRow->addWidget(label(u"加密区长度=", this));
    m_rule = new QComboBox(this);
    m_rule->setObjectName(ctl(4059));
    m_rule->addItems({QStringLiteral("0"), QStringLiteral("1.5"), QStringLiteral("2")});
    // The index, not the displayed factor, is what gets remembered and passed to the counting
    // functions. Clamping keeps it inside the three entries.
    m_rule->setCurrentIndex(std::clamp(M.rule, 0, 2));
    zoneRow->addWidget(m_rule);
    zoneRow->addWidget(label(u"× hb =", this));
    m_zoneEdit = edit(this, 4062, true);
    zoneRow->addWidget(m_zoneEdit);
    auto* u2 = new QLabel(unit, this);
    u2->setObjectName(ctl(4134));
    zoneRow->addWidget(u2);
    // A caption for the user; the length shown in the zone field comes from Vor_BeamZoneLength.
    auto* minLabel = new QLabel(m_mode == VOR_LEN_CM  ? QStringLiteral("(且≥50cm)")
                                : m_mode == VOR_LEN_M ? QStringLiteral("(且≥.50m)")
                                                      : QStringLiteral("(且≥500mm)"),
                                this);
    minLabel->setObjectName(ctl(4133));
    zoneRow->addWidget(minLabel);
    zoneRow->addStretch();
    outer->addLayout(zoneRow);

    auto* endRow = new QHBoxLayout;
    m_ends = new QButtonGroup(this);
    auto* both = new QRadioButton(QStringLiteral("两端均设加密区"), this);
    both->setObjectName(ctl(4135));
    auto* one = new QRadioButton(QStringLiteral("只一端设加密区"), this);
    one->setObjectName(ctl(4136));
    // The group ids carry the meaning: recount treats id 1 as one densified end and anything else
    // as both ends.
    m_ends->addButton(both, 0);
    m_ends->addButton(one, 1);
    both->setChecked(true);
    endRow->addWidget(both);
    endRow->addWidget(one);
    endRow->addStretch();
    outer->addLayout(endRow);

    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(ctl(4095));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("相同\n跨数"), QStringLiteral("单跨净长\n") + unit, QStringLiteral("加密区\n间距") + unit,
         QStringLiteral("非加密区\n间距") + unit, QStringLiteral("附加箍筋\n根数"), QStringLiteral("加密区\n根数"),
         QStringLiteral("非加密区\n根数")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setFixedHeight(36);
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(kFixedBack.name()));
    m_grid->setColumnWidth(0, 40);
    for (int c = 1; c < 7; ++c)
        m_grid->setColumnWidth(c, 68);
    // The column widths, 40 + 6 x 68, plus 4 pixels to spare; the height stays the same and
    // further rows scroll.
    m_grid->setFixedSize(40 + 6 * 68 + 4, 180);
    QPalette pal = m_grid->palette();
    // The base colour fills the area below the last row, which the backgrounds set by setCell do
    // not reach.
    pal.setColor(QPalette::Base, kGridBack);
    m_grid->setPalette(pal);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    outer->addWidget(m_grid);

    auto* rowButtons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("添加跨参数"), this);
    add->setObjectName(ctl(2033));
    // Push buttons in a QDialog are auto-default, so Enter could press this one while the user is
    // filling in fields. The same is switched off for the other buttons that don't close the
    // dialog.
    add->setAutoDefault(false);
    auto* del = new QPushButton(QStringLiteral("删除跨参数"), this);
    del->setObjectName(ctl(2034));
    del->setAutoDefault(false);
    rowButtons->addWidget(add);
    rowButtons->addWidget(del);
    rowButtons->addStretch();
    rowButtons->addWidget(label(u"箍筋总根数", this));
    m_totalEdit = edit(this, 4060, true);
    rowButtons->addWidget(m_totalEdit);
    rowButtons->addSpacing(12);
    rowButtons->addWidget(label(u"舍", this));
    m_downEdit = edit(this, 4090);
    m_downEdit->setMaximumWidth(30);
    rowButtons->addWidget(m_downEdit);
    rowButtons->addWidget(label(u"入", this));
    m_upEdit = edit(this, 4091, true);
    m_upEdit->setMaximumWidth(30);
    rowButtons->addWidget(m_upEdit);
    outer->addLayout(rowButtons);
    outer->addWidget(okCancel(this));

    // The upper digit is always the lower one plus 1. The user edits the lower field and the upper
    // one follows, which is why it is read-only.
    m_upEdit->setText(QString::number(m_up));
    m_downEdit->setText(QString::number(m_up - 1));

    m_filling = true;
    // The first row must carry the remembered spacings before zoneChanged runs, because recount
    // writes the spacings of row 0 back into the memory.
    CVor_KuaData first;
    first.s1 = M.s1;
    first.s2 = M.s2;
    m_grid->setRowCount(1);
    setRow(0, first);
    m_filling = false;
    // Fills the zone length, the counts and the total before the signals are connected, so the
    // dialog opens with results already shown.
    zoneChanged();

    // activated is raised by a choice of the user and not by setCurrentIndex, so setting the box
    // in code does not come back here.
    connect(m_rule, qOverload<int>(&QComboBox::activated), this, [this](int) { zoneChanged(); });
    connect(m_height, qOverload<int>(&QComboBox::activated), this, [this](int) { zoneChanged(); });
    connect(m_height->lineEdit(), &QLineEdit::editingFinished, this, [this] { zoneChanged(); });
    connect(m_ends, &QButtonGroup::idClicked, this, [this](int) { zoneChanged(); });
    // Without the m_filling test the counts that recount writes into the grid would raise this
    // signal and start recount again.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
        if (!m_filling)
            recount();
    });
    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
    connect(del, &QPushButton::clicked, this, [this] { deleteRow(); });
    // textEdited reports typing and not setText. Typing 4 gives 5 in the other field; text that is
    // not a number counts as 0 and gives 1.
    connect(m_downEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_up = intOf(t) + 1;
        m_upEdit->setText(QString::number(m_up));
    });
}

void CVor_BeanGuJinGenShuDlg::setRow(int row, const CVor_KuaData& k)
{
    // The previous state of the flag is put back rather than cleared, so a caller that is already
    // filling stays guarded after this returns.
    const bool keep = m_filling;
    m_filling = true;
    setCell(m_grid, row, 0, QString::number(k.equal), true, kGridBack);
    setCell(m_grid, row, 1, text(k.length), true, kGridBack);
    setCell(m_grid, row, 2, text(k.s1), true, kGridBack);
    setCell(m_grid, row, 3, text(k.s2), true, kGridBack);
    setCell(m_grid, row, 4, QString::number(k.extra), true, kGridBack);
    // The two count columns are locked: they are results, and recount overwrites them.
    setCell(m_grid, row, 5, QString::number(k.dense), false, kReadOnlyBack);
    setCell(m_grid, row, 6, QString::number(k.normal), false, kReadOnlyBack);
    m_filling = keep;
}

// The grid is the store of the spans, and this parses it afresh on each call. The dense and normal
// counts are not read back, since the counting function supplies them.
std::vector<CVor_KuaData> CVor_BeanGuJinGenShuDlg::readRows() const
{
    std::vector<CVor_KuaData> rows;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        CVor_KuaData k;
        k.equal = intOf(cellText(m_grid, r, 0));
        k.length = lengthOf(cellText(m_grid, r, 1), m_mode);
        k.s1 = lengthOf(cellText(m_grid, r, 2), m_mode);
        k.s2 = lengthOf(cellText(m_grid, r, 3), m_mode);
        k.extra = intOf(cellText(m_grid, r, 4));
        rows.push_back(k);
    }
    return rows;
}

// Path for a change of depth, factor or number of densified ends. It stores the depth and rule in
// the memory, derives the zone length and then recounts, since the spans depend on that length.
void CVor_BeanGuJinGenShuDlg::zoneChanged()
{
    BeamMemory& M = beamMemory();
    M.hbText = m_height->currentText();
    M.hb = lengthOf(M.hbText, m_mode);
    M.rule = m_rule->currentIndex();
    m_zone = Vor_BeamZoneLength(M.hb, M.rule, m_mode);
    m_zoneEdit->setText(text(m_zone));
    recount();
}

// Recounts all spans with the current zone length. Each row must already have its items, because
// the count cells are written without a null check; new rows therefore go through setRow first.
void CVor_BeanGuJinGenShuDlg::recount()
{
    std::vector<CVor_KuaData> rows = readRows();
    m_total = Vor_BeamSpansCount(rows, m_zone, m_rule->currentIndex(), m_ends->checkedId() != 1, m_up, m_mode);
    m_filling = true;
    for (int r = 0; r < int(rows.size()); ++r) {
        // The dense and normal counts are taken from the rows after the call to
        // Vor_BeamSpansCount, one result per span.
        m_grid->item(r, 5)->setText(QString::number(rows[size_t(r)].dense));
        m_grid->item(r, 6)->setText(QString::number(rows[size_t(r)].normal));
    }
    m_filling = false;
    if (!rows.empty()) {
        // The spacings of the first span stand for the whole beam: s1() and s2() return them, so
        // differing spacings in later rows don't reach the caller. With no rows left the earlier
        // values stay.
        beamMemory().s1 = rows.front().s1;
        beamMemory().s2 = rows.front().s2;
    }
    m_totalEdit->setText(QString::number(m_total));
}

// A new span repeats the spacings of the last row, and its other values are the defaults of
// CVor_KuaData. The cursor then goes to the clear span, column 1.
void CVor_BeanGuJinGenShuDlg::addRow()
{
    const std::vector<CVor_KuaData> rows = readRows();
    CVor_KuaData k;
    if (!rows.empty()) {
        k.s1 = rows.back().s1;
        k.s2 = rows.back().s2;
    }
    const int r = m_grid->rowCount();
    m_grid->setRowCount(r + 1);
    // Creates the items of the new row; recount below relies on them being there.
    setRow(r, k);
    recount();
    m_grid->setCurrentCell(r, 1);
    m_grid->setFocus();
}

void CVor_BeanGuJinGenShuDlg::deleteRow()
{
    // currentRow is -1 when nothing is current. The last remaining row may be deleted too, which
    // leaves recount with an empty list.
    const int r = m_grid->currentRow();
    if (r < 0 || r >= m_grid->rowCount())
        return;
    m_grid->removeRow(r);
    recount();
}

// Reads the shared memory, not the grid, so it is meaningful once recount has run, and the
// constructor makes sure of that.
double CVor_BeanGuJinGenShuDlg::s1() const
{
    return beamMemory().s1;
}

double CVor_BeanGuJinGenShuDlg::s2() const
{
    return beamMemory().s2;
}

// ---- beam by the table of beam heights ----

CVor_GujinGenshu2Dlg::CVor_GujinGenshu2Dlg(QWidget* parent)
    : QDialog(parent)
    , m_rows(Vor_GujinTableDefaults())
{
    setWindowTitle(QStringLiteral("表格法计算箍筋根数"));
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* picture = new CVor_DpiBitmapStatic(this);
    picture->setObjectName(ctl(4144));
    picture->loadPicture(4018);
    picture->setFixedSize(360, 68);
    outer->addWidget(picture);

    auto* top = new QHBoxLayout;
    top->addWidget(label(u"梁净跨长mm", this));
    m_span = edit(this, 4067);
    m_span->setText(QStringLiteral("0"));
    top->addWidget(m_span);
    m_pair = new QButtonGroup(this);
    auto* wide = new QRadioButton(QStringLiteral("100/200"), this);
    wide->setObjectName(ctl(4068));
    auto* close = new QRadioButton(QStringLiteral("100/150"), this);
    close->setObjectName(ctl(4069));
    // Ids 0 and 1 are the values pair() works with: 1 selects the 100/150 parameters, and the
    // runner turns it into a normal spacing of 150 instead of 200.
    m_pair->addButton(wide, 0);
    m_pair->addButton(close, 1);
    wide->setChecked(true);
    top->addWidget(wide);
    top->addWidget(close);
    m_editSwitch = new QPushButton(QStringLiteral("修改参数"), this);
    m_editSwitch->setObjectName(ctl(4072));
    m_editSwitch->setCheckable(true);
    m_editSwitch->setAutoDefault(false);
    top->addWidget(m_editSwitch);
    outer->addLayout(top);

    m_grid = new QTableWidget(int(m_rows.size()), 5, this);
    m_grid->setObjectName(ctl(4071));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("梁 高\n(mm)"), QStringLiteral("100/200参数\nL2(mm)"),
                                       QStringLiteral("100/150参数\nL2(mm)"), QStringLiteral("参数N\n(根)"),
                                       QStringLiteral("计算结果\n(根)")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setFixedHeight(32);
    // The widths add up to 340, the figure used in the fixed size below. With 24 pixels per row
    // and 32 for the header the grid is sized to show all rows without scrolling.
    const int widths[] = {50, 90, 90, 50, 60};
    for (int c = 0; c < 5; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->setFixedSize(340 + 4, 32 + int(m_rows.size()) * 24 + 4);
    for (int r = 0; r < int(m_rows.size()); ++r)
        m_grid->setRowHeight(r, 24);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    outer->addWidget(m_grid);
    QDialogButtonBox* buttons = okCancel(this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // Without a chosen row there is no count to give.
    m_ok->setEnabled(false);
    outer->addWidget(buttons);

    // Creates all cells and shows the first results. It has to run before the signals are
    // connected and before any other recount, which writes to the result cells without checking
    // that they exist.
    editSwitch(false);

    connect(m_span, &QLineEdit::textEdited, this, [this] { recount(); });
    connect(m_span, &QLineEdit::editingFinished, this, [this] { recount(); });
    connect(m_pair, &QButtonGroup::idClicked, this, [this](int) { recount(); });
    connect(m_editSwitch, &QPushButton::toggled, this, [this](bool on) { editSwitch(on); });
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int r, int c) { cellEdited(r, c); });
    // Shared by single and double click. Once a row has been chosen, OK stays enabled and a later
    // click just moves the choice.
    auto choose = [this](int r, int) {
        if (r < 0 || r >= int(m_rows.size()))
            return;
        m_chosen = r;
        m_ok->setEnabled(true);
    };
    connect(m_grid, &QTableWidget::cellClicked, this, choose);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, choose);
    // Runs while accept() is being carried out, so the result is ready when exec() returns. It is
    // computed again from the span text and the chosen row instead of being read from the grid.
    connect(this, &QDialog::accepted, this, [this] {
        m_result = m_chosen >= 0 ? Vor_GujinTableCount(lengthOf(m_span->text(), VOR_LEN_MM),
                                                       m_rows[size_t(m_chosen)], pair())
                                 : 0;
    });
}

int CVor_GujinGenshu2Dlg::pair() const
{
    return m_pair->checkedId() == 1 ? 1 : 0;
}

// Rewrites the whole grid from m_rows, locked and grey or editable and white; the height column
// stays locked in both states. Cells that held unreadable text show the stored number again
// afterwards.
void CVor_GujinGenshu2Dlg::editSwitch(bool on)
{
    m_editSwitch->setText(on ? QStringLiteral("完成修改") : QStringLiteral("修改参数"));
    // Every setCell raises cellChanged, and cellEdited would then read a half-filled row back into
    // m_rows.
    m_filling = true;
    const QColor grey = color(0xEEEEEE);
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const CVor_GujinTableRow& row = m_rows[size_t(r)];
        setCell(m_grid, r, 0, QString::number(row.height), false, kFixedBack);
        setCell(m_grid, r, 1, QString::number(row.l2Wide), on, on ? Qt::white : grey);
        setCell(m_grid, r, 2, QString::number(row.l2Close), on, on ? Qt::white : grey);
        setCell(m_grid, r, 3, QString::number(row.n), on, on ? Qt::white : grey);
        // Clears the result and creates the item if needed; the recount at the end fills it in.
        setCell(m_grid, r, 4, QString(), false, Qt::white);
    }
    m_filling = false;
    recount();
}

void CVor_GujinGenshu2Dlg::cellEdited(int row, int col)
{
    // Columns 1 to 3 hold the parameters. Column 0 is locked and column 4 is a result, so a change
    // there has nothing to store.
    if (m_filling || row < 0 || row >= int(m_rows.size()) || col < 1 || col > 3)
        return;
    CVor_GujinTableRow& r = m_rows[size_t(row)];
    // All three parameters of the row are read again, whichever one changed. An empty or
    // unreadable cell is stored as 0.
    r.l2Wide = intOf(cellText(m_grid, row, 1));
    r.l2Close = intOf(cellText(m_grid, row, 2));
    r.n = intOf(cellText(m_grid, row, 3));
    recount();
}

// Counts every height for the one span, so the user can compare the rows before choosing. The
// guard keeps these writes away from cellEdited.
void CVor_GujinGenshu2Dlg::recount()
{
    const double span = lengthOf(m_span->text(), VOR_LEN_MM);
    m_filling = true;
    for (int r = 0; r < int(m_rows.size()); ++r)
        m_grid->item(r, 4)->setText(QString::number(Vor_GujinTableCount(span, m_rows[size_t(r)], pair())));
    m_filling = false;
}

// ---- column storey ----

CVor_ColumnGuJinCalDlg::CVor_ColumnGuJinCalDlg(int unitMode, const double* barSpacing, QWidget* parent)
    : QDialog(parent)
    , m_mode(unitMode)
{
    ColumnMemory& M = columnMemory();
    // A bar with only a normal spacing uses it in both zones here: {0, 150} gives 150 and 150. The
    // beam dialog sets the densified spacing to 0 in the same case.
    if (barSpacing) {
        if (barSpacing[1] > 0)
            M.s2 = barSpacing[1];
        if (barSpacing[0] > 0)
            M.s1 = barSpacing[0];
        else if (barSpacing[1] > 0)
            M.s1 = barSpacing[1];
    }
    setWindowTitle(QStringLiteral("柱箍筋根数计算"));
    auto* outer = new QHBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    m_picture = new CVor_DpiBitmapStatic(this);
    m_picture->setFixedSize(85, 338);
    outer->addWidget(m_picture);
    auto* right = new QVBoxLayout;
    outer->addLayout(right);

    // In mm the group titles carry no unit.
    const QString suffix = m_mode == VOR_LEN_CM ? QStringLiteral("(cm)") : m_mode == VOR_LEN_M ? QStringLiteral("(m)") : QString();
    auto* storey = new QGroupBox(QStringLiteral("本层设置") + suffix, this);
    auto* sg = new QGridLayout(storey);
    m_H = edit(storey, 4092);
    m_Hc = edit(storey, 4069);
    m_Hj = edit(storey, 4068);
    sg->addWidget(label(u"层 高 H", storey), 0, 0);
    sg->addWidget(m_H, 0, 1);
    sg->addWidget(label(u"柱长边Hc", storey), 1, 0);
    sg->addWidget(m_Hc, 1, 1);
    sg->addWidget(label(u"梁 高 Hj", storey), 2, 0);
    sg->addWidget(m_Hj, 2, 1);
    m_upper = new QCheckBox(QStringLiteral("上部加密区"), storey);
    m_upper->setObjectName(ctl(4099));
    m_lower = new QCheckBox(QStringLiteral("下部加密区"), storey);
    m_lower->setObjectName(ctl(4098));
    sg->addWidget(m_upper, 3, 0, 1, 2);
    sg->addWidget(m_lower, 4, 0);
    m_rule = new QComboBox(storey);
    m_rule->setObjectName(ctl(4085));
    // The order matters: ruleChanged and the memory work with the index, where 0 is Hn/6, 1 is
    // Hn/3 and 2 is the rigid floor.
    m_rule->addItems({QStringLiteral("Hn/6"), QStringLiteral("Hn/3"), QStringLiteral("刚性地面")});
    sg->addWidget(m_rule, 4, 1);
    m_hcLabel = label(u"，≥Hc", storey, 4094);
    m_minLabel = label(u"，≥500mm", storey, 4093);
    m_rigidLabel = label(u"底层刚性地面上下各加密500", storey, 4095);
    auto* notes = new QHBoxLayout;
    notes->addWidget(m_hcLabel);
    notes->addWidget(m_minLabel);
    notes->addWidget(m_rigidLabel);
    notes->addStretch();
    sg->addLayout(notes, 5, 0, 1, 2);
    right->addWidget(storey);

    auto* spacing = new QGroupBox(QStringLiteral("间距设置") + suffix, this);
    auto* pg = new QGridLayout(spacing);
    m_s1 = edit(spacing, 4086);
    m_s2 = edit(spacing, 4087);
    pg->addWidget(label(u"加密区", spacing), 0, 0);
    pg->addWidget(m_s1, 0, 1);
    pg->addWidget(label(u"非加密区", spacing), 1, 0);
    pg->addWidget(m_s2, 1, 1);
    right->addWidget(spacing);

    auto* rg = new QGridLayout;
    m_down = edit(this, 4090);
    m_up = edit(this, 4091, true);
    m_extra = edit(this, 4097);
    m_normal = edit(this, 4065, true);
    m_dense = edit(this, 4066, true);
    m_total = edit(this, 4089, true);
    auto* digits = new QHBoxLayout;
    digits->addWidget(label(u"舍", this));
    digits->addWidget(m_down);
    digits->addWidget(label(u"入", this));
    digits->addWidget(m_up);
    rg->addLayout(digits, 0, 0, 1, 2);
    rg->addWidget(label(u"附加箍筋根数", this), 1, 0);
    rg->addWidget(m_extra, 1, 1);
    rg->addWidget(label(u" 非加密区根数", this), 2, 0);
    rg->addWidget(m_normal, 2, 1);
    rg->addWidget(label(u"加密区根数", this), 3, 0);
    rg->addWidget(m_dense, 3, 1);
    rg->addWidget(label(u"箍筋总根数", this), 4, 0);
    rg->addWidget(m_total, 4, 1);
    auto* calc = new QPushButton(QStringLiteral("计算"), this);
    calc->setObjectName(ctl(4106));
    calc->setAutoDefault(false);
    rg->addWidget(calc, 5, 0);
    right->addLayout(rg);
    right->addWidget(okCancel(this));

    m_H->setText(text(M.H));
    m_Hc->setText(text(M.Hc));
    m_Hj->setText(text(M.Hj));
    m_s1->setText(text(M.s1));
    m_s2->setText(text(M.s2));
    m_upper->setChecked(M.upper);
    m_lower->setChecked(M.lower);
    m_rule->setCurrentIndex(std::clamp(M.rule, 0, 2));
    m_extra->setText(QString::number(M.extra));
    m_down->setText(QString::number(M.down));
    m_up->setText(QString::number(M.up));
    // Loads the picture, which has not been set until now, shows the notes that belong to the rule
    // and computes the first result.
    ruleChanged();

    // Recalculates when a field is left or Enter is pressed, not at each keystroke, so half-typed
    // numbers are not written back to the memory.
    for (QLineEdit* e : {m_Hc, m_Hj, m_H, m_extra, m_s1, m_s2})
        connect(e, &QLineEdit::editingFinished, this, [this] { compute(); });
    connect(m_down, &QLineEdit::editingFinished, this, [this] {
        // The upper digit must be in its field before compute runs, because read() takes it from
        // there.
        m_up->setText(QString::number(intOf(m_down->text()) + 1));
        compute();
    });
    connect(m_upper, &QCheckBox::clicked, this, [this] { compute(); });
    connect(m_lower, &QCheckBox::clicked, this, [this] { compute(); });
    connect(m_rule, qOverload<int>(&QComboBox::activated), this, [this](int) { ruleChanged(); });
    connect(calc, &QPushButton::clicked, this, [this] { compute(); });
}

void CVor_ColumnGuJinCalDlg::ruleChanged()
{
    const int rule = m_rule->currentIndex();
    // The rigid floor shares the picture of the Hn/3 rule. Its note replaces the two notes on
    // minimum lengths, which are shown for the other rules.
    m_picture->loadPicture(rule == 0 ? 4021 : 4022);
    m_rigidLabel->setVisible(rule == 2);
    m_hcLabel->setVisible(rule != 2);
    m_minLabel->setVisible(rule != 2);
    compute();
}

// Copies all fields into the shared memory, which thus always holds the inputs of the last
// calculation. Reading does not rewrite the fields, so "250.7" in mm stays visible while 250 is
// used.
void CVor_ColumnGuJinCalDlg::read()
{
    ColumnMemory& M = columnMemory();
    M.H = lengthOf(m_H->text(), m_mode);
    M.Hc = lengthOf(m_Hc->text(), m_mode);
    M.Hj = lengthOf(m_Hj->text(), m_mode);
    M.s1 = lengthOf(m_s1->text(), m_mode);
    M.s2 = lengthOf(m_s2->text(), m_mode);
    M.upper = m_upper->isChecked();
    M.lower = m_lower->isChecked();
    M.rule = m_rule->currentIndex();
    M.extra = intOf(m_extra->text());
    M.down = intOf(m_down->text());
    M.up = intOf(m_up->text());
}

// Reads the fields, copies them into a parameter block, lets Vor_ColumnStirrupCount work on it and
// shows the three counts it leaves there.
void CVor_ColumnGuJinCalDlg::compute()
{
    read();
    ColumnMemory& M = columnMemory();
    CVor_ColumnStirrups c;
    c.H = M.H;
    c.Hc = M.Hc;
    c.Hj = M.Hj;
    c.s1 = M.s1;
    c.s2 = M.s2;
    c.upper = M.upper;
    c.lower = M.lower;
    c.rule = M.rule;
    c.extra = M.extra;
    c.up = M.up;
    c.unitMode = m_mode;
    Vor_ColumnStirrupCount(c);
    // The block started with the same s1, so a difference means the counting function replaced it.
    // Memory and field are brought into line so that s1() returns the spacing the count was made
    // with.
    if (c.s1 != M.s1) {
        M.s1 = c.s1;
        m_s1->setText(text(c.s1));
    }
    m_normal->setText(QString::number(c.normal));
    m_dense->setText(QString::number(c.dense));
    m_total->setText(QString::number(c.total));
}

// Taken from the read-only field, so it is exactly the number the user saw.
int CVor_ColumnGuJinCalDlg::total() const
{
    return intOf(m_total->text());
}

double CVor_ColumnGuJinCalDlg::s1() const
{
    return columnMemory().s1;
}

double CVor_ColumnGuJinCalDlg::s2() const
{
    return columnMemory().s2;
}

// ---- hidden column ----

CVor_WallColumnGuCalDlg::CVor_WallColumnGuCalDlg(const CVor_StirrupCalc& calc, QWidget* parent)
    : QDialog(parent)
    , m_design(calc)
{
    WallMemory& M = wallMemory();
    // Index 1 is the spacing outside the lap zone and index 2 the one inside. With 200 and 0 both
    // become 200; with 200 and 100 each gets its own. Values below 1 count as not given and leave
    // the remembered ones.
    if (calc.spacing[1] >= 1)
        M.s = calc.spacing[1];
    if (calc.spacing[2] >= 1)
        M.sl = calc.spacing[2];
    else if (calc.spacing[1] >= 1)
        M.sl = calc.spacing[1];
    setWindowTitle(QStringLiteral("暗柱箍筋根数计算"));
    auto* outer = new QHBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* picture = new CVor_DpiBitmapStatic(this);
    picture->setFixedSize(90, 338);
    picture->loadPicture(4027);
    outer->addWidget(picture);
    auto* right = new QVBoxLayout;
    outer->addLayout(right);

    auto* g = new QGridLayout;
    m_H = edit(this, 4092);
    g->addWidget(label(u"层 高 H", this), 0, 0);
    g->addWidget(m_H, 0, 1);
    m_dn = new CVor_SteelDnComBox(this);
    m_dn->setObjectName(ctl(4107));
    g->addWidget(label(u"纵筋直径", this), 1, 0);
    g->addWidget(m_dn, 1, 1);
    m_grade = new CVor_SteelGradeComBox(this);
    m_grade->setObjectName(ctl(1066));
    g->addWidget(label(u"纵筋级别", this), 2, 0);
    g->addWidget(m_grade, 2, 1);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(ctl(1035));
    m_kind->addItems({QStringLiteral("普通钢筋"), QStringLiteral("环氧树脂涂层")});
    g->addWidget(label(u"纵筋种类", this), 3, 0);
    g->addWidget(m_kind, 3, 1);
    m_s = edit(this, 4109);
    g->addWidget(label(u"非搭接区", this), 4, 0);
    g->addWidget(m_s, 4, 1);
    right->addLayout(g);

    auto* lapBox = new QGroupBox(this);
    auto* lg = new QGridLayout(lapBox);
    m_lapOn = new QCheckBox(QStringLiteral("搭接区长度计算设置"), lapBox);
    m_lapOn->setObjectName(ctl(4112));
    lg->addWidget(m_lapOn, 0, 0, 1, 3);
    m_sl = edit(lapBox, 4096);
    lg->addWidget(label(u"搭接区", lapBox), 1, 0);
    lg->addWidget(m_sl, 1, 1);
    m_multiple = edit(lapBox, 4103);
    m_multiple->setMaximumWidth(50);
    auto* anch = new QHBoxLayout;
    anch->addWidget(label(u"锚固长度", lapBox));
    anch->addWidget(m_multiple);
    anch->addWidget(label(u"d", lapBox));
    anch->addWidget(label(u"×", lapBox));
    m_factor = new QComboBox(lapBox);
    m_factor->setObjectName(ctl(4101));
    m_factor->addItems({QStringLiteral("1.2"), QStringLiteral("1.4"), QStringLiteral("1.6")});
    anch->addWidget(m_factor);
    anch->addStretch();
    lg->addLayout(anch, 2, 0, 1, 3);
    m_lapLen = edit(lapBox, 4102);
    lg->addWidget(label(u"搭接加密区长度累加（mm）", lapBox), 3, 0, 1, 2);
    lg->addWidget(m_lapLen, 3, 2);
    right->addWidget(lapBox);

    auto* rg = new QGridLayout;
    m_down = edit(this, 4090);
    m_up = edit(this, 4091, true);
    m_extraEdit = edit(this, 4097);
    m_normal = edit(this, 4065, true);
    m_lap = edit(this, 4066, true);
    m_total = edit(this, 4089, true);
    auto* digits = new QHBoxLayout;
    digits->addWidget(label(u"舍", this));
    digits->addWidget(m_down);
    digits->addWidget(label(u"入", this));
    digits->addWidget(m_up);
    rg->addLayout(digits, 0, 0, 1, 2);
    rg->addWidget(label(u"附加箍筋根数", this), 1, 0);
    rg->addWidget(m_extraEdit, 1, 1);
    rg->addWidget(label(u" 非加密区根数", this), 2, 0);
    rg->addWidget(m_normal, 2, 1);
    rg->addWidget(label(u"搭接区根数", this), 3, 0);
    rg->addWidget(m_lap, 3, 1);
    rg->addWidget(label(u"箍筋总根数", this), 4, 0);
    rg->addWidget(m_total, 4, 1);
    auto* calcButton = new QPushButton(QStringLiteral("计算"), this);
    calcButton->setObjectName(ctl(4106));
    calcButton->setAutoDefault(false);
    rg->addWidget(calcButton, 5, 0);
    right->addLayout(rg);
    right->addWidget(okCancel(this));

    m_H->setText(text(M.H));
    m_dn->setDN(M.d);
    m_grade->setGrade(M.grade);
    m_kind->setCurrentIndex(std::clamp(M.kind, 0, 1));
    m_s->setText(text(M.s));
    m_sl->setText(text(M.sl));
    m_lapOn->setChecked(M.lapOn);
    // The factor comes from the caller and the extra stirrups start at 0 on each opening; neither
    // is remembered.
    m_factor->setCurrentIndex(std::clamp(calc.factorIndex, 0, 2));
    m_extraEdit->setText(QStringLiteral("0"));
    m_down->setText(QString::number(M.down));
    m_up->setText(QString::number(M.down + 1));
    // Fills the anchorage multiple and the lap length, which are still empty, and computes.
    // Calling diameterChanged here instead would replace the lap spacing taken from the bar or the
    // memory.
    anchorageChanged();

    // Grade, kind and factor lead to the same chain, which looks the multiple up again, so a
    // multiple or lap length typed by hand gives way to the derived one.
    connect(m_grade, qOverload<int>(&QComboBox::activated), this, [this](int) { anchorageChanged(); });
    connect(m_kind, qOverload<int>(&QComboBox::activated), this, [this](int) { anchorageChanged(); });
    connect(m_factor, qOverload<int>(&QComboBox::activated), this, [this](int) { anchorageChanged(); });
    connect(m_dn, qOverload<int>(&QComboBox::activated), this, [this](int) { diameterChanged(); });
    connect(m_multiple, &QLineEdit::editingFinished, this, [this] { multipleLeft(); });
    // A lap length typed here is used as it stands, until a change of bar, factor or multiple
    // derives it again.
    for (QLineEdit* e : {m_H, m_extraEdit, m_sl, m_lapLen})
        connect(e, &QLineEdit::editingFinished, this, [this] { compute(); });
    connect(m_down, &QLineEdit::editingFinished, this, [this] {
        m_up->setText(QString::number(intOf(m_down->text()) + 1));
        compute();
    });
    connect(m_lapOn, &QCheckBox::clicked, this, [this] { compute(); });
    connect(calcButton, &QPushButton::clicked, this, [this] { compute(); });
}

// Works down the chain: bar and concrete data give the multiple, multiple times the chosen
// conditions give the lap length, and that feeds the count. The edition, seismic and concrete
// values come from the caller's block and can't be changed in the dialog.
void CVor_WallColumnGuCalDlg::anchorageChanged()
{
    // Falls back to the remembered diameter when the box yields none above 0, so the lookup does
    // not run with a zero diameter.
    const float d = m_dn->dn() > 0 ? m_dn->dn() : wallMemory().d;
    const int m = Info_GetSteelMaoguBeishu(m_design.edition, m_design.seismic, m_design.concrete, m_grade->grade(), d,
                                           m_kind->currentIndex());
    m_multiple->setText(QString::number(m));
    m_lapLen->setText(QString::number(Vor_LapZoneLength(m, d, m_factor->currentIndex())));
    compute();
}

// The suggested lap spacing depends on the diameter and is written first, so that the single
// compute at the end of anchorageChanged sees the new spacing and the new lap length together.
void CVor_WallColumnGuCalDlg::diameterChanged()
{
    m_sl->setText(QString::number(Vor_LapZoneSpacing(m_dn->dn())));
    anchorageChanged();
}

// A multiple typed by hand changes the lap length without being looked up again, so the typed
// value survives.
void CVor_WallColumnGuCalDlg::multipleLeft()
{
    const float d = m_dn->dn() > 0 ? m_dn->dn() : wallMemory().d;
    m_lapLen->setText(
        QString::number(Vor_LapZoneLength(lengthOf(m_multiple->text(), VOR_LEN_M), d, m_factor->currentIndex())));
    compute();
}

void CVor_WallColumnGuCalDlg::read()
{
    WallMemory& M = wallMemory();
    M.H = lengthOf(m_H->text(), VOR_LEN_MM);
    // An unusable diameter leaves the last good one in the memory, on which the fallback in
    // anchorageChanged and multipleLeft relies.
    if (m_dn->dn() > 0)
        M.d = m_dn->dn();
    M.grade = m_grade->grade();
    M.kind = m_kind->currentIndex();
    M.s = lengthOf(m_s->text(), VOR_LEN_MM);
    M.sl = lengthOf(m_sl->text(), VOR_LEN_MM);
    M.lapOn = m_lapOn->isChecked();
    M.down = intOf(m_down->text());
    // The extra count goes to a member of this dialog and not to the shared memory, in keeping
    // with its start at 0.
    m_extra = intOf(m_extraEdit->text());
}

void CVor_WallColumnGuCalDlg::compute()
{
    read();
    WallMemory& M = wallMemory();
    const bool on = M.lapOn;
    // Switching the lap zone off greys its fields but keeps their contents. They are still read
    // and passed on, and lapOn tells the counting function whether the zone applies.
    for (QWidget* w : {static_cast<QWidget*>(m_sl), static_cast<QWidget*>(m_multiple),
                       static_cast<QWidget*>(m_factor), static_cast<QWidget*>(m_lapLen)})
        w->setEnabled(on);
    CVor_WallColumnStirrups c;
    c.H = M.H;
    c.d = M.d;
    c.s = M.s;
    c.sl = M.sl;
    c.lapOn = on;
    c.lapLength = lengthOf(m_lapLen->text(), VOR_LEN_MM);
    c.extra = m_extra;
    c.up = intOf(m_up->text());
    Vor_WallColumnStirrupCount(c);
    // As in the column dialog, a spacing replaced by the counting function goes back to the memory
    // and the field. setText does not raise editingFinished, so this does not start another
    // calculation.
    if (c.sl != M.sl) {
        M.sl = c.sl;
        m_sl->setText(text(c.sl));
    }
    m_normal->setText(QString::number(c.normal));
    m_lap->setText(QString::number(c.lap));
    m_total->setText(QString::number(c.total));
}

int CVor_WallColumnGuCalDlg::total() const
{
    return intOf(m_total->text());
}

// Reads the field itself, in mm, where the column dialog answers from its memory.
double CVor_WallColumnGuCalDlg::s() const
{
    return lengthOf(m_s->text(), VOR_LEN_MM);
}

double CVor_WallColumnGuCalDlg::sl() const
{
    return lengthOf(m_sl->text(), VOR_LEN_MM);
}

int CVor_WallColumnGuCalDlg::lapLength() const
{
    return intOf(m_lapLen->text());
}

// ---- the runner ----

int Vor_RunStirrupDlg(int dialog, CVor_StirrupCalc* calc)
{
    // Nothing can be read or returned without the block, so a null pointer counts as cancelled.
    if (!calc)
        return IDCANCEL;
    // May be null when no window of the application is active; the dialog then simply has no
    // parent.
    QWidget* parent = QApplication::activeWindow();
    switch (dialog) {
    case VOR_DLG_BEAM_GUJIN: {
        CVor_BeanGuJinGenShuDlg dlg(calc->unitMode, calc->spacing, parent);
        if (dlg.exec() != QDialog::Accepted)
            return IDCANCEL;
        calc->count = dlg.total();
        // Slot 0 is the densified spacing and slot 1 the normal one, the same order in which the
        // dialog received them. The block is written after acceptance only, so cancelling leaves
        // it as it was.
        calc->result[0] = dlg.s1();
        calc->result[1] = dlg.s2();
        return IDOK;
    }
    case VOR_DLG_GUJIN_TABLE: {
        CVor_GujinGenshu2Dlg dlg(parent);
        if (dlg.exec() != QDialog::Accepted)
            return IDCANCEL;
        calc->count = dlg.result();
        // The table method knows two fixed pairs, 100/200 and 100/150, so the spacings follow from
        // the radio buttons and not from typed fields.
        calc->result[0] = 100;
        calc->result[1] = dlg.pair() == 1 ? 150 : 200;
        return IDOK;
    }
    case VOR_DLG_COLUMN_GUJIN: {
        CVor_ColumnGuJinCalDlg dlg(calc->unitMode, calc->spacing, parent);
        if (dlg.exec() != QDialog::Accepted)
            return IDCANCEL;
        calc->count = dlg.total();
        calc->result[0] = dlg.s1();
        calc->result[1] = dlg.s2();
        return IDOK;
    }
    case VOR_DLG_WALLCOLUMN_GUJIN: {
        CVor_WallColumnGuCalDlg dlg(*calc, parent);
        if (dlg.exec() != QDialog::Accepted)
            return IDCANCEL;
        calc->count = dlg.total();
        // Slots 1 and 2 match the indexes the dialog read its spacings from: outside and inside
        // the lap zone. Slot 0 is left untouched.
        calc->result[1] = dlg.s();
        calc->result[2] = dlg.sl();
        return IDOK;
    }
    // An unknown dialog code is answered like a cancelled dialog, so the caller keeps its values.
    default:
        return IDCANCEL;
    }
}
