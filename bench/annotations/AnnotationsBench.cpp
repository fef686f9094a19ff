// Costs on a 1920 x 1080 canvas: writing a bitmap, painting the live items at every repaint,
// and adding an item when many are already baked (both must not grow with the drawing count).
#include "annotations/BitmapWriter.h"
#include "annotations/DrawingLayer.h"
#include "annotations/UndoStack.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int W = 1920;
constexpr int H = 1080;

struct Canvas {
    Canvas() : layer(undo)
    {
        Settings().ViewArea = DefaultViewArea;
        front = QImage(W, H, QImage::Format_RGB32);
        front.fill(Qt::white);
        layer.SetCanvasSize(W, H);
        layer.SetCanvas([this] { return &front; }, [] { return true; });
    }

    // A stroke of n points wandering over the canvas.
    void AddStroke(int n, int seed)
    {
        layer.AddDrawingItem(0xFF, 100 + seed % 1700, 100 + seed % 900, false);
        for (int i = 1; i < n; ++i)
            layer.ExtendCurrentStroke(100 + (seed * 7 + i * 3) % 1700, 100 + (seed * 11 + i * 5) % 900);
        layer.FinishCurrentStroke();
    }

    UndoStack undo;
    QImage front;
    DrawingLayer layer;
};

QImage Picture()
{
    QImage image(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    return image;
}

void BM_EncodeBitmap(benchmark::State& state)
{
    const QImage image = Picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeBitmap(image));
    state.SetBytesProcessed(state.iterations() * W * H * 4);
}
BENCHMARK(BM_EncodeBitmap)->Unit(benchmark::kMillisecond);

void BM_WriteBitmapFile(benchmark::State& state)
{
    const QImage image = Picture();
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.bmp");
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteBitmapFile(image, path));
}
BENCHMARK(BM_WriteBitmapFile)->Unit(benchmark::kMillisecond);

// One repaint's share: four live strokes of state.range(0) points each.
void BM_PaintLiveItems(benchmark::State& state)
{
    Canvas c;
    for (int i = 0; i < 4; ++i)
        c.AddStroke(static_cast<int>(state.range(0)), i * 37);
    QImage window(W, H, QImage::Format_RGB32);
    window.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&window);
        c.layer.PaintLiveItems(painter);
    }
}
BENCHMARK(BM_PaintLiveItems)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Adding a voice mark with state.range(0) items already drawn (each addition bakes one).
void BM_AddMarkWithBakedItems(benchmark::State& state)
{
    Canvas c;
    for (int i = 0; i < state.range(0); ++i)
        c.AddStroke(50, i);
    int i = 0;
    for (auto _ : state) {
        c.layer.AddDrawingItem(0xFF, 700 + i % 1800, 200 + i % 550, true);
        ++i;
    }
}
BENCHMARK(BM_AddMarkWithBakedItems)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
