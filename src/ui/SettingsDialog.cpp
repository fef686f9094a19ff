#include "ui/SettingsDialog.h"

#include "app/Messages.h"
#include "capture/SoundCardTestDialog.h"
#include "capture/VoiceAnalyzer.h"
#include "chart/ChartView.h"
#include "settings/AppSettings.h"
#include "ui/MiscPage.h"
#include "ui/ViewAreaPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

QStringList DeviceNameList(VoiceAnalyzer* analyser)
{
    QStringList names;
    if (analyser) {
        for (const std::string& name : analyser->GetDeviceNames())
            names << QString::fromStdString(name);
    }
    return names;
}

} // namespace

SpanProblem CheckViewAreaSpans(const Rect& area)
{
    // 64-bit differences: the fields are typed as digits, but the record may hold anything.
    const auto span = [](int32_t a, int32_t b) { return std::llabs(static_cast<long long>(a) - b); };
    if (span(area.top, area.bottom) < MinimumViewSpan)
        return SpanProblem::Vertical;
    if (span(area.left, area.right) < MinimumViewSpan)
        return SpanProblem::Horizontal;
    return SpanProblem::None;
}

bool OpenSelectedCard(VoiceAnalyzer& analyser, const QComboBox& list, QWidget* owner)
{
    const int selected = list.currentIndex();
    const int device = selected == list.count() - 1 ? -1 : selected;
    const QString error = analyser.OpenDevice(device);
    if (error.isEmpty())
        return true;
    ShowMessage(owner, MsgIconError, "Error", "Failed to open sound card '%s':\n%s",
                list.currentText().left(31).toUtf8().constData(), error.toUtf8().constData());
    return false;
}

SettingsDialog::SettingsDialog(QWidget* owner, VoiceAnalyzer* analyser, ChartView* chart, int initialPage)
    : QDialog(owner), analyser(analyser), chart(chart)
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(tr("Sonagrove Settings"));
    setModal(true);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    misc = new MiscPage(DeviceNameList(analyser));
    viewArea = new ViewAreaPage;
    tabs->addTab(misc, tr("Miscellaneous"));
    tabs->addTab(viewArea, tr("Frequency ranges"));
    tabs->setCurrentIndex(initialPage == 0 ? MiscellaneousPage : FrequencyRangesPage);

    misc->TestButton()->setEnabled(analyser != nullptr);
    connect(misc, &MiscPage::TestRequested, this, &SettingsDialog::RunTest);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SettingsDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    // Cancel returns to this card, whatever "Test" and OK open meanwhile.
    if (analyser)
        analyser->RememberDevice();
}

void SettingsDialog::ShowPage(int index)
{
    tabs->setCurrentIndex(index);
}

void SettingsDialog::RunTest()
{
    if (!analyser || !OpenSelectedCard(*analyser, *misc->CardList(), misc))
        return;
    SoundCardTestDialog::Run(misc, *analyser);
    // The analysis results go to the chart again; the card opened for the test stays open.
    analyser->SetConsumer(ConsumerAnalysis, chart);
}

void SettingsDialog::accept()
{
    const Rect area = viewArea->Values();
    const SpanProblem problem = CheckViewAreaSpans(area);
    if (problem != SpanProblem::None) {
        ShowMessage(this, MsgIconError, "Error", "Invalid frequency ranges.\nAt least %uHz span required.",
                    static_cast<unsigned>(MinimumViewSpan));
        ShowPage(FrequencyRangesPage);
        QLineEdit* field = problem == SpanProblem::Horizontal ? viewArea->LeftField() : viewArea->TopField();
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        return;
    }

    if (analyser) {
        if (!OpenSelectedCard(*analyser, *misc->CardList(), this)) {
            ShowPage(MiscellaneousPage);
            misc->CardList()->setFocus(Qt::OtherFocusReason);
            return;
        }
        Settings().SoundCardName = misc->CardList()->currentText().toStdString();
    }

    AppSettings& settings = Settings();
    settings.ViewArea = area;
    misc->StoreOptions(settings);

    if (chart) {
        chart->ApplyViewArea();
        chart->PlaceKeyboard();
    }
    QDialog::accept();
}

void SettingsDialog::reject()
{
    if (analyser) {
        const QString error = analyser->RestoreDevice();
        if (!error.isEmpty()) {
            // The next start chooses a card again.
            Settings().SoundCardName.clear();
            ShowMessage(this, MsgIconError, "Error", "Failed to re-open previous sound card:\n%s",
                        error.toUtf8().constData());
        }
    }
    QDialog::reject();
}

bool RunSettingsDialog(int initialPage, QWidget* owner, VoiceAnalyzer* analyser, ChartView* chart)
{
    SettingsDialog dialog(owner, analyser, chart, initialPage);
    return dialog.exec() == QDialog::Accepted;
}
