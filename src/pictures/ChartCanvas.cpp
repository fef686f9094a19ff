#include "pictures/ChartCanvas.h"

#include "app/Messages.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPen>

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

// Turns a rectangle with negative extents into one with positive extents and reports which
// axes were reversed.
QRectF Normalise(QRectF d, bool& flipH, bool& flipV)
{
    flipH = d.width() < 0;
    flipV = d.height() < 0;
    return d.normalized();
}

// Every pixel becomes the layer colour with opacity 1 - (0.3 R + 0.59 G + 0.11 B) of its own
// normalised components; the image's own alpha does not count.
QImage TintImage(const QImage& source, Colour colour)
{
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    if (src.isNull() || out.isNull())
        return {};
    const int r = ColourRed(colour), g = ColourGreen(colour), b = ColourBlue(colour);
    // Premultiplied pixel of the layer colour at each opacity, indexed by opacity.
    QRgb ink[256];
    for (int a = 0; a < 256; ++a)
        ink[a] = qRgba((r * a + 127) / 255, (g * a + 127) / 255, (b * a + 127) / 255, a);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = in[x];
            // Weights in thousandths; they add up to exactly 1 for white.
            const int lum = (300 * qRed(p) + 590 * qGreen(p) + 110 * qBlue(p) + 500) / 1000;
            o[x] = ink[255 - std::clamp(lum, 0, 255)];
        }
    }
    return out;
}

} // namespace

ChartCanvas::ChartCanvas() = default;

QString ChartCanvas::BuiltinPicturePath(int layer)
{
    switch (layer) {
    case BuiltinAustralianSpeak: return QStringLiteral(":/pictures/australian-english-speak.png");
    case BuiltinFrenchSpeak: return QStringLiteral(":/pictures/french-speak.png");
    case BuiltinFrenchHear: return QStringLiteral(":/pictures/french-hear.png");
    default: return {};
    }
}

bool ChartCanvas::Create(int width, int height)
{
    w = std::max(width, 0);
    h = std::max(height, 0);
    pictureBitmap = QImage(w, h, QImage::Format_RGB32);
    frontBitmap = QImage(w, h, QImage::Format_RGB32);
    Compose();
    firstComposition = false;
    return true;
}

bool ChartCanvas::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == w && height == h)
        return true;
    w = width;
    h = height;
    pictureBitmap = QImage();
    frontBitmap = QImage();
    pictureBitmap = QImage(w, h, QImage::Format_RGB32);
    frontBitmap = QImage(w, h, QImage::Format_RGB32);
    return Compose();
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

    QPainter painter(&pictureBitmap);
    if (!painter.isActive())
        return false;
    painter.setClipRect(0, 0, w, h);

    bool ok = true;
    int builtins = 0;
    for (bool again = true; again;) {
        again = false;
        painter.fillRect(0, 0, w, h, Qt::white);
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

            QRectF d(0, 0, w, h);
            if (soloLayer == -1) {
                const Rect& area = i <= BuiltinFrenchHear ? BuiltinPictureArea : s.PicScale[i - UserPicture1];
                const HzPoint a = HzToPixel({area.left, area.top}, s.ViewArea, w, h);
                const HzPoint b = HzToPixel({area.right, area.bottom}, s.ViewArea, w, h);
                // In double, as the extent of a far-out rectangle can exceed 32 bits.
                d = QRectF(a.x, a.y, double(b.x) - a.x, double(b.y) - a.y);
            }

            const bool drawn = (s.PicColor[i] == ORIGINAL_COLOURS || n == 1)
                                   ? DrawOriginal(painter, std::move(image), d)
                                   : DrawTinted(painter, std::move(image), d, s.PicColor[i]);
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

    if (builtins > 0)
        DrawBuiltinNote(painter);

    for (int k : {GridLevel2, GridLevel1}) {
        if (s.ShowPicture[k] && (soloLayer == -1 || soloLayer == k))
            DrawGrid(painter, k);
    }
    painter.end();

    const bool r = RefreshFront();
    if (soloLayer >= 0 && (soloLayer >= PictureLayerCount || !s.ShowPicture[soloLayer]))
        return false;
    return ok && r;
}

bool ChartCanvas::DrawTinted(QPainter& painter, QImage image, QRectF d, Colour colour)
{
    bool flipH = false, flipV = false;
    d = Normalise(d, flipH, flipV);
    if (flipH || flipV)
        image.mirror(flipH, flipV);
    const QImage tinted = TintImage(image, colour);
    if (tinted.isNull())
        return false;
    // No smooth transform: nearest-neighbour stretching, the plain default resampling.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(d, tinted, QRectF(tinted.rect()));
    return true;
}

bool ChartCanvas::DrawOriginal(QPainter& painter, QImage image, QRectF d)
{
    bool flipH = false, flipV = false;
    d = Normalise(d, flipH, flipV);
    if (flipH || flipV)
        image.mirror(flipH, flipV);

    // The white temporary outside the picture would leave the canvas unchanged under AND,
    // so the temporary only needs to cover the part of the canvas the picture reaches.
    const QRect area = d.toAlignedRect().intersected(QRect(0, 0, w, h));
    if (area.isEmpty())
        return true;
    QImage temp(area.size(), QImage::Format_RGB32);
    if (temp.isNull())
        return false;
    temp.fill(Qt::white);
    {
        QPainter tp(&temp);
        if (!tp.isActive())
            return false;
        tp.translate(-area.topLeft());
        tp.drawImage(d, image, QRectF(image.rect()));
    }
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(area.topLeft(), temp);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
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

void ChartCanvas::DrawBuiltinNote(QPainter& painter)
{
    painter.save();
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
    painter.restore();
}

void ChartCanvas::DrawGrid(QPainter& painter, int layer)
{
    const AppSettings& s = Settings();
    const ScaleSpec xs = XScale(true);
    const ScaleSpec ys = YScale(true);
    const bool fine = layer == GridLevel2;
    const int64_t sx = std::abs(int64_t(fine ? xs.fineGridStep : xs.gridStep));
    const int64_t sy = std::abs(int64_t(fine ? ys.fineGridStep : ys.gridStep));

    painter.save();
    const Colour c = s.PicColor[layer];
    QPen pen(QColor(ColourRed(c), ColourGreen(c), ColourBlue(c)));
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setStyle(fine ? Qt::DotLine : Qt::SolidLine);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Lines sit 1 Hz above each multiple of the step.
    auto lines = [](int32_t a, int32_t b, int64_t step, float perHz, int origin, auto&& draw) {
        if (step <= 0)
            return;
        const int64_t lo = std::min(a, b), hi = std::max(a, b);
        for (int64_t f = lo - lo % step + 1; f < hi; f += step) {
            const float offset = perHz * static_cast<float>(f - lo);
            draw(static_cast<int>(std::trunc(offset)) + origin);
        }
    };
    lines(s.ViewArea.left, s.ViewArea.right, sx, xs.pixelsPerHz, xs.pixelsPerHz > 0 ? 0 : w,
          [&](int x) { if (x >= 0 && x < w) painter.drawLine(x, 0, x, h); });
    lines(s.ViewArea.top, s.ViewArea.bottom, sy, ys.pixelsPerHz, ys.pixelsPerHz > 0 ? 0 : h,
          [&](int y) { if (y >= 0 && y < h) painter.drawLine(0, y, w, y); });
    painter.restore();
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

void ChartCanvas::PaintBakedItems(QPainter& /*painter*/)
{
    // The baked drawing items are painted here, offset (1, 1).
}
