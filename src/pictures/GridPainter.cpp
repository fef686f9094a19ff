#include "pictures/GridPainter.h"

#include <QImage>

#include <algorithm>
#include <cmath>

void PaintGrid(QImage& bitmap, const Rect& viewArea, const ScaleSpec& xs, const ScaleSpec& ys, bool dotted,
               Colour colour)
{
    const int64_t sx = std::abs(int64_t(dotted ? xs.fineGridStep : xs.gridStep));
    const int64_t sy = std::abs(int64_t(dotted ? ys.fineGridStep : ys.gridStep));
    const QRgb ink = qRgb(ColourRed(colour), ColourGreen(colour), ColourBlue(colour));
    // One-pixel lines written straight into the bitmap; a dotted line has one pixel in three
    // from its start, as a one-pixel dotted pen draws it.
    const int period = dotted ? 3 : 1;

    // Lines sit 1 Hz above each multiple of the step.
    auto lines = [](int32_t a, int32_t b, int64_t step, float perHz, int origin, auto&& draw) {
        if (step <= 0)
            return;
        const int64_t lo = std::min(a, b), hi = std::max(a, b);
        for (int64_t f = lo - lo % step + 1; f < hi; f += step) {
            const float offset = perHz * static_cast<float>(f - lo);
            draw(static_cast<int64_t>(std::trunc(offset)) + origin);
        }
    };
    const int w = bitmap.width();
    const int h = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    lines(viewArea.left, viewArea.right, sx, xs.pixelsPerHz, xs.pixelsPerHz > 0 ? 0 : w, [&](int64_t x) {
        if (x < 0 || x >= w)
            return;
        for (int y = 0; y < h; y += period)
            reinterpret_cast<QRgb*>(bits + y * stride)[x] = ink;
    });
    lines(viewArea.top, viewArea.bottom, sy, ys.pixelsPerHz, ys.pixelsPerHz > 0 ? 0 : h, [&](int64_t y) {
        if (y < 0 || y >= h)
            return;
        QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
        for (int x = 0; x < w; x += period)
            line[x] = ink;
    });
}

