#pragma once
// "自动保存与备份设置": backups before a save, automatic saving, its interval in minutes and where
// it saves, kept in the profile section "settings".
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CVEXAAutoSaveDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVEXAAutoSaveDlg(QWidget* parent = nullptr);
    int DoModal();

    // The stored interval; a value outside 1 to 1440 minutes reads as 5.
    static int storedInterval();
    static constexpr int kMinMinutes = 1;
    static constexpr int kMaxMinutes = 1440;

    QCheckBox* backup() const { return m_bak; }
    QCheckBox* autoSave() const { return m_auto; }
    QLineEdit* interval() const { return m_time; }
    QRadioButton* toFile() const { return m_toFile; }
    QRadioButton* toCopy() const { return m_toCopy; }

public slots:
    // Refuses an interval that is no whole number or lies outside 1 to 1440; else writes all four.
    void accept() override;

private:
    void OnInitDialog();

    QCheckBox* m_bak;
    QCheckBox* m_auto;
    QLineEdit* m_time;
    QRadioButton* m_toFile;
    QRadioButton* m_toCopy;
};
