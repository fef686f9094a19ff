#pragma once

struct ChartFailure;

// The shell's box for a failure the chart reports: caption, text, icon and owner as the
// user has always seen them. MainWindow installs it on its ChartView.
void ShowChartFailure(const ChartFailure& failure);
