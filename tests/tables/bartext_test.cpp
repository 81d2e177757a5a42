/*
 * Checks the small helpers for bar labels, line pens, the print map mode, the search for .pld
 * files and point scaling. The tests share no state. The file search runs on a folder tree built
 * on disk for the test, the map mode on a recording context, and the rest on plain values.
 */
#include "backends.h"
#include "bartext.h"
#include "tabletest_util.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(BarText, NextLabel)
{
    // The trailing number goes up by one, a label without a number gets 1 appended, and
    // surrounding blanks are dropped. A number beyond the int range ends at 2147483647 instead of
    // wrapping.
    const char* cases[][2] = {{"KL9", "KL10"}, {"B09", "B10"}, {"A", "A1"}, {"  12 ", "13"}, {"", "1"},
                              {"梁3", "梁4"},   {"X99999999999", "X2147483647"}};
    for (const auto& c : cases)
        EXPECT_EQ(getNextNumberText(c[0]), c[1]) << c[0];
}

TEST(BarText, LinePens)
{
    for (unsigned type : {0u, 1u, 2u, 3u, 4u, 7u}) {
        CPen* pen = createLinePen(type, 3, RGB(255, 0, 0), 2.0);
        ASSERT_NE(pen, nullptr) << type;
        delete pen;
    }
    for (unsigned type : {5u, 6u, 8u})
        EXPECT_EQ(createLinePen(type, 3, 0, 1.0), nullptr);
    CRecordDC dc(254);
    setPrintMapMode(&dc, 1);
    // One logical unit is 0.1 mm: 254 units are one inch.
    CPoint p(254, 254);
    dc.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(254, 254));
}

TEST(BarText, FindPldFilesTakesOnlyBarListNamesAndNoLinkedFolder)
{
    const QString dir = korvo_test::freshDir("pld");
    const CString root = CString(dir.toUtf8().constData()) + "/";
    for (const char* name : {"a.pld", "ab.pld", "notes.txt", "x.pld.bak", "old.pldx", ".pld"})
        tabletest::writeFile(root + name, "x");
    QDir(dir).mkpath(QStringLiteral("sub"));
    QDir(dir).mkpath(QStringLiteral(".hidden"));
    tabletest::writeFile(root + "sub/Beam.PLD", "x");
    tabletest::writeFile(root + ".hidden/zz.pld", "x");
    // A link back up the tree, and a link to a folder outside it: neither is entered.
    ASSERT_TRUE(QFile::link(dir, dir + QStringLiteral("/sub/loop")));
    const QString outside = korvo_test::freshDir("pld-outside");
    tabletest::writeFile(CString(outside.toUtf8().constData()) + "/far.pld", "x");
    ASSERT_TRUE(QFile::link(outside, dir + QStringLiteral("/far")));
    for (const char* pattern : {"*", "*.*"}) {
        CStringArray found;
        findPldFiles(root, pattern, found);
        // The extension matches in either case, but a bare ".pld" has no name in front and is left
        // out.
        ASSERT_EQ(found.GetSize(), 3) << pattern;
        EXPECT_EQ(found[0], root + "a.pld");
        EXPECT_EQ(found[1], root + "ab.pld");
        EXPECT_EQ(found[2], root + "sub/Beam.PLD");
    }
}

TEST(BarText, PointScaling)
{
    // The offset from the first point is divided: (35 - 10) / 2 = 12.5 is cut to 12, and (-20 -
    // 10) / 2 is -15.
    EXPECT_EQ(scalePointDiv(CPoint(10, 10), CPoint(35, -20), 2.0), CPoint(12, -15));
    // The cut to int comes after the sum: 10 - 4.5 = 5.5 gives 5, while cutting -4.5 first would
    // give 6.
    EXPECT_EQ(scalePointMul(CPoint(10, 10), CPoint(5, -3), 1.5), CPoint(17, 5));
}
