/*
 * Runs the program's modal prompts on Qt dialogs and hands the answers back as Windows-style ids
 * and converted strings. Incoming texts pass through Vor_ToQString, while typed text and chosen
 * paths return through Vor_FromQString. A message box turns its flags into button ids, the ids
 * into Qt buttons, and the clicked button back into an id. The dialogs are parented to the active
 * window, and a prompt blocks its caller until the dialog closes.
 */
#include "qtprompts.h"

#include "codec.h"

#include <QApplication>
#include <algorithm>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Ids of one box must map to different Qt buttons, because MessageBox looks the buttons up again
// through this mapping to find the answer.
QMessageBox::StandardButton standardButton(int id)
{
    switch (id) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

// The mask drops the button and default-button bits, so MB_YESNO | MB_ICONQUESTION is compared as
// plain MB_ICONQUESTION.
QMessageBox::Icon icon(UINT nType)
{
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}
}

// Null while no window of the program is active; the dialog then opens without a parent.
QWidget* CVor_QtPromptHandler::owner()
{
    return QApplication::activeWindow();
}

int CVor_QtPromptHandler::MessageBox(const CString& text, const CString& caption, UINT nType)
{
    const std::vector<int> ids = Vor_MessageBoxButtons(nType);
    QMessageBox box(icon(nType), Vor_ToQString(caption), Vor_ToQString(text), QMessageBox::NoButton, owner());
    for (int id : ids)
        box.addButton(standardButton(id));
    box.setDefaultButton(standardButton(Vor_DefaultAnswer(nType)));
    // Escape, or closing the box, answers cancel where the box has it, else its only button.
    const bool hasCancel = std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end();
    if (hasCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (ids.size() == 1)
        box.setEscapeButton(standardButton(ids.front()));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (int id : ids)
        if (clicked && clicked == box.button(standardButton(id)))
            return id;
    return hasCancel ? IDCANCEL : ids.front();
}

int CVor_QtPromptHandler::Question(const CString& caption, const CString& prompt, CString& text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(owner(), Vor_ToQString(caption), Vor_ToQString(prompt),
                                                 QLineEdit::Normal, Vor_ToQString(text), &ok);
    // Cancel leaves text as the caller passed it, whereas an accepted empty answer replaces it.
    if (!ok)
        return IDCANCEL;
    text = Vor_FromQString(answer);
    return IDOK;
}

QStringList CVor_QtPromptHandler::NameFilters(const CString& filter)
{
    QStringList out;
    for (const auto& [desc, patterns] : Vor_ParseFileFilter(filter)) {
        QString pats = Vor_ToQString(patterns);
        // Qt separates patterns by blanks. "*.a; *.b" first becomes two patterns with two blanks
        // between them, which simplified() reduces to one.
        pats.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << Vor_ToQString(desc) + QStringLiteral(" (") + pats.simplified() + QLatin1Char(')');
    }
    return out;
}

CString CVor_QtPromptHandler::FileDialog(bool bOpen, const CString& title, const CString& filter,
                                         const CString& defaultExt, const CString& initialPath)
{
    QFileDialog dlg(owner(), Vor_ToQString(title));
    dlg.setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = NameFilters(filter);
    if (!filters.isEmpty())
        dlg.setNameFilters(filters);
    QString ext = Vor_ToQString(defaultExt);
    while (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (!ext.isEmpty())
        dlg.setDefaultSuffix(ext);
    const QString initial = Vor_ToQString(initialPath);
    if (!initial.isEmpty()) {
        const QFileInfo info(initial);
        if (info.isDir()) {
            dlg.setDirectory(initial);
        } else {
            // For a bare name such as "a.txt" path() is ".", so the dialog opens in the current
            // directory with the name filled in.
            if (!info.path().isEmpty())
                dlg.setDirectory(info.absolutePath());
            dlg.selectFile(info.fileName());
        }
    }
    // Cancel and a name that cannot be converted both return an empty string; the second differs
    // for the user by its message, not for the caller.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return CString();
    bool ok = true;
    const CString path = Vor_FromQString(dlg.selectedFiles().constFirst(), &ok);
    if (!ok) {
        // A name that code page 936 cannot hold would come back as another file.
        AfxMessageBox(CString("文件名包含无法识别的字符。"), MB_ICONEXCLAMATION);
        return CString();
    }
    return path;
}
