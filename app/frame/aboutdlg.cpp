/*
 * Builds a fixed-size dialog with the program's title, version, year notice, usage text and
 * contact links. The constructor does the whole layout in design units, scales it once, and then
 * sets fonts and texts. The version and year texts come from static functions that need no dialog,
 * and DoModal turns the dialog result into a number.
 */
#include "aboutdlg.h"

#include "appnames.h"
#include "uiscale.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
const char16_t kWeb[] = u"https://korvo.example.org/";
const char16_t kMail[] = u"support@korvo.example.org";
const char16_t kPhone[] = u"技术支持：400-000-0000";
}

QString CAboutDlg::versionLine()
{
    return QStringLiteral("%1 v%2.%3.%4.%5（64位）")
        .arg(QStringLiteral("版本："))
        .arg(kVersion[0])
        .arg(kVersion[1])
        .arg(kVersion[2])
        .arg(kVersion[3]);
}

QString CAboutDlg::yearNotice(int year)
{
    // 2008 gives "2008", 2009 gives "2008-2009"; a year before 2008 also gives "2008", so the
    // range never runs backwards.
    const QString years = year < 2009 ? QStringLiteral("2008") : QStringLiteral("2008-%1").arg(year);
    return QStringLiteral("版权所有 © %1 柯沃算料").arg(years);
}

CAboutDlg::CAboutDlg(QWidget* parent, QDate today) : QDialog(parent)
{
    if (!today.isValid())
        today = QDate::currentDate();
    setWindowTitle(QStringLiteral("关于 ") + korvoAppTitle());
    m_titleFont = uiFont(14, 700);
    m_bodyFont = uiFont(11, 400);

    // The children at their design places; scaleDialogForDpi takes them to the screen's size.
    m_title = new QLabel(this);
    m_title->setGeometry(16, 14, 308, 34);
    m_version = new QLabel(this);
    m_version->setGeometry(16, 50, 308, 20);
    m_notice = new QLabel(this);
    m_notice->setGeometry(16, 72, 308, 20);
    m_usage = new QPlainTextEdit(this);
    m_usage->setGeometry(16, 96, 308, 54);
    m_usage->setReadOnly(true);
    m_web = new QLabel(this);
    m_web->setGeometry(16, 154, 308, 18);
    m_mail = new QLabel(this);
    m_mail->setGeometry(16, 172, 200, 18);
    m_phone = new QLabel(this);
    m_phone->setGeometry(16, 190, 200, 18);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setGeometry(244, 200, 80, 26);
    m_ok->setFlat(true);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(designSize());

    // Scaling comes after all children have their geometry and the dialog its design size, since
    // it works on what is there.
    scaleDialogForDpi(this);
    setChildFonts(this, &m_bodyFont);
    m_title->setText(korvoAppTitle());
    // Set after setChildFonts, which would otherwise put the body font on the title too.
    m_title->setFont(m_titleFont);
    m_version->setText(versionLine());
    m_version->setFont(m_bodyFont);
    m_notice->setText(yearNotice(today.year()));
    m_usage->setPlainText(QStringLiteral("本软件用于钢筋翻样、配料、加工与用量统计。"
                                         "计算结果请在使用前核对；未经许可不得复制或传播本软件。"));
    const QString link = QStringLiteral("<a style=\"text-decoration:none\" href=\"%1\">%2</a>");
    // The two-argument arg fills both places in one pass, so a percent sign in the address is not
    // taken for a marker.
    m_web->setText(link.arg(QString::fromUtf16(kWeb), QString::fromUtf16(kWeb)));
    m_web->setOpenExternalLinks(true);
    m_mail->setText(link.arg(QStringLiteral("mailto:") + QString::fromUtf16(kMail), QString::fromUtf16(kMail)));
    m_mail->setOpenExternalLinks(true);
    m_phone->setText(QString::fromUtf16(kPhone));
    enableThemeDialogTexture(this);
    m_ok->setFocus();
    // Freezes the size reached after scaling; fixing it earlier would pin the design size.
    setFixedSize(size());
}

int CAboutDlg::DoModal()
{
    // Any ending other than accept, such as Escape, gives 2.
    return exec() == QDialog::Accepted ? 1 : 2;
}
