/*
 * Each prompt is logged first and only then answered from the queue of its kind, so a prompt
 * without a script still shows up in the log. The constructor installs the recorder and keeps the
 * handler it replaced; the destructor puts that one back, so nested recorders have to go in
 * reverse order of creation.
 */
#include "promptrecorder.h"

PromptRecorder::PromptRecorder() : m_previous(Vor_SetPromptHandler(this))
{
}

PromptRecorder::~PromptRecorder()
{
    Vor_SetPromptHandler(m_previous);
}

void PromptRecorder::answerMessage(int id)
{
    m_messages.push_back(id);
}

void PromptRecorder::answerQuestion(int id, const CString& text)
{
    m_questions.emplace_back(id, text);
}

void PromptRecorder::answerFile(const CString& path)
{
    m_files.push_back(path);
}

// Unused answers go too, so a script has to be written again afterwards; the recorder stays
// installed.
void PromptRecorder::clear()
{
    m_messages.clear();
    m_questions.clear();
    m_files.clear();
    m_prompts.clear();
    m_unscripted = 0;
}

int PromptRecorder::MessageBox(const CString& text, const CString& caption, UINT nType)
{
    m_prompts.push_back({MessagePrompt, text, caption, nType, CString(), CString(), CString()});
    if (m_messages.empty()) {
        ++m_unscripted;
        return Vor_DefaultAnswer(nType);
    }
    const int id = m_messages.front();
    m_messages.pop_front();
    return id;
}

int PromptRecorder::Question(const CString& caption, const CString& prompt, CString& text)
{
    // Log the proposed text now, before a scripted answer can overwrite it.
    m_prompts.push_back({QuestionPrompt, prompt, caption, 0, text, CString(), CString()});
    if (m_questions.empty()) {
        ++m_unscripted;
        return IDOK;
    }
    const auto answer = m_questions.front();
    m_questions.pop_front();
    // A scripted cancel leaves the caller's text alone, yet is used up like any other answer.
    if (answer.first == IDOK)
        text = answer.second;
    return answer.first;
}

CString PromptRecorder::FileDialog(bool bOpen, const CString& title, const CString& filter,
                                   const CString& defaultExt, const CString& initialPath)
{
    m_prompts.push_back({bOpen ? OpenFilePrompt : SaveFilePrompt, title, CString(), 0, initialPath, filter, defaultExt});
    if (m_files.empty()) {
        ++m_unscripted;
        return CString();
    }
    const CString path = m_files.front();
    m_files.pop_front();
    return path;
}
