#pragma once
// The process's table clipboard as a fresh process has it: nothing held, no kind, no text. A test
// that copies into it keeps one of these for its length, so the tests after it in the same process
// find the clipboard empty again.
#include "clipboard.h"

struct EmptyTableClipboard
{
    EmptyTableClipboard() { empty(); }
    ~EmptyTableClipboard() { empty(); }
    EmptyTableClipboard(const EmptyTableClipboard&) = delete;
    EmptyTableClipboard& operator=(const EmptyTableClipboard&) = delete;

    static void empty()
    {
        g_tableClipboard.setText(CString(), VOR_CLIP_NONE);
        g_tableClipboard.clear();
    }
};
