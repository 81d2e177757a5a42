/*
 * Counts clipboard changes in an atomic counter; asking for the number also connects the counter
 * to Qt's change signal, once per clipboard object.
 */
#include "clipseq.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <atomic>

namespace {
std::atomic<DWORD> g_sequence{1};
QPointer<QClipboard> g_followed;

void follow()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || g_followed == clipboard)
        return;
    // Stored so that later calls return early; a second connection would count each change twice.
    g_followed = clipboard;
    QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { Vor_AdvanceClipboardSequence(); });
}
} // namespace

DWORD GetClipboardSequenceNumber()
{
    follow();
    return g_sequence.load();
}

void Vor_AdvanceClipboardSequence()
{
    ++g_sequence;
}
