// The voice's trail on the chart: a fading line along the voice's path, fed with scripted
// results on a clock the test moves, and read back from the chart window's pixels.
#include "chart/ChartView.h"
#include "settings/AppSettings.h"

#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

// The layout rectangle of a 600 x 550 canvas.
const QRect Layout(0, 0, 645, 595);

VoiceResult Voiced(HzPoint hz)
{
    return VoiceResult{150, 80, 40, {{hz, 80}, {}, {}}};
}

VoiceResult Unvoiced()
{
    return VoiceResult{0, 0, 5, {{{1500, 500}, 10}, {}, {}}};
}

// A glide across the chart at F1 500 Hz, one result per 100 ms.
std::vector<HzPoint> Glide()
{
    std::vector<HzPoint> points;
    for (int k = 0; k < 10; ++k)
        points.push_back({2300 - 120 * k, 500});
    return points;
}

} // namespace

class ChartTrailTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Settings() = AppSettings();
        Settings().ViewArea = DefaultViewArea;
        Settings().ShowPicture.fill(false);   // a white canvas
        Settings().ShowPitch = false;
        now = 0;
        window = new QWidget;
        window->resize(700, 650);
        view = new ChartView(window, Layout);
        view->SetTrailClock([this] { return now; });
        window->show();
    }

    void cleanup()
    {
        delete window;
        window = nullptr;
        view = nullptr;
    }

    void offByDefault()
    {
        QVERIFY(!Settings().TrailShown);
        QCOMPARE(Settings().TrailSeconds, 2.0);
        Feed(Glide());
        view->OnVoiceResult(Unvoiced());
        QVERIFY(view->Trail().Empty());
        QVERIFY(!FadeTimer()->isActive());
        const QImage shown = Shown();
        for (const HzPoint& p : Glide())
            QVERIFY(!Traced(shown, p));
    }

    // A connected line along the glide, newest darkest; the unvoiced frame breaks it, and a
    // lone voiced frame is a dot.
    void followsTheGlideFadingAndBreaks()
    {
        Settings().TrailShown = true;
        const std::vector<HzPoint> glide = Glide();
        Feed(glide);                               // 0 .. 900 ms
        view->OnVoiceResult(Unvoiced());           // 1000
        const HzPoint lone{1000, 700};
        now = 1100;
        view->OnVoiceResult(Voiced(lone));
        now = 1200;
        view->OnVoiceResult(Unvoiced());           // no marker covers the trail now

        const QImage shown = Shown();
        for (size_t k = 0; k + 1 < glide.size(); ++k) {
            QVERIFY2(Traced(shown, glide[k]), qPrintable(QString("point %1").arg(k)));
            QVERIFY2(Traced(shown, Middle(glide[k], glide[k + 1])), qPrintable(QString("segment %1").arg(k)));
        }
        QVERIFY(Traced(shown, lone));
        // Not joined across the unvoiced frame.
        QVERIFY(!Traced(shown, Middle(glide.back(), lone)));
        // Older is lighter: more of the white shows through.
        const int oldest = Darkness(shown, Middle(glide[0], glide[1]));
        const int newest = Darkness(shown, Middle(glide[8], glide[9]));
        QVERIFY2(newest > oldest + 40, qPrintable(QString("%1 %2").arg(newest).arg(oldest)));

        // The points are in hertz: a new view area moves the trail with the chart.
        Settings().ViewArea = Rect{2800, 150, 500, 900};
        view->ApplyViewArea();
        QVERIFY(Traced(Shown(), Middle(glide[8], glide[9])));
    }

    // While results pause the trail goes on fading and is gone after its length; the timer
    // stops with it.
    void fadesOutAfterItsLength()
    {
        Settings().TrailShown = true;
        Settings().TrailSeconds = 1.5;
        Feed(Glide());
        view->OnVoiceResult(Unvoiced());   // the marker goes, the trail stays
        QVERIFY(FadeTimer()->isActive());
        now = 900 + 1400;
        QTest::qWait(200);   // a tick of the fade timer
        QVERIFY(!view->Trail().Empty());
        QVERIFY(Traced(Shown(), Glide().back()));
        QVERIFY(!Traced(Shown(), Glide().front()));   // older than 1.5 s
        now = 900 + 1600;
        QTRY_VERIFY(view->Trail().Empty());
        QVERIFY(!FadeTimer()->isActive());
        QVERIFY(!Traced(Shown(), Glide().back()));
    }

    void switchedOffLeavesNothing()
    {
        Settings().TrailShown = true;
        Feed(Glide());
        Settings().TrailShown = false;
        view->ApplyViewArea();   // as the settings dialog's OK does
        QVERIFY(!Traced(Shown(), Glide()[5]));
        now += 100;
        view->OnVoiceResult(Voiced({1500, 500}));
        QVERIFY(view->Trail().Empty());
        QVERIFY(!FadeTimer()->isActive());
    }

private:
    void Feed(const std::vector<HzPoint>& points)
    {
        for (const HzPoint& p : points) {
            view->OnVoiceResult(Voiced(p));
            now += 100;
        }
        now -= 100;
    }

    QTimer* FadeTimer() const { return view->findChild<QTimer*>(QStringLiteral("trailFade")); }

    QImage Shown() const { return view->ChartWidget()->grab().toImage(); }

    static HzPoint Middle(HzPoint a, HzPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

    // How far the darkest pixel near hz is from white in red, the channel the trail's
    // colour lowers most; 0 where the canvas is untouched.
    int Darkness(const QImage& shown, HzPoint hz) const
    {
        const HzPoint px = view->HzToPixel(hz);
        int darkest = 0;
        for (int dy = -1; dy <= 2; ++dy)
            for (int dx = -1; dx <= 2; ++dx) {
                const QColor c = shown.pixelColor(px.x + dx, px.y + dy);
                if (c.blue() > c.red() + 10)
                    darkest = std::max(darkest, 255 - c.red());
            }
        return darkest;
    }

    bool Traced(const QImage& shown, HzPoint hz) const { return Darkness(shown, hz) > 8; }

    QWidget* window = nullptr;
    ChartView* view = nullptr;
    int64_t now = 0;
};

QTEST_MAIN(ChartTrailTest)
#include "chart_trail_test.moc"
