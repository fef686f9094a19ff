/*
 * Exports the chart to a PNG, SVG or PDF file. ExportChart runs the dialog, asks for a file name
 * and passes both answers to WriteChartExport, which draws into a memory buffer and hands the
 * finished bytes to WriteWholeFile. The Formats table ties each format to its extension and its
 * file filter, and the dialog turns its combo box row into a format through the same table.
 */
#include "ui/ChartExportDialog.h"

#include "chart/ChartExport.h"
#include "chart/ChartView.h"
#include "messages/Messages.h"
#include "settings/WholeFile.h"
#include "ui/FileChooser.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QVBoxLayout>


namespace {

// Wide enough for a poster, small enough that a bitmap of it can be made.
constexpr int MinExtent = 100;
constexpr int MaxExtent = 10000;

// The description holds the untranslated source text; ExportChart translates it when it builds the
// filters, so it follows the language of that moment.
struct FormatInfo {
    ExportFormat format;
    const char* extension;
    const char* description;
};

// Format() indexes this table with the combo box row, so the order must match the addItem calls in
// the dialog's constructor: row 1 is SVG in both.
const FormatInfo Formats[] = {
    {ExportFormat::Png, "png", QT_TRANSLATE_NOOP("ChartExportDialog", "PNG image (*.png)")},
    {ExportFormat::Svg, "svg", QT_TRANSLATE_NOOP("ChartExportDialog", "SVG drawing (*.svg)")},
    {ExportFormat::Pdf, "pdf", QT_TRANSLATE_NOOP("ChartExportDialog", "PDF document (*.pdf)")},
};

// A format without an entry falls back to the first one, PNG. The reference points into the static
// table, so it stays valid for the caller.
const FormatInfo& InfoOf(ExportFormat format)
{
    for (const FormatInfo& info : Formats) {
        if (info.format == format)
            return info;
    }
    return Formats[0];
}

// The painter is ended here explicitly because the SVG and PDF devices complete their output at
// that point, and because a failure to finish must count as a failure to paint.
bool Paint(QPaintDevice& device, ChartView& chart, QSize size)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    PaintChartExport(painter, chart, size);
    return painter.end();
}

} // namespace

std::optional<ExportFormat> ExportFormatOfName(const QString& path)
{
    for (const FormatInfo& info : Formats) {
        // The dot is part of the comparison: "chart.PNG" gives Png, while a file called just
        // "mypng" gives nothing.
        if (path.endsWith(QLatin1Char('.') + QLatin1String(info.extension), Qt::CaseInsensitive))
            return info.format;
    }
    return std::nullopt;
}

bool WriteChartExport(ChartView& chart, const QString& path, ExportFormat format, QSize size, QString* reason)
{
    // Drawn whole in memory first, so that the file is written in one piece or not at all.
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);
    bool painted = false;
    switch (format) {
    case ExportFormat::Png: {
        QImage image(size, QImage::Format_RGB32);
        // The order matters: an image too large to allocate is null and must not be painted on,
        // and saving comes after the painter has ended.
        painted = !image.isNull() && Paint(image, chart, size) && image.save(&file, "PNG");
        break;
    }
    case ExportFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        // With the view box equal to the size, the chart's coordinates map one to one onto the
        // drawing.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(ChartExportDialog::tr("Vowel chart"));
        painted = Paint(svg, chart, size);
        break;
    }
    case ExportFormat::Pdf: {
        // One unit a point, so the chart is laid out in the numbers the user gave.
        QPdfWriter pdf(&file);
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
        // Without margins the origin is the corner of the page; otherwise a chart as large as the
        // page would be shifted and run over its edge.
        pdf.setPageMargins(QMarginsF());
        pdf.setTitle(ChartExportDialog::tr("Vowel chart"));
        painted = Paint(pdf, chart, size);
        break;
    }
    }
    if (!painted) {
        *reason = ChartExportDialog::tr("the chart could not be drawn");
        return false;
    }
    // Each case's block has ended by now, so the generator or writer that wrote to the buffer is
    // gone before the bytes are used.
    return WriteWholeFile(path, bytes, reason);
}

ChartExportDialog::ChartExportDialog(QWidget* owner, QSize initialSize) : QDialog(owner)
{
    setObjectName(QStringLiteral("ChartExportDialog"));
    setWindowTitle(tr("Export chart"));
    format = new QComboBox(this);
    format->setObjectName(QStringLiteral("exportFormat"));
    format->addItem(QStringLiteral("PNG"));
    format->addItem(QStringLiteral("SVG"));
    format->addItem(QStringLiteral("PDF"));
    // The range is set before the value, so a starting size outside it is clamped: a chart 80
    // pixels wide starts at 100.
    const auto extent = [this](const char* name, int value) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(MinExtent, MaxExtent);
        box->setValue(value);
        return box;
    };
    width = extent("exportWidth", initialSize.width());
    height = extent("exportHeight", initialSize.height());
    auto* form = new QFormLayout;
    form->addRow(tr("&Format:"), format);
    form->addRow(tr("&Width:"), width);
    form->addRow(tr("&Height:"), height);
    auto* note = new QLabel(tr("Pixels for PNG, points for SVG and PDF."), this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

ExportFormat ChartExportDialog::Format() const
{
    // A combo box without a selection reports -1, which becomes row 0, PNG.
    return Formats[std::max(0, format->currentIndex())].format;
}

QSize ChartExportDialog::ChosenSize() const
{
    return QSize(width->value(), height->value());
}

// Cancelling either the dialog or the file chooser returns before anything is written.
void ExportChart(QWidget* owner, ChartView& chart)
{
    ChartExportDialog dialog(owner, chart.size());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const FormatInfo& info = InfoOf(dialog.Format());
    // The chosen format's filter comes first and the others follow in table order: SVG gives svg,
    // png, pdf.
    std::vector<FileFilter> filters{{ChartExportDialog::tr(info.description), QStringLiteral("*.") + QLatin1String(info.extension)}};
    for (const FormatInfo& other : Formats) {
        if (other.format != info.format)
            filters.push_back({ChartExportDialog::tr(other.description), QStringLiteral("*.") + QLatin1String(other.extension)});
    }
    QString path;
    if (!AskFileName(owner, ChartExportDialog::tr("Export chart"), path, filters, QLatin1String(info.extension), true))
        return;
    // A name that says which format it is holds that format.
    const ExportFormat format = ExportFormatOfName(path).value_or(info.format);
    QString reason;
    if (!WriteChartExport(chart, path, format, dialog.ChosenSize(), &reason)) {
        // Both texts go into one arg call, which fills the places in a single pass, so a "%2"
        // inside the file name is left as it is.
        ShowMessage(owner, MsgIconError, ChartExportDialog::tr("Export chart"),
                    ChartExportDialog::tr("The chart could not be exported to \"%1\": %2.")
                        .arg(QDir::toNativeSeparators(path), reason));
    }
}
