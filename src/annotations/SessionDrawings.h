#pragma once

#include "annotations/DrawingLayer.h"
#include "settings/SessionFile.h"

#include <vector>

// The drawing items as a session keeps them, oldest first (baked, then live), and back.
std::vector<SessionDrawing> SessionDrawings(const DrawingLayer& layer);

// Items of the session's drawings that map through view. A voice stroke comes back as a
// stroke where the program has no item of its own for it.
DrawingLayer::ItemList MakeDrawingItems(const std::vector<SessionDrawing>& drawings, const ChartMapping& view);
