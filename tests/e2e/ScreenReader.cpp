/*
 * Finds and measures things in screenshots by the colour of their pixels: counts, bounding boxes,
 * centres, white fields, connected blobs and the extent of a crosshair. Apart from the comparison
 * of two images, the functions rely on Near to decide whether a pixel has the wanted colour.
 * Regions are cut to the image before they are scanned, so a caller may pass one that reaches
 * outside. Rectangles and runs include their last pixel, which is why the loops run up to and
 * including right and bottom. Nothing is kept between calls.
 */
#include "e2e/ScreenReader.h"

#include <algorithm>
#include <cstdlib>

// Each channel is compared by itself and alpha is ignored. With a tolerance of 2, a red of 102
// matches 100 but 103 doesn't; 0 asks for the exact colour.
bool Near(QRgb pixel, QColor colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

namespace {

QRect Clip(const QImage& image, const QRect& region)
{
    // A region entirely outside gives an empty rectangle whose right and bottom lie before its
    // left and top, so the scanning loops don't run at all.
    return region.intersected(image.rect());
}

} // namespace

int CountColour(const QImage& image, const QRect& region, QColor colour, int tolerance)
{
    const QRect r = Clip(image, region);
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Near(image.pixel(x, y), colour, tolerance))
                ++count;
    return count;
}

QRect ColourBox(const QImage& image, const QRect& region, QColor colour, int tolerance)
{
    const QRect r = Clip(image, region);
    // Starts as a null rectangle, which uniting ignores; it is also the result when no pixel
    // matches.
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Near(image.pixel(x, y), colour, tolerance))
                box |= QRect(x, y, 1, 1);
    return box;
}

std::optional<QRect> ChartFromCrosshair(const QImage& image, QPoint pointer, QColor crosshair)
{
    if (!image.rect().contains(pointer))
        return std::nullopt;
    // The bounds check comes first, so the walks below stop at the image's border instead of
    // reading past it.
    auto on = [&](int x, int y) { return image.rect().contains(x, y) && Near(image.pixel(x, y), crosshair, 2); };
    if (!on(pointer.x(), pointer.y()))
        return std::nullopt;
    // From the pointer, each arm of the crosshair is followed until the colour ends; the four ends
    // are taken as the chart's edges.
    int top = pointer.y(), bottom = pointer.y(), left = pointer.x(), right = pointer.x();
    while (on(pointer.x(), top - 1))
        --top;
    while (on(pointer.x(), bottom + 1))
        ++bottom;
    while (on(left - 1, pointer.y()))
        --left;
    while (on(right + 1, pointer.y()))
        ++right;
    // A chart is far larger than any text or line of the same grey that the pointer might
    // happen to rest on.
    if (bottom - top < 100 || right - left < 100)
        return std::nullopt;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

std::optional<QPoint> ColourCentre(const QImage& image, const QRect& region, QColor colour, int tolerance,
                                   int minPixels)
{
    const QRect r = Clip(image, region);
    long long sx = 0, sy = 0;
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Near(image.pixel(x, y), colour, tolerance)) {
                sx += x;
                sy += y;
                ++count;
            }
    // The test for zero protects the division when minPixels is 0 or less.
    if (count < minPixels || count == 0)
        return std::nullopt;
    // The mean is truncated: matches at x 10 and 11 give 10.
    return QPoint(static_cast<int>(sx / count), static_cast<int>(sy / count));
}

std::vector<std::pair<int, int>> WhiteRuns(const QImage& image, int y, int x0, int x1, int minLength)
{
    std::vector<std::pair<int, int>> runs;
    if (y < 0 || y >= image.height())
        return runs;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, image.width() - 1);
    int start = -1;
    // Goes one step past x1, where white is false without reading a pixel, so that a run reaching
    // the end is closed too. White from 5 to 9 is closed at x = 10 with length 5 and stored as (5,
    // 9).
    for (int x = x0; x <= x1 + 1; ++x) {
        const bool white = x <= x1 && Near(image.pixel(x, y), Qt::white, 0);
        if (white && start < 0)
            start = x;
        if (!white && start >= 0) {
            if (x - start >= minLength)
                runs.emplace_back(start, x - 1);
            start = -1;
        }
    }
    return runs;
}

std::vector<QRect> WhiteBoxes(const QImage& image, const QRect& region, int minWidth, int minHeight)
{
    const QRect r = Clip(image, region);
    std::vector<QRect> open, done;
    // The extra row below the region has no runs, which closes the boxes still open at the bottom.
    for (int y = r.top(); y <= r.bottom() + 1; ++y) {
        std::vector<std::pair<int, int>> runs;
        if (y <= r.bottom())
            runs = WhiteRuns(image, y, r.left(), r.right(), minWidth);
        std::vector<QRect> next;
        for (const QRect& box : open) {
            // Text in a field shortens its rows' runs from one side only, so rows belong to
            // the same box when their runs start together.
            const auto same = std::find_if(runs.begin(), runs.end(), [&](const auto& run) {
                return std::abs(run.first - box.left()) <= 1;
            });
            if (same != runs.end()) {
                QRect grown = box.adjusted(0, 0, 0, 1);
                // The widest row sets the right edge, so a row shortened by text doesn't shrink
                // the box.
                grown.setRight(std::max(box.right(), same->second));
                next.push_back(grown);
                // A run continues one box at most; those left over start new boxes below.
                runs.erase(same);
            } else if (box.height() >= minHeight) {
                done.push_back(box);
            }
        }
        for (const auto& run : runs)
            next.emplace_back(QPoint(run.first, y), QPoint(run.second, y));
        open = std::move(next);
    }
    // Boxes are finished in the order of their bottom edges; sorting gives top to bottom, then
    // left to right.
    std::sort(done.begin(), done.end(), [](const QRect& a, const QRect& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    return done;
}

double MatchingShare(const QImage& a, const QRect& ra, const QImage& b, QPoint rb)
{
    long long same = 0, total = 0;
    for (int y = 0; y < ra.height(); ++y)
        for (int x = 0; x < ra.width(); ++x) {
            const QPoint pa = ra.topLeft() + QPoint(x, y);
            const QPoint pb = rb + QPoint(x, y);
            // Pairs outside either image don't count as differences. The share is taken over the
            // pairs compared, and is 0 when there are none.
            if (!a.rect().contains(pa) || !b.rect().contains(pb))
                continue;
            ++total;
            // The mask drops alpha, leaving red, green and blue.
            if ((a.pixel(pa) & 0xFFFFFF) == (b.pixel(pb) & 0xFFFFFF))
                ++same;
        }
    return total ? static_cast<double>(same) / static_cast<double>(total) : 0.0;
}

QRect LargestBlob(const QImage& shot, const QRect& region, QColor colour)
{
    const QRect r = region.intersected(shot.rect());
    std::vector<char> seen(static_cast<size_t>(r.width()) * static_cast<size_t>(r.height()), 0);
    // Relative to the region's corner, since seen covers only the region.
    auto index = [&](int x, int y) { return static_cast<size_t>(y - r.top()) * r.width() + (x - r.left()); };
    QRect best;
    int bestCount = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (seen[index(x, y)] || !Near(shot.pixel(x, y), colour, 0))
                continue;
            QRect box;
            int count = 0;
            std::vector<QPoint> stack{{x, y}};
            // Pixels are marked when pushed, not when popped, so that none is stacked or counted
            // twice. The explicit stack keeps a large blob from causing deep recursion.
            seen[index(x, y)] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                box |= QRect(p, QSize(1, 1));
                ++count;
                // Only the four direct neighbours connect; areas touching at a corner are separate
                // blobs.
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (r.contains(q) && !seen[index(q.x(), q.y())] && Near(shot.pixel(q), colour, 0)) {
                        seen[index(q.x(), q.y())] = 1;
                        stack.push_back(q);
                    }
                }
            }
            // Size means matching pixels, not the area of the box. On a tie the blob met first
            // stays, and without a match the result is a null rectangle.
            if (count > bestCount) {
                bestCount = count;
                best = box;
            }
        }
    return best;
}
