// One repaint of a full-HD chart with the whole overlay, and the road from a result arriving
// to its repaint being done.
#include "chart/ChartView.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Canvas 1920 x 1080.
const QRect Layout(0, 0, 1920 + ChartView::MarginLeft, 1080 + ChartView::MarginBottom);

VoiceResult Result(int i)
{
    // Alternates the voice between two places, so every repaint draws a moved marker.
    const int dx = (i & 1) ? 300 : 0;
    return VoiceResult{220, 90, 60, {{{1600 + dx, 475}, 90}, {{1000, 600}, 60}, {{2100, 300}, 40}}};
}

struct Chart {
    Chart()
    {
        Settings().ShowAltFormants = true;
        window.resize(Layout.size());
        view = new ChartView(&window, Layout);
        window.show();
        QMouseEvent move(QEvent::MouseMove, QPointF(700, 400), QPointF(700, 400), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->ChartWidget(), &move);
        view->OnVoiceResult(Result(0));
        QApplication::processEvents();
    }
    QWidget window;
    ChartView* view = nullptr;
};

// Made on first use and destroyed before the application object.
std::unique_ptr<Chart> theChart;

Chart& TheChart()
{
    if (!theChart)
        theChart = std::make_unique<Chart>();
    return *theChart;
}

// The repaint after a result: the region where the overlay was and is, as the chart asks for.
void BM_RepaintOverlay1920x1080(benchmark::State& state)
{
    Chart& chart = TheChart();
    QImage target(1920, 1080, QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        const QRegion before = OverlayRegion(chart.view->CurrentOverlay());
        chart.view->OnVoiceResult(Result(++i));
        const QRegion dirty = (before + OverlayRegion(chart.view->CurrentOverlay())).translated(1, 1);
        QPainter painter(&target);
        painter.setClipRegion(dirty);
        chart.view->PaintChart(painter, dirty);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_RepaintOverlay1920x1080)->Unit(benchmark::kMicrosecond);

// A whole-window repaint (exposure, resize, recomposition): bound by copying 8 MB of canvas.
void BM_PaintWholeChart1920x1080(benchmark::State& state)
{
    Chart& chart = TheChart();
    QImage target(1920, 1080, QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        chart.view->OnVoiceResult(Result(++i));
        QPainter painter(&target);
        chart.view->PaintChart(painter);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintWholeChart1920x1080)->Unit(benchmark::kMicrosecond);

void BM_ResultToRepaintDone(benchmark::State& state)
{
    Chart& chart = TheChart();
    int i = 0;
    for (auto _ : state) {
        chart.view->OnVoiceResult(Result(++i));
        // The update requests posted by the result are painted and flushed here.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ResultToRepaintDone)->Unit(benchmark::kMicrosecond);

// The same road in a lesson: the voice's trail on and a dozen targets on the chart, so each
// repaint also draws the trail's fading segments and the targets under them.
void BM_ResultToRepaintDoneTeaching(benchmark::State& state)
{
    Chart& chart = TheChart();
    Settings().TrailShown = true;
    std::vector<VowelTarget> targets;
    for (int k = 0; k < 12; ++k)
        targets.push_back({"vowel " + std::to_string(k), k % 3 ? VowelTarget::Kind::Target : VowelTarget::Kind::Attempt,
                           250.0 + 40 * k, 900.0 + 130 * k, 20, 80, 0.3, 15});
    chart.view->Targets().Replace(targets);
    int i = 0;
    for (auto _ : state) {
        chart.view->OnVoiceResult(Result(++i));
        QApplication::processEvents();
    }
    chart.view->Targets().Clear();
    Settings().TrailShown = false;
}
BENCHMARK(BM_ResultToRepaintDoneTeaching)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theChart.reset();
    return 0;
}
