// Compose() with the three built-in pictures and both grids shown, at full HD and 4K.
#include "pictures/ChartCanvas.h"
#include "settings/AppSettings.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void ShowThreePicturesAndGrids(bool ownColours)
{
    Settings() = AppSettings();
    Settings().ShowPicture.fill(false);
    for (int layer : {0, 1, 2, int(GridLevel1), int(GridLevel2)})
        Settings().ShowPicture[layer] = true;
    if (ownColours)
        for (int layer : {0, 1, 2})
            Settings().PicColour[layer] = ORIGINAL_COLOURS;
}

void Compose(benchmark::State& state, bool ownColours)
{
    ShowThreePicturesAndGrids(ownColours);
    ChartCanvas canvas;
    canvas.Create(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        const bool ok = canvas.Compose();
        benchmark::DoNotOptimize(ok);
    }
}

void BM_ComposeTinted(benchmark::State& state) { Compose(state, false); }

// The same on a scaled screen: logical w x h at ratio / 100, with the pictures drawn at twice
// their size. Full HD at ratio 2 has the device pixels of 4K at ratio 1.
void BM_ComposeTintedScaled(benchmark::State& state)
{
    ShowThreePicturesAndGrids(false);
    ChartCanvas canvas;
    canvas.Create(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                  static_cast<double>(state.range(2)) / 100);
    for (auto _ : state) {
        const bool ok = canvas.Compose();
        benchmark::DoNotOptimize(ok);
    }
}

// The parts alone, to see where the time goes.
void ComposeOnly(benchmark::State& state, std::initializer_list<int> layers)
{
    Settings() = AppSettings();
    Settings().ShowPicture.fill(false);
    // An empty list leaves every layer off, which gives the baseline to hold the single-layer
    // times against.
    for (int layer : layers)
        Settings().ShowPicture[layer] = true;
    ChartCanvas canvas;
    canvas.Create(3840, 2160);
    for (auto _ : state) {
        const bool ok = canvas.Compose();
        benchmark::DoNotOptimize(ok);
    }
}
void BM_ComposeEmpty4K(benchmark::State& state) { ComposeOnly(state, {}); }
void BM_ComposeGrid1At4K(benchmark::State& state) { ComposeOnly(state, {GridLevel1}); }
void BM_ComposeGrid2At4K(benchmark::State& state) { ComposeOnly(state, {GridLevel2}); }
void BM_ComposeOnePictureAt4K(benchmark::State& state) { ComposeOnly(state, {BuiltinAustralianSpeak}); }
BENCHMARK(BM_ComposeEmpty4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeGrid1At4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeGrid2At4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeOnePictureAt4K)->Unit(benchmark::kMillisecond);
void BM_ComposeOwnColours(benchmark::State& state) { Compose(state, true); }

// A scanned chart of 3000 x 4000 pixels (thin lines on white) as the one user picture, shrunk
// into a full HD canvas: decoding and the area-averaging reduction dominate.
void BM_ComposeLargeUserPicture(benchmark::State& state)
{
    // The directory and the picture in it are deleted when this goes out of scope, so it has to
    // outlive the loop.
    QTemporaryDir dir;
    QImage scan(3000, 4000, QImage::Format_RGB32);
    scan.fill(Qt::white);
    // Lines three pixels thick, every 150 pixels across and every 200 down, make 20 vertical and
    // 20 horizontal ones.
    for (int y = 0; y < scan.height(); ++y)
        for (int x = 0; x < scan.width(); ++x)
            if (x % 150 < 3 || y % 200 < 3)
                scan.setPixel(x, y, qRgb(0, 0, 0));
    const QString path = dir.filePath(QStringLiteral("scan.png"));
    if (!dir.isValid() || !scan.save(path)) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    Settings() = AppSettings();
    Settings().ShowPicture.fill(false);
    Settings().ShowPicture[UserPicture1] = true;
    Settings().UserPicFile[0] = path.toStdString();
    // Matching the view area spreads the picture over the canvas: 12 million pixels go into about
    // 2.07 million, nearly six to one.
    Settings().PicScale[0] = Settings().ViewArea;
    ChartCanvas canvas;
    canvas.Create(1920, 1080);
    for (auto _ : state) {
        const bool ok = canvas.Compose();
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ComposeLargeUserPicture)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ComposeTinted)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeOwnColours)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeTintedScaled)->Args({1280, 720, 150})->Args({1920, 1080, 200})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the variable when the application object is constructed, so it is set first; a
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
