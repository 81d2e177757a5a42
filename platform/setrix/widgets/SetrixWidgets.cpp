/*
 * Combo boxes that hold a number as item data behind the text shown, and a painted caption band.
 * The boxes fill themselves in their constructors from the tables and settings of Setrix. Their
 * setters look a value up in that data and select its row, and their getters read the selected row
 * back; a DDX_ function picks one of the two by its flag. The setters of the band store what
 * paintEvent later draws and ask for a repaint.
 */
#include "SetrixWidgets.h"

#include "SetrixInfo.h"
#include "SetrixSettings.h"
#include "codec.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

// ---- Concrete ----------------------------------------------------------------------------------

CVor_ConcreteComBox::CVor_ConcreteComBox(QWidget* parent) : QComboBox(parent)
{
    int n = 0;
    const int* classes = Setrix_ConcreteClasses(&n);
    for (int i = 0; i < n; ++i)
        addItem(QStringLiteral("C%1").arg(classes[i]), classes[i]);
}

void CVor_ConcreteComBox::setConcrete(int value)
{
    // Ends on the last class not above the value, which relies on a rising list: with 20, 25 and
    // 30 listed, 27 selects 25. An empty box gives -1, no selection.
    int best = count() > 0 ? 0 : -1;
    for (int i = 0; i < count(); ++i)
        if (itemData(i).toInt() <= value)
            best = i;
    setCurrentIndex(best);
}

int CVor_ConcreteComBox::concrete() const
{
    return currentIndex() < 0 ? 30 : currentData().toInt();
}

void DDX_Concrete(bool saveAndValidate, CVor_ConcreteComBox& box, int& value)
{
    if (saveAndValidate)
        value = box.concrete();
    else
        box.setConcrete(value);
}

// ---- Grade -------------------------------------------------------------------------------------

CVor_SteelGradeComBox::CVor_SteelGradeComBox(QWidget* parent) : QComboBox(parent)
{
    int n = 0;
    const SetrixGradeName* names = Setrix_GradeNames(&n);
    for (int i = 0; i < n; ++i)
        addItem(Vor_ToQString(CString(names[i].name)), names[i].code);
}

void CVor_SteelGradeComBox::setGrade(int code)
{
    // findData gives -1 for an unlisted code; that clears the selection, and grade() then answers
    // 0.
    setCurrentIndex(findData(code));
}

int CVor_SteelGradeComBox::grade() const
{
    return currentIndex() < 0 ? 0 : currentData().toInt();
}

void DDX_SteelGrade(bool saveAndValidate, CVor_SteelGradeComBox& box, int& code)
{
    if (saveAndValidate)
        code = box.grade();
    else
        box.setGrade(code);
}

// ---- Diameter ----------------------------------------------------------------------------------

CVor_SteelDnComBox::CVor_SteelDnComBox(QWidget* parent) : QComboBox(parent)
{
    reload();
}

void CVor_SteelDnComBox::reload()
{
    // The choice must be read before clear() drops it. The constructor arrives here with an empty
    // box, so 0 is looked up; unless a row matches it, this undoes the first row that Qt selects
    // by itself while filling.
    const float keep = dn();
    clear();
    for (const SetrixDiameterRow& r : Setrix_Settings().diameters)
        addItem(QString::number(double(r.d), 'g', 6), double(r.d));
    setDN(keep);
}

void CVor_SteelDnComBox::setDN(float d)
{
    int found = -1;
    // The tolerance lets a diameter with rounding error find its row: 11.9996 still selects 12.
    for (int i = 0; i < count(); ++i)
        if (std::fabs(itemData(i).toDouble() - double(d)) < 1e-3)
            found = i;
    setCurrentIndex(found);
}

float CVor_SteelDnComBox::dn() const
{
    return currentIndex() < 0 ? 0.0f : float(currentData().toDouble());
}

void DDX_SteelDN(bool saveAndValidate, CVor_SteelDnComBox& box, float& d)
{
    if (saveAndValidate)
        d = box.dn();
    else
        box.setDN(d);
}

// ---- Banner ------------------------------------------------------------------------------------

CVor_TextOnPictrue::CVor_TextOnPictrue(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CVor_TextOnPictrue::setText(const CString& text)
{
    m_text = Vor_ToQString(text);
    update();
}

CString CVor_TextOnPictrue::text() const
{
    return Vor_FromQString(m_text);
}

void CVor_TextOnPictrue::setFontName(const CString& face)
{
    const QString f = Vor_ToQString(face);
    // The font faces the dialogs name and their substitutes here.
    if (f == u"黑体" || f == u"微软雅黑")
        m_face = QStringLiteral("Noto Sans CJK SC");
    else if (f == u"宋体")
        m_face = QStringLiteral("Noto Serif CJK SC");
    else
        m_face = f;
    update();
}

void CVor_TextOnPictrue::setFontHeight(int tenths)
{
    // A height of zero or less keeps the former one, because a font needs a point size above zero.
    if (tenths > 0)
        m_height = tenths;
    update();
}

void CVor_TextOnPictrue::setTextColor(COLORREF color)
{
    m_color = color;
    update();
}

QSize CVor_TextOnPictrue::sizeHint() const
{
    return QSize(300, 60);
}

void CVor_TextOnPictrue::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A COLORREF holds red in the lowest byte, then green, then blue. The default 40, 63, 93 has a
    // lightness of about (93 + 40) / 2 = 66, so it counts as dark and gets the light band.
    const QColor text(int(m_color & 0xFF), int((m_color >> 8) & 0xFF), int((m_color >> 16) & 0xFF));
    // A light caption goes on a dark band, a dark one on a light band.
    const bool light = text.lightness() > 128;
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, light ? QColor(38, 62, 96) : QColor(250, 252, 255));
    g.setColorAt(1, light ? QColor(84, 118, 160) : QColor(205, 220, 238));
    p.fillRect(rect(), g);
    p.setPen(light ? QColor(20, 34, 54) : QColor(160, 180, 205));
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
    QFont f(m_face);
    f.setPointSizeF(m_height / 10.0);
    f.setBold(true);
    p.setFont(f);
    p.setPen(text);
    p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
