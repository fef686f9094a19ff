#include "chart/LiveOverlay.h"

#include "core/FrequencyMapping.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QString>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<int, VolumeSegments> Thresholds{1, 2, 3, 4, 5, 6, 7, 9, 11, 13,
                                                     16, 19, 23, 29, 35, 43, 52, 64, 78, 95};

bool Inside(int x, int y, const Rect& Q)
{
    return x >= Q.left && x < Q.right && y >= Q.top && y < Q.bottom;
}

// Where the overlay goes: painted, measured, or both. Painting and measuring share one walk
// through the overlay so the repainted region always covers what is drawn.
struct Sink {
    QPainter* painter = nullptr;
    QRegion* region = nullptr;

    void Add(const QRect& r) const
    {
        if (region)
            *region += r;
    }
};

// Advances of the texts of the last frames: each text is measured for the region to repaint
// and again for painting, and shaping dominates the overlay's cost. UI thread only.
int TextWidth(const QString& text)
{
    static QHash<QString, int> widths;
    if (const auto it = widths.constFind(text); it != widths.constEnd())
        return *it;
    if (widths.size() > 256)
        widths.clear();
    const int width = QFontMetrics(ChartFont()).horizontalAdvance(text);
    widths.insert(text, width);
    return width;
}

// Texts sit on an opaque white box of their own advance and line height, the way the chart
// always writes them.
void DrawTextAt(const Sink& sink, int x, int y, bool alignRight, const QString& text, const QColor& colour)
{
    static const QFontMetrics fm(ChartFont());
    const int width = TextWidth(text);
    const QRect box(alignRight ? x - width : x, y, width, fm.height());
    sink.Add(box);
    if (!sink.painter)
        return;
    sink.painter->fillRect(box, Qt::white);
    sink.painter->setPen(colour);
    sink.painter->drawText(QPoint(box.left(), box.top() + fm.ascent()), text);
}

void FillAt(const Sink& sink, const QRect& r, const QColor& colour)
{
    sink.Add(r);
    if (sink.painter)
        sink.painter->fillRect(r, colour);
}

// A cross-hair line: one pixel wide, its end not drawn.
void CrosshairLineAt(const Sink& sink, QPoint a, QPoint b)
{
    const QRect r = a.x() == b.x() ? QRect(a.x(), a.y(), 1, b.y() - a.y()) : QRect(a.x(), a.y(), b.x() - a.x(), 1);
    sink.Add(r);
    if (sink.painter)
        sink.painter->fillRect(r, OverlayColours::Crosshair);
}

void MarkerAt(const Sink& sink, const OverlayInput& in, const HzPoint& hz, int a, const QPen& pen)
{
    const HzPoint px = HzToPixel(hz, in.viewArea, in.canvasWidth, in.canvasHeight);
    int x = px.x, y = px.y;
    ClampMarker(x, y, in.Q);
    // The outline is the same shape one pixel larger, its pen two pixels wider.
    const int penWidth = std::max(2, static_cast<int>(pen.widthF())) + (in.markerOutline ? 2 : 0);
    const int reach = (in.markerOutline ? a + 1 : a) + penWidth;
    sink.Add(QRect(x - reach, y - reach, 2 * reach + 1, 2 * reach + 1));
    if (!sink.painter)
        return;
    if (in.markerOutline) {
        QPen outline = pen;
        outline.setColor(Qt::white);
        outline.setWidthF(pen.widthF() + 2);
        sink.painter->setPen(outline);
        DrawMarkerShape(*sink.painter, px.x, px.y, in.Q, a + 1);
    }
    sink.painter->setPen(pen);
    DrawMarkerShape(*sink.painter, px.x, px.y, in.Q, a);
}

int Sign(int v) { return (v > 0) - (v < 0); }

} // namespace

const QFont& ChartFont()
{
    static const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return font;
}

int VolumeThreshold(int segment) { return Thresholds.at(static_cast<size_t>(segment)); }

QColor VolumeSegmentColour(int segment, int level)
{
    QColor c = segment < 4 ? QColor(0, 150, 255) : segment < 14 ? QColor(50, 220, 0)
             : segment < 17 ? QColor(230, 210, 0) : QColor(240, 0, 34);
    if (level < VolumeThreshold(segment))
        c = QColor(c.red() >> 1, c.green() >> 1, c.blue() >> 1);
    return c;
}

void DrawLineExclusive(QPainter& painter, QPoint a, QPoint b)
{
    const QPoint end(b.x() - Sign(b.x() - a.x()), b.y() - Sign(b.y() - a.y()));
    if (a == b)
        return;
    if (a == end)
        painter.drawPoint(a);
    else
        painter.drawLine(a, end);
}

unsigned ClampMarker(int& x, int& y, const Rect& Q)
{
    unsigned edges = 0;
    if (x < Q.left + 1) { x = Q.left + 1; edges |= EdgeLeft; }
    if (x > Q.right - 1) { x = Q.right - 1; edges |= EdgeRight; }
    if (y < Q.top + 1) { y = Q.top + 1; edges |= EdgeTop; }
    if (y > Q.bottom - 1) { y = Q.bottom - 1; edges |= EdgeBottom; }
    return edges;
}

void DrawMarkerShape(QPainter& painter, int x, int y, const Rect& Q, int a)
{
    const unsigned edges = ClampMarker(x, y, Q);
    const QPoint c(x, y);
    auto tri = [&](QPoint p, QPoint q) {
        DrawLineExclusive(painter, c, p);
        DrawLineExclusive(painter, c, q);
        DrawLineExclusive(painter, p, q);
    };
    switch (edges) {
    case EdgeRight: tri({x - a, y - a}, {x - a, y + a}); break;
    case EdgeLeft: tri({x + a, y - a}, {x + a, y + a}); break;
    case EdgeBottom: tri({x - a, y - a}, {x + a, y - a}); break;
    case EdgeTop: tri({x - a, y + a}, {x + a, y + a}); break;
    case EdgeRight | EdgeBottom: tri({x - a, y}, {x, y - a}); break;
    case EdgeLeft | EdgeBottom: tri({x + a, y}, {x, y - a}); break;
    case EdgeRight | EdgeTop: tri({x - a, y}, {x, y + a}); break;
    case EdgeLeft | EdgeTop: tri({x + a, y}, {x, y + a}); break;
    default: {
        // Symmetric about the point: bars reaching a pixels each way, as thick as the pen
        // made odd, so that an even pen does not sit half a pixel off.
        const int half = static_cast<int>(painter.pen().widthF()) / 2;
        const QColor colour = painter.pen().color();
        painter.fillRect(QRect(x - a, y - half, 2 * a + 1, 2 * half + 1), colour);
        painter.fillRect(QRect(x - half, y - a, 2 * half + 1, 2 * a + 1), colour);
        break;
    }
    }
}

namespace {

QString VoiceReadoutFormat()
{
    return QCoreApplication::translate("LiveOverlay", "Voice at (%1, %2) Hz [%3% confidence]");
}

} // namespace

QString VoiceReadoutText(const VoiceResult& result)
{
    const FormantCandidate& voice = result.candidates[0];
    if (!ShowsMarker(voice))
        return {};
    return VoiceReadoutFormat().arg(voice.point.x).arg(voice.point.y).arg(voice.confidence);
}

QString MouseReadoutText(const OverlayInput& in)
{
    // The client area is inset by one pixel from the canvas.
    const HzPoint p = PixelToHz({in.mouseX + 1, in.mouseY + 1}, in.viewArea, in.canvasWidth, in.canvasHeight);
    return QCoreApplication::translate("LiveOverlay", "Mouse at (%1, %2) Hz").arg(p.x).arg(p.y);
}

namespace {

void RunOverlay(const Sink& sink, const OverlayInput& in)
{
    const Rect& Q = in.Q;
    const bool normal = in.mode == ChartMode::Normal;

    // The read-out lines at the top left, one font height apart so that no line's box covers
    // the descenders of the line above.
    static const int line = QFontMetrics(ChartFont()).height();
    auto readoutRow = [&](int k) { return 10 + k * line; };

    if (in.mouseX >= 0 && Inside(in.mouseX, in.mouseY, Q)) {
        if (normal || in.mode == ChartMode::PickX)
            CrosshairLineAt(sink, {in.mouseX, Q.top}, {in.mouseX, Q.bottom});
        if (normal || in.mode == ChartMode::PickY)
            CrosshairLineAt(sink, {Q.left, in.mouseY}, {Q.right, in.mouseY});
        if (normal)
            DrawTextAt(sink, 10, readoutRow(0), false, MouseReadoutText(in), OverlayColours::Crosshair);
    }
    if (!normal)
        return;

    for (int i = 0; i < VolumeSegments; ++i)
        FillAt(sink, QRect(Q.right - 111 + 5 * i, 10, 3, 10), VolumeSegmentColour(i, in.result.level));
    DrawTextAt(sink, Q.right - 15, 23, true, QCoreApplication::translate("LiveOverlay", "Volume"),
               OverlayColours::VolumeLabel);

    const FormantCandidate& voice = in.result.candidates[0];
    if (ShowsMarker(voice)) {
        DrawTextAt(sink, 10, readoutRow(1), false, VoiceReadoutText(in.result), OverlayColours::Voice);
        if (in.showAltFormants) {
            // The other candidates line up under the voice's own figures.
            const QString format = VoiceReadoutFormat();
            const int e = TextWidth(format.left(std::max<qsizetype>(0, format.indexOf(QLatin1String("(%1")))));
            for (int k = 1; k <= 2; ++k) {
                const FormantCandidate& c = in.result.candidates[k];
                if (c.confidence >= 30)
                    DrawTextAt(sink, 10 + e, readoutRow(1 + k), false,
                               QString::asprintf("(%d, %d) Hz [%d%%]", c.point.x, c.point.y, c.confidence),
                               OverlayColours::Voice);
            }
        }
        const int size = std::clamp(in.markerSize, MinMarkerSize, MaxMarkerSize);
        const int width = std::clamp(in.markerLineWidth, MinMarkerLineWidth, MaxMarkerLineWidth);
        MarkerAt(sink, in, voice.point, size, QPen(OverlayColours::Voice, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        if (in.showAltFormants) {
            for (int k = 1; k <= 2; ++k) {
                const FormantCandidate& c = in.result.candidates[k];
                if (c.confidence >= 30)
                    MarkerAt(sink, in, c.point, c.confidence / 20 + 2, QPen(OverlayColours::Voice, 1));
            }
        }
    }

    if (in.showPitch && in.result.pitchScore > ShownPitchScore)
        DrawTextAt(sink, Q.right - 15, 64, true,
                   QCoreApplication::translate("LiveOverlay", "Pitch %1 Hz").arg(in.result.pitchHz),
                   OverlayColours::PitchText);
}

} // namespace

void PaintOverlay(QPainter& painter, const OverlayInput& in)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(ChartFont());
    RunOverlay(Sink{&painter, nullptr}, in);
    painter.restore();
}

QRegion OverlayRegion(const OverlayInput& in)
{
    QRegion region;
    RunOverlay(Sink{nullptr, &region}, in);
    return region;
}
