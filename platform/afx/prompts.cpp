/*
 * Sends message boxes, questions and file dialogs to the installed handler or, while there is
 * none, to a fallback that logs to stderr and answers at once without waiting. The entry points
 * fill in a missing caption and settle what the caller gets back. The handler pointer and the
 * caption are shared by the whole process.
 */
#include "prompts.h"

#include "afxpath_p.h"
#include "programname.h"

#include <cstdio>

namespace {
// Not owned: it is never deleted here, so a handler must stay alive until it is replaced.
CVor_PromptHandler* g_handler = nullptr;

// The terminal speaks UTF-8.
std::string u8(const CString& s)
{
    return korvo_afx_detail::toQ(s).toUtf8().toStdString();
}

// Built at first use, so a prompt raised during static initialisation already finds a caption.
CString& promptCaption()
{
    static CString caption(Vor_ProgramTitleText());
    return caption;
}

class DefaultHandler final : public CVor_PromptHandler
{
public:
    int MessageBox(const CString& text, const CString& caption, UINT nType) override
    {
        const int answer = Vor_DefaultAnswer(nType);
        std::fprintf(stderr, "[message] %s: %s -> %d\n", u8(caption).c_str(), u8(text).c_str(), answer);
        return answer;
    }
    // Leaves `text` as it came and answers IDOK, so the caller's proposed text counts as the
    // answer.
    int Question(const CString& caption, const CString& prompt, CString& text) override
    {
        std::fprintf(stderr, "[question] %s: %s -> \"%s\"\n", u8(caption).c_str(), u8(prompt).c_str(),
                     u8(text).c_str());
        return IDOK;
    }
    CString FileDialog(bool bOpen, const CString& title, const CString&, const CString&,
                       const CString& initialPath) override
    {
        std::fprintf(stderr, "[%s dialog] %s (%s) -> cancel\n", bOpen ? "open" : "save", u8(title).c_str(),
                     u8(initialPath).c_str());
        return CString();
    }
};

// Asked again for each prompt, so a newly set handler takes effect from the next one.
CVor_PromptHandler& handler()
{
    static DefaultHandler fallback;
    return g_handler ? *g_handler : static_cast<CVor_PromptHandler&>(fallback);
}

inline bool isLeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}
}

CVor_PromptHandler::~CVor_PromptHandler() = default;

std::vector<int> Vor_MessageBoxButtons(UINT nType)
{
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

int Vor_DefaultAnswer(UINT nType)
{
    const std::vector<int> buttons = Vor_MessageBoxButtons(nType);
    // The default-button bits count in steps of 0x100: MB_YESNOCANCEL with MB_DEFBUTTON2 gives
    // index 1, IDNO. An index past the last button, such as MB_OK with MB_DEFBUTTON3, falls back
    // to the first.
    const size_t index = (nType & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

std::vector<std::pair<CString, CString>> Vor_ParseFileFilter(const CString& filter)
{
    std::vector<CString> parts;
    const std::string& s = filter.str();
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The trail byte of a two-byte character can be 0x7C, the same as '|', so both bytes are
        // copied together and never split a part. A lead byte at the very end has no partner and
        // is copied alone.
        if (isLeadByte(c) && i + 1 < s.size()) {
            cur += s[i];
            cur += s[++i];
        } else if (c == '|') {
            parts.push_back(CString(cur));
            cur.clear();
        } else {
            cur += s[i];
        }
    }
    if (!cur.empty())
        parts.push_back(CString(cur));
    std::vector<std::pair<CString, CString>> out;
    // Parts pair up as label and pattern, and an odd last part is dropped: "A|*.a|B|*.b||" splits
    // into five parts, the fifth empty, and gives two pairs.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].GetLength() == 0 && parts[i + 1].GetLength() == 0)
            break; // "||" ends the filter
        out.emplace_back(parts[i], parts[i + 1]);
    }
    return out;
}

// Returns the previous handler so that a caller can put it back later; null brings the fallback
// into use again.
CVor_PromptHandler* Vor_SetPromptHandler(CVor_PromptHandler* h)
{
    CVor_PromptHandler* old = g_handler;
    g_handler = h;
    return old;
}

CVor_PromptHandler* Vor_GetPromptHandler()
{
    return g_handler;
}

void Vor_SetPromptCaption(const CString& caption)
{
    promptCaption() = caption;
}

CString Vor_GetPromptCaption()
{
    return promptCaption();
}

int AfxMessageBox(const CString& text, UINT nType, UINT)
{
    return handler().MessageBox(text, promptCaption(), nType);
}

int AfxMessageBox(const char* text, UINT nType, UINT nIDHelp)
{
    return AfxMessageBox(CString(text), nType, nIDHelp);
}

int Vor_MessageBox(const CString& text, const CString& caption, UINT nType)
{
    // An empty caption stands for the shared one.
    return handler().MessageBox(text, caption.GetLength() ? caption : promptCaption(), nType);
}

int MessageBox(const void*, const char* text, const char* caption, UINT nType)
{
    return Vor_MessageBox(CString(text), CString(caption), nType);
}

int Vor_Question(const CString& caption, const CString& prompt, CString& text)
{
    // The handler edits a copy, so text typed before a cancel never reaches the caller.
    CString answer = text;
    const int r = handler().Question(caption.GetLength() ? caption : promptCaption(), prompt, answer);
    if (r == IDOK)
        text = answer;
    // Any answer other than IDOK is reported as IDCANCEL.
    return r == IDOK ? IDOK : IDCANCEL;
}

CString Vor_OpenFileDialog(const CString& filter, const CString& defaultExt, const CString& initialPath,
                           const CString& title)
{
    // The filter goes on unparsed; a handler can split it with Vor_ParseFileFilter. Note that the
    // title comes last here but second in FileDialog.
    return handler().FileDialog(true, title, filter, defaultExt, initialPath);
}

CString Vor_SaveFileDialog(const CString& filter, const CString& defaultExt, const CString& initialPath,
                           const CString& title)
{
    return handler().FileDialog(false, title, filter, defaultExt, initialPath);
}
