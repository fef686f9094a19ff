#pragma once

#include <QColor>

class QPainter;
class QRect;
class ScopeTracker;

// Colours of the oscilloscope: a dark teal background and three shades for the trace,
// lightest for flat parts of the waveform, darker for steeper ones.
inline const QColor ScopeBackground{0, 88, 69};
inline const QColor ScopeFlatPen{0, 250, 220};
inline const QColor ScopeSlopePen{0, 170, 150};
inline const QColor ScopeSteepPen{0, 115, 101};

// Paints the oscilloscope into rect: the background, and while the tracker's display
// window lies inside the captured data, the trace of its 99 samples (as copied at the last
// advance) stretched over the width: one sample per pixel at 98 pixels; wider repeats
// samples, narrower skips some.
void DrawScopeTrace(QPainter& painter, const QRect& rect, const ScopeTracker& tracker);
