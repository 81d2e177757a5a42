/*
 * Checks that a move and a line leave two records.
 */
#include "afxgdi.h"
#include <gtest/gtest.h>
TEST(GdiSmoke, Builds) { CRecordDC dc; dc.MoveTo(0, 0); dc.LineTo(10, 0); EXPECT_EQ(dc.Records().size(), 2u); }
