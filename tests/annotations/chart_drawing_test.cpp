// Drawing on the real chart: mouse events on the chart window, results from the analyzer and
// Edit > Undo reach the drawing items and show on the chart.
#include "support/ChartMouse.h"
#include "support/TinyFileLimit.h"
#include "support/RecordingPresenter.h"
#include "annotations/UndoStack.h"
#include "app/ChartFailures.h"
#include "chart/ChartView.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

#include <csignal>
#include <sys/resource.h>

namespace {

constexpr Colour Red = 0x0000FF;

QRgb Shown(QWidget* chart, QPoint client)
{
    return chart->grab().toImage().pixel(client + QPoint(1, 1));
}

VoiceResult Voice(HzPoint hz, int confidence = 80)
{
    VoiceResult r;
    r.candidates[0] = FormantCandidate{hz, confidence};
    return r;
}

// A glide from (2200, 300) Hz to (1000, 700) Hz over n results.
std::vector<HzPoint> GlidePoints(int n)
{
    std::vector<HzPoint> points;
    for (int k = 0; k < n; ++k)
        points.push_back({2200 - 1200 * k / (n - 1), 300 + 400 * k / (n - 1)});
    return points;
}

const StrokeItem* VoiceStroke(const DrawingLayer& drawings, size_t live)
{
    const auto* stroke = dynamic_cast<const StrokeItem*>(drawings.LiveItems().at(live).get());
    return stroke && stroke->IsVoiceStroke() ? stroke : nullptr;
}

// Red anywhere in the 2 x 2 pixels from client p, in a picture of the client area.
bool RedAt(const QImage& client, QPoint p)
{
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            if (client.pixel(p + QPoint(dx - 1, dy - 1)) == qRgb(255, 0, 0))
                return true;
    return false;
}

QImage ShownClient(QWidget* chart)
{
    return chart->grab().toImage().copy(1, 1, chart->width() - 2, chart->height() - 2);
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
        Settings().DrawColour = Red;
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
            DrawStroke(chart, QPoint(40, 30 + 40 * i), QPoint(200, 30 + 40 * i));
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
        DrawStroke(chart, QPoint(40, 30), QPoint(200, 30));
        Settings().DrawShow = true;
        Settings().DrawEnabled = false;
        DrawStroke(chart, QPoint(40, 60), QPoint(200, 60));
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
        DrawStroke(view.ChartWidget(), QPoint(10, 10), QPoint(50, 50));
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

    // "+" leaves a cross per confident result, each its own undo step, unless the settings ask
    // for a line; a change of choice ends the line where the crosses begin.
    void voiceDrawsCrossesUnlessALineIsChosen()
    {
        ChartView view(nullptr, QRect(0, 0, 445, 345));
        view.show();
        const DrawingLayer& drawings = view.Canvas().Drawings();
        QCOMPARE(AppSettings().VoiceDrawAs, VoiceDrawing::Crosses);
        Settings().VoiceDraw = true;
        const HzPoint a{2000, 400}, b{1800, 450}, c{1500, 500}, d{1200, 600};
        const auto mark = [&](size_t live) {
            return dynamic_cast<const VoiceMarkItem*>(drawings.LiveItems().at(live).get());
        };

        view.OnVoiceResult(Voice(a));
        view.OnVoiceResult(Voice(b, 19));   // not confident: nothing
        view.OnVoiceResult(Voice(b));
        QCOMPARE(drawings.LiveItems().size(), size_t(2));
        QCOMPARE(AppUndoStack().Count(), 2);
        QVERIFY(mark(0) && mark(1));
        QCOMPARE(mark(0)->Position(), a);
        QCOMPARE(mark(1)->Position(), b);
        view.OnVoiceResult(Voice(b, 0));   // the voice stops; no marker covers the cross
        const HzPoint px = view.HzToPixel(b);
        QVERIFY(RedAt(ShownClient(view.ChartWidget()), QPoint(px.x + 3, px.y)));

        Settings().VoiceDrawAs = VoiceDrawing::Line;
        view.OnVoiceResult(Voice(c));
        view.OnVoiceResult(Voice(d));
        Settings().VoiceDrawAs = VoiceDrawing::Crosses;
        view.OnVoiceResult(Voice(a));
        QCOMPARE(drawings.LiveItems().size(), size_t(4));
        QCOMPARE(AppUndoStack().Count(), 4);
        QCOMPARE(VoiceStroke(drawings, 2)->Points(), (std::vector<HzPoint>{c, d}));
        QVERIFY(VoiceStroke(drawings, 2)->IsFinished());
        QVERIFY(mark(3));

        // One step takes one cross back.
        AppUndoStack().UndoLast();
        QCOMPARE(drawings.LiveItems().size(), size_t(3));
        AppUndoStack().UndoLast();
        AppUndoStack().UndoLast();
        QCOMPARE(drawings.LiveItems().size(), size_t(1));
        QCOMPARE(mark(0)->Position(), a);
    }

    // As a line, a glide with "+" on is one voice stroke and one undo entry: a line 2 pixels wide, baked
    // and saved like any item; the mouse's moves never reach it.
    void voiceGlideIsOneStroke()
    {
        ChartView view(nullptr, QRect(0, 0, 445, 345));
        view.show();
        QWidget* chart = view.ChartWidget();
        const DrawingLayer& drawings = view.Canvas().Drawings();
        Settings().VoiceDraw = true;
        Settings().VoiceDrawAs = VoiceDrawing::Line;
        const std::vector<HzPoint> glide = GlidePoints(27);   // 3 seconds of results
        for (const HzPoint& p : glide)
            view.OnVoiceResult(Voice(p));
        SendChartMouse(chart, QEvent::MouseMove, QPoint(20, 20), Qt::LeftButton);   // a drag begun elsewhere
        view.OnVoiceResult(Voice(glide.back(), 5));   // the voice stops; no marker covers the line

        QCOMPARE(drawings.LiveItems().size(), size_t(1));
        QCOMPARE(AppUndoStack().Count(), 1);
        const StrokeItem* stroke = VoiceStroke(drawings, 0);
        QVERIFY(stroke);
        QCOMPARE(stroke->Points(), glide);
        QVERIFY(stroke->IsFinished());
        const auto middle = [&](int k) {
            const HzPoint a = view.HzToPixel(glide[k]);
            const HzPoint b = view.HzToPixel(glide[k + 1]);
            return QPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
        };
        QImage client = ShownClient(chart);
        for (int k : {0, 13, 25})
            QVERIFY2(RedAt(client, middle(k)), qPrintable(QString("segment %1").arg(k)));

        // Four more items bake it into the front bitmap and the saved pictures.
        for (int i = 0; i < 4; ++i)
            DrawStroke(chart, QPoint(10, 200 - 5 * i), QPoint(40, 200 - 5 * i));
        QCOMPARE(drawings.BakedItems().size(), size_t(1));
        client = view.Canvas().FrontBitmap().copy(1, 1, view.CanvasSize().width() - 2, view.CanvasSize().height() - 2);
        QVERIFY(RedAt(client, middle(13)));
        QTemporaryDir dir;
        view.SaveDrawingsAs(dir.filePath("drawings.png"));
        QVERIFY(RedAt(QImage(dir.filePath("drawings.png")).copy(1, 1, 400, 300), middle(13)));

        // One undo step past the four strokes takes the whole glide.
        for (int i = 0; i < 5; ++i)
            AppUndoStack().UndoLast();
        QVERIFY(AppUndoStack().IsEmpty());
        QVERIFY(drawings.BakedItems().empty() && drawings.LiveItems().empty());
        QVERIFY(!RedAt(ShownClient(chart), middle(13)));
    }

    // What ends a glide: the voice stopping, "+" going off, a clear. A glide of one result is
    // the voice's cross.
    void whatEndsAGlide()
    {
        ChartView view(nullptr, QRect(0, 0, 445, 345));
        view.show();
        const DrawingLayer& drawings = view.Canvas().Drawings();
        Settings().VoiceDraw = true;
        Settings().VoiceDrawAs = VoiceDrawing::Line;
        const HzPoint a{2000, 400}, b{1800, 450}, c{1200, 600};

        view.OnVoiceResult(Voice(a));
        view.OnVoiceResult(Voice(b));
        view.OnVoiceResult(Voice(b, 19));   // stopped
        view.OnVoiceResult(Voice(c));
        view.OnVoiceResult(Voice(a, 0));
        QCOMPARE(drawings.LiveItems().size(), size_t(2));
        QCOMPARE(AppUndoStack().Count(), 2);
        QCOMPARE(VoiceStroke(drawings, 0)->Points(), (std::vector<HzPoint>{a, b}));
        QCOMPARE(VoiceStroke(drawings, 1)->Points(), (std::vector<HzPoint>{c}));
        // The lone result is a cross 7 pixels each way, as the voice's marks are.
        const HzPoint px = view.HzToPixel(c);
        const QImage client = ShownClient(view.ChartWidget());
        const QPoint centre(px.x, px.y);
        for (QPoint arm : {QPoint(3, 0), QPoint(-3, 0), QPoint(0, 3), QPoint(0, -3)})
            QVERIFY(RedAt(client, centre + arm));
        QVERIFY(!RedAt(client, centre + QPoint(3, 3)));

        view.OnVoiceResult(Voice(a));
        view.EndVoiceGlide();   // "+" pressed
        view.OnVoiceResult(Voice(b));
        QCOMPARE(drawings.LiveItems().size(), size_t(4));

        view.ClearAllDrawings();
        view.OnVoiceResult(Voice(c));
        QCOMPARE(drawings.LiveItems().size(), size_t(1));
        QCOMPARE(VoiceStroke(drawings, 0)->Points(), (std::vector<HzPoint>{c}));
        // An undo in the middle of a glide: the voice goes on in a glide of its own.
        AppUndoStack().UndoLast();
        view.OnVoiceResult(Voice(a));
        QCOMPARE(drawings.LiveItems().size(), size_t(1));
        QCOMPARE(VoiceStroke(drawings, 0)->Points(), (std::vector<HzPoint>{a}));
    }

    void theUndoStackOutlivesTheChart()
    {
        {
            ChartView view(nullptr, QRect(0, 0, 445, 345));
            DrawStroke(view.ChartWidget(), QPoint(10, 10), QPoint(50, 50));
            view.ClearAllDrawings();
        }
        while (!AppUndoStack().IsEmpty())
            AppUndoStack().UndoLast();
    }
};

QTEST_MAIN(ChartDrawingTest)
#include "chart_drawing_test.moc"
