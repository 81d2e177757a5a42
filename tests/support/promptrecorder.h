#pragma once
// A prompts handler for tests: answers from a script and records every prompt it is shown.
// Installed for its lifetime:
//
//   PromptRecorder rec;
//   rec.answerMessage(IDNO);
//   rec.answerQuestion(IDOK, "B1");
//   ... code under test ...
//   EXPECT_EQ(rec.prompts().size(), 2u);
//
// A prompt with no scripted answer gets what the default handler would give (the default button,
// OK with the text unchanged, cancel for a file dialog) and is counted in unscripted().
#include "prompts.h"

#include <deque>
#include <vector>

class PromptRecorder : public CVor_PromptHandler
{
public:
    enum Kind
    {
        MessagePrompt,
        QuestionPrompt,
        OpenFilePrompt,
        SaveFilePrompt
    };
    struct Prompt
    {
        Kind kind;
        CString text;    // message text, question prompt, or file dialog title
        CString caption; // message box and question caption
        UINT type = 0;   // MB_ flags of a message box
        CString value;   // question: the proposed text; file dialog: the initial path
        CString filter;  // file dialog
        CString defaultExt;
    };

    PromptRecorder();
    ~PromptRecorder() override;

    // Scripted answers, used in order per kind.
    void answerMessage(int id);
    void answerQuestion(int id, const CString& text = CString());
    void answerFile(const CString& path);

    const std::vector<Prompt>& prompts() const { return m_prompts; }
    int unscripted() const { return m_unscripted; }
    void clear();

    int MessageBox(const CString& text, const CString& caption, UINT nType) override;
    int Question(const CString& caption, const CString& prompt, CString& text) override;
    CString FileDialog(bool bOpen, const CString& title, const CString& filter, const CString& defaultExt,
                       const CString& initialPath) override;

private:
    CVor_PromptHandler* m_previous;
    std::deque<int> m_messages;
    std::deque<std::pair<int, CString>> m_questions;
    std::deque<CString> m_files;
    std::vector<Prompt> m_prompts;
    int m_unscripted = 0;
};
