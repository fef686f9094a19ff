// The main window with the real sound server backend while the server does not answer:
// start-up and "Reset sound card" return at once, the chart goes on painting, a notice
// says what is awaited after a second, and each request ends with its time-limit text.
#include "support/RecordingPresenter.h"
#include "app/MainWindow.h"
#include "capture/CaptureErrors.h"
#include "capture/SoundCard.h"
#include "capture/VoiceAnalyzer.h"
#include "chart/ChartView.h"
#include "settings/AppSettings.h"
#include "support/PrivatePulse.h"
#include "ui/ControlPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class StalledServerUiTest : public QObject {
    Q_OBJECT

    PrivatePulseServer server;
    std::unique_ptr<PipeFeeder> feeder;
    std::string startError;

    bool SawBox(RecordingPresenter& presenter, const QString& caption, const QString& text) const
    {
        for (const auto& box : presenter.boxes)
            if (box.caption == caption && box.text.contains(text))
                return true;
        return false;
    }

    // While the server stays stopped for `ms`: the chart keeps painting when asked to.
    static void ExpectPaintingFor(QWidget* chart, int ms)
    {
        PaintCounter counter(chart);
        QTimer repaint;
        QObject::connect(&repaint, &QTimer::timeout, chart, [chart] { chart->update(); });
        repaint.start(50);
        QTest::qWait(ms);
        QVERIFY2(counter.paints >= ms / 200, qPrintable(QStringLiteral("%1 paints in %2 ms").arg(counter.paints).arg(ms)));
    }

private slots:
    void initTestCase()
    {
        if (!server.Start(&startError))
            return;
        server.ExportEnvironment();
        std::string fifo;
        QVERIFY(server.LoadPipeSource("SgUiMic", 11025, 1, &fifo, "UiMic") >= 0);
        feeder = std::make_unique<PipeFeeder>(fifo, 11025, 1, VowelGenerator(11025, 1));
        feeder->Start();
    }

    void cleanupTestCase()
    {
        if (server.Frozen())
            server.Thaw();
        feeder.reset();
        server.Stop();
    }

    void init()
    {
        if (!startError.empty())
            QSKIP(qPrintable(QString::fromStdString("no private PulseAudio server: " + startError)));
    }

    void cleanup()
    {
        if (server.Frozen())
            server.Thaw();
    }

    void startUpWithAStoppedServer()
    {
        RecordingPresenter presenter;
        QVERIFY(server.Freeze());
        MainWindow window;
        QVERIFY(window.Start());
        QVERIFY2(window.Analyzer()->RequestPending(), "start-up waited for the server");
        QVERIFY(!window.ServerNotice() || !window.ServerNotice()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window.ServerNotice() && window.ServerNotice()->isVisible(), 2500);
        ExpectPaintingFor(window.Chart(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(SawBox(presenter, QStringLiteral("Problem with capturing voice"),
                                        QString::fromUtf8(CaptureErrorText(CaptureServerTimedOut))),
                                 VoiceAnalyzer::DeviceListTimeoutMs + 3000);
        QVERIFY(!window.ServerNotice()->isVisible());
        QVERIFY(server.Thaw());
        window.close();
        QVERIFY(window.IsShutDown());
    }

    void resetWithAStoppedServer()
    {
        RecordingPresenter presenter;
        Settings().SoundCardName = "UiMic";
        MainWindow window;
        QVERIFY(window.Start());
        QTRY_VERIFY_WITH_TIMEOUT(window.Analyzer()->Card() && window.Analyzer()->Card()->Started()
                                     && !window.Analyzer()->RequestPending(), 8000);
        QVERIFY(presenter.boxes.empty());

        QVERIFY(server.Freeze());
        auto* reset = window.Panel()->findChild<QPushButton*>(QStringLiteral("resetSoundCard"));
        QVERIFY(reset);
        reset->click();
        QVERIFY(window.Analyzer()->RequestPending());
        QTRY_VERIFY_WITH_TIMEOUT(window.ServerNotice() && window.ServerNotice()->isVisible(), 2500);
        ExpectPaintingFor(window.Chart(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(SawBox(presenter, QStringLiteral("Error"),
                                        QStringLiteral("Failed to re-open sound card:\n")
                                            + QString::fromUtf8(CaptureErrorText(CaptureStartTimedOut))),
                                 SoundCard::StartTimeoutMs + 3000);
        QVERIFY(!window.ServerNotice()->isVisible());
        QVERIFY(server.Thaw());
        window.close();
        QVERIFY(window.IsShutDown());
    }
};

QTEST_MAIN(StalledServerUiTest)
#include "stalled_server_ui_test.moc"
