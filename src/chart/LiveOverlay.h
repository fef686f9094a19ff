#pragma once

#include "analysis/VoiceResult.h"
#include "core/Geometry.h"

#include <QColor>
#include <QRect>
#include <QRegion>

class QFont;
class QPainter;
class QString;

// What the chart's pointer picks: everything (Normal) or one axis of a rescale.
enum class ChartMode : int { Normal = 0, PickY = 1, PickX = 2 };

namespace OverlayColours {
inline const QColor Crosshair{70, 70, 70};
inline const QColor Voice{80, 60, 255};
inline const QColor VolumeLabel{0, 90, 0};
inline const QColor PitchText{0, 0, 0};
} // namespace OverlayColours

// Everything the overlay reads at a repaint. Q is the chart's client rectangle, right and
// bottom exclusive; viewArea and the canvas size give the hertz <-> pixel mapping.
struct OverlayInput {
    VoiceResult result;
    int mouseX = -1;
    int mouseY = 0;
    ChartMode mode = ChartMode::Normal;
    bool showAltFormants = false;
    bool showPitch = true;
    int markerSize = 6;        // half-size of the voice's plus sign
    int markerLineWidth = 2;
    bool markerOutline = false;   // a white line two pixels wider under every marker
    Rect Q;
    Rect viewArea;
    int canvasWidth = 0;
    int canvasHeight = 0;
};

// The chart's default GUI font, which the overlay and the rulers write with.
const QFont& ChartFont();

// Draws the cross-hair and read-out, the volume meter, the voice and candidate texts and
// markers and the pitch text, in client coordinates. The live drawing items come before it.
void PaintOverlay(QPainter& painter, const OverlayInput& in);

// Everything PaintOverlay draws for in lies inside this region (client coordinates).
QRegion OverlayRegion(const OverlayInput& in);

// "Mouse at (%d, %d) Hz" for the pointer position of in.
QString MouseReadoutText(const OverlayInput& in);
// The voice read-out line for a result: "Voice at (x, y) Hz [c% confidence]", or empty when the
// best candidate is below the marker's threshold.
QString VoiceReadoutText(const VoiceResult& result);

// Segment i of the volume meter lights when level >= VolumeThreshold(i).
int VolumeThreshold(int segment);
QColor VolumeSegmentColour(int segment, int level);
inline constexpr int VolumeSegments = 20;

// Edges of Q a marker was clamped to.
enum MarkerEdge : unsigned { EdgeLeft = 1, EdgeRight = 2, EdgeTop = 4, EdgeBottom = 8 };

// Clamps (x, y) into Q less one pixel on every side and tells which edges were hit.
unsigned ClampMarker(int& x, int& y, const Rect& Q);

// The voice marker of half-size a at pixel (x, y) with the painter's pen: a plus sign inside
// Q, an arrow on the border pointing where the point lies when it is outside.
void DrawMarkerShape(QPainter& painter, int x, int y, const Rect& Q, int a);

// A line from a to b as the chart draws lines: the end point itself is not drawn. Exact for
// horizontal, vertical and 45-degree lines, which are all the chart uses.
void DrawLineExclusive(QPainter& painter, QPoint a, QPoint b);
