// The chart's route to the drawing items: the mouse, the voice and the panel's drawing
// commands reach the annotations through these members only.
#include "chart/ChartView.h"

bool ChartView::AddDrawingItem(Colour colour, int x, int y, bool voice, const QString* text)
{
    (void)colour; (void)x; (void)y; (void)voice; (void)text;
    return true;
}

void ChartView::ExtendCurrentStroke(int x, int y)
{
    (void)x; (void)y;
}

bool ChartView::FinishCurrentStroke() { return true; }

bool ChartView::ClearColour(Colour colour)
{
    (void)colour;
    return true;
}

bool ChartView::ClearAll() { return true; }

void ChartView::PaintLiveItems(QPainter& painter) { (void)painter; }

bool ChartView::SaveDrawings(const QString& path)
{
    (void)path;
    return false;
}

bool ChartView::SaveCombinedPicture(const QString& path)
{
    (void)path;
    return false;
}

void ChartView::MarkCurrentVoice()
{
    const FormantCandidate& voice = result.candidates[0];
    if (voice.confidence >= 20)
        AddDrawingItem(Settings().DrawColor, voice.point.x, voice.point.y, true, nullptr);
}
