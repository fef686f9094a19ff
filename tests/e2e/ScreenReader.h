#pragma once

// Reading what the program shows from screenshots: where the chart is, where a colour
// sits, how much of it there is.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>
#include <utility>
#include <vector>

// True when the pixel is within `tolerance` of `colour` in each of red, green and blue.
bool Near(QRgb pixel, QColor colour, int tolerance);

// Pixels of `colour` (within tolerance) inside `region` of the image.
int CountColour(const QImage& image, const QRect& region, QColor colour, int tolerance = 0);

// The bounding box of the pixels of `colour` inside `region`; empty when there are none.
QRect ColourBox(const QImage& image, const QRect& region, QColor colour, int tolerance = 0);

// The chart's client rectangle on the screen, read from the cross-hair that the chart draws
// through the pointer at `pointer`: its vertical line spans the chart's height and its
// horizontal line the chart's width.
std::optional<QRect> ChartFromCrosshair(const QImage& image, QPoint pointer, QColor crosshair);

// The bounding box of the largest 4-connected piece of exactly `colour` inside `region`:
// a colour swatch rather than an icon that happens to use the same colour.
QRect LargestBlob(const QImage& image, const QRect& region, QColor colour);

// The centre of the pixels of `colour` inside `region`, when there are at least minPixels.
std::optional<QPoint> ColourCentre(const QImage& image, const QRect& region, QColor colour, int tolerance,
                                   int minPixels);

// Runs of pure white along row y from x0 to x1: the faces of check boxes and edit fields.
std::vector<std::pair<int, int>> WhiteRuns(const QImage& image, int y, int x0, int x1, int minLength);

// Rectangles of white at least minWidth x minHeight inside `region`, found as the white
// runs of each row stacked into boxes by their left ends: the edit fields of a dialog, whose
// right-aligned text shortens the runs of some rows.
std::vector<QRect> WhiteBoxes(const QImage& image, const QRect& region, int minWidth, int minHeight);

// The share (0 to 1) of pixels that are equal in a and b over the given rectangles, where
// rectangle ra of a is compared with the rectangle of the same size at rb in b.
double MatchingShare(const QImage& a, const QRect& ra, const QImage& b, QPoint rb);
