#pragma once
// The controls of Setrix that dialogs use: the concrete, grade and diameter boxes with their data
// transfers, and the title banner.
//
// A transfer (DDX_...) moves a value between a dialog member and its control: with
// saveAndValidate false the control shows the value, with true the member takes the control's.
#include "CString.h"
#include "afxtypes.h"

#include <QComboBox>
#include <QWidget>

// Concrete classes "C20" ... "C80"; the value is the number of the class.
class CVor_ConcreteComBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CVor_ConcreteComBox(QWidget* parent = nullptr);
    // Selects the class; a number between two classes selects the one below (C20 below the list).
    void setConcrete(int value);
    // The number of the selected class; 30 when nothing is selected.
    int concrete() const;
};
void DDX_Concrete(bool saveAndValidate, CVor_ConcreteComBox& box, int& value);

// The grades of the grade box, by name; the value is the grade code.
class CVor_SteelGradeComBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CVor_SteelGradeComBox(QWidget* parent = nullptr);
    // Selects the grade; a code the box does not list selects nothing.
    void setGrade(int code);
    // The selected code; 0 when nothing is selected.
    int grade() const;
};
void DDX_SteelGrade(bool saveAndValidate, CVor_SteelGradeComBox& box, int& code);

// The allowed diameters of the settings, in mm.
class CVor_SteelDnComBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CVor_SteelDnComBox(QWidget* parent = nullptr);
    // Fills the list again from the settings in force.
    void reload();
    // Selects the diameter; one the settings do not allow selects nothing.
    void setDN(float d);
    // The selected diameter; 0 when nothing is selected.
    float dn() const;
};
void DDX_SteelDN(bool saveAndValidate, CVor_SteelDnComBox& box, float& d);

// The title banner across the top of a dialog: a caption painted over a shaded band.
class CVor_TextOnPictrue : public QWidget
{
    Q_OBJECT
public:
    explicit CVor_TextOnPictrue(QWidget* parent = nullptr);
    void setText(const CString& text);
    CString text() const;
    void setFontName(const CString& face);
    // Height of the caption in tenths of a point (200: 20 pt).
    void setFontHeight(int tenths);
    void setTextColor(COLORREF color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    QString m_face = QStringLiteral("Noto Sans CJK SC");
    int m_height = 160;
    COLORREF m_color = RGB(40, 63, 93);
};
