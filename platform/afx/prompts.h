#pragma once
// The prompts seam: every message box, question and file dialog of the program goes through one
// replaceable handler. The program installs Qt dialogs (platform/ui/qtprompts.h); tests install a
// recorder that answers from a script. With no handler installed, prompts answer at once without
// a window: a message box its default button, a question OK with the text unchanged, a file dialog
// cancel; the text goes to stderr. Nothing in a headless run ever waits for a person.
#include "CString.h"

#include <utility>
#include <vector>

// Buttons.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
// Icons.
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
// Default button (the first, second or third of the set).
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
// Modality and placement: accepted, no effect here.
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFMASK = 0x00000F00;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The answers a message box of this type offers, in order, and the one its default button gives.
std::vector<int> Vor_MessageBoxButtons(UINT nType);
int Vor_DefaultAnswer(UINT nType);

// A file dialog filter of the framework's form "Shapes (*.vlb)|*.vlb|All (*.*)|*.*||" as pairs of
// (description, patterns); the separator '|' is never taken from inside a double-byte character.
std::vector<std::pair<CString, CString>> Vor_ParseFileFilter(const CString& filter);

class CVor_PromptHandler
{
public:
    virtual ~CVor_PromptHandler();

    // A message box; answers IDOK, IDCANCEL, IDYES, ...
    virtual int MessageBox(const CString& text, const CString& caption, UINT nType) = 0;
    // A question for a line of text; `text` comes in as the proposal and goes out as the answer.
    // Answers IDOK or IDCANCEL (then `text` is unchanged).
    virtual int Question(const CString& caption, const CString& prompt, CString& text) = 0;
    // An open (bOpen) or save file dialog; answers the chosen path, or empty on cancel.
    virtual CString FileDialog(bool bOpen, const CString& title, const CString& filter,
                               const CString& defaultExt, const CString& initialPath) = 0;
};

// Installs a handler (not owned; null brings back the default) and answers the one it replaces
// (null when the default was in place).
CVor_PromptHandler* Vor_SetPromptHandler(CVor_PromptHandler* handler);
CVor_PromptHandler* Vor_GetPromptHandler();

// The caption of message boxes without one: the application title.
void Vor_SetPromptCaption(const CString& caption);
CString Vor_GetPromptCaption();

int AfxMessageBox(const CString& text, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(const char* text, UINT nType = MB_OK, UINT nIDHelp = 0);
int Vor_MessageBox(const CString& text, const CString& caption, UINT nType = MB_OK);
// The system call's form: the owner window is accepted and not used.
int MessageBox(const void* hWndOwner, const char* text, const char* caption, UINT nType);

int Vor_Question(const CString& caption, const CString& prompt, CString& text);
CString Vor_OpenFileDialog(const CString& filter, const CString& defaultExt = CString(),
                           const CString& initialPath = CString(), const CString& title = CString());
CString Vor_SaveFileDialog(const CString& filter, const CString& defaultExt = CString(),
                           const CString& initialPath = CString(), const CString& title = CString());
