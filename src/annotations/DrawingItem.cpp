#include "annotations/DrawingItem.h"

#include <QColor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <utility>

QColor ToQColor(Colour colour)
{
    return QColor(ColourRed(colour), ColourGreen(colour), ColourBlue(colour));
}

namespace {

// The pen of an item's lines: unsmoothed, flat ends, mitred corners. An item covers the same
// pixels whether painted live over the chart or baked into its bitmap. A one-pixel line is
// one device pixel on a scaled screen too, as the grid's lines are; wider lines keep their
// logical width.
void SetLinePen(QPainter& painter, Colour colour, int width)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(ToQColor(colour));
    pen.setWidth(width);
    pen.setCosmetic(width == 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
}

} // namespace

bool DrawingItem::AddPoint(int, int)
{
    return false;
}

QPoint DrawingItem::Map(HzPoint hz, int dx, int dy) const
{
    const HzPoint p = view->HzToPixel(hz);
    return QPoint(p.x + dx, p.y + dy);
}

namespace {

// The voice's cross: two separate lines, so the pen's corners never show.
void DrawVoiceCross(QPainter& painter, Colour colour, QPoint c)
{
    SetLinePen(painter, colour, 2);
    painter.drawLine(QPoint(c.x() - 3, c.y()), QPoint(c.x() + 3, c.y()));
    painter.drawLine(QPoint(c.x(), c.y() - 3), QPoint(c.x(), c.y() + 3));
}

} // namespace

StrokeItem::StrokeItem(const ChartMapping& view, Colour colour, HzPoint firstPoint, Source source)
    : DrawingItem(view, colour), points{firstPoint}, source(source)
{
}

bool StrokeItem::AddPoint(int x, int y)
{
    if (finished)
        return false;
    points.push_back(HzPoint{x, y});
    return true;
}

void StrokeItem::Draw(QPainter& painter, int dx, int dy) const
{
    painter.save();
    const bool voice = IsVoiceStroke();
    if (voice && points.size() == 1) {
        DrawVoiceCross(painter, ItemColour(), Map(points.front(), dx, dy));
    } else if (points.size() == 1) {
        SetLinePen(painter, ItemColour(), 1);
        painter.drawPoint(Map(points.front(), dx, dy));
    } else {
        SetLinePen(painter, ItemColour(), voice ? 2 : 1);
        if (voice) {
            // The voice's path turns sharply from frame to frame; mitred corners would spike.
            QPen pen = painter.pen();
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
        }
        std::vector<QPoint> mapped;
        mapped.reserve(points.size());
        for (const HzPoint& p : points)
            mapped.push_back(Map(p, dx, dy));
        painter.drawPolyline(mapped.data(), static_cast<int>(mapped.size()));
    }
    painter.restore();
}

VoiceMarkItem::VoiceMarkItem(const ChartMapping& view, Colour colour, int x, int y)
    : DrawingItem(view, colour), position{x, y}
{
}

void VoiceMarkItem::Draw(QPainter& painter, int dx, int dy) const
{
    painter.save();
    DrawVoiceCross(painter, ItemColour(), Map(position, dx, dy));
    painter.restore();
}

TextItem::TextItem(const ChartMapping& view, Colour colour, int x, int y, QString text)
    : DrawingItem(view, colour), position{x, y}, text(std::move(text))
{
}

void TextItem::Draw(QPainter& painter, int dx, int dy) const
{
    painter.save();
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    painter.setFont(font);
    painter.setPen(ToQColor(ItemColour()));
    painter.setBackgroundMode(Qt::TransparentMode);
    const QPoint anchor = Map(position, dx, dy);
    const int advance = QFontMetrics(font, painter.device()).horizontalAdvance(text);
    painter.drawText(QPoint(anchor.x() - advance / 2, anchor.y()), text);
    painter.restore();
}
