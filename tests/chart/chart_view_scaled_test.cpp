// The chart on a scaled screen (the test is run with QT_SCALE_FACTOR above 1): its canvas is
// composed at the window's device pixel ratio and shown pixel for pixel, while the pointer,
// the drawings' coordinates and saved pictures stay in logical pixels.
#include "annotations/DrawingItem.h"
#include "chart/ChartView.h"
#include "chart/Ruler.h"
#include "settings/AppSettings.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class ChartViewScaledTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Settings() = AppSettings();
        Settings().ViewArea = DefaultViewArea;
        Settings().ShowPicture.fill(false);
        Settings().ShowPicture[BuiltinAustralianSpeak] = true;
        Settings().ShowPicture[GridLevel1] = true;
        Settings().ShowPitch = false;   // no keyboard over the canvas
        window = new QWidget;
        window->resize(700, 650);
        view = new ChartView(window, QRect(0, 0, 645, 595));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ratio = view->ChartWidget()->devicePixelRatioF();
        QVERIFY2(ratio > 1, "run with QT_SCALE_FACTOR above 1");
    }
    void cleanup()
    {
        delete window;
        window = nullptr;
        view = nullptr;
    }

    void canvasIsShownPixelForPixel()
    {
        const QImage& front = view->Canvas().FrontBitmap();
        QCOMPARE(view->CanvasSize(), QSize(600, 550));
        QCOMPARE(view->Canvas().DevicePixelRatio(), ratio);
        QCOMPARE(front.devicePixelRatio(), ratio);
        QCOMPARE(front.size(), QSize(qRound(600 * ratio), qRound(550 * ratio)));

        const QImage shown = view->ChartWidget()->grab().toImage();
        QCOMPARE(shown.size(), front.size());
        // Below the overlay's read-outs and meter, inside the sunken edge.
        const QRect area(QPointF(2 * ratio, 60 * ratio).toPoint(), QPointF(597 * ratio, 547 * ratio).toPoint());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shown.pixel(x, y) != front.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("device pixel %1, %2 differs").arg(x).arg(y)));
    }

    // A canvas left at another ratio, as when the window comes from an unscaled screen, follows
    // the window on the screen change, or else at the next paint.
    void followsTheWindowRatio()
    {
        QWidget* chart = view->ChartWidget();
        QVERIFY(view->Canvas().SetDevicePixelRatio(1));
        QEvent screenChange(QEvent::ScreenChangeInternal);
        QApplication::sendEvent(chart, &screenChange);
        QCOMPARE(view->Canvas().DevicePixelRatio(), ratio);

        QVERIFY(view->Canvas().SetDevicePixelRatio(1));
        chart->repaint();
        QTRY_COMPARE(view->Canvas().DevicePixelRatio(), ratio);
        QCOMPARE(view->Canvas().FrontBitmap().size(), QSize(qRound(600 * ratio), qRound(550 * ratio)));
    }

    // The rulers' bitmaps too are at the window's ratio, their ticks one device pixel wide.
    void rulersAtTheWindowRatio()
    {
        const RulerWidget* ruler = view->BottomRuler();
        const QImage& bitmap = ruler->Bitmap();
        QCOMPARE(bitmap.devicePixelRatio(), ratio);
        QCOMPARE(bitmap.size(), (QSizeF(ruler->ClientSize()) * ratio).toSize());
        const QRgb face = ruler->palette().color(QPalette::Button).rgb();
        std::vector<int> widths;   // of the runs of ink along a row the ticks cross
        const int y = qRound(3 * ratio);
        for (int x = 0; x < bitmap.width(); ++x) {
            if (bitmap.pixel(x, y) == face)
                continue;
            if (x > 0 && bitmap.pixel(x - 1, y) != face)
                ++widths.back();
            else
                widths.push_back(1);
        }
        QVERIFY(widths.size() > 20);
        QVERIFY(std::all_of(widths.begin(), widths.end(), [](int w) { return w == 1; }));
    }

    void pointerDrawingsAndSavesStayLogical()
    {
        Settings().DrawEnabled = true;
        QWidget* chart = view->ChartWidget();
        Send(chart, QEvent::MouseMove, QPoint(101, 81), Qt::NoButton, Qt::NoButton);
        QCOMPARE(view->MouseX(), 100);
        QCOMPARE(view->MouseY(), 80);
        Send(chart, QEvent::MouseButtonPress, QPoint(101, 81), Qt::LeftButton, Qt::LeftButton);
        Send(chart, QEvent::MouseButtonRelease, QPoint(101, 81), Qt::LeftButton, Qt::NoButton);
        const auto& items = view->Canvas().Drawings().LiveItems();
        QCOMPARE(int(items.size()), 1);
        const auto* stroke = dynamic_cast<const StrokeItem*>(items.front().get());
        QVERIFY(stroke);
        QCOMPARE(stroke->Points().front(), view->PixelToHz({100, 80}));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("combined.png"));
        view->SaveCombinedPictureAs(path);
        QCOMPARE(QImageReader(path).size(), QSize(600, 550));
        // The shown canvas is untouched by the save.
        QCOMPARE(view->Canvas().FrontBitmap().devicePixelRatio(), ratio);
    }

private:
    QWidget* window = nullptr;
    ChartView* view = nullptr;
    double ratio = 1;
};

QTEST_MAIN(ChartViewScaledTest)
#include "chart_view_scaled_test.moc"
