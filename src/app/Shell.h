#pragma once

#include <QString>

// The product name: window title, single-instance lock name and stem of the start-up captions.
inline constexpr const char* ProductName = "Sonagrove";
inline constexpr const char* ProductLine = "Sonagrove v.1.1";

// "Sonagrove: WARNING" and "Sonagrove: ERROR".
inline QString WarningCaption() { return QStringLiteral("%1: WARNING").arg(QLatin1String(ProductName)); }
inline QString ErrorCaption() { return QStringLiteral("%1: ERROR").arg(QLatin1String(ProductName)); }

// Main window layout, in pixels of its client area.
inline constexpr int PanelMargin = 8;    // the control panel sits at (8, 8) with 8 free on each side
inline constexpr int ChartInset = 12;    // the chart rectangle is inset by 12 on every side
inline constexpr int MinChartWidth = 180;
inline constexpr int RelayoutDelayMs = 150;

// Runs Sonagrove in an existing application object: the single-instance guard, the main
// window and the event loop. Returns the process exit code (0 also when start-up ended early).
int RunSonagrove();
