/*
 * Builds a modal dialog over four profile values and writes them back only once the typed interval
 * has passed its checks. The constructor creates the controls and loads them through OnInitDialog;
 * DoModal then runs the dialog and turns its result into IDOK or IDCANCEL. Cancel goes straight to
 * reject, so the profile stays as it was.
 */
#include "autosavedlg.h"

#include "afxdoc.h"
#include "prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Without an application object the default is returned, so the dialog can still be filled.
int profileInt(const char* entry, int def)
{
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt("settings", entry, def)) : def;
}
}

CVEXAAutoSaveDlg::CVEXAAutoSaveDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("自动保存与备份设置"));
    auto* lay = new QVBoxLayout(this);
    m_bak = new QCheckBox(QStringLiteral("是否保存备份文件（备份文件与当前文件同目录）"), this);
    m_auto = new QCheckBox(QStringLiteral("是否自动保存文件"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("自动保存间隔时间"), this));
    m_time = new QLineEdit(this);
    m_time->setMaximumWidth(80);
    row->addWidget(m_time);
    row->addWidget(new QLabel(QStringLiteral("分钟"), this));
    row->addStretch();
    m_toFile = new QRadioButton(QStringLiteral("自动保存到原文件"), this);
    m_toCopy = new QRadioButton(QStringLiteral("自动保存到临时文件（异常退出后，提示恢复）"), this);
    auto* group = new QButtonGroup(this);
    group->addButton(m_toFile, 0);
    group->addButton(m_toCopy, 1);
    lay->addWidget(m_bak);
    lay->addWidget(m_auto);
    lay->addLayout(row);
    lay->addWidget(m_toFile);
    lay->addWidget(m_toCopy);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
    // Loading here means the control accessors already show the stored settings before DoModal is
    // called.
    OnInitDialog();
}

int CVEXAAutoSaveDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

int CVEXAAutoSaveDlg::storedInterval()
{
    // The check covers a profile value that accept would not have written: 0 or 2000 reads as 5,
    // while 1 and 1440 pass.
    const int n = profileInt("autoSaveTime", 5);
    return n < kMinMinutes || n > kMaxMinutes ? 5 : n;
}

void CVEXAAutoSaveDlg::OnInitDialog()
{
    m_bak->setChecked(profileInt("autoBak", 1) != 0);
    m_auto->setChecked(profileInt("autoSave", 1) != 0);
    m_time->setText(QString::number(storedInterval()));
    // Only 1 selects the temporary file; a missing entry or another number selects the original
    // file.
    const bool copy = profileInt("autoSaveType", 0) == 1;
    m_toFile->setChecked(!copy);
    m_toCopy->setChecked(copy);
}

void CVEXAAutoSaveDlg::accept()
{
    const QString t = m_time->text().trimmed();
    bool ok = !t.isEmpty();
    long long v = 0;
    for (int i = 0; ok && i < t.size(); ++i) {
        const QChar ch = t[i];
        // A leading sign is skipped only when something follows it, so a lone "+" fails the digit
        // test below.
        if (i == 0 && (ch == QLatin1Char('+') || ch == QLatin1Char('-')) && t.size() > 1) {
            continue;
        }
        ok = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        // Digits stop being added once v has nine of them, which prevents overflow while the rest
        // are still checked: "12345678901" leaves 123456789, far above the limit.
        if (ok && v < 100000000)
            v = v * 10 + (ch.unicode() - '0');
    }
    // "-5" is a whole number, so it gets the range message and not the one for malformed text.
    if (ok && t.startsWith(QLatin1Char('-')))
        v = -v;
    if (!ok) {
        AfxMessageBox("请输入一个整数。", MB_OK | MB_ICONEXCLAMATION);
        m_time->setFocus();
        m_time->selectAll();
        return;
    }
    // Both refusals return before any write and leave the dialog open with the text selected for
    // retyping.
    if (v < kMinMinutes || v > kMaxMinutes) {
        CString msg;
        msg.Format("请输入一个介于 %d 和 %d 之间的整数。", kMinMinutes, kMaxMinutes);
        AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
        m_time->setFocus();
        m_time->selectAll();
        return;
    }
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileInt("settings", "autoBak", m_bak->isChecked() ? 1 : 0);
        app->WriteProfileInt("settings", "autoSave", m_auto->isChecked() ? 1 : 0);
        app->WriteProfileInt("settings", "autoSaveTime", int(v));
        app->WriteProfileInt("settings", "autoSaveType", m_toCopy->isChecked() ? 1 : 0);
    }
    QDialog::accept();
}
