#pragma once
// "关于 柯沃算料表": the program name, version and notices, at a size that follows the screen's
// DPI (uiscale.h).
#include <QDate>
#include <QDialog>
#include <QFont>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    // today: the date the notice is built from (the clock's when invalid).
    explicit CAboutDlg(QWidget* parent = nullptr, QDate today = QDate());
    int DoModal();

    // The design size of the dialog, before scaling.
    static QSize designSize() { return QSize(340, 236); }
    // "%s v%d.%d.%d.%d（64位）" with "版本：" and the version.
    static QString versionLine();
    // The year notice: "2008" alone before 2009, else "2008-<year>".
    static QString yearNotice(int year);

    QLabel* title() const { return m_title; }
    QLabel* version() const { return m_version; }
    QLabel* notice() const { return m_notice; }
    QPushButton* okButton() const { return m_ok; }

private:
    QFont m_titleFont;
    QFont m_bodyFont;
    QLabel* m_title;
    QLabel* m_version;
    QLabel* m_notice;
    QPlainTextEdit* m_usage;
    QLabel* m_web;
    QLabel* m_mail;
    QLabel* m_phone;
    QPushButton* m_ok;
};
