// The chart view as a widget: layout, inset, pointer handling, modes, clicks and rulers,
// checked through the grabbed widgets and their state.
#include "messages/Messages.h"
#include "app/ChartFailures.h"
#include "chart/ChartView.h"
#include "chart/PitchKeyboard.h"
#include "chart/PixelChecks.h"
#include "chart/Ruler.h"
#include "settings/AppSettings.h"
#include "support/RecordingPresenter.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QPalette>
#include <QPointer>
#include <QtTest>

Q_DECLARE_METATYPE(Rect)
Q_DECLARE_METATYPE(HzPoint)

namespace {

// A dialog's stand-in: records what the chart holds for it, as a dialog listens.
class RecordingTarget : public QObject {
public:
    explicit RecordingTarget(ChartView* view)
    {
        connect(view, &ChartView::heldClick, this, [this](QObject* holder, QPoint client) {
            if (holder == this)
                clicks << client;
        });
        connect(view, &ChartView::heldRelease, this, [this](QObject* holder, QPoint client) {
            if (holder == this)
                releases << client;
        });
    }
    QList<QPoint> clicks;
    QList<QPoint> releases;
};

void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Move(QWidget* w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    Send(w, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

void Click(QWidget* w, QPoint pos)
{
    Send(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

void Leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

bool Uniform(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// The layout rectangle that gives the 600 x 550 canvas of the worked examples.
const QRect Layout(0, 0, 645, 595);

} // namespace

class ChartViewTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void constructionAndLayout();
    void insetOfTheClientArea();
    void markerFollowsResults();
    void pointerLeaveAndEdge();
    void frozenIgnoresThePointer();
    void clicksGoToTheTarget();
    void deletedTargetIsNone();
    void modeConflictReportsAndStillSwitches();
    void resizeAndHitRulers();
    void rulerBitmaps();
    void leftRulerLabelsAreWhole_data();
    void leftRulerLabelsAreWhole();
    void labelsAtTheRulersEndsAreWhole_data();
    void labelsAtTheRulersEndsAreWhole();
    void axisTitles_data();
    void axisTitles();
    void edgeArrowTooltip_data();
    void edgeArrowTooltip();
    void voiceReadoutIsToldToScreenReaders();
    void keyboardShowsThePitch();
    void mouseDrawing_data();
    void mouseDrawing();
    void voiceDrawingThreshold_data();
    void voiceDrawingThreshold();

private:
    RecordingPresenter presenter;
    QWidget* window = nullptr;
    ChartView* view = nullptr;
};

void ChartViewTest::init()
{
    Settings() = AppSettings();
    Settings().ViewArea = DefaultViewArea;
    Settings().ShowPicture.fill(false);   // a white canvas
    presenter.boxes.clear();
    SetMessagePresenter(&presenter);
    window = new QWidget;
    window->resize(700, 650);
    view = new ChartView(window, Layout);
    view->SetFailureHandler(ShowChartFailure);   // as the shell does
    window->show();
}

void ChartViewTest::cleanup()
{
    delete window;
    window = nullptr;
    view = nullptr;
    SetMessagePresenter(nullptr);
}

void ChartViewTest::constructionAndLayout()
{
    VoiceResult initial;
    initial.pitchHz = 132;
    QCOMPARE(view->Result(), initial);
    QCOMPARE(view->Mode(), ChartMode::Normal);
    QCOMPARE(view->MouseX(), -1);
    QVERIFY(!view->Frozen() && !view->PlacingText() && !view->AxesBlank());
    QCOMPARE(view->CanvasSize(), QSize(600, 550));
    QCOMPARE(view->ChartWidget()->geometry(), QRect(45, 0, 600, 550));
    QCOMPARE(view->BottomRuler()->geometry(), QRect(45, 551, 600, 44));
    QCOMPARE(view->LeftRuler()->geometry(), QRect(0, 0, 44, 550));
    // (w - 110, 42) in client coordinates is one pixel further in the chart widget.
    QCOMPARE(view->KeyboardWidget()->geometry(), QRect(491, 43, 96, 18));
    QVERIFY(view->KeyboardWidget()->isVisible());

    Settings().ShowPitch = false;
    view->PlaceKeyboard();
    QVERIFY(!view->KeyboardWidget()->isVisible());
}

void ChartViewTest::insetOfTheClientArea()
{
    QWidget* chart = view->ChartWidget();
    Move(chart, QPoint(1, 1));
    QCOMPARE(view->MouseX(), 0);
    QCOMPARE(view->MouseY(), 0);

    Move(chart, QPoint(101, 81));
    QCOMPARE(view->MouseX(), 100);
    QCOMPARE(view->MouseY(), 80);
    const QImage image = chart->grab().toImage();
    // Client column 100 is widget column 101.
    QCOMPARE(image.pixelColor(101, 300), OverlayColours::Crosshair);
    QCOMPARE(image.pixelColor(100, 300), QColor(Qt::white));
    QCOMPARE(image.pixelColor(300, 81), OverlayColours::Crosshair);
    QCOMPARE(image.pixelColor(300, 80), QColor(Qt::white));
}

void ChartViewTest::markerFollowsResults()
{
    VoiceResult r{200, 90, 40, {{{1600, 475}, 90}, {}, {}}};
    view->OnVoiceResult(r);
    QCOMPARE(view->Result(), r);
    QImage image = view->ChartWidget()->grab().toImage();
    // HzToPixel gives (300, 275) in client coordinates: widget (301, 276).
    QVERIFY(HasColour(image, QRect(300, 268, 3, 4), OverlayColours::Voice));
    QVERIFY(!HasColour(image, QRect(320, 260, 40, 40), OverlayColours::Voice));

    // Far left of the view area: clamped to the left edge, client x = 1.
    r.candidates[0].point = {2600, 475};
    view->OnVoiceResult(r);
    image = view->ChartWidget()->grab().toImage();
    QVERIFY(HasColour(image, QRect(1, 274, 3, 4), OverlayColours::Voice));
    QVERIFY(!HasColour(image, QRect(280, 250, 40, 50), OverlayColours::Voice));
}

void ChartViewTest::pointerLeaveAndEdge()
{
    QWidget* chart = view->ChartWidget();
    Move(chart, QPoint(50, 50));
    QCOMPARE(view->MouseX(), 49);
    Leave(chart);
    QCOMPARE(view->MouseX(), -1);
    QVERIFY(!HasColour(chart->grab().toImage(), QRect(1, 1, 598, 548), OverlayColours::Crosshair));

    // The sunken edge is not client area.
    Move(chart, QPoint(50, 50));
    Move(chart, QPoint(0, 50));
    QCOMPARE(view->MouseX(), -1);
}

void ChartViewTest::frozenIgnoresThePointer()
{
    QWidget* chart = view->ChartWidget();
    Move(chart, QPoint(50, 60));
    view->SetFrozen(true);
    Move(chart, QPoint(200, 200));
    Leave(chart);
    QCOMPARE(view->MouseX(), 49);
    QCOMPARE(view->MouseY(), 59);
    view->SetFrozen(false);
    QCOMPARE(view->MouseX(), -1);
}

void ChartViewTest::clicksGoToTheTarget()
{
    RecordingTarget target(view);
    Settings().ShowPicture[BuiltinFrenchSpeak] = true;   // the wizard works on a shown picture
    view->BeginRescale(false, BuiltinFrenchSpeak, &target);
    QCOMPARE(view->Mode(), ChartMode::PickX);
    QVERIFY(view->AxesBlank());
    QVERIFY(!view->KeyboardWidget()->isVisible());
    QVERIFY(Uniform(view->BottomRuler()->Bitmap()));
    QVERIFY(Uniform(view->LeftRuler()->Bitmap()));
    QCOMPARE(view->Canvas().SoloLayer(), int(BuiltinFrenchSpeak));

    view->SetFrozen(true);   // frozen still lends the clicks
    Click(view->ChartWidget(), QPoint(51, 61));
    QCOMPARE(target.clicks, QList<QPoint>{QPoint(50, 60)});
    QCOMPARE(target.releases, QList<QPoint>{QPoint(50, 60)});
    view->SetFrozen(false);

    view->EndPlacement();
    QCOMPARE(view->Mode(), ChartMode::Normal);
    QVERIFY(!view->AxesBlank());
    QVERIFY(view->ClickTarget() == nullptr);
    QCOMPARE(view->Canvas().SoloLayer(), -1);
    QVERIFY(view->KeyboardWidget()->isVisible());
    QVERIFY(!Uniform(view->BottomRuler()->Bitmap()));
    Click(view->ChartWidget(), QPoint(20, 20));
    QCOMPARE(target.clicks.size(), 1);
    QVERIFY2(presenter.boxes.empty(), qPrintable(presenter.Listing()));
}

void ChartViewTest::deletedTargetIsNone()
{
    auto* target = new RecordingTarget(view);
    view->BeginTextPlacement(target);
    QVERIFY(view->PlacingText());
    QCOMPARE(view->Mode(), ChartMode::Normal);
    delete target;
    QVERIFY(view->ClickTarget() == nullptr);
    Move(view->ChartWidget(), QPoint(30, 30));
    Click(view->ChartWidget(), QPoint(30, 30));   // falls through to drawing, no crash
    view->EndPlacement();
    QVERIFY(!view->PlacingText());
}

void ChartViewTest::modeConflictReportsAndStillSwitches()
{
    RecordingTarget a(view), b(view);
    Settings().ShowPicture[BuiltinFrenchSpeak] = true;
    view->BeginTextPlacement(&a);
    view->BeginRescale(true, BuiltinFrenchSpeak, &b);
    QCOMPARE(view->Mode(), ChartMode::PickY);
    QCOMPARE(view->ClickTarget(), &b);
    QCOMPARE(presenter.boxes.size(), size_t(1));
    QVERIFY2(presenter.Listing().contains(QStringLiteral("Internal error #04 occurred.")), qPrintable(presenter.Listing()));

    view->BeginTextPlacement(&a);   // while picking an axis
    QCOMPARE(presenter.boxes.size(), size_t(2));
    QVERIFY(view->PlacingText());
    view->EndPlacement();
    QCOMPARE(view->Mode(), ChartMode::Normal);
}

void ChartViewTest::resizeAndHitRulers()
{
    window->resize(900, 800);
    view->Resize(QRect(10, 5, 845, 695));
    QCOMPARE(view->geometry(), QRect(10, 5, 845, 695));
    QCOMPARE(view->CanvasSize(), QSize(800, 650));
    QCOMPARE(view->Canvas().FrontBitmap().size(), QSize(800, 650));
    QCOMPARE(view->ChartWidget()->size(), QSize(800, 650));
    QCOMPARE(view->KeyboardWidget()->pos(), QPoint(691, 43));
    QCOMPARE(view->BottomRuler()->geometry(), QRect(45, 651, 800, 44));
    QCOMPARE(view->BottomRuler()->Bitmap().size(), QSize(796, 40));

    auto centre = [](QWidget* w) { return w->mapToGlobal(w->rect().center()); };
    const QPoint bottom = centre(view->BottomRuler());
    const QPoint left = centre(view->LeftRuler());
    const QPoint chart = centre(view->ChartWidget());
    QVERIFY(view->HitRulers(bottom.x(), bottom.y()));
    QVERIFY(view->HitRulers(left.x(), left.y()));
    QVERIFY(!view->HitRulers(chart.x(), chart.y()));
    // The empty corner under the left ruler belongs to neither.
    const QPoint corner = view->mapToGlobal(QPoint(20, 680));
    QVERIFY(!view->HitRulers(corner.x(), corner.y()));

    // Same size again: the composed bitmap is kept.
    const qint64 key = view->Canvas().FrontBitmap().cacheKey();
    view->Resize(QRect(10, 5, 845, 695));
    QCOMPARE(view->Canvas().FrontBitmap().cacheKey(), key);
}

void ChartViewTest::rulerBitmaps()
{
    const QColor text = view->palette().color(QPalette::ButtonText);
    const QColor face = view->palette().color(QPalette::Button);
    // Client 596 x 40 for a 600-pixel canvas: canvas x = client x + 2.
    const QImage bottom = view->BottomRuler()->Bitmap();
    QCOMPARE(bottom.size(), QSize(596, 40));
    auto column = [&](int x, int rows) {
        for (int y = 0; y < rows; ++y)
            if (bottom.pixelColor(x, y) != text)
                return false;
        return bottom.pixelColor(x, rows) == face;
    };
    QVERIFY(column(31, 12));   // 2400 at canvas 33, labelled
    QVERIFY(column(4, 6));     // 2480 at canvas 6
    QVERIFY(column(64, 10));   // 2300 at canvas 66
    QVERIFY(HasColour(bottom, QRect(20, 15, 24, 20), text));   // the label "2400" below its tick

    const QImage left = view->LeftRuler()->Bitmap();
    QCOMPARE(left.size(), QSize(40, 546));
    // 250 at canvas y 50 -> client y 48; 12 pixels leftwards from the right edge, the first
    // of them outside the bitmap.
    for (int x = 29; x < 40; ++x)
        QCOMPARE(left.pixelColor(x, 48), text);
    QCOMPARE(left.pixelColor(28, 48), face);
    QVERIFY(HasColour(left, QRect(0, 38, 25, 16), text));   // the label "250" left of its tick
}

void ChartViewTest::leftRulerLabelsAreWhole_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::newRow("F2 on the vertical axis") << 2500 << 700;
    QTest::newRow("F1 beyond 1000 Hz") << 200 << 1400;
    QTest::newRow("three digits") << 200 << 750;
}

// Every label of the left ruler is whole: its ink starts inside the bitmap (a clipped first
// digit leaves ink in column 0) and ends left of the ticks. Ink is any pixel well away from the
// face colour, as text is drawn smoothed.
void ChartViewTest::leftRulerLabelsAreWhole()
{
    QFETCH(int, top);
    QFETCH(int, bottom);
    const Rect view{2500, top, 700, bottom};
    const ScaleSpec scale = MakeYScale(view, 550);
    const QImage left = DrawRulerBitmap(QSize(40, 546), false, 550, top, bottom, scale, false, QPalette());
    const QColor face = QPalette().color(QPalette::Button);
    auto inked = [&](QRect area) {
        area &= left.rect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = left.pixelColor(x, y);
                if (std::abs(c.red() - face.red()) + std::abs(c.green() - face.green())
                        + std::abs(c.blue() - face.blue()) > 90)
                    return true;
            }
        }
        return false;
    };
    int labels = 0;
    for (const RulerTick& tick : RulerTicks(top, bottom, scale)) {
        if (!tick.labelled)
            continue;
        const int y = tick.position - 2;
        if (y < 10 || y > 536)
            continue;
        ++labels;
        const QByteArray hz = QByteArray::number(tick.hz);
        QVERIFY2(!inked(QRect(0, y - 12, 1, 20)), hz.constData());
        QVERIFY2(inked(QRect(1, y - 12, 40 - 14, 20)), hz.constData());
        // Nothing between the label and its tick: the label does not run into it.
        QVERIFY2(!inked(QRect(40 - 13, y - 12, 1, 10)), hz.constData());
    }
    QVERIFY(labels >= 2);
}

// A label on the tick at the very end of the bottom ruler (3000 Hz at the left edge, with the
// ranges for a woman's voice) moves inwards: its ink is as wide as the whole number, not half,
// and no wider: the next label does not run into it.
void ChartViewTest::labelsAtTheRulersEndsAreWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("600 pixels") << 600;
    QTest::newRow("555 pixels") << 555;
    QTest::newRow("450 pixels") << 450;
}

void ChartViewTest::labelsAtTheRulersEndsAreWhole()
{
    QFETCH(int, width);
    const Rect view{3000, 250, 700, 1000};
    const ScaleSpec scale = MakeXScale(view, width);
    const QImage bottom = DrawRulerBitmap(QSize(width, 44), true, width, view.left, view.right, scale, false, QPalette());
    const QColor face = QPalette().color(QPalette::Button);
    const auto columnInk = [&](int x) {
        for (int y = 14; y < 44; ++y) {
            const QColor c = bottom.pixelColor(x, y);
            if (std::abs(c.red() - face.red()) + std::abs(c.green() - face.green()) + std::abs(c.blue() - face.blue()) > 90)
                return true;
        }
        return false;
    };
    int from = -1, to = -1;
    for (int x = 0; x < 200; ++x) {
        if (!columnInk(x))
            continue;
        if (from < 0)
            from = x;
        else if (x - to > 5)
            break;
        to = x;
    }
    QVERIFY(from >= 0);
    const int whole = QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("3000"));
    QVERIFY2(to - from + 1 >= whole * 3 / 4 && to - from + 1 <= whole + 2,
             qPrintable(QStringLiteral("%1 of %2").arg(to - from + 1).arg(whole)));
}

void ChartViewTest::axisTitles_data()
{
    QTest::addColumn<Rect>("area");
    QTest::addColumn<QSize>("layout");
    QTest::addColumn<QString>("bottomTitle");
    QTest::newRow("F1 vertical") << DefaultViewArea << QSize(645, 595) << "F2 (Hz)";
    // Four-digit labels on the left ruler, in its smaller font.
    QTest::newRow("axes swapped") << Rect{200, 2500, 750, 700} << QSize(645, 595) << "F1 (Hz)";
    QTest::newRow("swapped, dense labels") << Rect{200, 3500, 1200, 500} << QSize(500, 420) << "F1 (Hz)";
    QTest::newRow("four digits below") << Rect{3900, 200, 1000, 1100} << QSize(700, 300) << "F2 (Hz)";
}

// Each ruler shows its axis' title where it covers no tick and no label: the ticks are those
// of the untitled ruler, and along the title's ink (what the titled ruler has beyond the
// untitled one) no label's ink stays, with a gap of two pixels.
void ChartViewTest::axisTitles()
{
    QFETCH(Rect, area);
    QFETCH(QSize, layout);
    QFETCH(QString, bottomTitle);
    Settings().ViewArea = area;
    view->Resize(QRect(QPoint(0, 0), layout));
    view->ApplyViewArea();
    QCOMPARE(HorizontalAxisTitle(area), bottomTitle);
    QCOMPARE(VerticalAxisTitle(area), bottomTitle == "F1 (Hz)" ? "F2 (Hz)" : "F1 (Hz)");

    const QColor face = view->palette().color(QPalette::Button);
    const auto ink = [&](const QImage& image, int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - face.red()) + std::abs(c.green() - face.green())
                   + std::abs(c.blue() - face.blue()) > 60;
    };
    for (const bool horizontal : {true, false}) {
        RulerWidget* ruler = horizontal ? view->BottomRuler() : view->LeftRuler();
        const QImage titled = ruler->Bitmap();
        const QImage plain = horizontal
            ? DrawRulerBitmap(ruler->ClientSize(), true, view->CanvasSize().width(), area.left, area.right,
                              view->Canvas().XScale(true), false, view->palette())
            : DrawRulerBitmap(ruler->ClientSize(), false, view->CanvasSize().height(), area.top, area.bottom,
                              view->Canvas().YScale(true), false, view->palette());
        QCOMPARE(titled.size(), plain.size());
        const int along = horizontal ? titled.width() : titled.height();
        const int across = horizontal ? titled.height() : titled.width();
        const auto pixel = [&](const QImage& image, int a, int c) {
            return horizontal ? image.pixel(a, c) : image.pixel(c, a);
        };
        const auto inked = [&](const QImage& image, int a, int c) {
            return horizontal ? ink(image, a, c) : ink(image, c, a);
        };
        // The ticks (the first 13 pixels from the chart) are untouched; the rest is the labels' band.
        const int bandFrom = horizontal ? 13 : 0, bandTo = horizontal ? across : across - 13;
        for (int a = 0; a < along; ++a)
            for (int c = 0; c < across; ++c)
                if (c < bandFrom || c >= bandTo)
                    QVERIFY(pixel(titled, a, c) == pixel(plain, a, c));
        const auto columnInk = [&](const QImage& image, int a) {
            for (int c = bandFrom; c < bandTo; ++c)
                if (inked(image, a, c))
                    return true;
            return false;
        };
        // The untitled ruler's labels as runs of ink along the ruler; a label is either kept
        // whole or left out.
        struct Run { int from, to; bool kept; };
        std::vector<Run> labels;
        for (int a = 0; a < along; ++a) {
            if (!columnInk(plain, a))
                continue;
            if (!labels.empty() && a - labels.back().to <= 5)
                labels.back().to = a;
            else
                labels.push_back({a, a, true});
        }
        for (Run& run : labels)
            for (int a = run.from; a <= run.to; ++a)
                for (int c = bandFrom; c < bandTo; ++c)
                    if (pixel(titled, a, c) != pixel(plain, a, c))
                        run.kept = false;
        int first = along, last = -1;
        for (int a = 0; a < along; ++a) {
            const bool inKept = std::any_of(labels.begin(), labels.end(),
                                            [&](const Run& r) { return r.kept && a >= r.from && a <= r.to; });
            if (!inKept && columnInk(titled, a)) {
                first = std::min(first, a);
                last = a;
            }
        }
        const QByteArray which = horizontal ? "bottom" : "left";
        // "Fn (Hz)" is several times as long as a digit is wide.
        QVERIFY2(last - first >= 25, which.constData());
        int dropped = 0;
        for (const Run& run : labels) {
            const QByteArray at = which + " label at " + QByteArray::number(run.from);
            if (run.kept)
                QVERIFY2(run.to < first - 2 || run.from > last + 2, at.constData());
            else
                ++dropped;
        }
        QVERIFY(dropped <= 1);
        QVERIFY(labels.size() - dropped >= 2);
    }
}

void ChartViewTest::edgeArrowTooltip_data()
{
    QTest::addColumn<Rect>("area");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<HzPoint>("at");   // chart hertz (horizontal, vertical)
    QTest::addColumn<QString>("tip");
    const QString i = "i: F2 2900 Hz, beyond the edge of this picture; the arrow points the way it lies";
    // French (hear) draws its /i/ (F1 250 Hz, F2 2900 Hz) at the picture's left edge, 2300 Hz.
    QTest::newRow("on the arrow") << DefaultViewArea << true << HzPoint{2280, 250} << i;
    QTest::newRow("ranges of a man's voice") << Rect{2600, 200, 600, 800} << true << HzPoint{2280, 250} << i;
    QTest::newRow("beside it") << DefaultViewArea << true << HzPoint{1500, 250} << "";
    QTest::newRow("picture hidden") << DefaultViewArea << false << HzPoint{2280, 250} << "";
}

// Over an edge arrow of a shown built-in picture the chart's tooltip tells what its number is,
// wherever the ranges put the picture.
void ChartViewTest::edgeArrowTooltip()
{
    QFETCH(Rect, area);
    QFETCH(bool, shown);
    QFETCH(HzPoint, at);
    QFETCH(QString, tip);
    Settings().ViewArea = area;
    Settings().ShowPicture[BuiltinFrenchHear] = shown;
    view->ApplyViewArea();
    const HzPoint p = view->HzToPixel(at);
    const QPoint client(p.x - 1, p.y - 1);
    QCOMPARE(view->EdgeArrowTip(client), tip);

    QWidget* chart = view->ChartWidget();
    QHelpEvent help(QEvent::ToolTip, client + QPoint(1, 1), chart->mapToGlobal(client + QPoint(1, 1)));
    QApplication::sendEvent(chart, &help);
    if (tip.isEmpty())
        QVERIFY(!QToolTip::isVisible() || QToolTip::text() != tip);
    else
        QTRY_COMPARE(QToolTip::text(), tip);
    QToolTip::hideText();
}

void ChartViewTest::voiceReadoutIsToldToScreenReaders()
{
    QCOMPARE(view->accessibleName(), QString("Vowel chart"));
    Settings().ShowPitch = true;
    view->OnVoiceResult(VoiceResult{220, 90, 60, {{{1600, 475}, 85}, {}, {}}});
    QCOMPARE(view->accessibleDescription(), QString("Voice at (1600, 475) Hz [85% confidence], pitch 220 Hz"));
    // Below the marker's threshold, as on the chart: no voice.
    view->OnVoiceResult(VoiceResult{220, 40, 60, {{{1600, 475}, 19}, {}, {}}});
    QCOMPARE(view->accessibleDescription(), QString("No voice"));
}

void ChartViewTest::keyboardShowsThePitch()
{
    view->OnVoiceResult(VoiceResult{440, 60, 30, {}});
    QImage keys = view->KeyboardWidget()->grab().toImage();
    QCOMPARE(keys.pixelColor(92, 5), OverlayColours::WhiteKeyHighlight);
    QCOMPARE(keys.pixelColor(90, 5), QColor(Qt::black));

    view->OnVoiceResult(VoiceResult{440, 50, 30, {}});
    keys = view->KeyboardWidget()->grab().toImage();
    QCOMPARE(keys.pixelColor(92, 5), QColor(Qt::white));
}

void ChartViewTest::mouseDrawing_data()
{
    QTest::addColumn<bool>("moveFirst");
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("wizard");
    QTest::addColumn<int>("items");
    QTest::newRow("press, drag, release") << true << true << false << 1;
    QTest::newRow("no move before the press") << false << true << false << 0;
    QTest::newRow("drawings hidden") << true << false << false << 0;
    QTest::newRow("clicks held by the wizard") << true << true << true << 0;
}

void ChartViewTest::mouseDrawing()
{
    QFETCH(bool, moveFirst);
    QFETCH(bool, show);
    QFETCH(bool, wizard);
    QFETCH(int, items);
    Settings().DrawEnabled = true;
    Settings().DrawShow = show;
    RecordingTarget target(view);
    if (wizard) {
        Settings().ShowPicture[BuiltinFrenchSpeak] = true;
        view->BeginRescale(false, BuiltinFrenchSpeak, &target);
    }
    QWidget* chart = view->ChartWidget();
    if (moveFirst)
        Move(chart, QPoint(100, 100));
    Send(chart, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    Move(chart, QPoint(140, 120), Qt::LeftButton);
    Move(chart, QPoint(180, 160), Qt::LeftButton);
    Send(chart, QEvent::MouseButtonRelease, QPoint(180, 160), Qt::LeftButton, Qt::NoButton);
    const auto& drawings = view->Canvas().Drawings();
    QCOMPARE(int(drawings.LiveItems().size() + drawings.BakedItems().size()), items);
    QCOMPARE(target.clicks.size(), wizard ? 1 : 0);
    QCOMPARE(view->MouseX(), 179);   // the cross-hair follows in every case
    if (wizard)
        view->EndPlacement();
}

void ChartViewTest::voiceDrawingThreshold_data()
{
    QTest::addColumn<int>("confidence");
    QTest::addColumn<int>("marks");
    QTest::newRow("19") << 19 << 0;
    QTest::newRow("20") << 20 << 1;
}

void ChartViewTest::voiceDrawingThreshold()
{
    QFETCH(int, confidence);
    QFETCH(int, marks);
    Settings().VoiceDraw = true;
    view->OnVoiceResult(VoiceResult{150, 80, 40, {{{1600, 475}, confidence}, {}, {}}});
    const auto& drawings = view->Canvas().Drawings();
    QCOMPARE(int(drawings.LiveItems().size() + drawings.BakedItems().size()), marks);
}

QTEST_MAIN(ChartViewTest)
#include "chart_view_test.moc"
