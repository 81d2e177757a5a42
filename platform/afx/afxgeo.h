/*
 * Keeps integer coordinates in three plain structs and adds arithmetic in CPoint, CSize and CRect,
 * which derive from them without adding data, so a struct and its class convert both ways. In
 * CRect's + and - operators the operand's type picks the meaning: a point or a size moves the
 * rectangle through OffsetRect, while a RECT pointer gives four margins that InflateRect or
 * DeflateRect applies. CPoint comes first, so its operators that need CSize or CRect are only
 * declared there and are defined after those classes are complete.
 */
#pragma once
// Points, sizes and rectangles with the members and rules of the framework ones: a rectangle's
// right and bottom edges lie outside it, it is empty when its width or height is not positive, and
// nothing normalises a rectangle unless NormalizeRect is called.
#include "afxtypes.h"

#include <algorithm>

struct POINT
{
    LONG x;
    LONG y;
};
struct SIZE
{
    LONG cx;
    LONG cy;
};
// The order of the fields matters: CRect::TopLeft and BottomRight view left with top, and right
// with bottom, as a CPoint, so each pair must stay adjacent with the horizontal value first.
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;
typedef const POINT* LPCPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

class CSize;
class CRect;

// Must stay free of data members and virtual functions of its own, because CRect casts the address
// of two of its fields to a CPoint.
class CPoint : public POINT
{
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int initX, int initY) : POINT{initX, initY} {}
    CPoint(POINT p) : POINT(p) {}
    explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}

    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int X, int Y) { x = X; y = Y; }

    BOOL operator==(POINT p) const { return x == p.x && y == p.y; }
    BOOL operator!=(POINT p) const { return !(*this == p); }
    inline CPoint& operator+=(SIZE s);
    inline CPoint& operator-=(SIZE s);
    CPoint& operator+=(POINT p) { Offset(p); return *this; }
    CPoint& operator-=(POINT p) { x -= p.x; y -= p.y; return *this; }
    inline CPoint operator+(SIZE s) const;
    inline CPoint operator-(SIZE s) const;
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // The distance between two points is a size: CPoint(7, 9) - CPoint(2, 3) gives CSize(5, 6),
    // whereas adding two points gives a point.
    inline CSize operator-(POINT p) const;
    CPoint operator-() const { return CPoint(-x, -y); }
    inline CRect operator+(const RECT* r) const;
    inline CRect operator-(const RECT* r) const;
};

class CSize : public SIZE
{
public:
    CSize() : SIZE{0, 0} {}
    CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
    CSize(SIZE s) : SIZE(s) {}
    explicit CSize(POINT p) : SIZE{p.x, p.y} {}

    void SetSize(int CX, int CY) { cx = CX; cy = CY; }
    BOOL operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    BOOL operator!=(SIZE s) const { return !(*this == s); }
    CSize& operator+=(SIZE s) { cx += s.cx; cy += s.cy; return *this; }
    CSize& operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; return *this; }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT p) const { return CPoint(cx + p.x, cy + p.y); }
    CPoint operator-(POINT p) const { return CPoint(cx - p.x, cy - p.y); }
};

inline CPoint& CPoint::operator+=(SIZE s) { Offset(s); return *this; }
inline CPoint& CPoint::operator-=(SIZE s) { x -= s.cx; y -= s.cy; return *this; }
inline CPoint CPoint::operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
inline CPoint CPoint::operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
inline CSize CPoint::operator-(POINT p) const { return CSize(x - p.x, y - p.y); }

class CRect : public RECT
{
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // A null pointer gives the all-zero rectangle, so IntersectRect and UnionRect, which build
    // their copies here, take null as an empty input.
    CRect(const RECT* r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // The corners as points that alias the rectangle's own members, as the framework's do.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    BOOL IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // With {0, 0, 10, 10} the point (9, 9) is inside and (10, 9) is not. An inverted rectangle
    // holds no point.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    BOOL EqualRect(const RECT* r) const
    {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }

    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(const RECT* r) { *static_cast<RECT*>(this) = *r; }

    void InflateRect(int x, int y) { left -= x; top -= y; right += x; bottom += y; }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(const RECT* r) { InflateRect(r->left, r->top, r->right, r->bottom); }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    // Deflating by more than half the width turns the rectangle inside out instead of stopping at
    // zero: a width of 4 deflated by 3 becomes -2, which IsRectEmpty reports as empty.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(const RECT* r) { InflateRect(-r->left, -r->top, -r->right, -r->bottom); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }

    void OffsetRect(int x, int y) { left += x; top += y; right += x; bottom += y; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // right is set first because Width() still needs the old left; the other order would lose the
    // width. With left 10 and right 30, MoveToX(5) gives right 25, then left 5.
    void MoveToX(int x) { right = x + Width(); left = x; }
    void MoveToY(int y) { bottom = y + Height(); top = y; }
    void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }

    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }

    // The overlap of two rectangles; an empty (all zero) rectangle and FALSE when they do not
    // overlap or either one is empty.
    BOOL IntersectRect(const RECT* a, const RECT* b)
    {
        // Both inputs are copied before anything is written, so a or b may point to this rectangle
        // itself.
        const CRect ra(a), rb(b);
        if (ra.IsRectEmpty() || rb.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        // {0, 0, 10, 10} and {5, 5, 20, 20} give {5, 5, 10, 10}. Disjoint inputs make left exceed
        // right or top exceed bottom, and inputs that only touch give a width or height of zero;
        // the test below catches both.
        const CRect r(std::max(ra.left, rb.left), std::max(ra.top, rb.top), std::min(ra.right, rb.right),
                      std::min(ra.bottom, rb.bottom));
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    // The smallest rectangle holding both; an empty one is left out. FALSE when the result is empty.
    BOOL UnionRect(const RECT* a, const RECT* b)
    {
        const CRect ra(a), rb(b);
        // Taking the minimum and maximum with an empty rectangle would stretch the result to its
        // edges: {0, 0, 0, 0} with {50, 50, 60, 60} would start at 0, so the other rectangle is
        // taken as it is.
        if (ra.IsRectEmpty()) {
            if (rb.IsRectEmpty()) {
                SetRectEmpty();
                return FALSE;
            }
            *this = rb;
            return TRUE;
        }
        if (rb.IsRectEmpty()) {
            *this = ra;
            return TRUE;
        }
        SetRect(std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
                std::max(ra.bottom, rb.bottom));
        return TRUE;
    }

    BOOL operator==(const RECT& r) const { return EqualRect(&r); }
    BOOL operator!=(const RECT& r) const { return !EqualRect(&r); }
    CRect& operator+=(POINT p) { OffsetRect(p); return *this; }
    CRect& operator+=(SIZE s) { OffsetRect(s); return *this; }
    // The four fields of r are margins here, not a position: adding {1, 2, 3, 4} to {10, 10, 20,
    // 20} gives {9, 8, 23, 24}.
    CRect& operator+=(const RECT* r) { InflateRect(r); return *this; }
    CRect& operator-=(POINT p) { OffsetRect(-p.x, -p.y); return *this; }
    CRect& operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); return *this; }
    CRect& operator-=(const RECT* r) { DeflateRect(r); return *this; }
    CRect& operator&=(const RECT& r) { const CRect a(*this); IntersectRect(&a, &r); return *this; }
    CRect& operator|=(const RECT& r) { const CRect a(*this); UnionRect(&a, &r); return *this; }
    CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator+(SIZE s) const { CRect r(*this); r.OffsetRect(s); return r; }
    CRect operator+(const RECT* o) const { CRect r(*this); r.InflateRect(o); return r; }
    CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    CRect operator-(SIZE s) const { CRect r(*this); r.OffsetRect(-s.cx, -s.cy); return r; }
    CRect operator-(const RECT* o) const { CRect r(*this); r.DeflateRect(o); return r; }
    CRect operator&(const RECT& o) const { CRect r; r.IntersectRect(this, &o); return r; }
    CRect operator|(const RECT& o) const { CRect r; r.UnionRect(this, &o); return r; }
};

inline CRect CPoint::operator+(const RECT* r) const { CRect o(r); o.OffsetRect(x, y); return o; }
// Moves the rectangle by the negated point, giving its coordinates relative to that point:
// CPoint(10, 20) minus {10, 20, 30, 50} gives {0, 0, 20, 30}.
inline CRect CPoint::operator-(const RECT* r) const { CRect o(r); o.OffsetRect(-x, -y); return o; }
