#pragma once

#include <QColor>
#include <QSize>
#include <QString>

#include <vector>

class ChartView;
class QPainter;

// One line of an exported chart's legend: a colour swatch and its name.
struct LegendEntry {
    QString name;
    QColor colour;
    friend bool operator==(const LegendEntry&, const LegendEntry&) = default;
};

// What the legend lists for the chart as it is now: each picture shown (a user picture by its
// file's name), then "Target" and "Student's attempt" for each kind of target on the chart.
std::vector<LegendEntry> ChartLegend(ChartView& chart);

// Paints the chart as exported over (0, 0, size): the pictures and grids shown, composed
// afresh at that size, the drawings, the targets, both rulers with their ticks and labels,
// the axis titles and the legend; nothing of the live overlay. Units are the painter's: pixels
// for a bitmap, points for a vector file.
void PaintChartExport(QPainter& painter, ChartView& chart, QSize size);
