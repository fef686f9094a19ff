#include "annotations/BitmapWriter.h"

#include "settings/WholeFile.h"

#include <QBuffer>
#include <QImage>

#include <limits>
#include <new>

namespace {

int RaisedDepth(int bits)
{
    if (bits <= 1) return 1;
    if (bits <= 4) return 4;
    if (bits <= 8) return 8;
    if (bits <= 16) return 16;
    if (bits <= 24) return 24;
    return 32;
}

void Put16(char*& p, uint32_t v)
{
    *p++ = static_cast<char>(v & 0xFF);
    *p++ = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(char*& p, uint32_t v)
{
    Put16(p, v & 0xFFFF);
    Put16(p, v >> 16);
}

bool SaveAtomically(const QByteArray& data, const QString& path)
{
    QString reason;
    return WriteWholeFile(path, data, &reason);
}

} // namespace

bool ComputeBitmapLayout(int width, int height, int planes, int bitsPerPixel, BitmapLayout& layout)
{
    if (width <= 0 || height <= 0 || planes <= 0 || bitsPerPixel <= 0)
        return false;
    BitmapLayout l;
    l.width = width;
    l.height = height;
    l.planes = planes;
    l.bitsPerPixel = bitsPerPixel;
    l.depth = RaisedDepth(planes * bitsPerPixel);
    l.colours = l.depth < 24 ? (1u << l.depth) : 0u;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * l.depth + 31) / 32 * 4;
    const uint64_t imageSize = rowBytes * static_cast<uint64_t>(height);
    const uint64_t pixelOffset = 14 + 40 + 4 * static_cast<uint64_t>(l.colours);
    const uint64_t fileSize = pixelOffset + imageSize;
    if (fileSize > std::numeric_limits<uint32_t>::max())
        return false;
    l.rowBytes = static_cast<uint32_t>(rowBytes);
    l.imageSize = static_cast<uint32_t>(imageSize);
    l.pixelOffset = static_cast<uint32_t>(pixelOffset);
    l.fileSize = static_cast<uint32_t>(fileSize);
    layout = l;
    return true;
}

QByteArray EncodeBitmap(const QImage& source)
{
    if (source.isNull())
        return {};
    const bool threeBytes = source.format() == QImage::Format_RGB888 || source.format() == QImage::Format_BGR888;
    const QImage image = threeBytes ? source : source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {};
    BitmapLayout l;
    if (!ComputeBitmapLayout(image.width(), image.height(), 1, threeBytes ? 24 : 32, l))
        return {};
    QByteArray data;
    try {
        data = QByteArray(static_cast<qsizetype>(l.fileSize), '\0');
    } catch (const std::bad_alloc&) {
        return {};
    }

    char* p = data.data();
    *p++ = 'B';
    *p++ = 'M';
    Put32(p, l.fileSize);
    Put16(p, 0);
    Put16(p, 0);
    Put32(p, l.pixelOffset);
    Put32(p, 40);
    Put32(p, static_cast<uint32_t>(l.width));
    Put32(p, static_cast<uint32_t>(l.height));
    Put16(p, static_cast<uint32_t>(l.planes));
    Put16(p, static_cast<uint32_t>(l.bitsPerPixel));
    Put32(p, 0);            // uncompressed
    Put32(p, l.imageSize);
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, l.colours);
    Put32(p, 0);

    uchar* pixels = reinterpret_cast<uchar*>(data.data()) + l.pixelOffset;
    for (int row = 0; row < l.height; ++row) {
        // Bottom row first; the padding bytes stay zero.
        uchar* out = pixels + static_cast<size_t>(row) * l.rowBytes;
        const int y = l.height - 1 - row;
        if (threeBytes) {
            const uchar* in = image.constScanLine(y);
            const bool rgb = image.format() == QImage::Format_RGB888;
            for (int x = 0; x < l.width; ++x, in += 3) {
                *out++ = rgb ? in[2] : in[0];
                *out++ = in[1];
                *out++ = rgb ? in[0] : in[2];
            }
        } else {
            const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < l.width; ++x) {
                *out++ = static_cast<uchar>(qBlue(in[x]));
                *out++ = static_cast<uchar>(qGreen(in[x]));
                *out++ = static_cast<uchar>(qRed(in[x]));
                *out++ = 0;
            }
        }
    }
    return data;
}

bool WriteBitmapFile(const QImage& image, const QString& path)
{
    const QByteArray data = EncodeBitmap(image);
    if (data.isEmpty())
        return false;
    return SaveAtomically(data, path);
}

bool WritePictureFile(const QImage& image, const QString& path)
{
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return WriteBitmapFile(image, path);
    if (image.isNull())
        return false;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    buffer.close();
    return SaveAtomically(data, path);
}
