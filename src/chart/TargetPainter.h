#pragma once

#include "core/VowelTargets.h"
#include "core/Geometry.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <vector>

class QPainter;

// Colours of targets and of the student's attempts, told apart on any picture.
QColor TargetColour(VowelTarget::Kind kind);

// Paints the targets onto a surface that shows `viewArea` over a rectangle of `canvasSize`
// logical pixels whose top-left corner is at `origin`: each one's one-deviation ellipse, a dot at
// its mean and its label. The chart, its export and its tests use this one painter, so a target
// looks the same everywhere.
void PaintTargets(QPainter& painter, const std::vector<VowelTarget>& targets, const Rect& viewArea,
                  QSizeF canvasSize, QPointF origin);
