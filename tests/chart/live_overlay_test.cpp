// The overlay painted on a white client image, checked pixel by pixel.
#include "core/FrequencyMapping.h"
#include "chart/LiveOverlay.h"
#include "chart/PixelChecks.h"
#include "chart/PitchKeyboard.h"
#include "settings/AppSettings.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// Left and top come first, then right and bottom, so the first frequency falls from 2500 to 700 Hz
// across the canvas and the second rises from 200 to 750 Hz downwards. On 600 x 550 pixels that is
// 3 Hz per pixel across and 1 Hz per pixel down: {1600, 475} lands on ((2500 - 1600) / 3, 475 -
// 200) = (300, 275). The expected pixels below depend on these numbers.
const Rect View{2500, 200, 700, 750};

// A 600 x 550 canvas: client area 598 x 548.
OverlayInput BaseInput()
{
    OverlayInput in;
    // The client area starts at 0, so right and bottom double as the image's width and height, and
    // the last pixel is (597, 547).
    in.Q = Rect{0, 0, 598, 548};
    in.viewArea = View;
    in.canvasWidth = 600;
    in.canvasHeight = 550;
    in.showPitch = true;
    return in;
}

QImage Paint(const OverlayInput& in)
{
    QImage image(in.Q.right, in.Q.bottom, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintOverlay(painter, in);
    return image;
}

// Draws one marker alone with a one-pixel black pen, so that the table can name exact pixels. The
// point may lie outside q.
QImage PaintMarker(int x, int y, const Rect& q, int a)
{
    QImage image(q.right, q.bottom, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    DrawMarkerShape(painter, x, y, q, a);
    return image;
}

// Measured from the font the overlay itself uses, so the checked rows follow whatever font the
// machine supplies.
int TextHeight() { return QFontMetrics(ChartFont()).height(); }

} // namespace

// Test tables look their column types up by meta type, so both must be declared before addColumn
// or QFETCH uses them.
Q_DECLARE_METATYPE(QList<QPoint>)
Q_DECLARE_METATYPE(HzPoint)

class LiveOverlayTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test and first calls the slot with the same name plus
    // _data to fill its rows. Rename the two together, or the test loses its table.
    void markerShapes_data();
    void markerShapes();
    void voiceMarkerIsSymmetric();
    void markerLook_data();
    void markerLook();
    void volumeMeter_data();
    void volumeMeter();
    void voiceConfidenceThreshold_data();
    void voiceConfidenceThreshold();
    void candidateThreshold_data();
    void candidateThreshold();
    void pitchText_data();
    void pitchText();
    void pickModesDrawOnlyTheirLine_data();
    void pickModesDrawOnlyTheirLine();
    void mouseReadout();
    void readoutLinesKeepTheLineAbove();
    void regionCoversEverythingDrawn_data();
    void regionCoversEverythingDrawn();
    void keyboardBitmap();
    void keyboardHighlight_data();
    void keyboardHighlight();
};

void LiveOverlayTest::markerShapes_data()
{
    // A 40 x 30 client area, half-size 6; the marker stays within one pixel of every edge.
    QTest::addColumn<QPoint>("at");
    // The Edge flags, joined by OR, for the sides the point was beyond; 0 when it was inside.
    QTest::addColumn<uint>("edges");
    QTest::addColumn<QList<QPoint>>("on");
    // Pixels that must stay white: those just beyond the tips, and those in the hollow of a
    // triangle.
    QTest::addColumn<QList<QPoint>>("off");
    using P = QList<QPoint>;
    // Half-size 6 about (20, 15) gives strokes from 14 to 26 across and from 9 to 21 down. (21,
    // 16) lies between the arms and shows that nothing is filled there.
    QTest::newRow("inside: plus") << QPoint(20, 15) << 0u << P{{14, 15}, {26, 15}, {20, 9}, {20, 21}}
                                  << P{{13, 15}, {27, 15}, {20, 8}, {20, 22}, {21, 16}};
    // x = 50 is pulled back to 39, the last column, and the triangle reaches 6 inwards to 33. (36,
    // 12) lies on a slanting side, 3 in and 3 up; (36, 15) is the hollow middle.
    QTest::newRow("right") << QPoint(50, 15) << uint(EdgeRight) << P{{39, 15}, {36, 12}, {33, 15}}
                           << P{{36, 15}, {40, 15}};
    QTest::newRow("left") << QPoint(-5, 15) << uint(EdgeLeft) << P{{1, 15}, {4, 12}, {7, 15}}
                          << P{{4, 15}, {0, 15}};
    QTest::newRow("bottom") << QPoint(20, 40) << uint(EdgeBottom) << P{{20, 29}, {17, 26}, {20, 23}}
                            << P{{20, 26}};
    QTest::newRow("top") << QPoint(20, -3) << uint(EdgeTop) << P{{20, 1}, {17, 4}, {20, 7}} << P{{20, 4}, {20, 0}};
    // Beyond two edges the marker is a right-angled triangle in the corner, with legs 6 long. Here
    // the corner is (39, 29), and (36, 26) is the middle of the long side from (39, 23) to (33,
    // 29).
    QTest::newRow("right and bottom") << QPoint(50, 40) << uint(EdgeRight | EdgeBottom)
                                      << P{{39, 29}, {36, 29}, {39, 26}, {36, 26}} << P{{38, 28}, {42, 29}};
    QTest::newRow("left and bottom") << QPoint(-5, 40) << uint(EdgeLeft | EdgeBottom)
                                     << P{{4, 29}, {1, 26}, {4, 26}} << P{{2, 28}};
    QTest::newRow("right and top") << QPoint(50, -5) << uint(EdgeRight | EdgeTop) << P{{36, 1}, {39, 4}, {36, 4}}
                                   << P{{38, 2}};
    QTest::newRow("left and top") << QPoint(-5, -5) << uint(EdgeLeft | EdgeTop) << P{{4, 1}, {1, 4}, {4, 4}}
                                  << P{{2, 2}};
}

void LiveOverlayTest::markerShapes()
{
    QFETCH(QPoint, at);
    QFETCH(uint, edges);
    QFETCH(QList<QPoint>, on);
    QFETCH(QList<QPoint>, off);
    const Rect q{0, 0, 40, 30};
    // ClampMarker moves the coordinates it is given, so it gets copies. PaintMarker below receives
    // the original point, which checks that the drawing clamps for itself.
    int x = at.x(), y = at.y();
    QCOMPARE(ClampMarker(x, y, q), edges);
    const QImage image = PaintMarker(at.x(), at.y(), q, 6);
    for (const QPoint& p : on)
        QVERIFY2(image.pixelColor(p) == Qt::black, qPrintable(QStringLiteral("(%1, %2) should be drawn").arg(p.x()).arg(p.y())));
    // Some of these points lie outside the image, such as (40, 15). They count as blank, since
    // there is no pixel to read.
    for (const QPoint& p : off)
        QVERIFY2(!image.valid(p) || image.pixelColor(p) == Qt::white,
                 qPrintable(QStringLiteral("(%1, %2) should be blank").arg(p.x()).arg(p.y())));
}

// The voice marker, drawn with its 2-pixel pen, is the same mirrored about the voice point in
// both directions.
void LiveOverlayTest::voiceMarkerIsSymmetric()
{
    OverlayInput in = BaseInput();
    in.result.candidates[0] = {{1600, 475}, 90};
    // The middle of the picture, (300, 275), far enough from the edges for the marker to be a plus
    // sign and for the whole 21 x 21 window to lie in the image.
    const HzPoint p = HzToPixel({1600, 475}, View, 600, 550);
    const QImage image = Paint(in);
    int drawn = 0;
    for (int dy = -10; dy <= 10; ++dy) {
        for (int dx = -10; dx <= 10; ++dx) {
            const bool here = image.pixelColor(p.x + dx, p.y + dy) == OverlayColours::Voice;
            drawn += here;
            // Blank pixels are compared as well as drawn ones, so a stroke that is one pixel too
            // thick on one side fails here.
            QCOMPARE(image.pixelColor(p.x - dx, p.y + dy) == OverlayColours::Voice, here);
            QCOMPARE(image.pixelColor(p.x + dx, p.y - dy) == OverlayColours::Voice, here);
        }
    }
    // An empty picture is symmetric too; this makes sure a marker was there.
    QVERIFY(drawn > 20);
}

void LiveOverlayTest::markerLook_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<HzPoint>("voice");
    QTest::newRow("default") << 6 << 2 << false << HzPoint{1600, 475};
    QTest::newRow("large, outlined") << 14 << 5 << true << HzPoint{1600, 475};
    QTest::newRow("thin, outlined") << 4 << 1 << true << HzPoint{1600, 475};
    // 600 Hz maps to (2500 - 600) / 3 = 633, past the last column, so this row takes the edge
    // branch of the test.
    QTest::newRow("large at the right edge") << 14 << 3 << true << HzPoint{600, 475};
}

// On a grey picture: the plus sign reaches `size` pixels each way from the point and is as
// thick as the width made odd; the outline is white and one pixel beyond it all round; an
// edge triangle reaches `size` inwards; the repainted region holds everything.
void LiveOverlayTest::markerLook()
{
    QFETCH(int, size);
    QFETCH(int, width);
    QFETCH(bool, outline);
    QFETCH(HzPoint, voice);
    OverlayInput in = BaseInput();
    in.markerSize = size;
    in.markerLineWidth = width;
    in.markerOutline = outline;
    in.result.candidates[0] = {voice, 90};
    // On white, the white outline could not be told from the background.
    const QColor grey(128, 128, 128);
    QImage image(in.Q.right, in.Q.bottom, QImage::Format_RGB32);
    image.fill(grey);
    {
        // The painter lives only in this block, so painting has ended before the pixels are read.
        QPainter painter(&image);
        PaintOverlay(painter, in);
    }
    HzPoint p = HzToPixel(voice, View, 600, 550);
    // This also moves p on to the client area, and the checks for an edge marker measure from the
    // moved point.
    const bool edge = ClampMarker(p.x, p.y, in.Q) != 0;
    const auto is = [&](int x, int y, const QColor& c) { return image.pixelColor(x, y) == c; };
    if (edge) {
        // The column `size` inwards must hold some of the triangle, and the column three further
        // in none of it.
        QVERIFY(HasColour(image, QRect(p.x - size, p.y - size, 1, 2 * size + 1), OverlayColours::Voice));
        QVERIFY(!HasColour(image, QRect(p.x - size - 3, p.y - size, 1, 2 * size + 1), OverlayColours::Voice));
        QCOMPARE(HasColour(image, QRect(p.x - size - 3, p.y - size - 3, 2 * size + 6, 2 * size + 6), Qt::white),
                 outline);
    } else {
        // Pixels on each side of the centre line. Width 2 gives 1, so the stroke is 1 + 1 + 1 = 3
        // thick; width 5 gives 2 and stays 5; width 1 gives 0 and stays 1.
        const int half = width / 2;
        for (int d = -size; d <= size; ++d) {
            QVERIFY(is(p.x + d, p.y, OverlayColours::Voice));
            QVERIFY(is(p.x, p.y + d, OverlayColours::Voice));
        }
        // At the tip the stroke still has its full thickness, so its end is square, and the next
        // pixel above or beyond is no longer in the voice colour.
        QVERIFY(is(p.x + size, p.y - half, OverlayColours::Voice) && is(p.x + size, p.y + half, OverlayColours::Voice));
        QVERIFY(!is(p.x + size, p.y - half - 1, OverlayColours::Voice));
        QVERIFY(!is(p.x + size + 1, p.y, OverlayColours::Voice));
        const QColor beyond = outline ? QColor(Qt::white) : grey;
        QCOMPARE(image.pixelColor(p.x + size + 1, p.y), beyond);
        QCOMPARE(image.pixelColor(p.x - size - 1, p.y), beyond);
        QCOMPARE(image.pixelColor(p.x, p.y + size + 1), beyond);
        QCOMPARE(image.pixelColor(p.x + size, p.y - half - 1), beyond);
        // Two pixels past the tip is background with or without an outline, so the outline is no
        // thicker than one pixel.
        QCOMPARE(image.pixelColor(p.x + size + 2, p.y), grey);
    }
    // The outline and the thick strokes must be inside the region too. The region may be larger
    // than what is drawn, but not smaller.
    const QRegion region = OverlayRegion(in);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != grey)
                QVERIFY2(region.contains(QPoint(x, y)), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
}

void LiveOverlayTest::volumeMeter_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("lit");
    QTest::newRow("0") << 0 << 0;
    // The lit count is not proportional to the level: 16 already lights 11 segments. The rows 94
    // and 95 sit on either side of the step from 19 to 20.
    QTest::newRow("16") << 16 << 11;
    QTest::newRow("94") << 94 << 19;
    QTest::newRow("95") << 95 << 20;
}

void LiveOverlayTest::volumeMeter()
{
    QFETCH(int, level);
    QFETCH(int, lit);
    OverlayInput in = BaseInput();
    in.result.level = level;
    const QImage image = Paint(in);
    // Colours from left to right: 4 segments in the first, 10 in the second, 3 in the third and
    // the rest in the last.
    const QColor full[] = {QColor(0, 150, 255), QColor(50, 220, 0), QColor(230, 210, 0), QColor(240, 0, 34)};
    for (int i = 0; i < VolumeSegments; ++i) {
        const QColor c = full[i < 4 ? 0 : i < 14 ? 1 : i < 17 ? 2 : 3];
        // An unlit segment keeps its hue with each channel halved and rounded down: (0, 150, 255)
        // becomes (0, 75, 127).
        const QColor expected = i < lit ? c : QColor(c.red() >> 1, c.green() >> 1, c.blue() >> 1);
        // Segments repeat every 5 pixels, 3 filled and 2 blank. The first starts at 598 - 111 =
        // 487 and covers rows 10 to 19, so the checks read its first and last corner, the gap and
        // the row below.
        const int x = in.Q.right - 111 + 5 * i;
        QCOMPARE(image.pixelColor(x, 10), expected);
        QCOMPARE(image.pixelColor(x + 2, 19), expected);
        QCOMPARE(image.pixelColor(x + 3, 15), QColor(Qt::white));   // the gap
        QCOMPARE(image.pixelColor(x, 20), QColor(Qt::white));
    }
    QVERIFY(HasColour(image, QRect(in.Q.right - 100, 23, 85, TextHeight()), OverlayColours::VolumeLabel));
}

void LiveOverlayTest::voiceConfidenceThreshold_data()
{
    QTest::addColumn<int>("confidence");
    QTest::addColumn<bool>("shown");
    QTest::newRow("19") << 19 << false;
    QTest::newRow("20") << 20 << true;
}

void LiveOverlayTest::voiceConfidenceThreshold()
{
    QFETCH(int, confidence);
    QFETCH(bool, shown);
    OverlayInput in = BaseInput();
    in.result.candidates[0] = {{1600, 475}, confidence};   // pixel (300, 275)
    const QImage image = Paint(in);
    // One threshold governs three things: the horizontal stroke, the vertical stroke and the voice
    // line of the read-out, which has the second text row.
    QCOMPARE(HasColour(image, QRect(294, 274, 12, 3), OverlayColours::Voice), shown);
    QCOMPARE(HasColour(image, QRect(299, 269, 3, 12), OverlayColours::Voice), shown);
    QCOMPARE(HasColour(image, QRect(10, 10 + TextHeight(), 300, TextHeight()), OverlayColours::Voice), shown);
}

void LiveOverlayTest::candidateThreshold_data()
{
    QTest::addColumn<int>("confidence");
    QTest::addColumn<int>("halfSize");   // 0: not drawn
    QTest::newRow("29") << 29 << 0;
    // 30 is the lowest confidence that draws a candidate. From there the marker grows with the
    // confidence, up to 7 at 100.
    QTest::newRow("30") << 30 << 3;
    QTest::newRow("59") << 59 << 4;
    QTest::newRow("100") << 100 << 7;
}

void LiveOverlayTest::candidateThreshold()
{
    QFETCH(int, confidence);
    QFETCH(int, halfSize);
    OverlayInput in = BaseInput();
    in.showAltFormants = true;
    // The voice maps to (100, 100) and the candidate to (500, 400). Both are drawn in the same
    // colour, so they must lie well apart for the pixel checks to mean the candidate.
    in.result.candidates[0] = {{2200, 300}, 80};
    in.result.candidates[1] = {{1000, 600}, confidence};
    const HzPoint p = HzToPixel({1000, 600}, View, 600, 550);
    const QImage image = Paint(in);
    // With halfSize 0 the next check reads the centre pixel itself, which must then not be in the
    // voice colour.
    const bool drawn = halfSize > 0;
    // The horizontal stroke of the plus sign reaches halfSize pixels each way.
    QCOMPARE(image.pixelColor(p.x - halfSize, p.y) == OverlayColours::Voice, drawn);
    if (drawn) {
        QCOMPARE(image.pixelColor(p.x + halfSize, p.y), OverlayColours::Voice);
        QCOMPARE(image.pixelColor(p.x + halfSize + 1, p.y), QColor(Qt::white));
        QCOMPARE(image.pixelColor(p.x - halfSize - 1, p.y), QColor(Qt::white));
    }
    // The candidate's text has the third row, below the rows of the mouse and the voice, and
    // appears under the same condition as its marker.
    QCOMPARE(HasColour(image, QRect(10, 10 + 2 * TextHeight(), 300, TextHeight() - 1), OverlayColours::Voice), drawn);
    // There is no second candidate, so the fourth row stays empty.
    QVERIFY(!HasColour(image, QRect(10, 10 + 3 * TextHeight(), 300, TextHeight()), OverlayColours::Voice));
}

void LiveOverlayTest::pitchText_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("showPitch");
    QTest::addColumn<bool>("shown");
    QTest::newRow("score 50") << 50 << true << false;
    // The score has to be above 50, not equal to it.
    QTest::newRow("score 51") << 51 << true << true;
    // The score alone would be enough here, so only the setting can hide the text.
    QTest::newRow("ShowPitch off") << 90 << false << false;
}

void LiveOverlayTest::pitchText()
{
    QFETCH(int, score);
    QFETCH(bool, showPitch);
    QFETCH(bool, shown);
    OverlayInput in = BaseInput();
    in.showPitch = showPitch;
    in.result.pitchHz = 220;
    in.result.pitchScore = score;
    const QImage image = Paint(in);
    // The text ends 15 pixels from the right edge, so the area covers columns 478 to 582.
    const QRect area(in.Q.right - 120, 64, 105, TextHeight());
    QCOMPARE(HasColour(image, area, QColor(Qt::black)), shown);
    // Right-aligned at Q.right - 15: nothing of it to the right.
    QVERIFY(!HasColour(image, QRect(in.Q.right - 14, 64, 14, TextHeight()), QColor(Qt::black)));
}

void LiveOverlayTest::pickModesDrawOnlyTheirLine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("rest");
    QTest::newRow("Normal") << int(ChartMode::Normal) << true << true << true;
    // Picking x leaves only the vertical line, which marks an x position; PickY is the reverse.
    // `rest` stands for the read-out, the meter, the voice marker and the pitch text together.
    QTest::newRow("PickX") << int(ChartMode::PickX) << true << false << false;
    QTest::newRow("PickY") << int(ChartMode::PickY) << false << true << false;
}

void LiveOverlayTest::pickModesDrawOnlyTheirLine()
{
    QFETCH(int, mode);
    QFETCH(bool, vertical);
    QFETCH(bool, horizontal);
    QFETCH(bool, rest);
    OverlayInput in = BaseInput();
    in.mode = static_cast<ChartMode>(mode);
    in.mouseX = 400;
    in.mouseY = 300;
    // Pitch, level and all three candidates are well above their thresholds, so whatever is absent
    // from the picture was left out because of the mode.
    in.result = VoiceResult{220, 90, 95, {{{1600, 475}, 90}, {{1000, 600}, 90}, {{2000, 300}, 90}}};
    in.showAltFormants = true;
    const QImage image = Paint(in);
    const QColor line = OverlayColours::Crosshair;
    // Reading both ends shows that the line crosses the whole client area, from row 0 to row 547.
    QCOMPARE(image.pixelColor(400, 0) == line && image.pixelColor(400, 547) == line, vertical);
    QCOMPARE(image.pixelColor(0, 300) == line && image.pixelColor(597, 300) == line, horizontal);
    // The read-out shares the cross-hair's colour, but the lines run at x = 400 and y = 300,
    // outside this area, so a match here can only be text.
    QCOMPARE(HasColour(image, QRect(10, 10, 200, TextHeight()), line), rest);          // read-out
    QCOMPARE(image.pixelColor(in.Q.right - 111, 10) == QColor(0, 150, 255), rest);   // meter
    QCOMPARE(HasColour(image, QRect(290, 265, 20, 20), OverlayColours::Voice), rest);
    QCOMPARE(HasColour(image, QRect(in.Q.right - 120, 64, 105, TextHeight()), QColor(Qt::black)), rest);
}

void LiveOverlayTest::mouseReadout()
{
    OverlayInput in = BaseInput();
    in.mouseX = 0;
    in.mouseY = 0;
    // Pixel (0, 0) reads one pixel's worth inside the corner of the view: 2500 - 3 = 2497 and 200
    // + 1 = 201.
    QCOMPARE(MouseReadoutText(in), QStringLiteral("Mouse at (2497, 201) Hz"));
    // Outside the client area there is no cross-hair at all.
    in.mouseX = 598;
    // The whole image is searched, so the mouse line of the read-out, which has the same colour,
    // must be gone as well.
    const QImage image = Paint(in);
    QVERIFY(!HasColour(image, QRect(0, 0, 598, 548), OverlayColours::Crosshair));
}

// Each read-out line's box, which is filled white before its text is drawn, starts a whole
// line height below the box of the line above, so that it covers none of that line's
// descenders. Drawn on grey, each box shows where a longer line sticks out beyond a shorter.
void LiveOverlayTest::readoutLinesKeepTheLineAbove()
{
    OverlayInput in = BaseInput();
    in.showAltFormants = true;
    // Puts the horizontal cross-hair line at row 300, below the 120 rows that boxTop scans.
    in.mouseX = 300;
    in.mouseY = 300;
    // Mouse line short, voice line long, then two candidate lines indented by "Voice at ".
    in.result = VoiceResult{220, 90, 60, {{{1600, 475}, 90}, {{1000, 600}, 90}, {{2000, 300}, 90}}};
    QImage image(in.Q.right, in.Q.bottom, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        QPainter painter(&image);
        PaintOverlay(painter, in);
    }
    // Goes down one column to the first pixel that is not grey, which is the top of the first box
    // there; -1 if the column is grey throughout.
    auto boxTop = [&](int x) {
        for (int y = 0; y < 120; ++y) {
            if (image.pixelColor(x, y) != QColor(Qt::gray))
                return y;
        }
        return -1;
    };
    const int mouseWidth = QFontMetrics(ChartFont()).horizontalAdvance(MouseReadoutText(in));
    const int mouseTop = boxTop(11);
    // Five pixels past the end of the mouse text, only the longer voice line below has a box, so
    // this column meets that box first.
    const int voiceTop = boxTop(10 + mouseWidth + 5);
    QVERIFY(mouseTop >= 0);
    // Fails if the second column still hit the mouse line's box, or hit nothing and gave -1; the
    // distance below would then mean nothing.
    QVERIFY(voiceTop > mouseTop);
    QVERIFY2(voiceTop - mouseTop >= TextHeight(),
             qPrintable(QStringLiteral("boxes %1 apart, the font is %2 high").arg(voiceTop - mouseTop).arg(TextHeight())));
}

void LiveOverlayTest::regionCoversEverythingDrawn_data()
{
    // Repaints after results and pointer moves cover only this region, so anything drawn
    // outside it would stay behind as a trail.
    QTest::addColumn<int>("mode");
    QTest::addColumn<HzPoint>("voice");
    QTest::newRow("inside") << int(ChartMode::Normal) << HzPoint{1600, 475};
    // Maps to about (-167, -100), beyond the left and top edges, so the marker becomes a corner
    // triangle.
    QTest::newRow("clamped corner") << int(ChartMode::Normal) << HzPoint{3000, 100};
    // Maps to (433, 700), beyond the bottom edge only.
    QTest::newRow("clamped bottom") << int(ChartMode::Normal) << HzPoint{1200, 900};
    QTest::newRow("PickY") << int(ChartMode::PickY) << HzPoint{1600, 475};
}

void LiveOverlayTest::regionCoversEverythingDrawn()
{
    QFETCH(int, mode);
    QFETCH(HzPoint, voice);
    OverlayInput in = BaseInput();
    in.mode = static_cast<ChartMode>(mode);
    in.mouseX = 250;
    in.mouseY = 200;
    in.showAltFormants = true;
    // The last candidate maps to about (597, 540), so its marker lies right against the edge of
    // the client area.
    in.result = VoiceResult{220, 90, 60, {{voice, 90}, {{1000, 600}, 99}, {{710, 740}, 45}}};
    const QImage image = Paint(in);
    const QRegion region = OverlayRegion(in);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                // Counted so that the test cannot pass on a blank picture, where no pixel would be
                // compared with the region.
                ++drawn;
                QVERIFY2(region.contains(QPoint(x, y)), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }
    QVERIFY(drawn > 0);
}

void LiveOverlayTest::keyboardBitmap()
{
    // White keys are counted from middle C as 0, so the lowest is the D 13 white keys below it.
    // Keys are 5 pixels apart and share their outlines: 19 keys, from D up to A, take 19 * 5 + 1 =
    // 96 columns.
    QCOMPARE(PitchKeyboard::LowestWhiteKey(), -13);
    QCOMPARE(PitchKeyboard::Width(), 96);
    const QImage image = PitchKeyboard::MakeBitmap();
    QCOMPARE(image.size(), QSize(96, 18));
    // First white key (D): outline columns 0 and 5, rows 0 and 17; D-sharp covers 4 to 6, rows 0 to 8.
    QCOMPARE(image.pixelColor(0, 12), QColor(Qt::black));
    QCOMPARE(image.pixelColor(2, 12), QColor(Qt::white));
    QCOMPARE(image.pixelColor(2, 17), QColor(Qt::black));
    QCOMPARE(image.pixelColor(5, 12), QColor(Qt::black));
    // D-sharp ends at row 8: the same column is white in row 9, and the column to its right is
    // already white beside it.
    QCOMPARE(image.pixelColor(6, 8), QColor(Qt::black));
    QCOMPARE(image.pixelColor(6, 9), QColor(Qt::white));
    QCOMPARE(image.pixelColor(7, 4), QColor(Qt::white));
    QCOMPARE(image.pixelColor(95, 12), QColor(Qt::black));   // outline of A at 90
}

void LiveOverlayTest::keyboardHighlight_data()
{
    // The pitch is whole hertz in a result: middle C (261.6255 Hz) arrives as 261 or 262.
    QTest::addColumn<int>("pitch");
    QTest::addColumn<int>("score");
    QTest::addColumn<QRect>("rect");   // null: nothing highlighted
    QTest::addColumn<bool>("black");
    // A is white key 5, so its outline starts at (5 + 13) * 5 = 90. The highlight fills only the
    // inside, columns 91 to 94 and rows 1 to 16, and leaves the outline visible.
    QTest::newRow("440") << 440 << 60 << QRect(91, 1, 4, 16) << false;
    QTest::newRow("261") << 261 << 60 << QRect(66, 1, 4, 16) << false;
    QTest::newRow("262") << 262 << 60 << QRect(66, 1, 4, 16) << false;
    // C-sharp straddles the shared outline of C and D at column 70, so its highlight covers 69 to
    // 71 and the full height of a black key, rows 0 to 8.
    QTest::newRow("277 black") << 277 << 60 << QRect(69, 0, 3, 9) << true;
    // The nearest key is the A-sharp just above the last A, which the keyboard does not have, so
    // nothing is highlighted.
    QTest::newRow("466 above") << 466 << 60 << QRect() << false;
    QTest::newRow("70 below") << 70 << 60 << QRect() << false;
    QTest::newRow("73 lowest D") << 74 << 60 << QRect(1, 1, 4, 16) << false;
    // The same pitch as the first row; only the score keeps the highlight away, at the same limit
    // as the pitch text.
    QTest::newRow("score 50") << 440 << 50 << QRect() << false;
    QTest::newRow("no pitch") << 0 << 90 << QRect() << false;
}

void LiveOverlayTest::keyboardHighlight()
{
    QFETCH(int, pitch);
    QFETCH(int, score);
    QFETCH(QRect, rect);
    QFETCH(bool, black);
    const auto h = PitchKeyboard::HighlightFor(pitch, score);
    // A null rectangle in the table means that no highlight may be returned at all, not an empty
    // one.
    QCOMPARE(h.has_value(), !rect.isNull());
    if (h) {
        QCOMPARE(h->rect, rect);
        QCOMPARE(h->colour, black ? OverlayColours::BlackKeyHighlight : OverlayColours::WhiteKeyHighlight);
    }
}

// Creates the Qt application object that fonts need, then runs the slots. The class is declared in
// a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(LiveOverlayTest)
#include "live_overlay_test.moc"
