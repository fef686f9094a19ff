#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QImage;

// Sizes of an uncompressed bitmap file: 14-byte file header, 40-byte information header,
// colour table, rows padded to 4 bytes and stored bottom row first.
struct BitmapLayout {
    int32_t width = 0;
    int32_t height = 0;
    int planes = 1;
    int bitsPerPixel = 0;   // as stored in the header
    int depth = 0;          // planes x bits raised to 1, 4, 8, 16, 24 or 32: used for sizes
    uint32_t colours = 0;   // colour table entries: 2^depth below 24 bits, else 0
    uint32_t rowBytes = 0;
    uint32_t imageSize = 0;
    uint32_t pixelOffset = 0;
    uint32_t fileSize = 0;
};

// False when the size is not positive or the file would exceed 4 GiB.
bool ComputeBitmapLayout(int width, int height, int planes, int bitsPerPixel, BitmapLayout& layout);

// The whole file for an image: 24 bits per pixel for an RGB888 or BGR888 image, 32 bits for
// any other format (converted to RGB32, alpha dropped). Empty on failure.
QByteArray EncodeBitmap(const QImage& image);

// Writes the image as an uncompressed bitmap. The data goes to a temporary file in the same
// folder, which replaces the target only once it is complete, so a failed save never damages
// an existing file. Reports failure as false, without a message.
bool WriteBitmapFile(const QImage& image, const QString& path);

// A name ending in .png (any case) is saved as PNG, anything else as a bitmap; the same
// replace-when-complete rule holds for both.
bool WritePictureFile(const QImage& image, const QString& path);
