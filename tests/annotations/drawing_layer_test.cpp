#include "analysis/VoiceResult.h"
#include "annotations/DrawingLayer.h"
#include "app/ChartFailures.h"
#include "support/RecordingPresenter.h"
#include "annotations/UndoStack.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int W = 200;
constexpr int H = 100;
// 10 Hz per pixel across, 5 Hz per pixel down: pixel <-> hertz conversions are exact.
constexpr Rect Area{2500, 200, 500, 700};
// Colour has red in its low byte and blue in its high one, the reverse of QRgb, so pixels are
// compared through Rgb() and not with the raw value.
constexpr Colour Red = 0x0000FF;
constexpr Colour Blue = 0xFF0000;
const QRgb PictureGrey = qRgb(200, 200, 200);

QRgb Rgb(Colour c)
{
    return qRgb(ColourRed(c), ColourGreen(c), ColourBlue(c));
}

// Stands in for the chart's canvas: a grey picture bitmap and the front bitmap rebuilt from
// it, with the baked items over it, as the real canvas does.
struct Canvas {
    // The callbacks capture this, so a Canvas must stay at one address; the fixture keeps it on
    // the heap. The pointer to front stays valid across a refresh, because RefreshFront assigns to
    // the same member.
    explicit Canvas(UndoStack& stack) : layer(stack)
    {
        picture = QImage(W, H, QImage::Format_RGB32);
        picture.fill(PictureGrey);
        front = picture.copy();
        layer.SetCanvasSize(W, H);
        layer.SetCanvas([this] { return &front; }, [this] { return RefreshFront(); });
        layer.SetRepaintRequest([this] { ++repaints; });
        layer.SetFailureHandler(ShowChartFailure);   // as the shell does through the chart
    }

    // What the chart window shows: the front bitmap at the one-pixel inset, then the live items.
    QImage Window() const
    {
        // Because of the inset, front pixel (11, 31) is window pixel (10, 30). Tests use the first
        // pair for baked items and the second for what is shown.
        QImage window = front.copy(1, 1, W - 2, H - 2);
        QPainter painter(&window);
        layer.PaintLiveItems(painter);
        return window;
    }

    bool RefreshFront()
    {
        ++refreshes;
        front = picture.copy();
        QPainter painter(&front);
        layer.PaintBakedItems(painter);
        // The bitmap is rebuilt even when a failure is simulated; only the answer changes.
        return !failRefresh;
    }

    // A click without movement, in the drawing colour.
    void Stroke(int x, int y)
    {
        // QVERIFY returns from this helper alone: the test is marked as failed, but the calling
        // function runs on.
        QVERIFY(layer.AddDrawingItem(Settings().DrawColour, x, y, false));
        layer.FinishCurrentStroke();
    }

    QImage picture;
    QImage front;
    DrawingLayer layer;
    // These count what the layer asked for. A repaint request draws nothing here; the picture is
    // made when a test calls Window().
    int refreshes = 0;
    int repaints = 0;
    bool failRefresh = false;
};

// Gives null for marks and texts. The list keeps ownership, so the pointer must not be used after
// the item is removed.
const StrokeItem* AsStroke(const std::unique_ptr<DrawingItem>& item)
{
    return dynamic_cast<const StrokeItem*>(item.get());
}

// The second candidate is confident and lies elsewhere, so a layer that looked past the first one
// would add a mark when it should not, or put it in the wrong place.
VoiceResult ResultWith(int confidence, HzPoint point)
{
    VoiceResult r;
    r.candidates[0] = FormantCandidate{point, confidence};
    r.candidates[1] = FormantCandidate{HzPoint{900, 300}, 90};
    return r;
}

} // namespace

class DrawingLayerTest : public QObject {
    Q_OBJECT

private:
    AppSettings saved;
    UndoStack* stack = nullptr;
    Canvas* canvas = nullptr;

private slots:
    // Qt Test runs this before each test function and each data row, and cleanup() after it, also
    // when a check failed. Each run thus has an empty stack and a fresh layer.
    void init()
    {
        saved = Settings();
        Settings().ViewArea = Area;
        Settings().DrawColour = Red;
        Settings().DrawShow = true;
        Settings().DrawEnabled = true;
        stack = new UndoStack;
        canvas = new Canvas(*stack);
    }

    void cleanup()
    {
        // The canvas goes first, because its layer was built on the stack. It may be null if a
        // test stopped after deleting it.
        delete canvas;
        delete stack;
        Settings() = saved;
    }

    void itemsDrawAtTheirFrequenciesWithTheOffset()
    {
        Canvas& c = *canvas;
        c.Stroke(50, 40);
        const StrokeItem* stroke = AsStroke(c.layer.LiveItems().back());
        QVERIFY(stroke);
        // x: 2500 - 50 * 10 = 2000 Hz; y: 200 + 40 * 5 = 400 Hz.
        QCOMPARE(stroke->Points().front(), (HzPoint{2000, 400}));

        QImage a(W, H, QImage::Format_RGB32);
        a.fill(Qt::white);
        QImage b = a.copy();
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&a);
            c.layer.LiveItems().back()->Draw(p, 0, 0);
        }
        {
            QPainter p(&b);
            c.layer.LiveItems().back()->Draw(p, 1, 1);
        }
        // A click without movement is one pixel; the offset moves it by one in each direction.
        QCOMPARE(a.pixel(50, 40), Rgb(Red));
        QCOMPARE(b.pixel(51, 41), Rgb(Red));
        QCOMPARE(b.pixel(50, 40), qRgb(255, 255, 255));

        // A new view area moves the item with its frequencies.
        Settings().ViewArea = Rect{3000, 0, 1000, 1000};
        QImage moved(W, H, QImage::Format_RGB32);
        moved.fill(Qt::white);
        {
            QPainter p(&moved);
            c.layer.LiveItems().back()->Draw(p, 0, 0);
        }
        // The new area is 10 Hz per pixel both ways: (3000 - 2000) / 10 = 100 and 400 / 10 = 40.
        // The row happens to stay the same, so the move shows in x alone.
        QCOMPARE(moved.pixel(100, 40), Rgb(Red));
        QCOMPARE(moved.pixel(50, 40), qRgb(255, 255, 255));
    }

    void markAndTextShapes()
    {
        Canvas& c = *canvas;
        // With the mark flag set the coordinates are hertz, while the text below is placed in
        // pixels.
        QVERIFY(c.layer.AddDrawingItem(Blue, 1500, 450, true));      // pixel (100, 50)
        QVERIFY(c.layer.AddDrawingItem(Red, 40, 80, false, QStringLiteral("HIH")));
        QImage image(W, H, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            c.layer.PaintLiveItems(p);
        }
        for (QPoint arm : {QPoint(98, 50), QPoint(102, 50), QPoint(100, 48), QPoint(100, 52)})
            QCOMPARE(image.pixel(arm), Rgb(Blue));
        QCOMPARE(image.pixel(105, 50), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(100, 55), qRgb(255, 255, 255));

        // The text: centred on x = 40, standing on the baseline y = 80.
        int left = W, right = -1, bottom = -1;
        // Finds the box around all non-white pixels. The scan stops at x = 90 to keep clear of the
        // cross at x = 100; if nothing was drawn, right stays -1 and the next check says so.
        for (int y = 60; y < H; ++y)
            for (int x = 0; x < 90; ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        QVERIFY2(right > left, "the text drew nothing");
        QVERIFY(std::abs((left + right) / 2 - 40) <= 2);
        QVERIFY(bottom <= 80 && bottom >= 78);
    }

    void fifthItemBakesTheFirstWithoutARefresh()
    {
        Canvas& c = *canvas;
        for (int i = 0; i < 5; ++i)
            c.Stroke(10 + 20 * i, 30);
        QCOMPARE(c.layer.LiveItems().size(), size_t(4));
        QCOMPARE(c.layer.BakedItems().size(), size_t(1));
        // The oldest item is the one baked: pixel (10, 30) is 2500 - 100 = 2400 Hz and 200 + 150 =
        // 350 Hz.
        QCOMPARE(AsStroke(c.layer.BakedItems()[0])->Points().front(), (HzPoint{2400, 350}));
        // The item is painted straight onto the existing front bitmap, so adding items does not
        // cost a rebuild.
        QCOMPARE(c.refreshes, 0);
        QCOMPARE(c.front.pixel(11, 31), Rgb(Red));   // the first, baked into the front bitmap
        QCOMPARE(c.front.pixel(31, 31), PictureGrey);   // the second, still live
        const QImage window = c.Window();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(window.pixel(10 + 20 * i, 30), Rgb(Red));
    }

    void undoOfLiveAndOfBakedItems()
    {
        Canvas& c = *canvas;
        for (int i = 0; i < 5; ++i)
            c.Stroke(10 + 20 * i, 30);
        for (int i = 0; i < 4; ++i)
            stack->UndoLast();
        // Live items go without rebuilding the front bitmap.
        QCOMPARE(c.refreshes, 0);
        // Four undo steps, four requests: adding the five strokes asked for none.
        QCOMPARE(c.repaints, 4);
        QVERIFY(c.layer.LiveItems().empty());
        QCOMPARE(c.front.pixel(11, 31), Rgb(Red));
        // The fifth step reaches the baked stroke. Its pixels are part of the front bitmap, so
        // they can go only by rebuilding that from the picture.
        stack->UndoLast();
        QCOMPARE(c.refreshes, 1);
        QVERIFY(c.layer.BakedItems().empty());
        QCOMPARE(c.front.pixel(11, 31), PictureGrey);
        QVERIFY(stack->IsEmpty());
    }

    void clearAllThenUndoBringsEverythingBackBaked()
    {
        Canvas& c = *canvas;
        for (int i = 0; i < 6; ++i)
            c.Stroke(10 + 20 * i, 30);
        QVERIFY(c.layer.ClearAll());
        QVERIFY(c.layer.LiveItems().empty() && c.layer.BakedItems().empty());
        QCOMPARE(c.Window().pixel(10, 30), PictureGrey);
        stack->UndoLast();
        QVERIFY(c.layer.LiveItems().empty());
        // All six return as baked items, including the four that were live before the clear.
        QCOMPARE(c.layer.BakedItems().size(), size_t(6));
        for (int i = 0; i < 6; ++i) {
            // The order is kept, oldest first: stroke i was at x = 10 + 20 * i, which is 2400 -
            // 200 * i Hz.
            QCOMPARE(AsStroke(c.layer.BakedItems()[i])->Points().front().x, 2400 - 200 * i);
            QCOMPARE(c.front.pixel(11 + 20 * i, 31), Rgb(Red));
        }
    }

    void clearColourMovesOnlyThatColour()
    {
        Canvas& c = *canvas;
        const Colour colours[] = {Red, Blue, Red, Blue, Red, Blue};
        // After six strokes the first two are baked and the last four live, so there are red items
        // in both lists for ClearColour to find.
        for (int i = 0; i < 6; ++i) {
            Settings().DrawColour = colours[i];
            c.Stroke(10 + 20 * i, 30);
        }
        QVERIFY(c.layer.ClearColour(Red));
        QCOMPARE(c.layer.BakedItems().size() + c.layer.LiveItems().size(), size_t(3));
        for (const auto* list : {&c.layer.BakedItems(), &c.layer.LiveItems()})
            for (const auto& item : *list)
                QCOMPARE(item->ItemColour(), Blue);
        stack->UndoLast();
        QCOMPARE(c.layer.BakedItems().size() + c.layer.LiveItems().size(), size_t(6));

        // No item of the colour: still an entry, and undoing it changes nothing.
        const int entries = stack->Count();
        const QImage before = c.Window();
        QVERIFY(c.layer.ClearColour(0x00FF00));
        QCOMPARE(stack->Count(), entries + 1);
        stack->UndoLast();
        QCOMPARE(c.Window(), before);
    }

    void twentyAdditionsLeaveNineteenUndoable()
    {
        Canvas& c = *canvas;
        for (int i = 0; i < 20; ++i)
            c.Stroke(5 + 9 * i, 30);
        // The stack holds nineteen entries; the twentieth addition pushes out the oldest entry but
        // leaves its item in the drawing.
        QCOMPARE(stack->Count(), 19);
        while (!stack->IsEmpty())
            stack->UndoLast();
        QCOMPARE(c.layer.BakedItems().size() + c.layer.LiveItems().size(), size_t(1));
        // The survivor is the first stroke, at x = 5, by now baked and so found at 6 in the front
        // bitmap.
        QCOMPARE(c.front.pixel(6, 31), Rgb(Red));
    }

    void fourthClearLosesTheOldestClearForGood()
    {
        Canvas& c = *canvas;
        for (int round = 0; round < 4; ++round) {
            c.Stroke(10 + 20 * round, 30);
            QVERIFY(c.layer.ClearAll());
        }
        // Four strokes and four clears are far from filling the stack, so it is the separate limit
        // of three heavy entries that drops the first clear.
        QCOMPARE(stack->HeavyCount(), 3);
        while (!stack->IsEmpty())
            stack->UndoLast();
        // The first stroke went with the first clear; the others came back and were undone.
        QVERIFY(c.layer.BakedItems().empty() && c.layer.LiveItems().empty());
        QCOMPARE(c.front.pixel(11, 31), PictureGrey);
    }

    void hiddenDrawingsAreNotPaintedAndComeBackWhenShown()
    {
        Canvas& c = *canvas;
        for (int i = 0; i < 5; ++i)
            c.Stroke(10 + 20 * i, 30);
        // The setting alone does not change the front bitmap; baked pixels stay in it until the
        // next refresh.
        Settings().DrawShow = false;
        QVERIFY(c.RefreshFront());   // the chart rebuilds the front when "Show" changes
        QImage window = c.Window();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(window.pixel(10 + 20 * i, 30), PictureGrey);
        // An item baked while hidden is not painted either.
        c.Stroke(10, 70);
        // The sixth stroke moved the second one, at (30, 30), from the live list to the baked one.
        QCOMPARE(c.front.pixel(31, 31), PictureGrey);

        Settings().DrawShow = true;
        QVERIFY(c.RefreshFront());
        window = c.Window();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(window.pixel(10 + 20 * i, 30), Rgb(Red));
        QCOMPARE(window.pixel(10, 70), Rgb(Red));

        // While one layer is shown alone (the rescale wizard), no drawing is.
        c.layer.SetAllLayersShown(false);
        // DrawShow is still on, so the layer's own switch does the hiding. The two pixels below
        // cover both lists: (10, 30) is baked and (10, 70) is live.
        QVERIFY(c.RefreshFront());
        QCOMPARE(c.Window().pixel(10, 30), PictureGrey);
        QCOMPARE(c.Window().pixel(10, 70), PictureGrey);
    }

    // Rows on both sides of the threshold of 20, and both ends of the confidence range.
    void voiceMarks_data()
    {
        QTest::addColumn<int>("confidence");
        QTest::addColumn<int>("marks");
        QTest::newRow("19 adds nothing") << 19 << 0;
        QTest::newRow("20 adds a cross") << 20 << 1;
        QTest::newRow("0 adds nothing") << 0 << 0;
        QTest::newRow("100 adds a cross") << 100 << 1;
    }

    void voiceMarks()
    {
        QFETCH(int, confidence);
        QFETCH(int, marks);
        Canvas& c = *canvas;
        Settings().DrawColour = Blue;
        // The result tells whether a mark was added, and an added mark has exactly one undo entry.
        QCOMPARE(c.layer.MarkCurrentVoice(ResultWith(confidence, HzPoint{1500, 450})), marks == 1);
        QCOMPARE(int(c.layer.LiveItems().size()), marks);
        QCOMPARE(stack->Count(), marks);
        if (marks) {
            const auto* mark = dynamic_cast<const VoiceMarkItem*>(c.layer.LiveItems().back().get());
            QVERIFY(mark);
            QCOMPARE(mark->Position(), (HzPoint{1500, 450}));   // in hertz, not converted
            QCOMPARE(mark->ItemColour(), Blue);
        }
    }

    void strokeWithoutReleaseGoesOn()
    {
        Canvas& c = *canvas;
        QVERIFY(c.layer.AddDrawingItem(Red, 10, 10, false));
        QVERIFY(c.layer.ExtendCurrentStroke(20, 10));
        // The button came up outside the chart: no release reached it. Back over the chart,
        // with the button down again, the same stroke grows.
        QVERIFY(c.layer.ExtendCurrentStroke(60, 50));
        QCOMPARE(c.layer.LiveItems().size(), size_t(1));
        QCOMPARE(AsStroke(c.layer.LiveItems().back())->Points().size(), size_t(3));
        c.layer.FinishCurrentStroke();
        QVERIFY(!c.layer.ExtendCurrentStroke(70, 50));
        // The three points are (10, 10), (20, 10) and (60, 50); the refused one is not stored.
        // Pixel (40, 30), checked next, is the midpoint of the last segment.
        QCOMPARE(AsStroke(c.layer.LiveItems().back())->Points().size(), size_t(3));
        // Joined by a straight segment.
        QCOMPARE(c.Window().pixel(40, 30), Rgb(Red));
    }

    void dragAfterMarkOrTextAddsNothing_data()
    {
        QTest::addColumn<bool>("mark");
        QTest::newRow("voice mark") << true;
        QTest::newRow("text") << false;
    }

    void dragAfterMarkOrTextAddsNothing()
    {
        QFETCH(bool, mark);
        Canvas& c = *canvas;
        QVERIFY(c.layer.AddDrawingItem(Red, 10, 10, false));   // an open stroke under the new item
        if (mark)
            QVERIFY(c.layer.MarkCurrentVoice(ResultWith(50, HzPoint{1500, 450})));
        else
            QVERIFY(c.layer.AddDrawingItem(Red, 30, 30, false, QStringLiteral("a")));
        // Only the newest item can grow. The open stroke below it is no longer the current one, so
        // the drag is refused and the stroke keeps its single point.
        QVERIFY(!c.layer.ExtendCurrentStroke(40, 40));
        QCOMPARE(AsStroke(c.layer.LiveItems().front())->Points().size(), size_t(1));
        QCOMPARE(stack->Count(), 2);
    }

    void markWithTextIsAnInternalError()
    {
        // Must exist before the call that fails: it installs itself as the presenter and removes
        // itself at the end of the test.
        RecordingPresenter boxes;
        // The refused call leaves neither an item nor an undo entry behind.
        QVERIFY(!canvas->layer.AddDrawingItem(Red, 1, 1, true, QStringLiteral("x")));
        QVERIFY(canvas->layer.LiveItems().empty());
        QVERIFY(stack->IsEmpty());
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QVERIFY(boxes.boxes[0].text.startsWith(QStringLiteral("Internal error #03 occurred.")));
    }

    void failedRefreshIsReportedAndKeepsTheLists()
    {
        RecordingPresenter boxes;
        Canvas& c = *canvas;
        for (int i = 0; i < 6; ++i)
            c.Stroke(10 + 20 * i, 30);
        // Set only after the strokes, so the failure hits the clear and the undo.
        c.failRefresh = true;
        QVERIFY(!c.layer.ClearAll());            // the chart reports this one
        // The lists change although the refresh failed, which keeps them in step with the undo
        // entry.
        QVERIFY(c.layer.BakedItems().empty());
        stack->UndoLast();                       // nobody else would report this one
        QCOMPARE(c.layer.BakedItems().size(), size_t(6));
        // One box for two failed refreshes: ClearAll reports through its return value, and undo,
        // which has no caller to tell, through the failure handler.
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Graphical operation failed"));
    }

    void undoAfterTheLayerIsGoneIsHarmless()
    {
        for (int i = 0; i < 6; ++i)
            canvas->Stroke(10 + 20 * i, 30);
        QVERIFY(canvas->layer.ClearColour(Red));
        // The stack still holds the six additions and the clear, all made by the layer that is
        // deleted here.
        delete canvas;
        canvas = nullptr;
        // There is nothing to compare in this loop: it shows that the entries can run without
        // their layer and that the stack empties.
        while (!stack->IsEmpty())
            stack->UndoLast();
        canvas = new Canvas(*stack);
    }

    void savedPictures_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("name");
        QTest::newRow("shown, bitmap") << true << "out.bmp";
        QTest::newRow("hidden, bitmap") << false << "out.bmp";
        QTest::newRow("shown, png") << true << "out.png";
    }

    void savedPictures()
    {
        QFETCH(bool, shown);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString drawings = dir.filePath("d-" + name);
        const QString combined = dir.filePath("c-" + name);
        Canvas& c = *canvas;

        // With no items the saved picture is plain white at full canvas size. The same file is
        // written again further down.
        QVERIFY(c.layer.SaveDrawings(drawings));
        QImage empty(drawings);
        QCOMPARE(empty.size(), QSize(W, H));
        QCOMPARE(empty.convertToFormat(QImage::Format_RGB32).pixel(0, 0), qRgb(255, 255, 255));

        for (int i = 0; i < 5; ++i)
            c.Stroke(10 + 20 * i, 30);
        Settings().DrawShow = shown;
        QVERIFY(c.RefreshFront());   // the chart rebuilds the front when "Show" changes
        QVERIFY(c.layer.SaveDrawings(drawings));
        QVERIFY(c.layer.SaveCombinedPicture(combined));
        // Bitmap and PNG files may load in different pixel formats, so both are converted before
        // pixels are compared.
        const QImage d = QImage(drawings).convertToFormat(QImage::Format_RGB32);
        const QImage k = QImage(combined).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(d.size(), QSize(W, H));
        for (int i = 0; i < 5; ++i) {
            // Drawings alone contain every item, shown or not; the combined picture is what the
            // chart shows.
            QCOMPARE(d.pixel(11 + 20 * i, 31), Rgb(Red));
            // Of the five strokes one is baked and four are live, so the combined picture must
            // include both lists, with the same one-pixel inset as the front bitmap.
            QCOMPARE(k.pixel(11 + 20 * i, 31), shown ? Rgb(Red) : PictureGrey);
        }
        QCOMPARE(d.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(k.pixel(0, 0), PictureGrey);
    }
};

// Supplies main() with the application object that drawing text needs. The .moc file is included
// because the Q_OBJECT class is defined in this .cpp; its meta-object lets Qt Test find the slots
// and their _data partners by name.
QTEST_MAIN(DrawingLayerTest)
#include "drawing_layer_test.moc"
