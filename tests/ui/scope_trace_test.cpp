#include "ui/ScopeTrace.h"
#include "capture/ScopeTracker.h"

#include "support/ScopeFeed.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstdlib>
#include <set>

namespace {

const QColor Outside(255, 255, 255);

// Runs a few reports so the tracker's display window lies inside the data.
void Settle(ScopeFeed& feed, ScopeTracker& tracker, int reports = 4)
{
    for (int i = 0; i < reports; ++i)
        QVERIFY(tracker.OnScopeBuffer(feed.FillNext()));
}

QImage Paint(const ScopeTracker& tracker, QSize image, const QRect& rect)
{
    QImage canvas(image, QImage::Format_RGB32);
    canvas.fill(Outside);
    QPainter painter(&canvas);
    DrawScopeTrace(painter, rect, tracker);
    painter.end();
    return canvas;
}

std::set<QRgb> ColoursIn(const QImage& image, const QRect& rect)
{
    std::set<QRgb> colours;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

int16_t Triangle(int64_t n)
{
    // Display values walk -128..127 and back, one unit per sample.
    const int phase = static_cast<int>(n % 510);
    const int v = phase < 255 ? phase - 128 : 382 - phase;
    return static_cast<int16_t>(v * 256);
}

} // namespace

class ScopeTraceTest : public QObject {
    Q_OBJECT

private slots:
    void silentInputDrawsFlatLineAtCentre()
    {
        ScopeFeed feed([](int64_t) { return int16_t{0}; });
        ScopeTracker tracker(feed.Ring());
        Settle(feed, tracker);
        const QRect rect(5, 7, 150, 110);
        const QImage image = Paint(tracker, QSize(170, 130), rect);

        const int centre = (rect.top() + rect.top() + rect.height()) / 2;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                const QColor want = y == centre ? ScopeFlatPen : ScopeBackground;
                if (image.pixelColor(x, y) != want)
                    QFAIL(qPrintable(QString("pixel %1,%2 is %3").arg(x).arg(y).arg(image.pixelColor(x, y).name())));
            }
        }
        // Nothing outside the item rectangle is touched.
        QCOMPARE(image.pixelColor(rect.right() + 1, centre), Outside);
        QCOMPARE(image.pixelColor(rect.left() - 1, centre), Outside);
        QCOMPARE(image.pixelColor(rect.left(), rect.top() - 1), Outside);
    }

    void outsideTheDataOnlyTheBackground()
    {
        // No report yet: the display window is not inside the captured data.
        ScopeFeed feed(Triangle);
        ScopeTracker tracker(feed.Ring());
        const QRect rect(0, 0, 98, 100);
        const QImage image = Paint(tracker, rect.size(), rect);
        QCOMPARE(ColoursIn(image, rect), std::set<QRgb>{ScopeBackground.rgb()});
    }

    // Column i shows sample integer-part(i * 98 / width) of the display window: one sample
    // per pixel at 98, repeated samples when wider, skipped ones when narrower.
    void columnsMapOntoDisplaySamples_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("one per pixel") << 98;
        QTest::newRow("wider") << 196;
        QTest::newRow("narrower") << 49;
    }

    void columnsMapOntoDisplaySamples()
    {
        QFETCH(int, width);
        ScopeFeed feed(Triangle);
        ScopeTracker tracker(feed.Ring());
        Settle(feed, tracker);
        // A height of 260 gives a scale of one pixel per display unit.
        const QRect rect(3, 0, width, 260);
        const QImage image = Paint(tracker, QSize(width + 6, 260), rect);
        const int centre = 130;
        const uint32_t first = tracker.ScopePos() + ScopeTracker::DisplayOffset;
        for (int i = 0; i < width; ++i) {
            const int sample = static_cast<int>(static_cast<float>(i) * (98.0f / static_cast<float>(width)));
            const int y = centre - tracker.DisplayValue(first + static_cast<uint32_t>(sample));
            if (image.pixelColor(rect.left() + i, y) == ScopeBackground)
                QFAIL(qPrintable(QString("column %1 has no trace at %2").arg(i).arg(y)));
        }
    }

    // A repaint without a new report (capture stopped, or the window exposed again) shows
    // the same samples, even after the ring has been overwritten since.
    void repaintShowsTheSameSamples()
    {
        ScopeFeed feed(Triangle);
        ScopeTracker tracker(feed.Ring());
        Settle(feed, tracker);
        const QRect rect(0, 0, 98, 260);
        const QImage first = Paint(tracker, rect.size(), rect);
        for (int i = 0; i < RingBuffers; ++i)
            feed.FillNext();
        QCOMPARE(Paint(tracker, rect.size(), rect), first);
        QVERIFY(ColoursIn(first, rect).count(ScopeFlatPen.rgb()));
    }

    // Steep parts of the waveform are drawn in darker shades; a gentle slope only in the
    // lightest one. The slope compares samples two columns apart.
    void steepnessChoosesThePen_data()
    {
        QTest::addColumn<int>("slope");      // display units per sample of a triangle wave, 0 = square wave
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("slopePen");
        QTest::addColumn<bool>("steepPen");
        QTest::newRow("difference 4") << 2 << 98 << false << false;
        QTest::newRow("difference 6") << 3 << 98 << true << false;
        QTest::newRow("difference 18") << 9 << 98 << true << false;
        QTest::newRow("difference 20") << 10 << 98 << true << true;
        QTest::newRow("difference 8 over skipped samples") << 2 << 49 << true << false;
        QTest::newRow("square") << 0 << 98 << false << true;
    }

    void steepnessChoosesThePen()
    {
        QFETCH(int, slope);
        QFETCH(int, width);
        QFETCH(bool, slopePen);
        QFETCH(bool, steepPen);
        ScopeFeed::Signal signal = [slope](int64_t n) {
            if (slope == 0)
                return static_cast<int16_t>((n / 20) % 2 ? 100 * 256 : -100 * 256);
            const int period = 2 * (240 / slope);
            const int phase = static_cast<int>(n % period);
            const int v = (phase < period / 2 ? phase : period - phase) * slope - 120;
            return static_cast<int16_t>(v * 256);
        };
        ScopeFeed feed(signal);
        ScopeTracker tracker(feed.Ring());
        Settle(feed, tracker);
        const QRect rect(0, 0, width, 260);
        const std::set<QRgb> colours = ColoursIn(Paint(tracker, rect.size(), rect), rect);
        QVERIFY(colours.count(ScopeBackground.rgb()));
        QVERIFY(colours.count(ScopeFlatPen.rgb()) || slopePen);
        QCOMPARE(colours.count(ScopeSlopePen.rgb()) > 0, slopePen);
        QCOMPARE(colours.count(ScopeSteepPen.rgb()) > 0, steepPen);
    }
};

QTEST_MAIN(ScopeTraceTest)
#include "scope_trace_test.moc"
