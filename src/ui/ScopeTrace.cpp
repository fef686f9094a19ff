#include "ui/ScopeTrace.h"

#include "capture/ScopeTracker.h"

#include <QPainter>
#include <QPen>
#include <QRect>

#include <algorithm>
#include <cstdlib>

void DrawScopeTrace(QPainter& painter, const QRect& rect, const ScopeTracker& tracker)
{
    painter.fillRect(rect, ScopeBackground);
    if (tracker.CheckScopeWindow() != 0)
        return;

    // Edges as the drawing arithmetic expects them: right and bottom one past the last pixel.
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    const int width = right - left;
    if (width <= 0)
        return;

    const int centre = (top + bottom) / 2;
    const float scale = static_cast<float>(bottom - top) / 260.0f;
    const float t = 1.0f / (static_cast<float>(width) / 98.0f);
    auto yOf = [&](int s) { return static_cast<int>(static_cast<float>(centre) - static_cast<float>(s) * scale); };

    const QPen pens[3] = {QPen(ScopeFlatPen, 1), QPen(ScopeSlopePen, 1), QPen(ScopeSteepPen, 1)};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(rect);
    int current = 0;
    painter.setPen(pens[current]);

    // The slope compares each sample with the one two steps back (the first one with s0).
    int older = tracker.ShownValue(0);
    int previous = older;
    QPoint at(left, yOf(previous));
    for (int i = 1; i <= width; ++i) {
        const int k = std::min(static_cast<int>(static_cast<float>(i) * t), ScopeTracker::DisplayLength - 1);
        const int s = tracker.ShownValue(k);
        const int d = std::abs(s - older);
        const int pen = d < 6 ? 0 : d < 19 ? 1 : 2;
        if (pen != current) {
            current = pen;
            painter.setPen(pens[current]);
        }
        const QPoint to(left + i, yOf(s));
        painter.drawLine(at, to);
        at = to;
        older = previous;
        previous = s;
    }
    painter.restore();
}
