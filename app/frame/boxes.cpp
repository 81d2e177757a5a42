/*
 * Turns the typed text of the two toolbar boxes into numbers, digit by digit so that a limit ends
 * the loop long before the value could overflow; the caller's variable is written only on success.
 */
#include "boxes.h"

bool Vor_ParsePageBox(const QString& text, int pages, int* page)
{
    const QString t = text.trimmed();
    // Without this test a blank box would come out as 0, the cover.
    if (t.isEmpty())
        return false;
    long long v = 0;
    for (const QChar ch : t) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        v = v * 10 + (ch.unicode() - '0');
        if (v > pages)
            return false;
    }
    *page = int(v);
    return true;
}

bool Vor_ParseZoomBox(const QString& text, int* percent)
{
    // The usual decimal conversion: blanks, a sign, digits; whatever follows is ignored.
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        negative = t[i++] == QLatin1Char('-');
    long long v = 0;
    bool any = false;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
        any = true;
        v = v * 10 + (t[i].unicode() - '0');
        // "150%" ends at the percent sign with 150, while a long run of digits is refused here.
        if (v > 1000000)
            return false;
    }
    // Refuses "abc", "-50" and "0" alike.
    if (!any || negative || v <= 0)
        return false;
    *percent = int(v);
    return true;
}
