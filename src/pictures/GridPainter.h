#pragma once

#include "core/FrequencyMapping.h"
#include "settings/AppSettings.h"

class QImage;

// Paints one grid level into a Format_RGB32 bitmap showing viewArea: lines one bitmap pixel
// wide in colour, 1 Hz above each multiple of the axes' grid step (dotted: the fine step, one
// pixel in three), placed by the scales' pixelsPerHz in the bitmap's own pixels.
void PaintGrid(QImage& bitmap, const Rect& viewArea, const ScaleSpec& xs, const ScaleSpec& ys, bool dotted,
               Colour colour);
