#include "pictures/ChartCanvas.h"

#include "pictures/GridPainter.h"
#include "pictures/PictureFile.h"
#include "pictures/PixelKernels.h"

#include <QCoreApplication>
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

const char* const BuiltinNote = QT_TRANSLATE_NOOP("ChartCanvas", "See \"About\" for source of built-in pictures");
const char* const PathTooLong = QT_TRANSLATE_NOOP("ChartCanvas", "The path is too long");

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
        reason = QCoreApplication::translate("ChartCanvas", PathTooLong);
        return false;
    }
    return IsPictureFile(path, reason);
}

double UsableRatio(double ratio)
{
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

// Device pixels of a logical extent: rounded, as the window system sizes a scaled window, and
// at least one for a canvas that has any size.
int DeviceExtent(int logical, double ratio)
{
    if (logical <= 0)
        return 0;
    return static_cast<int>(std::clamp(std::lround(std::min(logical * ratio, 1e9)), 1L, long{1 << 30}));
}

} // namespace

ChartCanvas::ChartCanvas()
{
    drawings.SetCanvas([this] { return &frontBitmap; }, [this] { return RefreshFront(); });
    drawings.SetSavedFront([this] { return FrontAtLogicalSize(); });
}

QString ChartCanvas::BuiltinPicturePath(int layer, double ratio)
{
    const bool large = ratio > 1;
    switch (layer) {
    case BuiltinAustralianSpeak:
        return large ? QStringLiteral(":/pictures/australian-english-speak@2x.png")
                     : QStringLiteral(":/pictures/australian-english-speak.png");
    case BuiltinFrenchSpeak:
        return large ? QStringLiteral(":/pictures/french-speak@2x.png") : QStringLiteral(":/pictures/french-speak.png");
    case BuiltinFrenchHear:
        return large ? QStringLiteral(":/pictures/french-hear@2x.png") : QStringLiteral(":/pictures/french-hear.png");
    default: return {};
    }
}

bool ChartCanvas::MakeBitmaps(int width, int height, double newRatio)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Both bitmaps in the display's format. An empty canvas (a minimised window) has none.
    const int dw = DeviceExtent(width, newRatio);
    const int dh = DeviceExtent(height, newRatio);
    QImage picture(dw, dh, QImage::Format_RGB32);
    QImage front(dw, dh, QImage::Format_RGB32);
    if (width > 0 && height > 0 && (picture.isNull() || front.isNull()))
        return false;   // out of memory: the old bitmaps stay, and stay displayed
    picture.setDevicePixelRatio(newRatio);
    front.setDevicePixelRatio(newRatio);
    pictureBitmap = std::move(picture);
    frontBitmap = std::move(front);
    w = width;
    h = height;
    ratio = newRatio;
    drawings.SetCanvasSize(w, h);
    return true;
}

bool ChartCanvas::Create(int width, int height, double newRatio)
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
    if (MakeBitmaps(width, height, UsableRatio(newRatio)))
        Compose();
    firstComposition = false;
    return true;
}

bool ChartCanvas::Resize(int width, int height, double newRatio)
{
    newRatio = UsableRatio(newRatio);
    if (std::max(width, 0) == w && std::max(height, 0) == h && newRatio == ratio)
        return true;
    return MakeBitmaps(width, height, newRatio) && Compose();
}

QImage ChartCanvas::FrontAtLogicalSize()
{
    if (ratio == 1.0 || w == 0 || h == 0)
        return frontBitmap;
    // Composed into bitmaps of its own; the shown ones are put back untouched.
    QImage shownPicture = std::move(pictureBitmap);
    QImage shownFront = std::move(frontBitmap);
    const double shownRatio = ratio;
    const int noticesBefore = notices;
    QImage saved;
    if (MakeBitmaps(w, h, 1.0)) {
        Compose();
        saved = std::move(frontBitmap);
    }
    pictureBitmap = std::move(shownPicture);
    frontBitmap = std::move(shownFront);
    ratio = shownRatio;
    // A user picture that failed, or came back, meanwhile changes what the screen shows too.
    if (notices != noticesBefore)
        Compose();
    return saved;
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
        reason = QCoreApplication::translate("ChartCanvas", PathTooLong);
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
                image = Decode(BuiltinPicturePath(i, ratio));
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

            // Placed at device resolution, so that a scaled screen gets the picture's own detail.
            const int dw = pictureBitmap.width(), dh = pictureBitmap.height();
            Destination d{0, 0, dw, dh};
            if (soloLayer == -1) {
                const Rect& area = !user ? BuiltinPictureArea : s.PicScale[k];
                const HzPoint a = HzToPixel({area.left, area.top}, s.ViewArea, dw, dh);
                const HzPoint b = HzToPixel({area.right, area.bottom}, s.ViewArea, dw, dh);
                d = Destination{a.x, a.y, int64_t(b.x) - a.x, int64_t(b.y) - a.y};
            }

            const bool drawn = (s.PicColour[i] == ORIGINAL_COLOURS || n == 1)
                                   ? DrawOriginal(std::move(image), d)
                                   : DrawTinted(std::move(image), d, s.PicColour[i]);
            if (!drawn) {
                if (!user)
                    ok = false;
                else
                    LoadFailed(k, QCoreApplication::translate("ChartCanvas", "The picture could not be drawn"));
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
    return DrawPictureTinted(pictureBitmap, std::move(image), d, colour);
}

bool ChartCanvas::DrawOriginal(QImage image, Destination d)
{
    return DrawPictureOriginal(pictureBitmap, std::move(image), d);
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
    if (!firstComposition && failureHandler)
        failureHandler(ChartFailure{ChartFailure::Kind::LoadImage, s.UserPicFile[k]});
    s.ShowPicture[UserPicture1 + k] = false;
    s.UserPicFile[k].clear();
    m = MissingPicture{};
    Notify(k);
}

void ChartCanvas::SetFailureHandler(ChartFailureHandler handler)
{
    drawings.SetFailureHandler(handler);
    failureHandler = std::move(handler);
}

void ChartCanvas::Notify(int k)
{
    ++notices;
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
    const QString text = QCoreApplication::translate("ChartCanvas", BuiltinNote);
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
    // The steps follow the logical zoom, as the rulers' ticks do; the lines' positions follow
    // the mapping at device resolution, so each is one device pixel where its hertz falls.
    const Rect& view = Settings().ViewArea;
    ScaleSpec xs = XScale(true);
    ScaleSpec ys = YScale(true);
    xs.pixelsPerHz = MakeXScale(view, pictureBitmap.width()).pixelsPerHz;
    ys.pixelsPerHz = MakeYScale(view, pictureBitmap.height()).pixelsPerHz;
    PaintGrid(pictureBitmap, view, xs, ys, layer == GridLevel2, Settings().PicColour[layer]);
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
