#pragma once
// Virtual keys beyond those of winmsg.h: the numeric pad and the keys of the punctuation
// characters (United States layout). A key code is never a character code: the character "'" has
// the code of the Right key, "." that of Delete, "[" and "]" those of the Windows keys.
#include "winmsg.h"

#define VK_NUMPAD0 0x60
#define VK_DECIMAL 0x6E
#define VK_OEM_1 0xBA      // ; :
#define VK_OEM_PLUS 0xBB   // = +
#define VK_OEM_COMMA 0xBC  // , <
#define VK_OEM_MINUS 0xBD  // - _
#define VK_OEM_PERIOD 0xBE // . >
#define VK_OEM_2 0xBF      // / ?
#define VK_OEM_3 0xC0      // ` ~
#define VK_OEM_4 0xDB      // [ {
#define VK_OEM_5 0xDC      // \ |
#define VK_OEM_6 0xDD      // ] }
#define VK_OEM_7 0xDE      // ' "
