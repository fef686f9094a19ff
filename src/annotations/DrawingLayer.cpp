#include "annotations/DrawingLayer.h"

#include "analysis/VoiceResult.h"
#include "annotations/BitmapWriter.h"
#include "core/FrequencyMapping.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <utility>

// Undoes one addition. The item is not owned: it is looked up by address and destroyed only
// if a list still holds it. Entries are undone newest first and dropped oldest first, so
// while this entry exists its item has not been destroyed by anyone else.
class AddItemUndo final : public UndoEntry {
public:
    AddItemUndo(const DrawingItem* item, DrawingLayer* layer) : item(item), layer(layer) {}
    void Undo() override
    {
        if (layer)
            layer->RemoveAddedItem(item);
    }
    bool IsHeavy() const override { return false; }
    void Forget(const void* owner) override
    {
        if (owner == layer)
            layer = nullptr;
    }

private:
    const DrawingItem* item;
    DrawingLayer* layer;
};

// Keeps the items a clear removed, in removal order; they die with the entry.
class ClearItemsUndo final : public UndoEntry {
public:
    ClearItemsUndo(DrawingLayer::ItemList held, DrawingLayer* layer) : held(std::move(held)), layer(layer) {}
    void Undo() override
    {
        if (layer)
            layer->RestoreItems(std::move(held));
        held.clear();
    }
    bool IsHeavy() const override { return true; }
    void Forget(const void* owner) override
    {
        if (owner == layer)
            layer = nullptr;
    }

private:
    DrawingLayer::ItemList held;
    DrawingLayer* layer;
};

DrawingLayer::DrawingLayer(UndoStack& undo) : undo(undo)
{
}

DrawingLayer::~DrawingLayer()
{
    // Entries that name this layer outlive it in the process-wide stack.
    undo.Forget(this);
}

void DrawingLayer::SetCanvas(std::function<QImage*()> front, std::function<bool()> refresh)
{
    frontBitmap = std::move(front);
    refreshFront = std::move(refresh);
}

void DrawingLayer::SetRepaintRequest(std::function<void()> request)
{
    repaint = std::move(request);
}

void DrawingLayer::SetCanvasSize(int width, int height)
{
    w = std::max(0, width);
    h = std::max(0, height);
}

HzPoint DrawingLayer::HzToPixel(HzPoint hz) const
{
    const Rect& area = Settings().ViewArea;
    if (area.left == area.right || area.top == area.bottom)
        return HzPoint{};
    return ::HzToPixel(hz, area, w, h);
}

HzPoint DrawingLayer::PixelToHz(HzPoint pixel) const
{
    const Rect& area = Settings().ViewArea;
    // Without a canvas there is no pixel scale; such points land on the top-left corner.
    if (w <= 0 || h <= 0)
        return HzPoint{area.left, area.top};
    return ::PixelToHz(pixel, area, w, h);
}

bool DrawingLayer::Visible() const
{
    return Settings().DrawShow && allLayersShown;
}

bool DrawingLayer::AddDrawingItem(Colour colour, int x, int y, bool isMark, const std::optional<QString>& text)
{
    if (isMark && text) {
        Report(ChartFailure::Kind::MarkWithText);
        return false;
    }
    HzPoint p{x, y};
    if (!isMark)
        p = PixelToHz(p);
    if (isMark)
        AddItem(std::make_unique<VoiceMarkItem>(*this, colour, p.x, p.y));
    else if (text)
        AddItem(std::make_unique<TextItem>(*this, colour, p.x, p.y, *text));
    else
        AddItem(std::make_unique<StrokeItem>(*this, colour, p));
    return true;
}

void DrawingLayer::AddItem(std::unique_ptr<DrawingItem> item)
{
    if (static_cast<int>(liveItems.size()) >= MaxLiveItems) {
        std::unique_ptr<DrawingItem> oldest = std::move(liveItems.front());
        liveItems.erase(liveItems.begin());
        // A baked glide could no longer be seen to grow.
        if (oldest.get() == glide)
            EndVoiceGlide();
        if (Visible() && frontBitmap) {
            if (QImage* front = frontBitmap(); front && !front->isNull()) {
                QPainter painter(front);
                if (painter.isActive())
                    oldest->Draw(painter, 1, 1);
            }
        }
        bakedItems.push_back(std::move(oldest));
    }
    const DrawingItem* added = item.get();
    liveItems.push_back(std::move(item));
    undo.PushUndo(std::make_unique<AddItemUndo>(added, this));
}

bool DrawingLayer::ExtendCurrentStroke(int x, int y)
{
    // The mouse's route never reaches the voice's glide.
    if (liveItems.empty() || liveItems.back().get() == glide)
        return false;
    const HzPoint p = PixelToHz(HzPoint{x, y});
    return liveItems.back()->AddPoint(p.x, p.y);
}

void DrawingLayer::FinishCurrentStroke()
{
    if (!liveItems.empty() && liveItems.back().get() != glide)
        liveItems.back()->Finish();
}

bool DrawingLayer::ExtendVoiceGlide(const VoiceResult& result, Colour colour)
{
    const FormantCandidate& best = result.candidates[0];
    if (!ShowsMarker(best)) {
        EndVoiceGlide();
        return false;
    }
    // A change of voice colour (a recording opened) starts a glide of its own.
    if (glide && glide->ItemColour() == colour)
        return glide->AddPoint(best.point.x, best.point.y);
    EndVoiceGlide();
    auto item = std::make_unique<StrokeItem>(*this, colour, best.point, StrokeItem::Source::Voice);
    StrokeItem* started = item.get();
    AddItem(std::move(item));
    glide = started;
    return true;
}

void DrawingLayer::EndVoiceGlide()
{
    if (glide)
        glide->Finish();
    glide = nullptr;
}

bool DrawingLayer::MarkCurrentVoice(const VoiceResult& result)
{
    return MarkCurrentVoice(result, Settings().DrawColour);
}

bool DrawingLayer::MarkCurrentVoice(const VoiceResult& result, Colour colour)
{
    const FormantCandidate& best = result.candidates[0];
    if (!ShowsMarker(best))
        return false;
    return AddDrawingItem(colour, best.point.x, best.point.y, true);
}

bool DrawingLayer::ClearColour(Colour colour)
{
    if (glide && glide->ItemColour() == colour)
        EndVoiceGlide();
    ItemList held;
    for (ItemList* list : {&bakedItems, &liveItems}) {
        auto keep = std::stable_partition(list->begin(), list->end(),
                                          [colour](const auto& item) { return item->ItemColour() != colour; });
        std::move(keep, list->end(), std::back_inserter(held));
        list->erase(keep, list->end());
    }
    undo.PushUndo(std::make_unique<ClearItemsUndo>(std::move(held), this));
    return Refresh();
}

bool DrawingLayer::ClearAll()
{
    EndVoiceGlide();
    ItemList held = std::move(bakedItems);
    bakedItems.clear();
    std::move(liveItems.begin(), liveItems.end(), std::back_inserter(held));
    liveItems.clear();
    undo.PushUndo(std::make_unique<ClearItemsUndo>(std::move(held), this));
    return Refresh();
}

bool DrawingLayer::ReplaceItems(ItemList items)
{
    // An entry finds its item by address, which a new item may reuse.
    undo.Forget(this);
    liveItems.clear();
    bakedItems = std::move(items);
    const bool ok = Refresh();
    Repaint();
    return ok;
}

void DrawingLayer::PaintLiveItems(QPainter& painter, int dx, int dy) const
{
    if (!Visible())
        return;
    for (const auto& item : liveItems)
        item->Draw(painter, dx, dy);
}

void DrawingLayer::PaintBakedItems(QPainter& painter) const
{
    if (!Visible())
        return;
    for (const auto& item : bakedItems)
        item->Draw(painter, 1, 1);
}

QImage DrawingLayer::RenderDrawings() const
{
    if (w <= 0 || h <= 0)
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    if (!painter.isActive())
        return {};
    for (const ItemList* list : {&bakedItems, &liveItems}) {
        for (const auto& item : *list)
            item->Draw(painter, 1, 1);
    }
    return image;
}

QImage DrawingLayer::RenderCombinedPicture() const
{
    QImage image;
    if (savedFront) {
        image = savedFront();
    } else if (const QImage* front = frontBitmap ? frontBitmap() : nullptr) {
        image = *front;
    }
    if (image.isNull())
        return {};
    image = std::move(image).convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (Visible() && !liveItems.empty()) {
        QPainter painter(&image);
        if (!painter.isActive())
            return {};
        for (const auto& item : liveItems)
            item->Draw(painter, 1, 1);
    }
    return image;
}

bool DrawingLayer::SaveDrawings(const QString& path) const
{
    const QImage image = RenderDrawings();
    return !image.isNull() && WritePictureFile(image, path);
}

bool DrawingLayer::SaveCombinedPicture(const QString& path) const
{
    const QImage image = RenderCombinedPicture();
    return !image.isNull() && WritePictureFile(image, path);
}

void DrawingLayer::RemoveAddedItem(const DrawingItem* item)
{
    if (item == glide)
        glide = nullptr;
    const auto same = [item](const auto& p) { return p.get() == item; };
    if (auto it = std::find_if(liveItems.begin(), liveItems.end(), same); it != liveItems.end()) {
        liveItems.erase(it);
    } else if (auto b = std::find_if(bakedItems.begin(), bakedItems.end(), same); b != bakedItems.end()) {
        bakedItems.erase(b);
        if (!Refresh())
            Report(ChartFailure::Kind::Graphics);
    }
    Repaint();
}

void DrawingLayer::RestoreItems(ItemList items)
{
    std::move(items.begin(), items.end(), std::back_inserter(bakedItems));
    if (!Refresh())
        Report(ChartFailure::Kind::Graphics);
    Repaint();
}

bool DrawingLayer::Refresh() const
{
    return refreshFront ? refreshFront() : true;
}

void DrawingLayer::Report(ChartFailure::Kind kind) const
{
    if (failureHandler)
        failureHandler(ChartFailure{kind, {}});
}

void DrawingLayer::Repaint() const
{
    if (repaint)
        repaint();
}
