// Drawing on the real chart: mouse events on the chart window, results from the analyser and
// Edit > Undo reach the drawing items and show on the chart.
#include "support/RecordingPresenter.h"
#include "annotations/UndoStack.h"
#include "app/ChartFailures.h"
#include "chart/ChartView.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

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

// Runs save with files limited to a few bytes, as on a full disk.
template <typename F>
void WithTinyFileLimit(F save)
{
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &tiny);
    save();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

    void nothingIsDrawnWhileHiddenOrDisabled()
    {
        ChartView view(nullptr, QRect(0, 0, 445, 345));
        QWidget* chart = view.ChartWidget();
        Settings().DrawShow = false;
        Stroke(chart, QPoint(40, 30), QPoint(200, 30));
        Settings().DrawShow = true;
        Settings().DrawEnabled = false;
        Stroke(chart, QPoint(40, 60), QPoint(200, 60));
        QVERIFY(view.Canvas().Drawings().LiveItems().empty());
        QVERIFY(AppUndoStack().IsEmpty());
        QVERIFY(Shown(chart, QPoint(120, 30)) != qRgb(255, 0, 0));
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

    void failedSaveKeepsTheOldFileAndSaysSo()
    {
        RecordingPresenter boxes;
        ChartView view(nullptr, QRect(0, 0, 445, 345));
        view.SetFailureHandler(ShowChartFailure);   // as the shell does
        Stroke(view.ChartWidget(), QPoint(10, 10), QPoint(50, 50));
        QTemporaryDir dir;
        const QString path = dir.filePath("chart.bmp");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier picture");
        }
        WithTinyFileLimit([&] {
            view.SaveDrawingsAs(path);
            view.SaveCombinedPictureAs(path);
        });
        QCOMPARE(Contents(path), QByteArray("earlier picture"));
        QCOMPARE(boxes.boxes.size(), size_t(2));
        for (const auto& box : boxes.boxes) {
            QCOMPARE(box.caption, QStringLiteral("Error"));
            QCOMPARE(box.text, "Failed to save bitmap image to file\n" + path);
            QCOMPARE(box.style & MsgIconMask, unsigned(MsgIconError));
        }

        // Without the limit both replace the old file and say nothing.
        view.SaveDrawingsAs(path);
        QCOMPARE(QImage(path).size(), QSize(400, 300));
        view.SaveCombinedPictureAs(dir.filePath("combined.png"));
        QCOMPARE(QImage(dir.filePath("combined.png")).size(), QSize(400, 300));
        QCOMPARE(boxes.boxes.size(), size_t(2));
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
