#pragma once

#include "settings/AppSettings.h"

#include <QImage>

#include <cstdint>

// A picture's place on the canvas in the bitmap's own (device) pixels; the extents are
// negative for a mirrored picture and may exceed 32 bits far outside the view.
struct PictureDestination {
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
};

// Stretch a picture into the destination rectangle of a Format_RGB32 canvas, filtered so
// that thin lines survive any scale. Tinted: the picture's darkness lays colour over the
// canvas. Original: the picture drawn over white masks the canvas by bitwise AND, like ink
// on paper. False when the picture cannot be converted or memory runs out.
bool DrawPictureTinted(QImage& canvas, QImage image, PictureDestination d, Colour colour);
bool DrawPictureOriginal(QImage& canvas, QImage image, PictureDestination d);
