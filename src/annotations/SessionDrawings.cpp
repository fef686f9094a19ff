/*
 * Converts between the layer's polymorphic drawing items and the flat records a session stores.
 * Saving tests each item's class and copies its colour, points and text; opening switches on the
 * record's kind and builds the matching item. Points are copied as frequencies, so no canvas size
 * enters into it.
 */
#include "annotations/SessionDrawings.h"

#include <QString>

namespace {

// An item of none of the three classes keeps only its colour and gets no points, and
// MakeDrawingItems skips a record without points.
SessionDrawing ToSession(const DrawingItem& item)
{
    SessionDrawing d;
    d.colour = item.ItemColour();
    if (const auto* stroke = dynamic_cast<const StrokeItem*>(&item)) {
        d.kind = stroke->IsVoiceStroke() ? SessionDrawing::Kind::VoiceStroke : SessionDrawing::Kind::Stroke;
        d.points = stroke->Points();
    } else if (const auto* mark = dynamic_cast<const VoiceMarkItem*>(&item)) {
        d.kind = SessionDrawing::Kind::Mark;
        d.points = {mark->Position()};
    } else if (const auto* text = dynamic_cast<const TextItem*>(&item)) {
        d.kind = SessionDrawing::Kind::Text;
        d.points = {text->Position()};
        d.text = text->Text().toStdString();
    }
    return d;
}

} // namespace

std::vector<SessionDrawing> SessionDrawings(const DrawingLayer& layer)
{
    std::vector<SessionDrawing> drawings;
    for (const DrawingLayer::ItemList* list : {&layer.BakedItems(), &layer.LiveItems()}) {
        for (const auto& item : *list)
            drawings.push_back(ToSession(*item));
    }
    return drawings;
}

DrawingLayer::ItemList MakeDrawingItems(const std::vector<SessionDrawing>& drawings, const ChartMapping& view)
{
    DrawingLayer::ItemList items;
    for (const SessionDrawing& d : drawings) {
        // Every kind needs a first point, and front() on an empty vector is undefined.
        if (d.points.empty())
            continue;
        const HzPoint at = d.points.front();
        switch (d.kind) {
        case SessionDrawing::Kind::Stroke:
        case SessionDrawing::Kind::VoiceStroke: {
            const auto source = d.kind == SessionDrawing::Kind::VoiceStroke ? StrokeItem::Source::Voice
                                                                             : StrokeItem::Source::Mouse;
            auto stroke = std::make_unique<StrokeItem>(view, d.colour, at, source);
            // The constructor already took point 0, so a record of three points makes two AddPoint
            // calls.
            for (size_t i = 1; i < d.points.size(); ++i)
                stroke->AddPoint(d.points[i].x, d.points[i].y);
            // Closes the stroke, since an open one could still be extended by later pointer input.
            stroke->Finish();
            items.push_back(std::move(stroke));
            break;
        }
        case SessionDrawing::Kind::Mark:
            items.push_back(std::make_unique<VoiceMarkItem>(view, d.colour, at.x, at.y));
            break;
        case SessionDrawing::Kind::Text:
            // Reads the string as UTF-8, matching toStdString in ToSession.
            items.push_back(std::make_unique<TextItem>(view, d.colour, at.x, at.y, QString::fromStdString(d.text)));
            break;
        }
    }
    return items;
}
