#include "pictures/PixelKernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// x * a / 255, rounded, for 8-bit x and a.
inline uint32_t MulDiv255(uint32_t x, uint32_t a)
{
    const uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

// MulDiv255 on each channel of a 0x00RRGGBB value at once.
inline uint32_t MulDiv255Rgb(uint32_t x, uint32_t a)
{
    uint32_t rb = (x & 0xFF00FFu) * a + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    uint32_t g = (x & 0x00FF00u) * a + 0x008000u;
    g = ((g + ((g >> 8) & 0x00FF00u)) >> 8) & 0x00FF00u;
    return rb | g;
}

// Each channel of two 0x00RRGGBB values mixed, f / 256 of b (f from 0 to 255), rounded.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t f)
{
    const uint32_t g = 256 - f;
    const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t gg = (((a & 0x00FF00u) * g + (b & 0x00FF00u) * f + 0x008000u) >> 8) & 0x00FF00u;
    return rb | gg;
}

// The same for values of one channel.
inline uint32_t MixByte(uint32_t a, uint32_t b, uint32_t f) { return (a * (256 - f) + b * f + 128) >> 8; }

// How one picture pixel changes a canvas pixel.
enum class Combine { Tint, And };

// Turns an ARGB32 picture, in place, into the change it makes to the canvas: one 0x00RRGGBB
// value per pixel, 0 where it makes none. Tint: the opacity in the low byte. And: per channel,
// 255 minus the picture drawn over white. Both are linear in the picture's premultiplied
// colours, so filtering them is filtering the picture itself. The result is Format_RGB32 with
// an alpha byte of 0xFF, so that Qt's smooth scaling treats the channels as plain numbers.
template <Combine mode>
void MakeInk(QImage& image)
{
    for (int y = 0, h = image.height(); y < h; ++y) {
        QRgb* const line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0, w = image.width(); x < w; ++x) {
            const QRgb p = line[x];
            if constexpr (mode == Combine::Tint) {
                // 1 - (0.3 R + 0.59 G + 0.11 B) in thousandths that add up to exactly 1 for
                // white; the picture's own alpha is ignored.
                const int lum = (300 * qRed(p) + 590 * qGreen(p) + 110 * qBlue(p) + 500) / 1000;
                line[x] = 0xFF000000u | static_cast<uint32_t>(255 - std::clamp(lum, 0, 255));
            } else {
                const uint32_t a = qAlpha(p);
                line[x] = 0xFF000000u | MulDiv255Rgb(~p & 0xFFFFFFu, a);   // 255 - (c a + 255 - a)
            }
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

// Where a canvas pixel along one axis samples the picture: between picture pixels `index`
// and index + 1, `weight` / 256 of the way. Pixel centres map onto pixel centres, and the
// picture's edge pixels are held up to the rectangle's edges, so the rectangle keeps sharp
// edges exactly where the placement puts them.
struct Tap {
    int index;
    uint32_t weight;
};

std::vector<Tap> TapsOf(int64_t start, int64_t extent, int64_t from, int64_t to, int n)
{
    std::vector<Tap> taps;
    taps.reserve(static_cast<size_t>(to - from));
    const double scale = static_cast<double>(n) / static_cast<double>(extent);
    for (int64_t p = from; p < to; ++p) {
        const double u = (static_cast<double>(p - start) + 0.5) * scale - 0.5;
        Tap t{0, 0};
        if (u > 0) {
            const double i = std::floor(u);
            t.index = static_cast<int>(std::min(i, static_cast<double>(n - 1)));
            t.weight = static_cast<uint32_t>(std::lround((u - i) * 256));
            if (t.weight == 256) {
                ++t.index;
                t.weight = 0;
            }
            if (t.index >= n - 1)
                t = Tap{n - 1, 0};
        }
        taps.push_back(t);
    }
    return taps;
}

// Stretches the ink of a picture (already mirrored as needed) into the destination
// rectangle of the canvas with bilinear filtering, after an area-averaging reduction along
// any axis where the picture is larger than the rectangle, so that thin lines neither break
// up nor vanish. Only canvas pixels within reach of ink are visited, so the cost follows the
// ink, not the area: reference pictures are mostly white. False when out of memory.
template <Combine mode>
bool Stretch(QImage& canvas, QImage ink, const PictureDestination& d, Colour colour)
{
    const int64_t x0 = std::max<int64_t>(d.left, 0), x1 = std::min<int64_t>(d.left + d.width, canvas.width());
    const int64_t y0 = std::max<int64_t>(d.top, 0), y1 = std::min<int64_t>(d.top + d.height, canvas.height());
    if (x0 >= x1 || y0 >= y1 || ink.isNull())
        return true;
    if (ink.width() > d.width || ink.height() > d.height) {
        ink = ink.scaled(static_cast<int>(std::min<int64_t>(ink.width(), d.width)),
                         static_cast<int>(std::min<int64_t>(ink.height(), d.height)), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
        if (ink.isNull())
            return false;
    }
    const int sw = ink.width(), sh = ink.height();
    const uint32_t inkMask = mode == Combine::Tint ? 0xFFu : 0xFFFFFFu;
    const auto inkRow = [&](int r) { return reinterpret_cast<const uint32_t*>(ink.constScanLine(r)); };

    const std::vector<Tap> columns = TapsOf(d.left, d.width, x0, x1, sw);
    const std::vector<Tap> rows = TapsOf(d.top, d.height, y0, y1, sh);
    // The first visible canvas column whose tap index is at least c.
    const auto firstColumn = [&](int c) {
        return static_cast<int>(std::lower_bound(columns.begin(), columns.end(), c,
                                                 [](const Tap& t, int v) { return t.index < v; }) -
                                columns.begin());
    };

    uint32_t inkOf[256] = {};
    if constexpr (mode == Combine::Tint) {
        const uint32_t r = ColourRed(colour), g = ColourGreen(colour), b = ColourBlue(colour);
        for (uint32_t a = 0; a < 256; ++a)
            inkOf[a] = (MulDiv255(r, a) << 16) | (MulDiv255(g, a) << 8) | MulDiv255(b, a);
    }

    // One row of the picture filtered vertically, with a zero past its end for the last tap.
    struct Span {
        int a, b;
    };
    std::vector<uint32_t> mixed(static_cast<size_t>(sw) + 1, 0);
    std::vector<Span> inked;     // columns with ink in either of the two rows sampled
    std::vector<Span> reached;   // the visible canvas columns they reach, offsets from x0
    int builtRow = -1;
    uchar* const bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    for (int64_t y = y0; y < y1; ++y) {
        const Tap ty = rows[static_cast<size_t>(y - y0)];
        const int r0 = ty.index, r1 = std::min(r0 + 1, sh - 1);
        const uint32_t* top = inkRow(r0);
        const uint32_t* bottom = inkRow(r1);
        if (r0 != builtRow) {
            builtRow = r0;
            inked.clear();
            reached.clear();
            for (int c = 0; c < sw; ++c) {
                if (((top[c] | bottom[c]) & inkMask) == 0)
                    continue;
                if (!inked.empty() && inked.back().b == c)
                    inked.back().b = c + 1;
                else
                    inked.push_back({c, c + 1});
            }
            // Column c of the picture is read by the taps at c - 1 and c.
            for (const Span& s : inked) {
                const int from = firstColumn(s.a - 1), to = firstColumn(s.b);
                if (from < to)
                    reached.push_back({from, to});
            }
        }
        if (reached.empty())
            continue;

        for (const Span& s : inked) {
            for (int c = s.a; c < s.b; ++c) {
                if constexpr (mode == Combine::And)
                    mixed[c] = Mix(top[c], bottom[c], ty.weight);
                else
                    mixed[c] = MixByte(top[c] & 0xFFu, bottom[c] & 0xFFu, ty.weight);
            }
            if (s.a > 0)
                mixed[s.a - 1] = 0;
            mixed[s.b] = 0;
        }

        QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride) + x0;
        for (const Span& s : reached) {
            for (int i = s.a; i < s.b; ++i) {
                const Tap t = columns[static_cast<size_t>(i)];
                if constexpr (mode == Combine::And) {
                    line[i] &= ~Mix(mixed[t.index], mixed[t.index + 1], t.weight);
                } else {
                    // Without a branch: opacity 0 leaves the pixel exactly as it is, and the
                    // edges of ink, where most of these pixels lie, mispredict often.
                    const uint32_t a = MixByte(mixed[t.index], mixed[t.index + 1], t.weight);
                    line[i] = 0xFF000000u | (inkOf[a] + MulDiv255Rgb(line[i] & 0xFFFFFFu, 255 - a));
                }
            }
        }
    }
    return true;
}

// A destination with negative extents, normalised, and the flips of the image it implies.
PictureDestination Normalise(PictureDestination d, bool& flipH, bool& flipV)
{
    flipH = d.width < 0;
    flipV = d.height < 0;
    if (flipH) {
        d.left += d.width;
        d.width = -d.width;
    }
    if (flipV) {
        d.top += d.height;
        d.height = -d.height;
    }
    return d;
}

// Brings a decoded picture to the form the stretch reads: mirrored as the destination's
// direction asks, 32-bit with alpha. False when the conversion fails.
bool PrepareForStretch(QImage& image, PictureDestination& d)
{
    bool flipH = false, flipV = false;
    d = Normalise(d, flipH, flipV);
    if (flipH || flipV)
        image.mirror(flipH, flipV);
    image = std::move(image).convertToFormat(QImage::Format_ARGB32);
    return !image.isNull();
}

} // namespace

bool DrawPictureTinted(QImage& canvas, QImage image, PictureDestination d, Colour colour)
{
    if (!PrepareForStretch(image, d))
        return false;
    MakeInk<Combine::Tint>(image);
    return Stretch<Combine::Tint>(canvas, std::move(image), d, colour);
}

bool DrawPictureOriginal(QImage& canvas, QImage image, PictureDestination d)
{
    if (!PrepareForStretch(image, d))
        return false;
    // The picture drawn over white and combined into the canvas by bitwise AND: white leaves
    // the canvas as it is, colour and ink mask it like ink on paper.
    MakeInk<Combine::And>(image);
    return Stretch<Combine::And>(canvas, std::move(image), d, 0);
}
