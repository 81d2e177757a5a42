/*
 * Checks the table clipboard, which holds either rows of one kind or a text, and hands rows out as
 * new copies. A copy stores the kind and a stamp tied to the system clipboard's sequence number; a
 * paste asks for a kind and gets nothing if another is held. Except for the first test, which
 * reads the process-wide clipboard, each test works on a clipboard of its own.
 */
#include "clipboard.h"
#include "clipseq.h"
#include "faketable.h"
#include "fakesteelline.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Takes ownership of the raw pointers that getLines returns, so the copies are deleted even when
// an assertion ends the test early.
std::vector<std::unique_ptr<CVor_TableBaseLine>> own(std::vector<CVor_TableBaseLine*> lines)
{
    std::vector<std::unique_ptr<CVor_TableBaseLine>> out;
    for (auto* l : lines)
        out.emplace_back(l);
    return out;
}
} // namespace

TEST(TableClipboard, TheProcessClipboardStartsEmpty)
{
    EXPECT_EQ(g_tableClipboard.getKind(), 0);
    EXPECT_EQ(g_tableClipboard.canPaste(), 0);
    EXPECT_TRUE(g_tableClipboard.getLines(0).empty());
    EXPECT_EQ(g_tableClipboard.isCurrent(), 0);
}

TEST(TableClipboard, CopiedBarLinesComeBackAsFreshCopiesOfTheirKind)
{
    CVor_TableClipboard clip;
    CFakeSteelLine a, b;
    a.withNum(3).bar().setSteel(3, 20, 0);
    b.withNum(7).bar().setRemark("梁");
    EXPECT_EQ(clip.addSetupLine(&a, 1), 1);
    EXPECT_EQ(clip.addSetupLine(&b, 0), 1);
    EXPECT_EQ(clip.getKind(), VOR_CLIP_SETUP);
    EXPECT_EQ(clip.canPaste(), 1);

    // Asking for a kind other than the held one gives an empty list, not converted rows.
    EXPECT_TRUE(clip.getLines(VOR_CLIP_PROCESS).empty());
    auto first = own(clip.getLines(VOR_CLIP_SETUP));
    auto second = own(clip.getLines(VOR_CLIP_SETUP));
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(first[0].get(), second[0].get());
    EXPECT_EQ(first[0]->getSteel()->getNum(), 3);
    EXPECT_FLOAT_EQ(first[0]->getSteel()->getDN(), 20.0f);
    EXPECT_EQ(first[1]->getSteel()->getRemark(), CString("梁"));
    // The copies are independent of the originals and of each other.
    a.withNum(99);
    first[0]->getSteel()->setNum(50);
    EXPECT_EQ(second[0]->getSteel()->getNum(), 3);
    EXPECT_EQ(own(clip.getLines(VOR_CLIP_SETUP))[0]->getSteel()->getNum(), 3);

    // A null line is ignored.
    const DWORD stamp = clip.getStamp();
    // The sequence moves on first, so that a refused line that still renewed the stamp would show
    // up as a different value below.
    Vor_AdvanceClipboardSequence();
    EXPECT_EQ(clip.addSLLine(nullptr, 1), 0);
    EXPECT_EQ(clip.getKind(), VOR_CLIP_SETUP);
    EXPECT_EQ(clip.getStamp(), stamp);
}

TEST(TableClipboard, RowsGoStaleWhenTheSystemClipboardChanges)
{
    CVor_TableClipboard clip;
    CFakeSteelLine a;
    clip.addSetupLine(&a, 1);
    EXPECT_EQ(clip.isCurrent(), 1);
    Vor_AdvanceClipboardSequence();
    EXPECT_EQ(clip.isCurrent(), 0) << "something else was copied since";
    clip.addSetupLine(&a, 1);
    EXPECT_EQ(clip.isCurrent(), 1) << "copying again makes the rows current";
}

TEST(TableClipboard, TextAndListsReplaceTheKind)
{
    CVor_TableClipboard clip;
    CFakeSteelLine a;
    clip.addSLLine(&a, 1);
    EXPECT_EQ(clip.setText("备注", VOR_CLIP_TEXT), 1);
    EXPECT_EQ(clip.getKind(), VOR_CLIP_TEXT);
    EXPECT_EQ(clip.getText(VOR_CLIP_TEXT), CString("备注"));
    EXPECT_TRUE(clip.getText(VOR_CLIP_SL).IsEmpty());
    EXPECT_TRUE(clip.getLines(VOR_CLIP_SL).empty()) << "the held line is not offered as kind 5";
    EXPECT_EQ(clip.canPaste(), 1);
    // An empty text is accepted as content but leaves nothing to paste.
    clip.setText(CString(), VOR_CLIP_TEXT);
    EXPECT_EQ(clip.canPaste(), 0);

    // A copy that found no lines leaves nothing to paste.
    std::vector<CVor_TableBaseLine*> none;
    // An empty list is a valid copy and still switches the kind, while a null list is refused with
    // 0.
    EXPECT_EQ(clip.setSLLines(&none), 1);
    EXPECT_EQ(clip.getKind(), VOR_CLIP_SL);
    EXPECT_EQ(clip.canPaste(), 0);
    EXPECT_EQ(clip.setProcessLines(nullptr), 0);

    CFakeLine t1("一"), t2("二");
    // The originals live on the stack; own() may delete only the copies that getLines makes from
    // them.
    std::vector<CVor_TableBaseLine*> two{&t1, &t2};
    clip.setProcessLines(&two);
    auto got = own(clip.getLines(VOR_CLIP_PROCESS));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1]->getType(), 1u);
}
