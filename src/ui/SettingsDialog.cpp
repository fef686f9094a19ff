#include "ui/SettingsDialog.h"

#include "messages/Messages.h"
#include "ui/Buttons.h"
#include "ui/SoundCardTestDialog.h"
#include "capture/VoiceAnalyzer.h"
#include "chart/ChartView.h"
#include "settings/AppSettings.h"
#include "ui/MiscPage.h"
#include "ui/ServerWaitNotice.h"
#include "ui/ViewAreaPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

QStringList DeviceNameList(VoiceAnalyzer* analyzer)
{
    QStringList names;
    if (analyzer) {
        for (const std::string& name : analyzer->GetDeviceNames())
            names << QString::fromStdString(name);
    }
    return names;
}

// The chosen card's name as the settings keep it: the entry's stored name, at most 31 bytes
// cut at a whole character (as the device list cuts names already).
std::string ChosenCardName(const QComboBox& list)
{
    const QVariant stored = list.currentData();
    return FitSoundCardName((stored.isValid() ? stored.toString() : list.currentText()).toStdString());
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

void OpenSelectedCard(VoiceAnalyzer& analyzer, const QComboBox& list, QWidget* owner,
                      std::function<void(bool opened)> done)
{
    const int selected = list.currentIndex();
    const int device = selected == list.count() - 1 ? -1 : selected;
    const std::string chosen = ChosenCardName(list);
    analyzer.OpenDevice(device, [guard = QPointer<QWidget>(owner), chosen, done = std::move(done)](const CaptureOutcome& outcome) {
        if (!outcome.Ok() && !outcome.Superseded()) {
            ShowMessage(guard.data(), MsgIconError, SettingsDialog::tr("Error"),
                        SettingsDialog::tr("Failed to open sound card '%1':\n%2")
                            .arg(CardListText(QString::fromStdString(chosen)), outcome.text));
        }
        if (done)
            done(outcome.Ok());
    });
}

SettingsDialog::SettingsDialog(QWidget* owner, VoiceAnalyzer* analyzer, ChartView* chart, int initialPage)
    : QDialog(owner), analyzer(analyzer), chart(chart)
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(tr("Sonagrove Settings"));
    setModal(true);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    misc = new MiscPage(DeviceNameList(analyzer));
    viewArea = new ViewAreaPage;
    if (chart)
        viewArea->SetSpeakerRanges([chart] { return chart->SpeakerRanges(); });
    tabs->addTab(misc, tr("Miscellaneous"));
    tabs->addTab(viewArea, tr("Frequency ranges"));
    tabs->setCurrentIndex(initialPage == 0 ? MiscellaneousPage : FrequencyRangesPage);

    misc->TestButton()->setEnabled(analyzer != nullptr);
    connect(misc, &MiscPage::TestRequested, this, &SettingsDialog::RunTest);
    // The same choice as in the View menu does the same here: one dialog, so the method is
    // switched on its page and stored with OK like the ranges.
    connect(viewArea, &ViewAreaPage::methodWanted, this, [this](AnalysisMethod method) {
        if (misc->Method() == method)
            return;
        misc->SetMethod(method);
        viewArea->SetNote(tr("The analysis method on the \"%1\" page is now %2, which follows women's and "
                             "children's voices.")
                              .arg(tabs->tabText(MiscellaneousPage), MiscPage::MethodName(method)));
    });
    connect(misc->MethodList(), &QComboBox::activated, viewArea, [this] { viewArea->SetNote(QString()); });

    auto* ok = new QPushButton(tr("OK"), this);
    okButton = ok;
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = MakePushButton(this, QStringLiteral("cancel"), tr("Cancel"), this, &SettingsDialog::reject);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::accept);

    waitNotice = new ServerWaitNotice(this);
    waitNotice->setObjectName(QStringLiteral("waitNotice"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(waitNotice);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    // Cancel returns to this card, whatever "Test" and OK open meanwhile.
    if (analyzer)
        analyzer->RememberDevice();
}

void SettingsDialog::ShowPage(int index)
{
    tabs->setCurrentIndex(index);
}

void SettingsDialog::SetBusy(bool on)
{
    busy = on;
    okButton->setEnabled(!on);
    misc->TestButton()->setEnabled(!on && analyzer != nullptr);
    waitNotice->SetWaiting(on);
}

void SettingsDialog::RunTest()
{
    if (!analyzer || busy)
        return;
    SetBusy(true);
    const uint64_t mine = ++request;
    OpenSelectedCard(*analyzer, *misc->CardList(), misc, [this, guard = QPointer<SettingsDialog>(this), mine](bool opened) {
        if (!guard || mine != request)
            return;
        SetBusy(false);
        if (!opened)
            return;
        // The card opened for the test stays open; the chart hears it again once the test ends.
        SoundCardTestDialog::Run(misc, *analyzer);
    });
}

void SettingsDialog::accept()
{
    if (busy)
        return;
    const Rect area = viewArea->Values();
    const SpanProblem problem = CheckViewAreaSpans(area);
    if (problem != SpanProblem::None) {
        ShowMessage(this, MsgIconError, tr("Error"),
                    tr("Invalid frequency ranges.\nAt least %1Hz span required.")
                        .arg(static_cast<unsigned>(MinimumViewSpan)));
        ShowPage(FrequencyRangesPage);
        QLineEdit* field = problem == SpanProblem::Horizontal ? viewArea->LeftField() : viewArea->TopField();
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        return;
    }

    if (!analyzer) {
        FinishAccept(area);
        return;
    }
    SetBusy(true);
    const uint64_t mine = ++request;
    const std::string chosen = ChosenCardName(*misc->CardList());
    OpenSelectedCard(*analyzer, *misc->CardList(), this,
                     [this, guard = QPointer<SettingsDialog>(this), mine, chosen, area](bool opened) {
        if (!guard || mine != request)
            return;
        SetBusy(false);
        if (!opened) {
            ShowPage(MiscellaneousPage);
            misc->CardList()->setFocus(Qt::OtherFocusReason);
            return;
        }
        Settings().SoundCardName = chosen;
        FinishAccept(area);
    });
}

void SettingsDialog::FinishAccept(const Rect& area)
{
    AppSettings& settings = Settings();
    settings.ViewArea = area;
    misc->StoreOptions(settings);

    if (chart) {
        chart->ApplyViewArea();
        chart->PlaceKeyboard();
        chart->FollowMethod();
    }
    QDialog::accept();
}

void SettingsDialog::reject()
{
    if (restoring)
        return;
    if (!analyzer) {
        QDialog::reject();
        return;
    }
    // Also gives up an open that is still waiting for the server.
    restoring = true;
    SetBusy(true);
    const uint64_t mine = ++request;
    analyzer->RestoreDevice([this, guard = QPointer<SettingsDialog>(this), mine](const CaptureOutcome& outcome) {
        if (!guard || mine != request)
            return;
        if (!outcome.Ok() && !outcome.Superseded()) {
            // The next start chooses a card again.
            Settings().SoundCardName.clear();
            ShowMessage(this, MsgIconError, tr("Error"),
                        tr("Failed to re-open previous sound card:\n%1").arg(outcome.text));
        }
        SetBusy(false);
        restoring = false;
        QDialog::reject();
    });
}

void SettingsDialog::Abandon()
{
    ++request; // an outcome still on its way finds the dialog gone
    restoring = false;
    QDialog::reject();
}

bool RunSettingsDialog(int initialPage, QWidget* owner, VoiceAnalyzer* analyzer, ChartView* chart)
{
    SettingsDialog dialog(owner, analyzer, chart, initialPage);
    return dialog.exec() == QDialog::Accepted;
}
