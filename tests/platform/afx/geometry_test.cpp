// Points, sizes and rectangles follow the framework's rules: right and bottom edges are outside,
// empty means a non-positive width or height, and only NormalizeRect reorders edges.
#include "afxgeo.h"

#include <gtest/gtest.h>

namespace {

bool same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(Geometry, PointAndSizeArithmetic)
{
    const CPoint p(3, 4);
    const CSize s(10, 20);
    EXPECT_TRUE(p + s == CPoint(13, 24));
    EXPECT_TRUE(p - s == CPoint(-7, -16));
    const CSize d = CPoint(13, 24) - p;
    EXPECT_TRUE(d == s);
    EXPECT_TRUE(-p == CPoint(-3, -4));
    CPoint q = p;
    q.Offset(1, -1);
    EXPECT_EQ(q.x, 4);
    EXPECT_EQ(q.y, 3);
}

TEST(Geometry, PtInRectExcludesRightAndBottom)
{
    const CRect r(10, 20, 30, 40);
    struct Case { int x, y; bool inside; };
    const Case cases[] = {
        {10, 20, true}, {29, 39, true}, {30, 20, false}, {10, 40, false}, {9, 25, false}, {20, 19, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(r.PtInRect(CPoint(c.x, c.y))), c.inside) << c.x << "," << c.y;
    // An inverted rectangle holds no point until it is normalised.
    CRect inv(30, 40, 10, 20);
    EXPECT_FALSE(inv.PtInRect(CPoint(15, 25)));
    EXPECT_TRUE(inv.IsRectEmpty());
    EXPECT_EQ(inv.Width(), -20);
    inv.NormalizeRect();
    EXPECT_TRUE(same(inv, CRect(10, 20, 30, 40)));
    EXPECT_TRUE(inv.PtInRect(CPoint(15, 25)));
}

TEST(Geometry, EmptyAndNull)
{
    EXPECT_TRUE(CRect().IsRectNull());
    EXPECT_TRUE(CRect().IsRectEmpty());
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 5, 9).IsRectNull());
    EXPECT_FALSE(CRect(0, 0, 1, 1).IsRectEmpty());
}

TEST(Geometry, InflateDeflateOffset)
{
    CRect r(10, 10, 20, 20);
    r.InflateRect(2, 3);
    EXPECT_TRUE(same(r, CRect(8, 7, 22, 23)));
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_TRUE(same(r, CRect(9, 9, 19, 19)));
    r.OffsetRect(-9, 1);
    EXPECT_TRUE(same(r, CRect(0, 10, 10, 20)));
    EXPECT_TRUE(r.CenterPoint() == CPoint(5, 15));
    EXPECT_TRUE(r.Size() == CSize(10, 10));
    r.TopLeft() = CPoint(2, 2); // the corner aliases the rectangle's own members
    EXPECT_TRUE(same(r, CRect(2, 2, 10, 20)));
    EXPECT_TRUE(r.BottomRight() == CPoint(10, 20));
}

TEST(Geometry, IntersectAndUnion)
{
    struct Case { CRect a, b, inter; bool overlaps; CRect uni; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, true, {0, 0, 15, 15}},
        // Touching edges do not overlap: the right edge lies outside.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, false, {0, 0, 20, 10}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, false, {0, 0, 30, 30}},
        // An empty rectangle takes no part in a union.
        {{0, 0, 10, 10}, {50, 50, 50, 60}, {0, 0, 0, 0}, false, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        CRect r(1, 2, 3, 4);
        EXPECT_EQ(bool(r.IntersectRect(&c.a, &c.b)), c.overlaps);
        EXPECT_TRUE(same(r, c.inter));
        EXPECT_TRUE(same(c.a & c.b, c.inter));
        CRect u;
        EXPECT_TRUE(u.UnionRect(&c.a, &c.b));
        EXPECT_TRUE(same(u, c.uni));
        EXPECT_TRUE(same(c.a | c.b, c.uni));
    }
    CRect u(7, 7, 8, 8);
    EXPECT_FALSE(u.UnionRect(CRect(), CRect(3, 3, 3, 3)));
    EXPECT_TRUE(u.IsRectNull());
}
