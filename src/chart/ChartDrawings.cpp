// The chart's route to the drawing items: the mouse, the voice and the panel's drawing
// commands reach the annotations through these members only.
#include "chart/ChartView.h"

#include <optional>

bool ChartView::AddDrawingItem(Colour colour, int x, int y, bool voice, const QString* text)
{
    return canvas.Drawings().AddDrawingItem(colour, x, y, voice,
                                            text ? std::optional<QString>(*text) : std::nullopt);
}

void ChartView::ExtendCurrentStroke(int x, int y)
{
    canvas.Drawings().ExtendCurrentStroke(x, y);
}

bool ChartView::FinishCurrentStroke()
{
    canvas.Drawings().FinishCurrentStroke();
    return true;
}

bool ChartView::ClearColour(Colour colour)
{
    return canvas.Drawings().ClearColour(colour);
}

bool ChartView::ClearAll()
{
    return canvas.Drawings().ClearAll();
}

void ChartView::PaintLiveItems(QPainter& painter)
{
    // The painter is in chart client coordinates, which is where offset (0, 0) belongs.
    canvas.Drawings().PaintLiveItems(painter);
}

bool ChartView::SaveDrawings(const QString& path)
{
    return canvas.Drawings().SaveDrawings(path);
}

bool ChartView::SaveCombinedPicture(const QString& path)
{
    return canvas.Drawings().SaveCombinedPicture(path);
}

void ChartView::MarkCurrentVoice()
{
    canvas.Drawings().MarkCurrentVoice(result, VoiceColour());
}

void ChartView::ExtendVoiceGlide()
{
    canvas.Drawings().ExtendVoiceGlide(result, VoiceColour());
}

void ChartView::EndVoiceGlide()
{
    canvas.Drawings().EndVoiceGlide();
}
