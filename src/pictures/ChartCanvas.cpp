#include "pictures/ChartCanvas.h"

#include "app/Messages.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Longest user picture path, in UTF-16 units without the terminator, that is opened.
constexpr qsizetype MaxPicturePathLength = 511;

const char* const BuiltinNote = "See \"About\" for source of built-in pictures";

QImage Decode(const QString& path)
{
    // The reader keeps its default allocation limit, so an image too large to decode fails
    // here instead of exhausting memory.
    QImageReader reader(path);
    return reader.read();
}

int ShownPictureCount()
{
    const AppSettings& s = Settings();
    return static_cast<int>(std::count(s.ShowPicture.begin(), s.ShowPicture.begin() + GridLevel1, true));
}

int64_t FloorDiv(int64_t n, int64_t d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0))); }

// x * a / 255, rounded, for 8-bit x and a.
inline uint32_t MulDiv255(uint32_t x, uint32_t a)
{
    const uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

// How one picture pixel changes a canvas pixel.
enum class Combine { Tint, And };

// Stretches `image` (already mirrored as needed) into the destination rectangle of the
// canvas, sampling the nearest source pixel, and applies each source pixel's `effect` value
// to the canvas pixels it covers. Source pixels whose effect leaves the canvas unchanged are
// skipped, so the cost follows the ink, not the area: reference pictures are mostly white.
// effect(pixel, value) returns false for a pixel without effect.
template <Combine mode, class Effect>
void Stretch(QImage& canvas, const QImage& image, const ChartCanvas::Destination& d, Effect effect)
{
    const int64_t sw = image.width(), sh = image.height();
    const int64_t x0 = std::max<int64_t>(d.left, 0), x1 = std::min<int64_t>(d.left + d.width, canvas.width());
    const int64_t y0 = std::max<int64_t>(d.top, 0), y1 = std::min<int64_t>(d.top + d.height, canvas.height());
    if (x0 >= x1 || y0 >= y1 || sw == 0 || sh == 0)
        return;

    // Canvas pixel x samples source column floor((x - left + 0.5) * sw / width); column c
    // therefore covers the canvas pixels from start(c) to start(c + 1).
    const auto start = [&](int64_t c) {
        return d.left - FloorDiv(sw - 2 * c * d.width, 2 * sw);   // left + ceil((2 c width - sw) / 2 sw)
    };
    struct Run {
        int x0, x1;
        uint32_t value;
    };
    std::vector<Run> runs;
    runs.reserve(static_cast<size_t>(std::min<int64_t>(sw, x1 - x0)));
    // Only the columns that reach the visible part.
    const int64_t c0 = std::clamp<int64_t>(FloorDiv((2 * (x0 - d.left) + 1) * sw, 2 * d.width), 0, sw - 1);
    const int64_t c1 = std::clamp<int64_t>(FloorDiv((2 * (x1 - 1 - d.left) + 1) * sw, 2 * d.width), 0, sw - 1);

    uchar* const bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    int64_t builtRow = -1;
    for (int64_t y = y0; y < y1; ++y) {
        const int64_t r = std::min<int64_t>(FloorDiv((2 * (y - d.top) + 1) * sh, 2 * d.height), sh - 1);
        if (r != builtRow) {
            builtRow = r;
            runs.clear();
            const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(r)));
            for (int64_t c = c0; c <= c1; ++c) {
                uint32_t value = 0;
                if (!effect(src[c], value))
                    continue;
                const int64_t a = std::max(start(c), x0), b = std::min(start(c + 1), x1);
                if (a >= b)
                    continue;
                if (!runs.empty() && runs.back().x1 == a && runs.back().value == value)
                    runs.back().x1 = static_cast<int>(b);
                else
                    runs.push_back({static_cast<int>(a), static_cast<int>(b), value});
            }
        }
        QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
        for (const Run& run : runs) {
            if constexpr (mode == Combine::And) {
                for (int x = run.x0; x < run.x1; ++x)
                    line[x] &= run.value;
            } else {
                // value: premultiplied ink in the low 24 bits, opacity in the high byte.
                const uint32_t a = run.value >> 24;
                const uint32_t inkR = (run.value >> 16) & 0xFF, inkG = (run.value >> 8) & 0xFF, inkB = run.value & 0xFF;
                const uint32_t keep = 255 - a;
                if (keep == 0) {
                    std::fill(line + run.x0, line + run.x1, 0xFF000000u | run.value);
                    continue;
                }
                for (int x = run.x0; x < run.x1; ++x) {
                    const QRgb p = line[x];
                    line[x] = 0xFF000000u | ((inkR + MulDiv255(qRed(p), keep)) << 16) |
                              ((inkG + MulDiv255(qGreen(p), keep)) << 8) | (inkB + MulDiv255(qBlue(p), keep));
                }
            }
        }
    }
}

// A destination with negative extents, normalised, and the flips of the image it implies.
ChartCanvas::Destination Normalise(ChartCanvas::Destination d, bool& flipH, bool& flipV)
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

} // namespace

ChartCanvas::ChartCanvas()
{
    drawings.SetCanvas([this] { return &frontBitmap; }, [this] { return RefreshFront(); });
}

QString ChartCanvas::BuiltinPicturePath(int layer)
{
    switch (layer) {
    case BuiltinAustralianSpeak: return QStringLiteral(":/pictures/australian-english-speak.png");
    case BuiltinFrenchSpeak: return QStringLiteral(":/pictures/french-speak.png");
    case BuiltinFrenchHear: return QStringLiteral(":/pictures/french-hear.png");
    default: return {};
    }
}

bool ChartCanvas::MakeBitmaps(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Both bitmaps in the display's format. An empty canvas (a minimised window) has none.
    QImage picture(width, height, QImage::Format_RGB32);
    QImage front(width, height, QImage::Format_RGB32);
    if (width > 0 && height > 0 && (picture.isNull() || front.isNull()))
        return false;   // out of memory: the old bitmaps stay, and stay displayed
    pictureBitmap = std::move(picture);
    frontBitmap = std::move(front);
    w = width;
    h = height;
    drawings.SetCanvasSize(w, h);
    return true;
}

bool ChartCanvas::Create(int width, int height)
{
    if (MakeBitmaps(width, height))
        Compose();
    firstComposition = false;
    return true;
}

bool ChartCanvas::Resize(int width, int height)
{
    if (std::max(width, 0) == w && std::max(height, 0) == h)
        return true;
    return MakeBitmaps(width, height) && Compose();
}

ScaleSpec ChartCanvas::XScale(bool recompute)
{
    if (recompute)
        xScale = MakeXScale(Settings().ViewArea, w);
    return xScale;
}

ScaleSpec ChartCanvas::YScale(bool recompute)
{
    if (recompute)
        yScale = MakeYScale(Settings().ViewArea, h);
    return yScale;
}

bool ChartCanvas::Compose()
{
    AppSettings& s = Settings();
    if (w == 0 || h == 0)
        return true;   // nothing to show, as while the window is minimised
    if (pictureBitmap.isNull() || frontBitmap.isNull())
        return false;

    bool ok = true;
    int builtins = 0;
    for (bool again = true; again;) {
        again = false;
        pictureBitmap.fill(Qt::white);
        const int n = ShownPictureCount();
        ok = true;
        builtins = 0;
        for (int i = 0; i < GridLevel1; ++i) {
            if (!s.ShowPicture[i] || (soloLayer != -1 && soloLayer != i))
                continue;
            QImage image;
            if (i <= BuiltinFrenchHear) {
                ++builtins;
                image = Decode(BuiltinPicturePath(i));
                if (image.isNull()) {
                    ok = false;
                    continue;
                }
            } else {
                const QString path = QString::fromUtf8(s.UserPicFile[i - UserPicture1]);
                if (!path.isEmpty() && path.size() <= MaxPicturePathLength)
                    image = Decode(path);
                if (image.isNull()) {
                    LoadFailed(i - UserPicture1);
                    continue;
                }
            }

            Destination d{0, 0, w, h};
            if (soloLayer == -1) {
                const Rect& area = i <= BuiltinFrenchHear ? BuiltinPictureArea : s.PicScale[i - UserPicture1];
                const HzPoint a = HzToPixel({area.left, area.top}, s.ViewArea, w, h);
                const HzPoint b = HzToPixel({area.right, area.bottom}, s.ViewArea, w, h);
                d = Destination{a.x, a.y, int64_t(b.x) - a.x, int64_t(b.y) - a.y};
            }

            const bool drawn = (s.PicColor[i] == ORIGINAL_COLOURS || n == 1)
                                   ? DrawOriginal(std::move(image), d)
                                   : DrawTinted(std::move(image), d, s.PicColor[i]);
            if (!drawn) {
                if (i <= BuiltinFrenchHear)
                    ok = false;
                else
                    LoadFailed(i - UserPicture1);
            }
        }
        // A failure that leaves a single picture: compose again so that it keeps its own
        // colours. The second pass has n == 1 and so never repeats.
        again = ShownPictureCount() == 1 && n != 1;
    }

    if (builtins > 0 && !DrawBuiltinNote())
        ok = false;

    for (int k : {GridLevel2, GridLevel1}) {
        if (s.ShowPicture[k] && (soloLayer == -1 || soloLayer == k))
            DrawGrid(k);
    }

    const bool r = RefreshFront();
    if (soloLayer >= 0 && (soloLayer >= PictureLayerCount || !s.ShowPicture[soloLayer]))
        return false;
    return ok && r;
}

bool ChartCanvas::DrawTinted(QImage image, Destination d, Colour colour)
{
    bool flipH = false, flipV = false;
    d = Normalise(d, flipH, flipV);
    if (flipH || flipV)
        image.mirror(flipH, flipV);
    // Own alpha ignored: the opacity comes from red, green and blue alone.
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    const uint32_t r = ColourRed(colour), g = ColourGreen(colour), b = ColourBlue(colour);
    Stretch<Combine::Tint>(pictureBitmap, image, d, [&](QRgb p, uint32_t& value) {
        // 1 - (0.3 R + 0.59 G + 0.11 B), in thousandths that add up to exactly 1 for white.
        const int lum = (300 * qRed(p) + 590 * qGreen(p) + 110 * qBlue(p) + 500) / 1000;
        const uint32_t a = static_cast<uint32_t>(255 - std::clamp(lum, 0, 255));
        value = (a << 24) | (MulDiv255(r, a) << 16) | (MulDiv255(g, a) << 8) | MulDiv255(b, a);
        return a != 0;
    });
    return true;
}

bool ChartCanvas::DrawOriginal(QImage image, Destination d)
{
    bool flipH = false, flipV = false;
    d = Normalise(d, flipH, flipV);
    if (flipH || flipV)
        image.mirror(flipH, flipV);
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    // The picture drawn over white and combined into the canvas by bitwise AND: white leaves
    // the canvas as it is, colour and ink mask it like ink on paper.
    Stretch<Combine::And>(pictureBitmap, image, d, [](QRgb p, uint32_t& value) {
        const uint32_t a = qAlpha(p), clear = 255 - a;
        const uint32_t red = MulDiv255(qRed(p), a) + clear, green = MulDiv255(qGreen(p), a) + clear,
                       blue = MulDiv255(qBlue(p), a) + clear;
        value = 0xFF000000u | (red << 16) | (green << 8) | blue;
        return value != 0xFFFFFFFFu;
    });
    return true;
}

void ChartCanvas::LoadFailed(int k)
{
    AppSettings& s = Settings();
    if (!firstComposition) {
        const std::string path = s.UserPicFile[k];
        ShowMessage(MessageMainWindow(), MsgOk | MsgIconError, "Image Load Error", "Failed to load image %s",
                    path.c_str());
    }
    s.ShowPicture[UserPicture1 + k] = false;
    s.UserPicFile[k].clear();
    if (loadFailedHandler)
        loadFailedHandler(k);
}

bool ChartCanvas::DrawBuiltinNote()
{
    QPainter painter(&pictureBitmap);
    if (!painter.isActive())
        return false;
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString text = QString::fromUtf8(BuiltinNote);
    const int width = metrics.horizontalAdvance(text);
    const int baseline = h - 12;
    const int left = w / 2 - width / 2;
    // Opaque background behind the text, as the note must stay readable over any picture.
    painter.fillRect(QRect(left, baseline - metrics.ascent(), width, metrics.ascent() + metrics.descent()),
                     Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(left, baseline), text);
    return true;
}

void ChartCanvas::DrawGrid(int layer)
{
    const AppSettings& s = Settings();
    const ScaleSpec xs = XScale(true);
    const ScaleSpec ys = YScale(true);
    const bool dotted = layer == GridLevel2;
    const int64_t sx = std::abs(int64_t(dotted ? xs.fineGridStep : xs.gridStep));
    const int64_t sy = std::abs(int64_t(dotted ? ys.fineGridStep : ys.gridStep));
    const Colour c = s.PicColor[layer];
    const QRgb ink = qRgb(ColourRed(c), ColourGreen(c), ColourBlue(c));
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
    uchar* const bits = pictureBitmap.bits();
    const qsizetype stride = pictureBitmap.bytesPerLine();
    lines(s.ViewArea.left, s.ViewArea.right, sx, xs.pixelsPerHz, xs.pixelsPerHz > 0 ? 0 : w, [&](int64_t x) {
        if (x < 0 || x >= w)
            return;
        for (int y = 0; y < h; y += period)
            reinterpret_cast<QRgb*>(bits + y * stride)[x] = ink;
    });
    lines(s.ViewArea.top, s.ViewArea.bottom, sy, ys.pixelsPerHz, ys.pixelsPerHz > 0 ? 0 : h, [&](int64_t y) {
        if (y < 0 || y >= h)
            return;
        QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
        for (int x = 0; x < w; x += period)
            line[x] = ink;
    });
}

bool ChartCanvas::RefreshFront()
{
    if (pictureBitmap.isNull() || frontBitmap.isNull() || frontBitmap.size() != pictureBitmap.size())
        return w == 0 || h == 0;
    std::memcpy(frontBitmap.bits(), pictureBitmap.constBits(), static_cast<size_t>(pictureBitmap.sizeInBytes()));
    if (Settings().DrawShow && soloLayer == -1) {
        QPainter painter(&frontBitmap);
        if (!painter.isActive())
            return false;
        PaintBakedItems(painter);
    }
    return true;
}

void ChartCanvas::PaintBakedItems(QPainter& painter)
{
    drawings.PaintBakedItems(painter);
}
