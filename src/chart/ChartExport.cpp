#include "chart/ChartExport.h"

#include "annotations/SessionDrawings.h"
#include "chart/AxisTitles.h"
#include "chart/ChartView.h"
#include "chart/LiveOverlay.h"
#include "chart/TargetPainter.h"
#include "core/FrequencyMapping.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int Pad = 6;
constexpr int Swatch = 14;
constexpr int LastPictureLayer = UserPicture3;

// The drawings placed for the exported chart's size rather than the window's.
class ExportMapping final : public ChartMapping {
public:
    ExportMapping(const Rect& area, int w, int h) : area(area), w(w), h(h) {}
    HzPoint HzToPixel(HzPoint hz) const override { return ::HzToPixel(hz, area, w, h); }
    HzPoint PixelToHz(HzPoint pixel) const override { return ::PixelToHz(pixel, area, w, h); }

private:
    Rect area;
    int w;
    int h;
};

} // namespace

std::vector<LegendEntry> ChartLegend(ChartView& chart)
{
    const AppSettings& s = Settings();
    const int solo = chart.Canvas().SoloLayer();
    std::vector<LegendEntry> legend;
    for (int layer = 0; layer <= LastPictureLayer; ++layer) {
        if (!s.ShowPicture[layer] || (solo != -1 && solo != layer))
            continue;
        QString name = QCoreApplication::translate("PictureLayers", PictureLayerNames[layer]);
        if (layer >= UserPicture1) {
            const int k = layer - UserPicture1;
            if (s.UserPicFile[k].empty() || chart.Canvas().UserPictureMissing(k))
                continue;
            name = QFileInfo(QString::fromStdString(s.UserPicFile[k])).fileName();
        }
        const Colour c = s.PicColour[layer];
        legend.push_back({name, c == ORIGINAL_COLOURS ? QColor(Qt::gray) : ToQColor(c)});
    }
    const auto& targets = chart.Targets().Targets();
    for (VowelTarget::Kind kind : {VowelTarget::Kind::Target, VowelTarget::Kind::Attempt}) {
        if (std::any_of(targets.begin(), targets.end(), [kind](const VowelTarget& t) { return t.kind == kind; })) {
            legend.push_back({kind == VowelTarget::Kind::Target
                                  ? QCoreApplication::translate("ChartExport", "Target")
                                  : QCoreApplication::translate("ChartExport", "Student's attempt"),
                              TargetColour(kind)});
        }
    }
    return legend;
}

void PaintChartExport(QPainter& painter, ChartView& chart, QSize size)
{
    const Rect area = Settings().ViewArea;
    if (size.isEmpty() || area.left == area.right || area.top == area.bottom)
        return;
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setFont(ChartFont());
    const QFontMetrics fm(painter.font(), painter.device());
    const int line = fm.height();
    const std::vector<LegendEntry> legend = ChartLegend(chart);

    // Margins for the rulers and titles left of and under the chart, the legend right of it.
    constexpr int TickRoom = 12;
    const int labelWidth = fm.horizontalAdvance(QStringLiteral("0000"));
    int legendWidth = 0;
    for (const LegendEntry& entry : legend)
        legendWidth = std::max(legendWidth, Swatch + Pad + fm.horizontalAdvance(entry.name));
    const int left = Pad + line + Pad + labelWidth + Pad + TickRoom;
    const int bottom = TickRoom + Pad + line + Pad + line + Pad;
    const int top = Pad + line / 2;
    const int right = legend.empty() ? Pad + labelWidth / 2 : 3 * Pad + legendWidth;
    const QRect plot(left, top, std::max(1, size.width() - left - right), std::max(1, size.height() - top - bottom));

    // The pictures and grids composed for this size, at one pixel per unit.
    ChartCanvas canvas;
    canvas.SetSoloLayer(chart.Canvas().SoloLayer());
    canvas.Create(plot.width(), plot.height(), 1.0);
    if (!canvas.PictureBitmap().isNull())
        painter.drawImage(plot.topLeft(), canvas.PictureBitmap());

    // Drawings and targets as the canvas places them: canvas pixel (x, y) of the mapping at
    // (x + 1, y + 1) of its bitmap.
    const QPoint origin = plot.topLeft() + QPoint(1, 1);
    painter.setClipRect(plot);
    if (chart.Canvas().Drawings().Visible()) {
        const ExportMapping mapping(area, plot.width(), plot.height());
        const DrawingLayer::ItemList items = MakeDrawingItems(SessionDrawings(chart.Canvas().Drawings()), mapping);
        for (const auto& item : items)
            item->Draw(painter, origin.x(), origin.y());
    }
    PaintTargets(painter, chart.Targets().Targets(), area, QSizeF(plot.size()), QPointF(origin));
    painter.setClipping(false);

    QPen pen(Qt::black, 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));

    // The rulers: ticks outward from the chart's edges, labels beyond them.
    const std::vector<RulerTick> xTicks = RulerTicks(area.left, area.right, MakeXScale(area, plot.width()));
    const std::vector<RulerTick> yTicks = RulerTicks(area.top, area.bottom, MakeYScale(area, plot.height()));
    const int xLabelTop = plot.bottom() + 1 + LongestTick(xTicks) + 2;
    for (const RulerTick& tick : xTicks) {
        const int x = plot.left() + tick.position;
        painter.drawLine(x, plot.bottom() + 1, x, plot.bottom() + tick.length);
        if (tick.labelled) {
            const QString label = QString::number(tick.hz);
            const int w = fm.horizontalAdvance(label);
            painter.drawText(QRect(x - w / 2, xLabelTop, w, line), Qt::AlignCenter | Qt::TextSingleLine, label);
        }
    }
    const int yLabelRight = plot.left() - 1 - LongestTick(yTicks) - 3;
    for (const RulerTick& tick : yTicks) {
        const int y = plot.top() + tick.position;
        painter.drawLine(plot.left() - 1, y, plot.left() - tick.length, y);
        if (tick.labelled) {
            const QString label = QString::number(tick.hz);
            const int w = fm.horizontalAdvance(label);
            painter.drawText(QRect(yLabelRight - w, y - line / 2, w, line), Qt::AlignCenter | Qt::TextSingleLine,
                             label);
        }
    }

    // The axis titles, the vertical one turned to read upwards.
    const bool f1Vertical = F1IsVertical(area);
    painter.drawText(QRect(plot.left(), xLabelTop + line + Pad, plot.width(), line),
                     Qt::AlignCenter | Qt::TextSingleLine, AxisTitle(!f1Vertical));
    painter.save();
    painter.translate(Pad, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, 0, plot.height(), line), Qt::AlignCenter | Qt::TextSingleLine,
                     AxisTitle(f1Vertical));
    painter.restore();

    // The legend, top right.
    int y = plot.top();
    const int x = plot.right() + 1 + 2 * Pad;
    for (const LegendEntry& entry : legend) {
        const QRect swatch(x, y + (line - Swatch + 4) / 2, Swatch, Swatch - 4);
        painter.fillRect(swatch, entry.colour);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.drawText(QRect(x + Swatch + Pad, y, legendWidth, line), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         entry.name);
        y += line + Pad / 2;
    }
    painter.restore();
}
