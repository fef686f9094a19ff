// Drawing on the real chart: mouse events on the chart window, results from the analyser and
// Edit > Undo reach the drawing items and show on the chart.
#include "annotations/UndoStack.h"
#include "chart/ChartView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

namespace {

constexpr Colour Red = 0x0000FF;

void Send(QWidget* w, QEvent::Type type, QPoint client, Qt::MouseButtons buttons)
{
    // The chart window shows client pixel (x, y) at widget pixel (x + 1, y + 1).
    const QPointF local(client + QPoint(1, 1));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Stroke(QWidget* chart, QPoint from, QPoint to)
{
    Send(chart, QEvent::MouseMove, from, Qt::NoButton);
    Send(chart, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Send(chart, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    Send(chart, QEvent::MouseMove, to, Qt::LeftButton);
    Send(chart, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QEvent leave(QEvent::Leave);   // no cross-hair over the drawings
    QApplication::sendEvent(chart, &leave);
}

QRgb Shown(QWidget* chart, QPoint client)
{
    return chart->grab().toImage().pixel(client + QPoint(1, 1));
}

} // namespace

class ChartDrawingTest : public QObject {
    Q_OBJECT

private:
    AppSettings saved;

private slots:
    void init()
    {
        saved = Settings();
        // Nothing but white under the drawings.
        Settings().ShowPicture.fill(false);
        // 5 Hz and 2 Hz per pixel on the 400 x 300 canvas: strokes land exactly where drawn.
        Settings().ViewArea = Rect{2500, 200, 500, 800};
        Settings().DrawColor = Red;
        Settings().DrawShow = true;
        Settings().DrawEnabled = true;
        Settings().VoiceDraw = false;
        AppUndoStack().Clear();
    }

    void cleanup()
    {
        AppUndoStack().Clear();
        Settings() = saved;
    }

    void mouseStrokesShowAndUndo()
    {
        ChartView view(nullptr, QRect(0, 0, 445, 345));
        view.show();
        QWidget* chart = view.ChartWidget();
        for (int i = 0; i < 5; ++i)
            Stroke(chart, QPoint(40, 30 + 40 * i), QPoint(200, 30 + 40 * i));
        const DrawingLayer& drawings = view.Canvas().Drawings();
        QCOMPARE(drawings.LiveItems().size(), size_t(4));
        QCOMPARE(drawings.BakedItems().size(), size_t(1));
        QCOMPARE(view.Canvas().FrontBitmap().pixel(121, 31), qRgb(255, 0, 0));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(Shown(chart, QPoint(120, 30 + 40 * i)), qRgb(255, 0, 0));

        AppUndoStack().UndoLast();
        QVERIFY(Shown(chart, QPoint(120, 190)) != qRgb(255, 0, 0));
        for (int i = 0; i < 4; ++i)
            AppUndoStack().UndoLast();
        QVERIFY(Shown(chart, QPoint(120, 30)) != qRgb(255, 0, 0));
        QVERIFY(AppUndoStack().IsEmpty());
    }

    void voiceLeavesMarksOnlyWhenConfident()
    {
        ChartView view(nullptr, QRect(0, 0, 445, 345));
        Settings().VoiceDraw = true;
        VoiceResult r;
        r.candidates[0] = FormantCandidate{HzPoint{1600, 475}, 19};
        view.OnVoiceResult(r);
        QVERIFY(view.Canvas().Drawings().LiveItems().empty());
        r.candidates[0].confidence = 20;
        view.OnVoiceResult(r);
        QCOMPARE(view.Canvas().Drawings().LiveItems().size(), size_t(1));
        Settings().VoiceDraw = false;
        view.OnVoiceResult(r);
        QCOMPARE(view.Canvas().Drawings().LiveItems().size(), size_t(1));
    }

    void theUndoStackOutlivesTheChart()
    {
        {
            ChartView view(nullptr, QRect(0, 0, 445, 345));
            Stroke(view.ChartWidget(), QPoint(10, 10), QPoint(50, 50));
            view.ClearAllDrawings();
        }
        while (!AppUndoStack().IsEmpty())
            AppUndoStack().UndoLast();
    }
};

QTEST_MAIN(ChartDrawingTest)
#include "ChartDrawingTest.moc"
