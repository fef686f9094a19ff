#include "ui/TargetsWindow.h"

#include "annotations/TargetUndo.h"
#include "chart/ChartView.h"
#include "chart/TargetPainter.h"
#include "messages/Messages.h"
#include "settings/WholeFile.h"
#include "ui/FileChooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>


namespace {

// Room for the most targets a chart keeps, each with the longest label quoted; a larger file
// is not a list of targets.
constexpr qint64 MaxTargetsFileBytes = 8 << 20;

const std::vector<FileFilter>& CsvFilters()
{
    static const std::vector<FileFilter> filters{
        {QCoreApplication::translate("TargetsWindow", "Targets (*.csv)"), QStringLiteral("*.csv")},
        {FileNameDialog::tr("All files(*.*)"), QStringLiteral("*")},
    };
    return filters;
}

QString FaultText(const TargetsCsvFault& fault)
{
    QString what = QCoreApplication::translate("VowelTargets", fault.form);
    if (fault.parts.size() == 1)
        what = what.arg(QString::fromStdString(fault.parts[0]));
    else if (fault.parts.size() >= 2)
        what = what.arg(QString::fromStdString(fault.parts[0]), QString::fromStdString(fault.parts[1]));
    if (fault.line <= 0)
        return what;
    return QCoreApplication::translate("VowelTargets", TargetsCsvFault::LineForm).arg(QString::number(fault.line), what);
}

// What the rows a load skipped held, a few of them by line, for a message.
QString SkippedText(const std::vector<TargetsCsvFault>& skipped)
{
    constexpr size_t Shown = 8;
    QStringList lines;
    for (size_t k = 0; k < skipped.size() && k < Shown; ++k)
        lines << FaultText(skipped[k]);
    if (skipped.size() > Shown)
        lines << QCoreApplication::translate("TargetsWindow", "and %1 more").arg(skipped.size() - Shown);
    return lines.join(QLatin1Char('\n'));
}

QString KindText(VowelTarget::Kind kind)
{
    return kind == VowelTarget::Kind::Target ? QCoreApplication::translate("TargetsWindow", "Target")
                                             : QCoreApplication::translate("TargetsWindow", "Student's attempt");
}

} // namespace

TargetsWindow::TargetsWindow(QWidget* owner, ChartView* chart) : QWidget(owner, Qt::Window), chart(chart)
{
    setObjectName(QStringLiteral("targetsWindow"));
    setWindowTitle(tr("Vowel targets"));
    table = new QTableWidget(0, 6, this);
    table->setObjectName(QStringLiteral("targetsTable"));
    table->setHorizontalHeaderLabels({tr("Label"), tr("Kind"), tr("F1 (Hz)"), tr("F2 (Hz)"), tr("Spread"), tr("Frames")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);   // Tab leaves the table for the buttons
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setAccessibleName(tr("Vowel targets"));

    removeButton = new QPushButton(tr("&Remove"), this);
    removeButton->setObjectName(QStringLiteral("removeTargets"));
    exportButton = new QPushButton(tr("&Export CSV..."), this);
    exportButton->setObjectName(QStringLiteral("exportTargets"));
    loadButton = new QPushButton(tr("&Load CSV..."), this);
    loadButton->setObjectName(QStringLiteral("loadTargets"));
    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName(QStringLiteral("closeTargets"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(removeButton);
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(loadButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addLayout(buttons);
    // Wide enough for every column of a typical row, the spread's and the kind's words included.
    const QFontMetrics metrics(table->font());
    int width = 0;
    for (const QString& sample : {QStringLiteral("hard (Ana) xx"), KindText(VowelTarget::Kind::Attempt), tr("F1 (Hz)"),
                                  tr("F2 (Hz)"), tr("±%1 / ±%2 Hz").arg(100).arg(100), tr("%1 of %2").arg(100).arg(100)})
        width += metrics.horizontalAdvance(sample) + 24;
    resize(std::max(520, width + 40), 300);

    connect(removeButton, &QPushButton::clicked, this, &TargetsWindow::RemoveSelected);
    connect(exportButton, &QPushButton::clicked, this, &TargetsWindow::ExportCsv);
    connect(loadButton, &QPushButton::clicked, this, &TargetsWindow::LoadCsv);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(table, &QTableWidget::itemSelectionChanged, this, &TargetsWindow::UpdateButtons);
    if (chart)
        connect(chart, &ChartView::targetsChanged, this, &TargetsWindow::Refill);
    Refill();
}

void TargetsWindow::Refill()
{
    const std::vector<VowelTarget> none;
    const auto& targets = chart ? chart->Targets().Targets() : none;
    table->setRowCount(static_cast<int>(targets.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        const VowelTarget& t = targets[row];
        const QString cells[] = {
            QString::fromStdString(t.label),
            KindText(t.kind),
            QString::number(std::lround(t.f1)),
            QString::number(std::lround(t.f2)),
            tr("±%1 / ±%2 Hz").arg(std::lround(t.sdF1)).arg(std::lround(t.sdF2)),
            tr("%1 of %2").arg(t.count).arg(t.Captured()),
        };
        for (int column = 0; column < 6; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (column == 1)
                item->setForeground(TargetColour(t.kind));
            if (column == 5 && t.leftOut > 0)
                item->setToolTip(tr("Frames averaged: %1 of the %2 captured. Those left out lay at the vowel's "
                                    "onset or offset, or strayed from its centre.")
                                     .arg(t.count)
                                     .arg(t.Captured()));
            table->setItem(row, column, item);
        }
    }
    table->resizeColumnsToContents();
    UpdateButtons();
}

void TargetsWindow::UpdateButtons()
{
    removeButton->setEnabled(!table->selectionModel()->selectedRows().isEmpty());
    exportButton->setEnabled(chart && chart->Targets().Count() > 0);
}

void TargetsWindow::RemoveSelected()
{
    if (!chart)
        return;
    std::set<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.insert(index.row());
    if (rows.empty())
        return;
    ChangeTargetsUndoably(chart->Targets(), [&rows](VowelTargetList& list) {
        std::vector<VowelTarget> kept;
        for (int i = 0; i < list.Count(); ++i) {
            if (!rows.count(i))
                kept.push_back(list.Targets()[i]);
        }
        list.Replace(std::move(kept));
    });
}

void TargetsWindow::ExportCsv()
{
    QString path;
    if (AskFileName(this, tr("Export targets"), path, CsvFilters(), QStringLiteral("csv"), true))
        ExportTo(path);
}

bool TargetsWindow::ExportTo(const QString& path)
{
    if (!chart)
        return false;
    const std::string text = TargetsToCsv(chart->Targets().Targets());
    QString reason;
    if (!WriteWholeFile(path, QByteArray::fromStdString(text), &reason)) {
        ShowMessage(this, MsgOk | MsgIconError, tr("Export targets"),
                    tr("The targets could not be written to\n%1\n%2").arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    return true;
}

void TargetsWindow::LoadCsv()
{
    QString path;
    if (AskFileName(this, tr("Load targets"), path, CsvFilters(), QString(), false))
        LoadFrom(path);
}

void TargetsWindow::LoadFrom(const QString& path)
{
    if (!chart)
        return;
    QString reason;
    std::vector<VowelTarget> read;
    std::vector<TargetsCsvFault> skipped;
    TargetsCsvFault fault;
    const std::optional<QByteArray> bytes =
        ReadWholeFile(path, MaxTargetsFileBytes, tr("it is too large for a list of targets"), &reason);
    if (bytes && !TargetsFromCsv(std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())), &read,
                                 &fault, &skipped))
        reason = FaultText(fault);
    else if (bytes && read.empty() && !skipped.empty())
        reason = tr("No row holds a target:\n%1").arg(SkippedText(skipped));
    if (!reason.isEmpty()) {
        ShowMessage(this, MsgOk | MsgIconError, tr("Load targets"),
                    tr("The targets could not be loaded from\n%1\n%2").arg(QDir::toNativeSeparators(path), reason));
        return;
    }
    const QString skips = skipped.empty() ? QString() : tr("Rows skipped:\n%1").arg(SkippedText(skipped));
    auto apply = [this, list = &chart->Targets(), read, path](bool add) {
        // Added to, the list keeps what it holds and takes what fits.
        const size_t room = MaxTargets - (add ? std::min(list->Count(), MaxTargets) : 0);
        const size_t taken = std::min(read.size(), room);
        ChangeTargetsUndoably(*list, [&](VowelTargetList& l) {
            std::vector<VowelTarget> all = add ? l.Targets() : std::vector<VowelTarget>();
            all.insert(all.end(), read.begin(), read.begin() + static_cast<std::ptrdiff_t>(taken));
            l.Replace(std::move(all));
        });
        if (taken < read.size())
            ShowMessage(this, MsgOk | MsgIconWarning, tr("Load targets"),
                        tr("Only %1 of the %2 targets read from\n%3\nwere added: a chart keeps at most %4 targets.")
                            .arg(QString::number(taken), QString::number(read.size()),
                                 QDir::toNativeSeparators(path), QString::number(MaxTargets)));
    };
    if (chart->Targets().Count() == 0) {
        apply(false);
        if (!skips.isEmpty())
            ShowMessage(this, MsgOk | MsgIconWarning, tr("Load targets"),
                        tr("Targets read from\n%1: %2\n\n%3")
                            .arg(QDir::toNativeSeparators(path), QString::number(read.size()), skips));
        return;
    }
    if (question)
        question->close();
    auto* box = new QMessageBox(QMessageBox::Question, tr("Load targets"),
                                tr("Targets read from\n%1: %2\nReplace the current targets with them, or add them?")
                                        .arg(QDir::toNativeSeparators(path), QString::number(read.size())) +
                                    (skips.isEmpty() ? QString() : QStringLiteral("\n\n") + skips),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("loadTargetsQuestion"));
    connect(box, &QMessageBox::finished, this, [this, box] {
        if (question == box)
            question = nullptr;
        box->deleteLater();
    });
    QPushButton* replace = box->addButton(tr("&Replace"), QMessageBox::AcceptRole);
    replace->setObjectName(QStringLiteral("replaceTargets"));
    QPushButton* add = box->addButton(tr("&Add"), QMessageBox::AcceptRole);
    add->setObjectName(QStringLiteral("addTargets"));
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(add);
    // The list may have changed while the question was open; the answer applies to it then.
    connect(box, &QMessageBox::buttonClicked, this, [this, replace, add, apply](QAbstractButton* clicked) {
        if (!chart)
            return;
        if (clicked == replace)
            apply(false);
        else if (clicked == add)
            apply(true);
    });
    question = box;
    box->open();
}
