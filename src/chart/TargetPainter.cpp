#include "chart/TargetPainter.h"

#include "core/FrequencyMapping.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// A point in (F1, F2) hertz on the surface, through the chart's linear mapping in floating
// point so the ellipse is smooth.
QPointF Place(double f1, double f2, const Rect& area, QSizeF size, QPointF origin)
{
    const bool f1Vertical = F1IsVertical(area);
    const PointF p = MapPointF({f1Vertical ? f2 : f1, f1Vertical ? f1 : f2}, ToRectF(area),
                               RectF{0, 0, size.width(), size.height()});
    return origin + QPointF(p.x, p.y);
}

} // namespace

QColor TargetColour(VowelTarget::Kind kind)
{
    return kind == VowelTarget::Kind::Target ? QColor(0, 120, 60) : QColor(200, 0, 140);
}

void PaintTargets(QPainter& painter, const std::vector<VowelTarget>& targets, const Rect& viewArea,
                  QSizeF canvasSize, QPointF origin)
{
    if (targets.empty() || viewArea.left == viewArea.right || viewArea.top == viewArea.bottom)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetricsF metrics(painter.font());
    for (const VowelTarget& t : targets) {
        const QColor colour = TargetColour(t.kind);
        QPainterPath ellipse;
        const auto points = SpreadEllipse(t);
        for (size_t k = 0; k < points.size(); ++k) {
            const QPointF p = Place(points[k][0], points[k][1], viewArea, canvasSize, origin);
            k == 0 ? ellipse.moveTo(p) : ellipse.lineTo(p);
        }
        ellipse.closeSubpath();
        QColor fill = colour;
        fill.setAlpha(40);
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(fill);
        painter.drawPath(ellipse);

        const QPointF mean = Place(t.f1, t.f2, viewArea, canvasSize, origin);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(colour);
        painter.drawEllipse(mean, 3.5, 3.5);

        const QString label = QString::fromStdString(t.label);
        const QPointF at(mean.x() + 6, mean.y() - 6);
        QPainterPath text;
        text.addText(at, painter.font(), label);
        // A white halo keeps the label readable over pictures and grid lines.
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(text);
        // The label itself as text, so vector exports keep it as words.
        painter.setPen(colour);
        painter.drawText(at, label);
    }
    painter.restore();
}
