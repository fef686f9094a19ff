#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include <optional>

class ChartView;
class QComboBox;
class QSpinBox;

enum class ExportFormat { Png, Svg, Pdf };

// The format a file name's extension names (".png", ".svg", ".pdf", any case), if any.
std::optional<ExportFormat> ExportFormatOfName(const QString& path);

// Writes the chart as exported (chart/ChartExport.h) to path: a PNG bitmap of size pixels, or
// an SVG or PDF of size points with the pictures embedded as images. Through a temporary file
// that replaces path only once complete, and never over anything but a regular file. False
// with *reason in the user's language.
bool WriteChartExport(ChartView& chart, const QString& path, ExportFormat format, QSize size, QString* reason);

// "Export chart...": the format and the size, by default the chart's current size.
class ChartExportDialog final : public QDialog {
    Q_OBJECT
public:
    ChartExportDialog(QWidget* owner, QSize initialSize);

    ExportFormat Format() const;
    QSize ChosenSize() const;

private:
    QComboBox* format = nullptr;
    QSpinBox* width = nullptr;
    QSpinBox* height = nullptr;
};

// The whole command: the dialog, the file chooser in that format, the writing, and a message
// naming the file and the reason when it fails.
void ExportChart(QWidget* owner, ChartView& chart);
