// Plain literals of the program are code page 936 bytes.
#include "CString.h"

#include <gtest/gtest.h>

TEST(Literal, PlainLiteralIsCodePage936)
{
    const CString phi("φ");
    ASSERT_EQ(phi.GetLength(), 2);
    EXPECT_EQ(BYTE(phi.GetString()[0]), 0xA6);
    EXPECT_EQ(BYTE(phi.GetString()[1]), 0xD5);

    const CString word("钢筋");
    EXPECT_EQ(word.GetLength(), 4);
}
