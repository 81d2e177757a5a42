// The prompts seam: answers without a handler, the recorder's scripts, file filters.
#include "promptrecorder.h"
#include "prompts.h"

#include <gtest/gtest.h>

namespace {
// Code under test as the program writes it: asks for a member name, keeps the old one on cancel.
CString askMemberName(const CString& current)
{
    // The copy carries the suggested text in and the answer out, so a cancelled question can still
    // return the untouched current name.
    CString name = current;
    if (Vor_Question("构件", "构件名称:", name) != IDOK)
        return current;
    return name;
}
}

TEST(Prompts, WithoutAHandlerTheDefaultButtonAnswersAtOnce)
{
    // A handler left installed by another test would answer in place of the defaults, so the test
    // stops here if there is one.
    ASSERT_EQ(Vor_GetPromptHandler(), nullptr);
    // The MB_DEFBUTTON flag picks a button by its place in the type: the second of abort, retry,
    // ignore is retry. Without the flag the first button answers, and the icon flags change
    // nothing.
    const struct
    {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONINFORMATION, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, IDYES}, // no third button: the first
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | MB_ICONSTOP, IDRETRY},
        {MB_RETRYCANCEL | MB_ICONWARNING, IDRETRY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(AfxMessageBox("headless", c.type), c.answer);
        EXPECT_EQ(Vor_MessageBox("headless", "caption", c.type), c.answer);
    }
    EXPECT_TRUE(askMemberName("KL1") == "KL1");
    // Without a handler a file dialog acts as if cancelled and returns an empty path, even when
    // the save dialog is given a full starting path.
    EXPECT_EQ(Vor_OpenFileDialog("形状库 (*.vlb)|*.vlb||", "vlb").GetLength(), 0);
    EXPECT_EQ(Vor_SaveFileDialog("表格 (*.pld)|*.pld||", "pld", "/tmp/a.pld").GetLength(), 0);
}

TEST(Prompts, RecorderAnswersAScriptedQuestion)
{
    PromptRecorder rec;
    // Scripted answers are used up in the order they are added: the first question gets OK with
    // "KL2", the second gets cancel.
    rec.answerQuestion(IDOK, "KL2");
    rec.answerQuestion(IDCANCEL);
    EXPECT_TRUE(askMemberName("KL1") == "KL2");
    EXPECT_TRUE(askMemberName("KL1") == "KL1");
    // Counts the prompts that found no scripted answer; zero shows that both scripted ones were
    // used.
    EXPECT_EQ(rec.unscripted(), 0);
    ASSERT_EQ(rec.prompts().size(), 2u);
    const PromptRecorder::Prompt& p = rec.prompts()[0];
    EXPECT_EQ(p.kind, PromptRecorder::QuestionPrompt);
    EXPECT_TRUE(p.caption == "构件");
    EXPECT_TRUE(p.text == "构件名称:");
    // The recorder keeps the text the question started with, not the scripted reply "KL2".
    EXPECT_TRUE(p.value == "KL1");
}

TEST(Prompts, RecorderScriptsMessagesAndFileDialogsAndRestoresTheHandler)
{
    ASSERT_EQ(Vor_GetPromptHandler(), nullptr);
    {
        // A recorder installs itself when constructed and puts the previous handler back when
        // destroyed, so recorders must be nested like these scopes.
        PromptRecorder outer;
        {
            PromptRecorder rec;
            EXPECT_EQ(Vor_GetPromptHandler(), &rec);
            rec.answerMessage(IDNO);
            rec.answerFile("/data/a.vlb");
            EXPECT_EQ(AfxMessageBox("覆盖文件?", MB_YESNO | MB_ICONQUESTION), IDNO);
            // The scripted file answer is still waiting at this point, yet the message does not
            // take it: messages and file dialogs draw on separate scripts.
            EXPECT_EQ(AfxMessageBox("完成"), IDOK); // unscripted: the default button
            EXPECT_TRUE(Vor_OpenFileDialog("形状库 (*.vlb)|*.vlb||", "vlb", "/data/") == "/data/a.vlb");
            EXPECT_EQ(rec.unscripted(), 1);
            // Unscripted prompts are recorded too, so the list holds all three, in the order they
            // were shown.
            ASSERT_EQ(rec.prompts().size(), 3u);
            EXPECT_EQ(rec.prompts()[0].type, MB_YESNO | MB_ICONQUESTION);
            EXPECT_TRUE(rec.prompts()[0].text == "覆盖文件?");
            EXPECT_EQ(rec.prompts()[2].kind, PromptRecorder::OpenFilePrompt);
            EXPECT_TRUE(rec.prompts()[2].defaultExt == "vlb");
            EXPECT_TRUE(rec.prompts()[2].value == "/data/");
        }
        EXPECT_EQ(Vor_GetPromptHandler(), &outer);
        // Only the innermost recorder sees a prompt; it is not passed on to the outer one.
        EXPECT_TRUE(outer.prompts().empty());
    }
    EXPECT_EQ(Vor_GetPromptHandler(), nullptr);
}

TEST(Prompts, FileFilterSplitsOnlyOnRealSeparators)
{
    // Each pair is a description and its pattern list. The "||" at the end adds no pair, and the
    // Excel row shows that it may be left out. An empty filter gives no pairs.
    const struct
    {
        const char* filter;
        std::vector<std::pair<const char*, const char*>> pairs;
    } cases[] = {
        {"形状库文件 (*.vlb)|*.vlb|所有文件 (*.*)|*.*||",
         {{"形状库文件 (*.vlb)", "*.vlb"}, {"所有文件 (*.*)", "*.*"}}},
        // 東 is 96 7C: its trail byte is '|' and must not split the description.
        {"東方表格 (*.pld)|*.pld;*.jgd||", {{"東方表格 (*.pld)", "*.pld;*.jgd"}}},
        {"Excel (*.xlsx)|*.xlsx", {{"Excel (*.xlsx)", "*.xlsx"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        const auto got = Vor_ParseFileFilter(c.filter);
        // ASSERT, because the loop uses the same index for both lists.
        ASSERT_EQ(got.size(), c.pairs.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(got[i].first == c.pairs[i].first);
            EXPECT_TRUE(got[i].second == c.pairs[i].second);
        }
    }
}
