// The settings dialog switching real capture devices of a private PulseAudio server: at
// "Test", at OK and back at Cancel.
#include "DialogTestSupport.h"

#include "ui/ScopeTrace.h"
#include "capture/SoundCard.h"
#include "ui/SoundCardTestDialog.h"
#include "chart/ChartView.h"
#include "settings/AppSettings.h"
#include "support/PrivatePulse.h"
#include "ui/MiscPage.h"
#include "ui/SettingsDialog.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const std::string MicA = "SgDialogMicA";
const std::string MicB = "SgDialogMicB";

} // namespace

class SettingsCardSwitchTest : public QObject {
    Q_OBJECT

    PrivatePulseServer server;
    std::vector<std::unique_ptr<PipeFeeder>> feeders;
    std::unique_ptr<QWidget> mainWindow;
    ChartView* chart = nullptr;
    ReportWindow reports;
    std::unique_ptr<VoiceAnalyzer> analyzer;
    std::unique_ptr<RecordingPresenter> messages;
    int idA = -3;
    int idB = -3;

    int OpenId() const { return analyzer->Card() ? analyzer->Card()->DeviceId() : VoiceAnalyzer::NoDevice; }

    // Reports of the open card keep arriving.
    bool Capturing()
    {
        if (!analyzer->Card())
            return false;
        const uint32_t before = analyzer->Card()->Reported();
        return QTest::qWaitFor([&] { return analyzer->Card() && analyzer->Card()->Reported() >= before + 2; }, 3000);
    }

    void OpenCard(int id)
    {
        QCOMPARE(Await([&](CaptureOutcomeHandler done) { analyzer->OpenDevice(id, std::move(done)); }).text, QString());
    }

    // The dialog closes once its card request has its outcome.
    static void WaitClosed(SettingsDialog& dialog) { QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 6000); }

    std::unique_ptr<SettingsDialog> Open()
    {
        auto dialog = std::make_unique<SettingsDialog>(mainWindow.get(), analyzer.get(), chart, 0);
        dialog->show();
        return dialog;
    }

    static void Select(SettingsDialog& dialog, const std::string& name)
    {
        const int entry = dialog.Misc()->CardList()->findText(QString::fromStdString(name));
        QVERIFY(entry >= 0);
        dialog.Misc()->CardList()->setCurrentIndex(entry);
    }

    struct TestRun {
        bool shown = false;
        int cardDuring = -3;
        bool scopeDuring = false;
        bool traceDrawn = false;
    };

    // Presses "Test", waits inside the test dialog, which appears once the card records,
    // until its oscilloscope shows the live trace, then closes it.
    TestRun RunTest(SettingsDialog& dialog)
    {
        TestRun run;
        bool closed = false;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* test = qobject_cast<SoundCardTestDialog*>(modal);
            run.shown = test != nullptr;
            if (test) {
                run.cardDuring = OpenId();
                run.scopeDuring = analyzer->Live().Scopes() == std::vector<VoiceConsumer*>{test};
                run.traceDrawn = QTest::qWaitFor([&] {
                    if (test->Tracker().CheckScopeWindow() != 0)
                        return false;
                    const QImage image = test->Scope()->grab().toImage();
                    // A sine at half scale spans about half the height; silence one row.
                    int rows = 0;
                    for (int y = 0; y < image.height(); ++y) {
                        for (int x = 0; x < image.width(); ++x) {
                            if (image.pixelColor(x, y) != ScopeBackground) {
                                ++rows;
                                break;
                            }
                        }
                    }
                    return rows > image.height() / 4;
                }, 4000);
            }
            QTest::mouseClick(modal->findChild<QPushButton*>("close"), Qt::LeftButton);
            closed = true;
        }, 8000);
        watcher.Arm(&dialog);
        QTest::mouseClick(dialog.Misc()->TestButton(), Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return closed; }, 16000);
        return run;
    }

private slots:
    void initTestCase()
    {
        std::string error;
        if (!server.Start(&error))
            QSKIP(qPrintable(QString::fromStdString("no private PulseAudio server: " + error)));
        server.ExportEnvironment();
        for (const std::string& name : {MicA, MicB}) {
            std::string fifo;
            QVERIFY(server.LoadPipeSource(name, 11025, 1, &fifo, name) >= 0);
            feeders.push_back(std::make_unique<PipeFeeder>(fifo, 11025, 1, SineGenerator(11025, 1, 220.0, 0.5)));
            feeders.back()->Start();
        }
        Settings() = AppSettings();
        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(900, 700);
        chart = new ChartView(mainWindow.get(), QRect(0, 0, 800, 600));
        mainWindow->show();
        analyzer = std::make_unique<VoiceAnalyzer>(&reports, nullptr);
        reports.analyzer = analyzer.get();
        analyzer->Live().AddListener(chart);
        // The list arrives once the server has answered; both sources exist by then.
        const auto find = [&](const std::string& name) {
            const auto& names = analyzer->GetDeviceNames();
            const auto it = std::find(names.begin(), names.end(), name);
            return it == names.end() ? -3 : static_cast<int>(it - names.begin());
        };
        (void)QTest::qWaitFor([&] { return find(MicA) >= 0 && find(MicB) >= 0; }, 5000);
        idA = find(MicA);
        idB = find(MicB);
        QVERIFY(idA >= 0);
        QVERIFY(idB >= 0);
    }

    void cleanupTestCase()
    {
        analyzer.reset();
        mainWindow.reset();
        for (auto& feeder : feeders)
            feeder->Stop();
        feeders.clear();
        server.Stop();
    }

    void init() { messages = std::make_unique<RecordingPresenter>(); }

    void cleanup()
    {
        QVERIFY2(messages->boxes.empty(), messages->boxes.empty() ? "" : qPrintable(messages->boxes[0].text));
        messages.reset();
    }

    // "Test" switches the capture to the chosen card and shows its live waveform; Cancel
    // brings back the card that was open before, still capturing.
    void testThenCancelRestoresPreviousCard()
    {
        OpenCard(idA);
        auto dialog = Open();
        Select(*dialog, MicB);
        const TestRun run = RunTest(*dialog);
        QVERIFY(run.shown);
        QCOMPARE(run.cardDuring, idB);
        QVERIFY(run.scopeDuring);
        QVERIFY(run.traceDrawn);
        QCOMPARE(OpenId(), idB);
        QVERIFY(analyzer->Live().Scopes().empty());
        QCOMPARE(analyzer->Live().Listeners(), std::vector<VoiceConsumer*>{chart});

        QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
        WaitClosed(*dialog);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(OpenId(), idA);
        QVERIFY(Capturing());
    }

    // With no card open when the dialog appeared, Cancel closes the card "Test" opened.
    void cancelAfterTestWithoutPreviousCardCloses()
    {
        QCOMPARE(analyzer->CloseDevice(), QString());
        auto dialog = Open();
        Select(*dialog, MicA);
        const TestRun run = RunTest(*dialog);
        QVERIFY(run.shown);
        QCOMPARE(run.cardDuring, idA);
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
        WaitClosed(*dialog);
        QCOMPARE(analyzer->Card(), nullptr);
    }

    // OK after "Test" keeps the tested card running (no re-open) and stores its name; the
    // chart gets analysis results from it.
    void okAfterTestKeepsTheTestedCard()
    {
        OpenCard(idA);
        auto dialog = Open();
        Select(*dialog, MicB);
        QVERIFY(RunTest(*dialog).shown);
        const SoundCard* tested = analyzer->Card();
        QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
        WaitClosed(*dialog);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(analyzer->Card(), tested);
        QCOMPARE(OpenId(), idB);
        QCOMPARE(Settings().SoundCardName, MicB);
        QVERIFY(QTest::qWaitFor([&] { return chart->Result().level > 0; }, 3000));
    }

    // OK without "Test" switches to the chosen card itself.
    void okSwitchesCard()
    {
        OpenCard(idB);
        auto dialog = Open();
        Select(*dialog, MicA);
        QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
        WaitClosed(*dialog);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(OpenId(), idA);
        QCOMPARE(Settings().SoundCardName, MicA);
        QVERIFY(Capturing());
    }
};

QTEST_MAIN(SettingsCardSwitchTest)
#include "settings_card_switch_test.moc"
