// From a microphone to the marker: a vowel fed into a private PulseAudio source, captured
// and analysed by the real analyzer, moves the chart's marker to its formants.
#include "capture/CaptureBackend.h"
#include "capture/CaptureTestSupport.h"
#include "capture/VoiceAnalyzer.h"
#include "chart/ChartView.h"
#include "chart/PixelChecks.h"
#include "settings/AppSettings.h"
#include "support/PrivatePulse.h"

#include <QApplication>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

PrivatePulseServer* server = nullptr;
std::string startError;

} // namespace

class ChartPulseTest : public QObject {
    Q_OBJECT
private slots:
    void vowelMovesTheMarker();
};

void ChartPulseTest::vowelMovesTheMarker()
{
    if (!startError.empty())
        QSKIP(("no private PulseAudio server: " + startError).c_str());
    Settings() = AppSettings();
    Settings().ViewArea = DefaultViewArea;
    Settings().ShowPicture.fill(false);

    const char* name = "SgChartMic";
    std::string fifo;
    const int module = server->LoadPipeSource(name, 11025, 1, &fifo);
    QVERIFY(module >= 0);
    // Resonances at 700, 1200 and 2500 Hz: F1 700, F2 1200.
    PipeFeeder feeder(fifo, 11025, 1, VowelGenerator(11025, 1));
    feeder.Start();

    QWidget window;
    window.resize(700, 650);
    auto* view = new ChartView(&window, QRect(0, 0, 645, 595));   // a 600 x 550 canvas
    window.show();

    ReportRecorder recorder;
    auto analyzer = std::make_unique<VoiceAnalyzer>(&recorder, MakePulseCaptureBackend(false));
    recorder.forwardReport = [a = analyzer.get()](const BufferFilledEvent& report) { a->OnBufferReport(report); };
    analyzer->Live().AddListener(view);
    // The list arrives once the server has answered.
    int device = -3;
    QVERIFY2(WaitUntil([&] {
        const auto& names = analyzer->GetDeviceNames();
        const auto it = std::find(names.begin(), names.end(), name);
        device = it == names.end() ? -3 : static_cast<int>(it - names.begin());
        return device >= 0;
    }, 5000), "source not listed");
    const CaptureOutcome opened = Await([&](CaptureOutcomeHandler done) { analyzer->OpenDevice(device, std::move(done)); });
    QVERIFY2(opened.Ok(), qPrintable(opened.text));

    // Four frames of 0.37 s lie wholly in the vowel after about 20 reports.
    QVERIFY(WaitUntil([&] { return recorder.positions.size() >= 20; }, 8000));
    analyzer.reset();
    feeder.Stop();
    server->UnloadModule(module);

    const FormantCandidate voice = view->Result().candidates[0];
    QVERIFY2(ShowsMarker(voice), qPrintable(QString::number(voice.confidence)));
    QVERIFY2(std::abs(voice.point.x - 1200) <= 60 && std::abs(voice.point.y - 700) <= 60,
             qPrintable(QStringLiteral("(%1, %2)").arg(voice.point.x).arg(voice.point.y)));

    // Where the marker is: (1200, 700) Hz is client pixel (433, 500).
    const HzPoint px = view->HzToPixel(voice.point);
    QVERIFY(std::abs(px.x - 433) <= 20 && std::abs(px.y - 500) <= 60);
    QApplication::processEvents();
    const QImage image = view->ChartWidget()->grab().toImage();
    QVERIFY(HasColour(image, QRect(px.x - 1, px.y - 8, 4, 4), OverlayColours::Voice));   // upper arm
    QVERIFY(HasColour(image, QRect(px.x - 8, px.y - 1, 4, 4), OverlayColours::Voice));   // left arm
    QVERIFY(!HasColour(image, QRect(px.x + 20, px.y + 20, 40, 40), OverlayColours::Voice));
}

int main(int argc, char** argv)
{
    // The server and its environment come before any audio client exists.
    server = new PrivatePulseServer;
    if (!server->Start(&startError))
        startError = startError.empty() ? "could not start" : startError;
    else
        server->ExportEnvironment();
    QApplication app(argc, argv);
    ChartPulseTest test;
    const int rc = QTest::qExec(&test, argc, argv);
    delete server;
    return rc;
}

#include "chart_pulse_test.moc"
