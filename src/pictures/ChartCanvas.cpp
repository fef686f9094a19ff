#include "pictures/ChartCanvas.h"

#include "messages/Messages.h"
#include "pictures/PictureFile.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Longest user picture path, in UTF-16 units without the terminator, that is opened.
constexpr qsizetype MaxPicturePathLength = 511;

const char* const BuiltinNote = "See \"About\" for source of built-in pictures";
const char* const PathTooLong = "The path is too long";

QImage Decode(const QString& path)
{
    // The reader keeps its default allocation limit, so an image too large to decode fails
    // here instead of exhausting memory.
    QImageReader reader(path);
    return reader.read();
}

// A user picture path that may be opened: not too long, naming a regular file.
bool UsablePicturePath(const QString& path, QString& reason)
{
    if (path.size() > MaxPicturePathLength) {
        reason = QString::fromUtf8(PathTooLong);
        return false;
    }
    return IsPictureFile(path, reason);
}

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
bool Stretch(QImage& canvas, QImage ink, const ChartCanvas::Destination& d, Colour colour)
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

// Brings a decoded picture to the form the stretch reads: mirrored as the destination's
// direction asks, 32-bit with alpha. False when the conversion fails.
bool PrepareForStretch(QImage& image, ChartCanvas::Destination& d)
{
    bool flipH = false, flipV = false;
    d = Normalise(d, flipH, flipV);
    if (flipH || flipV)
        image.mirror(flipH, flipV);
    image = std::move(image).convertToFormat(QImage::Format_ARGB32);
    return !image.isNull();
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
    // A file that is not there at start-up may only be on a drive not mounted yet: its row is
    // kept, hidden or not, so that ticking it later does not drop the user's calibration.
    const AppSettings& s = Settings();
    for (int k = 0; k < UserPictureCount; ++k) {
        QString reason;
        if (!s.UserPicFile[k].empty() && !UsablePicturePath(QString::fromUtf8(s.UserPicFile[k]), reason)) {
            missing[k] = MissingPicture{s.UserPicFile[k], reason};
            Notify(k);
        }
    }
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

bool ChartCanvas::UserPictureMissing(int k) const
{
    if (k < 0 || k >= UserPictureCount)
        return false;
    const MissingPicture& m = missing[static_cast<size_t>(k)];
    return !m.path.empty() && m.path == Settings().UserPicFile[static_cast<size_t>(k)];
}

QString ChartCanvas::MissingReason(int k) const
{
    return UserPictureMissing(k) ? missing[static_cast<size_t>(k)].reason : QString();
}

int ChartCanvas::ShownPictureCount() const
{
    const AppSettings& s = Settings();
    int n = 0;
    for (int i = 0; i < GridLevel1; ++i)
        n += s.ShowPicture[i] && !(i >= UserPicture1 && UserPictureMissing(i - UserPicture1));
    return n;
}

QImage ChartCanvas::ReadUserPicture(int k, QString& reason) const
{
    const QString path = QString::fromUtf8(Settings().UserPicFile[static_cast<size_t>(k)]);
    if (path.size() > MaxPicturePathLength) {
        reason = QString::fromUtf8(PathTooLong);
        return {};
    }
    return ReadPictureFile(path, reason);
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
    for (int pass = 0; pass < 2; ++pass) {
        pictureBitmap.fill(Qt::white);
        const int n = ShownPictureCount();
        ok = true;
        builtins = 0;
        for (int i = 0; i < GridLevel1; ++i) {
            if (!s.ShowPicture[i] || (soloLayer != -1 && soloLayer != i))
                continue;
            const bool user = i >= UserPicture1;
            const int k = i - UserPicture1;
            // A missing picture is tried once per composition.
            if (user && pass > 0 && UserPictureMissing(k))
                continue;
            QImage image;
            QString reason;
            if (!user) {
                ++builtins;
                image = Decode(BuiltinPicturePath(i));
                if (image.isNull()) {
                    ok = false;
                    continue;
                }
            } else {
                image = ReadUserPicture(k, reason);
                if (image.isNull()) {
                    LoadFailed(k, reason);
                    continue;
                }
            }

            Destination d{0, 0, w, h};
            if (soloLayer == -1) {
                const Rect& area = !user ? BuiltinPictureArea : s.PicScale[k];
                const HzPoint a = HzToPixel({area.left, area.top}, s.ViewArea, w, h);
                const HzPoint b = HzToPixel({area.right, area.bottom}, s.ViewArea, w, h);
                d = Destination{a.x, a.y, int64_t(b.x) - a.x, int64_t(b.y) - a.y};
            }

            const bool drawn = (s.PicColor[i] == ORIGINAL_COLOURS || n == 1)
                                   ? DrawOriginal(std::move(image), d)
                                   : DrawTinted(std::move(image), d, s.PicColor[i]);
            if (!drawn) {
                if (!user)
                    ok = false;
                else
                    LoadFailed(k, QStringLiteral("The picture could not be drawn"));
            } else if (user && UserPictureMissing(k)) {
                missing[static_cast<size_t>(k)] = MissingPicture{};
                Notify(k);
            }
        }
        // When a failure leaves a single picture, or a missing one is back beside others, the
        // colours no longer fit the count: compose once more (a picture alone keeps its own
        // colours).
        const int now = ShownPictureCount();
        if (now == 0 || (now == 1) == (n == 1))
            break;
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
    if (!PrepareForStretch(image, d))
        return false;
    MakeInk<Combine::Tint>(image);
    return Stretch<Combine::Tint>(pictureBitmap, std::move(image), d, colour);
}

bool ChartCanvas::DrawOriginal(QImage image, Destination d)
{
    if (!PrepareForStretch(image, d))
        return false;
    // The picture drawn over white and combined into the canvas by bitwise AND: white leaves
    // the canvas as it is, colour and ink mask it like ink on paper.
    MakeInk<Combine::And>(image);
    return Stretch<Combine::And>(pictureBitmap, std::move(image), d, 0);
}

void ChartCanvas::LoadFailed(int k, const QString& reason)
{
    AppSettings& s = Settings();
    MissingPicture& m = missing[static_cast<size_t>(k)];
    // At start-up, and while it stays missing, the picture is kept without a message: its
    // file may only be on a drive not mounted yet, and dropping it would lose the user's
    // calibration for good.
    if (!s.UserPicFile[k].empty() && (firstComposition || UserPictureMissing(k))) {
        const bool changed = !UserPictureMissing(k) || m.reason != reason;
        m = MissingPicture{s.UserPicFile[k], reason};
        if (changed)
            Notify(k);
        return;
    }
    if (!firstComposition) {
        const std::string path = s.UserPicFile[k];
        ShowMessage(MessageMainWindow(), MsgOk | MsgIconError, "Image Load Error", "Failed to load image %s",
                    path.c_str());
    }
    s.ShowPicture[UserPicture1 + k] = false;
    s.UserPicFile[k].clear();
    m = MissingPicture{};
    Notify(k);
}

void ChartCanvas::Notify(int k) const
{
    if (userPictureHandler)
        userPictureHandler(k);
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
