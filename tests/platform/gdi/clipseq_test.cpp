/*
 * Checks that the clipboard sequence number holds still while it is read, changes with new
 * clipboard text, and rises by one on an explicit advance.
 */
#include "clipseq.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

TEST(ClipboardSequence, AdvancesWhenTheClipboardChanges)
{
    const DWORD first = GetClipboardSequenceNumber();
    EXPECT_EQ(GetClipboardSequenceNumber(), first) << "reading does not advance it";
    QGuiApplication::clipboard()->setText(QStringLiteral("别的程序复制的文字"));
    // Lets pending events run before the second reading.
    QCoreApplication::processEvents();
    const DWORD second = GetClipboardSequenceNumber();
    EXPECT_NE(second, first);
    Vor_AdvanceClipboardSequence();
    EXPECT_EQ(GetClipboardSequenceNumber(), second + 1);
}
