#include "messages/Messages.h"
#include "app/ChartFailures.h"
#include "pictures/ChartCanvas.h"
#include "settings/AppSettings.h"
#include "support/FifoWatch.h"
#include "support/RecordingPresenter.h"

#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>

Q_DECLARE_METATYPE(Rect)

namespace {

QRgb Rgb(Colour c) { return qRgb(ColourRed(c), ColourGreen(c), ColourBlue(c)); }

// Columns (vertical) or rows (horizontal) of the canvas where at least a fifth of the pixels
// have the colour: the lines of a grid, solid or dotted.
std::vector<int> LinesOf(const QImage& image, QRgb colour, bool vertical)
{
    std::vector<int> lines;
    const int outer = vertical ? image.width() : image.height();
    const int inner = vertical ? image.height() : image.width();
    for (int a = 0; a < outer; ++a) {
        int count = 0;
        for (int b = 0; b < inner; ++b)
            count += (vertical ? image.pixel(a, b) : image.pixel(b, a)) == colour;
        if (count * 5 >= inner)
            lines.push_back(a);
    }
    return lines;
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString Describe(QRgb c) { return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }

// A picture of 2n x 2n pixels in four n x n blocks: top left, top right, bottom left, bottom
// right. Large blocks keep the filtering's transitions narrow beside wide uniform areas.
QImage Blocks(QRgb tl, QRgb tr, QRgb bl, QRgb br, int n)
{
    QImage image(2 * n, 2 * n, QImage::Format_ARGB32);
    for (int y = 0; y < 2 * n; ++y)
        for (int x = 0; x < 2 * n; ++x)
            image.setPixel(x, y, y < n ? (x < n ? tl : tr) : (x < n ? bl : br));
    return image;
}

QImage Quadrants(QRgb tl, QRgb tr, QRgb bl, QRgb br) { return Blocks(tl, tr, bl, br, 1); }

// How far canvas pixel p, along one axis, has gone from the first to the second half of a
// Blocks picture of 2n pixels stretched bilinearly from `start` over `extent` pixels: pixel
// centres map onto pixel centres and the edge pixels are held up to the edges.
double SecondHalf(int p, double start, double extent, int n)
{
    const double u = (p - start + 0.5) * 2 * n / extent - 0.5;
    return std::clamp(u - (n - 1), 0.0, 1.0);
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

QImage Plain(QRgb c) { return Quadrants(c, c, c, c); }

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);

// The darkest point of a symbol's stroke in the built-in pictures on a 600 x 550 canvas,
// where the picture is 562 pixels wide in 534 and strokes are averaged a little.
constexpr int FrameTolerance = 40;

// That darkest point of the Australian picture alone on a 600 x 550 canvas with the default
// view area: the landmark of the tests that need the picture's own ink.
QPoint BuiltinInk()
{
    static const QPoint at = [] {
        const AppSettings saved = Settings();
        Settings().ShowPicture.fill(false);
        Settings().ShowPicture[BuiltinAustralianSpeak] = true;
        Settings().ViewArea = DefaultViewArea;
        ChartCanvas canvas;
        QPoint darkest;
        if (canvas.Create(600, 550)) {
            const QImage& img = canvas.FrontBitmap();
            int least = 256;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    if (qGray(img.pixel(x, y)) < least) {
                        least = qGray(img.pixel(x, y));
                        darkest = QPoint(x, y);
                    }
                }
            }
        }
        Settings() = saved;
        return darkest;
    }();
    return at;
}

} // namespace

class ChartCanvasTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    RecordingPresenter presenter;
    std::vector<int> rowNotices;   // the user picture rows the canvas told of, in order
    int fileCounter = 0;

    // Writes an image file for a user picture and returns its path.
    QString Write(const QImage& image, const char* format = "png")
    {
        const QString path = dir.filePath(QStringLiteral("pic%1.%2").arg(++fileCounter).arg(format));
        QImageWriter writer(path, format);
        if (!writer.write(image))
            qFatal("cannot write %s: %s", qPrintable(path), qPrintable(writer.errorString()));
        return path;
    }

    QString WriteBytes(const QByteArray& bytes, const char* suffix)
    {
        const QString path = dir.filePath(QStringLiteral("raw%1.%2").arg(++fileCounter).arg(suffix));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // User picture k shows the file over the rectangle.
    static void ShowUser(int k, const QString& path, Rect area = DefaultViewArea)
    {
        Settings().UserPicFile[k] = path.toStdString();
        Settings().ShowPicture[UserPicture1 + k] = true;
        Settings().PicScale[k] = area;
    }

    void Attach(ChartCanvas& canvas)
    {
        canvas.SetUserPictureHandler([this](int k) { rowNotices.push_back(k); });
        canvas.SetFailureHandler(ShowChartFailure);   // as the shell does through the chart
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        SetMessagePresenter(&presenter);
    }
    void cleanupTestCase() { SetMessagePresenter(nullptr); }

    void init()
    {
        Settings() = AppSettings();
        Settings().ShowPicture.fill(false);
        presenter.boxes.clear();
        rowNotices.clear();
    }

    void noLayerIsPlainWhiteWithoutNote()
    {
        ChartCanvas canvas;
        QVERIFY(canvas.Create(600, 550));
        QVERIFY(canvas.Compose());
        const QImage& img = canvas.FrontBitmap();
        QCOMPARE(img.size(), QSize(600, 550));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                QCOMPARE(img.pixel(x, y), White);
    }

    // Default view area on 600 x 550: the built-in area lands at x 66, y -100, 534 x 900. The
    // picture is stretched bilinearly, in its own colours alone and in the layer colour with a
    // second picture shown.
    void placementOfTheBuiltinArea_data()
    {
        QTest::addColumn<bool>("tinted");
        QTest::newRow("own colours") << false;
        QTest::newRow("tinted") << true;
    }
    void placementOfTheBuiltinArea()
    {
        QFETCH(bool, tinted);
        // Left half black, top right grey, bottom right white, 32 x 32 pixel blocks: the
        // column boundary lies at 66 + 534 / 2 and the row boundary at -100 + 900 / 2.
        const QRgb grey = qRgb(128, 128, 128);
        const Colour colour = MakeColour(0, 100, 200);
        Settings().PicColour[UserPicture1] = colour;
        ShowUser(0, Write(Blocks(Black, grey, Black, White, 32)), BuiltinPictureArea);
        if (tinted)
            ShowUser(1, Write(Plain(White)));
        ChartCanvas canvas;
        QVERIFY(canvas.Create(600, 550));
        const QImage& img = canvas.FrontBitmap();

        const auto expected = [&](int x, int y) {
            const double sx = SecondHalf(x, 66, 534, 32), sy = SecondHalf(y, -100, 900, 32);
            // Grey levels of the picture, filtered; tinted, the opacity is what is filtered.
            const double v = Lerp(Lerp(0, qGray(grey), sx), Lerp(0, 255, sx), sy);
            if (!tinted)
                return qRgb(qRound(v), qRound(v), qRound(v));
            const double opacity = 1 - v / 255;
            const auto mix = [&](int c) { return qRound(Lerp(255, c, opacity)); };
            return qRgb(mix(ColourRed(colour)), mix(ColourGreen(colour)), mix(ColourBlue(colour)));
        };
        QCOMPARE(img.pixel(65, 200), White);   // left of the picture
        // Along a row in the upper half, across the column boundary, down the right edge
        // across the row boundary, and across the column boundary in the lower half; the top
        // 100 Hz are clipped away.
        const std::vector<QPoint> points{{66, 0},    {66, 200},  {66, 549},  {320, 200}, {328, 200},
                                         {331, 200}, {332, 200}, {333, 200}, {334, 200}, {337, 200},
                                         {345, 200}, {599, 0},   {599, 340}, {599, 347}, {599, 349},
                                         {599, 350}, {599, 352}, {599, 360}, {599, 549}, {450, 400},
                                         {334, 500}, {337, 500}};
        for (const QPoint& p : points) {
            const QRgb got = img.pixel(p), want = expected(p.x(), p.y());
            QVERIFY2(Near(got, want, 2), qPrintable(QStringLiteral("at %1, %2: ").arg(p.x()).arg(p.y()) +
                                                    Describe(got) + " != " + Describe(want)));
        }

        // The built-in picture lies in the same area: the box of the ink of its /iː/ (F2 2183,
        // F1 250 Hz) is centred where those frequencies fall in it (2300 to 700 Hz across 534
        // pixels from x 66, 100 to 1000 Hz down 900 pixels from y -100).
        Settings().ShowPicture.fill(false);
        Settings().ShowPicture[BuiltinAustralianSpeak] = true;
        QVERIFY(canvas.Compose());
        const double ex = 66 + (2300.0 - 2183) / 1600 * 534, ey = -100 + (250.0 - 100) / 900 * 900;
        QRect ink;
        for (int y = int(ey) - 16; y <= int(ey) + 16; ++y) {
            for (int x = int(ex) - 16; x <= int(ex) + 16; ++x) {
                if (qGray(img.pixel(x, y)) < 160)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!ink.isEmpty());
        const QPointF centre = QRectF(ink).center();
        QVERIFY2(std::abs(centre.x() - ex) < 2 && std::abs(centre.y() - ey) < 2,
                 qPrintable(QStringLiteral("ink centred at %1, %2").arg(centre.x()).arg(centre.y())));
        QCOMPARE(img.pixel(65, 300), White);
    }

    // Fine lines in a picture larger than its place on the canvas keep their share of ink
    // everywhere, rather than vanishing or breaking into a pattern.
    void shrunkPictureIsAveraged()
    {
        // Lines one pixel wide every 4 pixels both ways, shrunk 4 times: 7 / 16 of each canvas
        // pixel is ink.
        QImage lines(400, 40, QImage::Format_RGB32);
        for (int y = 0; y < lines.height(); ++y)
            for (int x = 0; x < lines.width(); ++x)
                lines.setPixel(x, y, x % 4 == 0 || y % 4 == 0 ? Black : White);
        ShowUser(0, Write(lines));
        ChartCanvas canvas;
        QVERIFY(canvas.Create(100, 10));
        const QRgb want = qRgb(143, 143, 143);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 100; ++x)
                if (!Near(canvas.FrontBitmap().pixel(x, y), want, 3))
                    QFAIL(qPrintable(QStringLiteral("at %1, %2: ").arg(x).arg(y) +
                                     Describe(canvas.FrontBitmap().pixel(x, y))));
    }

    // A picture rectangle millions of pixels wide, as far zoomed in: the view lies inside one
    // of its blocks and is that block's colour throughout.
    void farZoomedPictureStaysUniform()
    {
        ShowUser(0, Write(Blocks(White, Black, White, Black, 16)), Rect{150000000, 200, -50000000, 750});
        ChartCanvas canvas;
        QVERIFY(canvas.Create(60, 40));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (canvas.FrontBitmap().pixel(x, y) != Black)
                    QFAIL(qPrintable(QStringLiteral("at %1, %2: ").arg(x).arg(y) +
                                     Describe(canvas.FrontBitmap().pixel(x, y))));
    }

    void userPictureJustChosenFillsCanvasAndFollowsTheViewArea()
    {
        ShowUser(0, Write(Plain(Black)));
        ChartCanvas canvas;
        QVERIFY(canvas.Create(600, 550));
        const QImage& img = canvas.FrontBitmap();
        QCOMPARE(img.pixel(0, 0), Black);
        QCOMPARE(img.pixel(599, 549), Black);

        // Twice as many hertz across: the picture covers the right half only.
        Settings().ViewArea = Rect{4300, 200, 700, 750};
        QVERIFY(canvas.Compose());
        QCOMPARE(img.pixel(299, 100), White);
        QCOMPARE(img.pixel(300, 100), Black);
    }

    void gridLines_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<std::vector<int>>("columns");
        QTest::addColumn<std::vector<int>>("rows");
        // 1001, 1501, 2001 Hz (501 Hz maps to 666 and is clipped); 201, 401, 601 Hz.
        QTest::newRow("level 1") << int(GridLevel1) << std::vector<int>{167, 333, 500}
                                 << std::vector<int>{1, 201, 401};
        // Every 100 Hz from 801 Hz (701 Hz maps to 600, just outside); every 50 Hz from 201 Hz.
        QTest::newRow("level 2") << int(GridLevel2)
                                 << std::vector<int>{33, 67, 100, 133, 167, 200, 233, 267, 300, 333, 367, 400,
                                                     433, 467, 500, 533, 567}
                                 << std::vector<int>{1, 51, 101, 151, 201, 251, 301, 351, 401, 451, 501};
    }
    void gridLines()
    {
        QFETCH(int, layer);
        QFETCH(std::vector<int>, columns);
        QFETCH(std::vector<int>, rows);
        Settings().ShowPicture[layer] = true;
        ChartCanvas canvas;
        QVERIFY(canvas.Create(600, 550));
        const QRgb colour = Rgb(Settings().PicColour[layer]);
        QCOMPARE(LinesOf(canvas.FrontBitmap(), colour, true), columns);
        QCOMPARE(LinesOf(canvas.FrontBitmap(), colour, false), rows);
    }

    // On a scaled screen each line is one device pixel, where the grid's rule puts its hertz
    // at device resolution rather than at its unscaled column times the ratio: at ratio 2,
    // 2001 Hz lies 1301 x 2 / 3 = 867.3 device pixels left of the 700 Hz edge, at column 333,
    // where 2 x 167 would be 334.
    void gridLinesAtDeviceResolution_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<std::vector<int>>("columns");
        QTest::addColumn<std::vector<int>>("rows");
        QTest::newRow("2") << 2.0 << std::vector<int>{333, 666, 1000} << std::vector<int>{2, 402, 802};
        QTest::newRow("1.5") << 1.5 << std::vector<int>{250, 500, 750} << std::vector<int>{1, 301, 601};
    }
    void gridLinesAtDeviceResolution()
    {
        QFETCH(double, ratio);
        QFETCH(std::vector<int>, columns);
        QFETCH(std::vector<int>, rows);
        Settings().ShowPicture[GridLevel1] = true;
        ChartCanvas canvas;
        QVERIFY(canvas.Create(600, 550, ratio));
        const QImage& img = canvas.FrontBitmap();
        QCOMPARE(img.size(), QSize(qRound(600 * ratio), qRound(550 * ratio)));
        QCOMPARE(img.devicePixelRatio(), ratio);
        // The grid steps follow the logical zoom, as the rulers do.
        QCOMPARE(canvas.XScale(false).gridStep, -500);
        const QRgb colour = Rgb(Settings().PicColour[GridLevel1]);
        QCOMPARE(LinesOf(img, colour, true), columns);
        QCOMPARE(LinesOf(img, colour, false), rows);

        // Brought back to ratio 1, the canvas is the unscaled one.
        QVERIFY(canvas.SetDevicePixelRatio(1));
        QCOMPARE(canvas.FrontBitmap().size(), QSize(600, 550));
        QCOMPARE(LinesOf(canvas.FrontBitmap(), colour, true), (std::vector<int>{167, 333, 500}));
    }

    // A picture with the detail of the device pixels keeps it: columns one device pixel wide
    // stay apart at ratio 2, where at ratio 1 they are averaged to grey.
    void picturesAtDeviceResolution()
    {
        QImage stripes(120, 80, QImage::Format_RGB32);
        for (int y = 0; y < stripes.height(); ++y)
            for (int x = 0; x < stripes.width(); ++x)
                stripes.setPixel(x, y, x % 2 ? White : Black);
        ShowUser(0, Write(stripes));
        ChartCanvas canvas;
        QVERIFY(canvas.Create(60, 40, 2));
        for (int x = 0; x < 120; ++x)
            QCOMPARE(canvas.FrontBitmap().pixel(x, 37), x % 2 ? White : Black);
        QVERIFY(canvas.SetDevicePixelRatio(1));
        QVERIFY(Near(canvas.FrontBitmap().pixel(30, 20), qRgb(128, 128, 128), 2));
    }

    // A saved picture keeps the logical size and is composed at ratio 1: the same as the save
    // of an unscaled chart, baked and live drawings included, while the shown canvas stays at
    // its ratio with one-pixel strokes one device pixel wide.
    void savedPictureIsComposedAtTheLogicalSize()
    {
        Settings().ShowPicture[BuiltinAustralianSpeak] = true;
        Settings().ShowPicture[GridLevel1] = true;
        Settings().DrawShow = true;
        const auto draw = [](ChartCanvas& canvas) {
            // Six strokes across: the two oldest are baked into the canvas.
            for (int k = 0; k < 6; ++k) {
                canvas.Drawings().AddDrawingItem(MakeColour(255, 0, 0), 100, 300 + 10 * k, false);
                canvas.Drawings().ExtendCurrentStroke(400, 300 + 10 * k);
                canvas.Drawings().FinishCurrentStroke();
            }
        };
        ChartCanvas plain;
        QVERIFY(plain.Create(600, 550));
        draw(plain);
        ChartCanvas scaled;
        QVERIFY(scaled.Create(600, 550, 2));
        draw(scaled);

        const QImage want = plain.Drawings().RenderCombinedPicture();
        const QImage got = scaled.Drawings().RenderCombinedPicture();
        QCOMPARE(got.size(), QSize(600, 550));
        QCOMPARE(got.devicePixelRatio(), 1.0);
        QVERIFY(got == want);
        QCOMPARE(scaled.FrontBitmap().size(), QSize(1200, 1100));
        QCOMPARE(scaled.DevicePixelRatio(), 2.0);

        // The first baked stroke, at logical row 301 with the bitmap's inset, is one device row.
        const QRgb red = qRgb(255, 0, 0);
        std::vector<int> redRows;
        for (int y = 596; y < 612; ++y)
            redRows.insert(redRows.end(), scaled.FrontBitmap().pixel(500, y) == red, y);
        QCOMPARE(redRows.size(), size_t{1});
        QVERIFY(redRows[0] == 602 || redRows[0] == 603);
    }

    void gridLevel1LiesOverLevel2()
    {
        Settings().ShowPicture[GridLevel1] = true;
        Settings().ShowPicture[GridLevel2] = true;
        ChartCanvas canvas;
        QVERIFY(canvas.Create(600, 550));
        // 1001 Hz is a line of both levels; the solid level 1 line is on top, whole.
        QCOMPARE(LinesOf(canvas.FrontBitmap(), Rgb(Settings().PicColour[GridLevel1]), true),
                 (std::vector<int>{167, 333, 500}));
        int solid = 0;
        for (int y = 0; y < 550; ++y)
            solid += canvas.FrontBitmap().pixel(500, y) == Rgb(Settings().PicColour[GridLevel1]);
        QCOMPARE(solid, 550);
    }

    // Each pixel becomes the layer colour at opacity 1 - (0.3 R + 0.59 G + 0.11 B).
    void tintOpacityRule_data()
    {
        QTest::addColumn<QRgb>("source");
        QTest::addColumn<double>("opacity");
        QTest::newRow("black") << qRgb(0, 0, 0) << 1.0;
        QTest::newRow("white") << qRgb(255, 255, 255) << 0.0;
        QTest::newRow("grey") << qRgb(102, 102, 102) << 0.6;
        QTest::newRow("red") << qRgb(255, 0, 0) << 0.7;
        QTest::newRow("blue") << qRgb(0, 0, 255) << 0.89;
        QTest::newRow("transparent black ignores alpha") << qRgba(0, 0, 0, 0) << 1.0;
    }
    void tintOpacityRule()
    {
        QFETCH(QRgb, source);
        QFETCH(double, opacity);
        const Colour colour = MakeColour(0, 100, 200);
        Settings().PicColour[UserPicture1] = colour;
        ShowUser(0, Write(Plain(source)));
        ShowUser(1, Write(Plain(White)));   // a second picture, so that colours apply
        ChartCanvas canvas;
        QVERIFY(canvas.Create(40, 30));
        const auto mix = [&](int c) { return static_cast<int>(std::lround(255 * (1 - opacity) + c * opacity)); };
        const QRgb expected = qRgb(mix(0), mix(100), mix(200));
        const QRgb got = canvas.FrontBitmap().pixel(20, 15);
        QVERIFY2(Near(got, expected, 2), qPrintable(Describe(got) + " != " + Describe(expected)));
    }

    void colourAppliesOnlyWithMoreThanOnePicture()
    {
        // The built-in frame column at x 66: black alone, the layer colour with layer 3 shown.
        Settings().ShowPicture[BuiltinAustralianSpeak] = true;
        ChartCanvas canvas;
        QVERIFY(canvas.Create(600, 550));
        QVERIFY(Near(canvas.FrontBitmap().pixel(BuiltinInk()), Black, FrameTolerance));

        // Layer 3 over the lower right quarter only, in black.
        ShowUser(0, Write(Plain(Black)), Rect{1600, 475, 700, 750});
        QVERIFY(canvas.Compose());
        QVERIFY(Near(canvas.FrontBitmap().pixel(BuiltinInk()), Rgb(Settings().PicColour[BuiltinAustralianSpeak]),
                     FrameTolerance));
        QCOMPARE(canvas.FrontBitmap().pixel(599, 549), Rgb(Settings().PicColour[UserPicture1]));

        // Later layers lie over earlier ones: layer 3 all over covers layer 0's ink.
        Settings().PicScale[0] = DefaultViewArea;
        QVERIFY(canvas.Compose());
        QCOMPARE(canvas.FrontBitmap().pixel(BuiltinInk()), Rgb(Settings().PicColour[UserPicture1]));
        Settings().PicScale[0] = Rect{1600, 475, 700, 750};

        // Original colours override the tint even with two pictures.
        Settings().PicColour[BuiltinAustralianSpeak] = ORIGINAL_COLOURS;
        QVERIFY(canvas.Compose());
        QVERIFY(Near(canvas.FrontBitmap().pixel(BuiltinInk()), Black, FrameTolerance));
        QCOMPARE(canvas.FrontBitmap().pixel(599, 549), Rgb(Settings().PicColour[UserPicture1]));
    }

    void originalColoursCombineByAnd()
    {
        Settings().PicColour[UserPicture1] = ORIGINAL_COLOURS;
        Settings().PicColour[UserPicture2] = ORIGINAL_COLOURS;
        // Layer 3 all over; layer 4 coloured on its left half, white on its right half.
        ShowUser(0, Write(Plain(qRgb(200, 100, 50))));
        ShowUser(1, Write(Quadrants(qRgb(100, 200, 255), White, qRgb(100, 200, 255), White)));
        ChartCanvas canvas;
        QVERIFY(canvas.Create(60, 40));
        QCOMPARE(canvas.FrontBitmap().pixel(10, 20), qRgb(200 & 100, 100 & 200, 50 & 255));
        QCOMPARE(canvas.FrontBitmap().pixel(50, 20), qRgb(200, 100, 50));
    }

    void mirroring_data()
    {
        QTest::addColumn<Rect>("viewArea");
        QTest::addColumn<bool>("tinted");
        QTest::addColumn<QPoint>("blackAt");
        const Rect normal = DefaultViewArea;
        const Rect leftRight{700, 200, 2500, 750};
        const Rect both{700, 750, 2500, 200};
        for (bool tinted : {false, true}) {
            const char* how = tinted ? "tinted" : "original";
            QTest::addRow("%s, same direction", how) << normal << tinted << QPoint(0, 0);
            QTest::addRow("%s, left to right", how) << leftRight << tinted << QPoint(1, 0);
            QTest::addRow("%s, half-turn", how) << both << tinted << QPoint(1, 1);
        }
    }
    void mirroring()
    {
        QFETCH(Rect, viewArea);
        QFETCH(bool, tinted);
        QFETCH(QPoint, blackAt);
        Settings().PicColour[UserPicture1] = MakeColour(0, 0, 0);
        ShowUser(0, Write(Blocks(Black, White, White, White, 8)));
        if (tinted)
            ShowUser(1, Write(Plain(White)));
        Settings().ViewArea = viewArea;
        ChartCanvas canvas;
        QVERIFY(canvas.Create(40, 20));
        // At the centre of each quarter, clear of the filtered transitions.
        for (int qy = 0; qy < 2; ++qy) {
            for (int qx = 0; qx < 2; ++qx) {
                const QRgb expected = QPoint(qx, qy) == blackAt ? Black : White;
                QCOMPARE(canvas.FrontBitmap().pixel(10 + 20 * qx, 5 + 10 * qy), expected);
            }
        }
    }

    // At start-up a user picture that cannot be loaded, or whose file is not there although it
    // is hidden, keeps its file, rectangle and show flag; it is marked missing, silently, and
    // stays so through later compositions and through being shown.
    void unloadablePictureIsKeptAtStartUp_data()
    {
        QTest::addColumn<QString>("file");   // under the test folder; "+" a text file, "*" too long
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("reason");   // empty: any
        const QString noFile = QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("shown, no file") << "gone.png" << true << noFile;
        QTest::newRow("hidden, no file") << "gone.png" << false << noFile;
        QTest::newRow("folder not mounted") << "not-mounted/pictures/vowels.png" << true << noFile;
        QTest::newRow("shown, not a picture") << "+" << true << QString();
        QTest::newRow("shown, path too long") << "*" << true << "The path is too long";
    }
    void unloadablePictureIsKeptAtStartUp()
    {
        QFETCH(QString, file);
        QFETCH(bool, shown);
        QFETCH(QString, reason);
        const QString path = file == "+"   ? WriteBytes("just some text\n", "png")
                             : file == "*" ? dir.filePath(QString(600, u'x') + ".png")
                                           : dir.filePath(file);
        const Rect calibrated{2400, 150, 600, 900};
        ShowUser(1, path, calibrated);
        Settings().ShowPicture[UserPicture2] = shown;
        ChartCanvas canvas;
        Attach(canvas);
        QVERIFY(canvas.Create(100, 80));
        const auto kept = [&] {
            QVERIFY(presenter.boxes.empty());
            QCOMPARE(QString::fromStdString(Settings().UserPicFile[1]), path);
            QCOMPARE(Settings().PicScale[1], calibrated);
            QVERIFY(canvas.UserPictureMissing(1));
            if (reason.isEmpty())
                QVERIFY(!canvas.MissingReason(1).isEmpty());
            else
                QCOMPARE(canvas.MissingReason(1), reason);
        };
        kept();
        QCOMPARE(Settings().ShowPicture[UserPicture2], shown);
        QCOMPARE(rowNotices, std::vector<int>{1});
        QVERIFY(!canvas.UserPictureMissing(0));

        // Shown now, or composed again: still kept and silent, and the row is not told again.
        Settings().ShowPicture[UserPicture2] = true;
        rowNotices.clear();
        QVERIFY(canvas.Compose());
        QVERIFY(canvas.Compose());
        kept();
        QVERIFY(Settings().ShowPicture[UserPicture2]);
        QVERIFY(rowNotices.empty());
        QCOMPARE(canvas.FrontBitmap().pixel(50, 40), White);
    }

    // A missing picture is left out of the count of shown pictures, so another picture keeps
    // its own colours; once its file is back it is drawn at the next composition, and both are
    // tinted.
    void missingPictureLoadsOnceItsFileIsBack()
    {
        Settings().ShowPicture[BuiltinAustralianSpeak] = true;
        const QString path = dir.filePath(QStringLiteral("back later.png"));
        // Left of the built-in picture, which begins at x 66.
        ShowUser(0, path, Rect{2500, 200, 2400, 750});
        ChartCanvas canvas;
        Attach(canvas);
        QVERIFY(canvas.Create(600, 550));
        QVERIFY(canvas.UserPictureMissing(0));
        QVERIFY(Near(canvas.FrontBitmap().pixel(BuiltinInk()), Black, FrameTolerance));
        QCOMPARE(canvas.FrontBitmap().pixel(10, 300), White);

        QVERIFY(Plain(Black).save(path, "PNG"));
        QVERIFY(canvas.Compose());
        QVERIFY(!canvas.UserPictureMissing(0));
        QVERIFY(canvas.MissingReason(0).isEmpty());
        QCOMPARE(rowNotices, (std::vector<int>{0, 0}));
        QVERIFY(presenter.boxes.empty());
        QVERIFY(Near(canvas.FrontBitmap().pixel(BuiltinInk()), Rgb(Settings().PicColour[BuiltinAustralianSpeak]),
                     FrameTolerance));
        QCOMPARE(canvas.FrontBitmap().pixel(10, 300), Rgb(Settings().PicColour[UserPicture1]));

        // Gone again after it loaded: the failure of a running program, reported and dropped.
        QVERIFY(QFile::remove(path));
        QVERIFY(canvas.Compose());
        QCOMPARE(presenter.boxes.size(), size_t(1));
        QVERIFY(Settings().UserPicFile[0].empty());
        QVERIFY(!canvas.UserPictureMissing(0));
    }

    // Missing belongs to the path: another file chosen for the row that fails is reported
    // and dropped as usual.
    void newPathForAMissingRowStartsAfresh()
    {
        ShowUser(2, dir.filePath(QStringLiteral("gone.png")));
        ChartCanvas canvas;
        Attach(canvas);
        QVERIFY(canvas.Create(100, 80));
        QVERIFY(canvas.UserPictureMissing(2));
        ShowUser(2, dir.filePath(QStringLiteral("also gone.png")));
        QVERIFY(!canvas.UserPictureMissing(2));
        QVERIFY(canvas.Compose());
        QCOMPARE(presenter.boxes.size(), size_t(1));
        QVERIFY(Settings().UserPicFile[2].empty());
        QVERIFY(!Settings().ShowPicture[UserPicture3]);
    }

    // A path naming something other than a regular file is never opened (a FIFO would block
    // the window until a writer appears): refused as a picture that does not load, kept
    // silently at start-up, reported and dropped later.
    void nonRegularFilesAreRefusedWithoutOpening_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("atStartUp");
        for (const char* kind : {"fifo", "link to a fifo", "folder", "device"}) {
            QTest::addRow("%s, at start-up", kind) << kind << true;
            QTest::addRow("%s, later", kind) << kind << false;
        }
    }
    void nonRegularFilesAreRefusedWithoutOpening()
    {
        QFETCH(QString, kind);
        QFETCH(bool, atStartUp);
        const QString fifo = dir.filePath(QStringLiteral("fifo%1.png").arg(++fileCounter));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        FifoWatch watch(fifo);
        QString path = fifo;
        if (kind == "link to a fifo") {
            path = dir.filePath(QStringLiteral("link%1.png").arg(fileCounter));
            QVERIFY(QFile::link(fifo, path));
        } else if (kind == "folder") {
            path = dir.filePath(QStringLiteral("folder%1.png").arg(fileCounter));
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "device") {
            path = QStringLiteral("/dev/null");
        }

        Settings().ShowPicture[GridLevel1] = true;
        if (atStartUp)
            ShowUser(0, path);
        ChartCanvas canvas;
        Attach(canvas);
        QVERIFY(canvas.Create(100, 80));
        if (!atStartUp) {
            ShowUser(0, path);
            QVERIFY(canvas.Compose());
        }
        QVERIFY(!watch.Opened());
        QCOMPARE(rowNotices, std::vector<int>{0});
        if (atStartUp) {
            QVERIFY(presenter.boxes.empty());
            QCOMPARE(canvas.MissingReason(0), QStringLiteral("Not a regular file"));
            QCOMPARE(QString::fromStdString(Settings().UserPicFile[0]), path);
        } else {
            QCOMPARE(presenter.boxes.size(), size_t(1));
            QCOMPARE(presenter.boxes[0].caption, QStringLiteral("Image Load Error"));
            QCOMPARE(presenter.boxes[0].text, QStringLiteral("Failed to load image ") + path);
            QVERIFY(Settings().UserPicFile[0].empty());
        }
    }

    void missingFileLaterReportsOnceAndRecomposesInOwnColours()
    {
        Settings().ShowPicture[BuiltinAustralianSpeak] = true;
        ChartCanvas canvas;
        Attach(canvas);
        QVERIFY(canvas.Create(600, 550));
        const QString path = dir.filePath(QStringLiteral("deleted since.png"));
        ShowUser(0, path);
        QVERIFY(canvas.Compose());   // a user picture failing does not fail the composition
        QCOMPARE(presenter.boxes.size(), size_t(1));
        QCOMPARE(presenter.boxes[0].caption, QStringLiteral("Image Load Error"));
        QCOMPARE(presenter.boxes[0].text, QStringLiteral("Failed to load image ") + path);
        QCOMPARE(presenter.boxes[0].style & MsgIconMask, unsigned(MsgIconError));
        QCOMPARE(rowNotices, std::vector<int>{0});
        QVERIFY(!Settings().ShowPicture[UserPicture1]);
        QVERIFY(Settings().UserPicFile[0].empty());
        // Layer 0 alone again: its own black, not its red.
        QVERIFY(Near(canvas.FrontBitmap().pixel(BuiltinInk()), Black, FrameTolerance));
    }

    void badPictureFilesTakeTheFailurePath_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("suffix");
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImage image(64, 64, QImage::Format_RGB32);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    image.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
            image.save(&buffer, "PNG");
        }
        QByteArray corrupt = png;
        for (int i = 40; i < corrupt.size() - 20; ++i)
            corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
        // A valid PNG header claiming 40000 x 40000 pixels, far beyond the decoder's allocation
        // limit.
        QByteArray huge = png.left(33);
        huge[16] = 0; huge[17] = 0; huge[18] = char(0x9C); huge[19] = 0x40;
        huge[20] = 0; huge[21] = 0; huge[22] = char(0x9C); huge[23] = 0x40;
        QTest::newRow("truncated") << png.left(png.size() / 2) << QStringLiteral("png");
        QTest::newRow("corrupt") << corrupt << QStringLiteral("png");
        QTest::newRow("not an image") << QByteArray("just some text\n") << QStringLiteral("png");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("bmp");
        QTest::newRow("too large to decode") << huge + png.mid(33) << QStringLiteral("png");
    }
    void badPictureFilesTakeTheFailurePath()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, suffix);
        Settings().ShowPicture[GridLevel1] = true;
        ChartCanvas canvas;
        Attach(canvas);
        QVERIFY(canvas.Create(100, 80));
        ShowUser(2, WriteBytes(bytes, qPrintable(suffix)));
        QVERIFY(canvas.Compose());
        QCOMPARE(presenter.boxes.size(), size_t(1));
        QCOMPARE(rowNotices, std::vector<int>{2});
        QVERIFY(!Settings().ShowPicture[UserPicture3]);
    }

    void overlongPathIsDropped()
    {
        ChartCanvas canvas;
        Attach(canvas);
        QVERIFY(canvas.Create(50, 50));
        ShowUser(0, QString(600, u'x') + QStringLiteral(".png"));
        QVERIFY(canvas.Compose());
        QCOMPARE(presenter.boxes.size(), size_t(1));
        QCOMPARE(rowNotices, std::vector<int>{0});
        QVERIFY(Settings().UserPicFile[0].empty());
    }

    void userPictureFormats_data()
    {
        QTest::addColumn<QByteArray>("format");
        for (const char* f : {"bmp", "png", "jpg", "gif", "tif"})
            QTest::newRow(f) << QByteArray(f);
    }
    void userPictureFormats()
    {
        QFETCH(QByteArray, format);
        // Qt has no GIF writer: that one is a committed fixture of the same picture.
        const QString fixture = qEnvironmentVariable("SONAGROVE_SOURCE_DIR") +
                                QStringLiteral("/tests/pictures/fixtures/half-black.gif");
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(White);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                image.setPixel(x, y, Black);
        ShowUser(0, format == "gif" ? fixture : Write(image, format.constData()));
        ChartCanvas canvas;
        Attach(canvas);
        QVERIFY(canvas.Create(64, 64));
        QVERIFY(rowNotices.empty());
        // Lossy formats may blur the edge; well inside each half the colours hold.
        QVERIFY(Near(canvas.FrontBitmap().pixel(10, 30), Black, 24));
        QVERIFY(Near(canvas.FrontBitmap().pixel(54, 30), White, 24));
    }

    void builtinNoteOnlyWithABuiltinLayer()
    {
        // The note sits centred with its baseline 12 pixels above the bottom.
        const auto inkInNoteBand = [](const QImage& img) {
            int dark = 0;
            for (int y = img.height() - 24; y < img.height() - 10; ++y)
                for (int x = img.width() / 2 - 40; x < img.width() / 2 + 40; ++x)
                    dark += qGray(img.pixel(x, y)) < 100;
            return dark;
        };
        Settings().ShowPicture[BuiltinFrenchHear] = true;
        ChartCanvas canvas;
        QVERIFY(canvas.Create(600, 550));
        QVERIFY(inkInNoteBand(canvas.FrontBitmap()) > 20);

        Settings().ShowPicture[BuiltinFrenchHear] = false;
        ShowUser(0, Write(Plain(White)));
        QVERIFY(canvas.Compose());
        QCOMPARE(inkInNoteBand(canvas.FrontBitmap()), 0);
    }

    void soloLayerDrawsOnlyThatPictureOverTheCanvas()
    {
        Settings().ShowPicture[BuiltinAustralianSpeak] = true;
        Settings().ShowPicture[GridLevel1] = true;
        // Layer 3's rectangle is far off the view; solo, it still fills the canvas.
        ShowUser(0, Write(Blocks(Black, White, White, White, 16)), Rect{9000, 5000, 8000, 6000});
        ChartCanvas canvas;
        QVERIFY(canvas.Create(600, 550));
        canvas.SetSoloLayer(UserPicture1);
        QVERIFY(canvas.Compose());
        const QImage& img = canvas.FrontBitmap();
        // Tinted, since n counts layer 0 too.
        QCOMPARE(img.pixel(10, 10), Rgb(Settings().PicColour[UserPicture1]));
        // No built-in picture, no grid, no note anywhere on the white part (the filtering
        // reaches half a picture pixel, 9.4 canvas pixels, past the inner boundary at 300).
        for (int y = 0; y < 550; ++y)
            for (int x = 310; x < 600; ++x)
                if (img.pixel(x, y) != White)
                    QFAIL(qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));

        // A solo layer that is not shown fails after composing an empty canvas.
        canvas.SetSoloLayer(UserPicture2);
        QVERIFY(!canvas.Compose());
        QCOMPARE(canvas.FrontBitmap().pixel(10, 10), White);
    }

    void resizeToTheSameSizeComposesNothing()
    {
        ChartCanvas canvas;
        QVERIFY(canvas.Create(0, 0));   // a minimised window: no bitmaps, no failure
        QVERIFY(canvas.Compose());
        QVERIFY(canvas.Resize(120, 90));
        ShowUser(0, Write(Plain(Black)));
        QVERIFY(canvas.Resize(120, 90));
        QCOMPARE(canvas.FrontBitmap().pixel(60, 45), White);
        QVERIFY(canvas.Resize(130, 90));
        QCOMPARE(canvas.Width(), 130);
        QCOMPARE(canvas.FrontBitmap().size(), QSize(130, 90));
        QCOMPARE(canvas.FrontBitmap().pixel(60, 45), Black);
    }
};

QTEST_MAIN(ChartCanvasTest)
#include "chart_canvas_test.moc"
