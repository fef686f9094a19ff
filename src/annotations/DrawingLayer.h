#pragma once

#include "annotations/ChartFailure.h"
#include "annotations/DrawingItem.h"
#include "annotations/UndoStack.h"
#include "settings/AppSettings.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QPainter;
struct VoiceResult;

// The user's drawings on the chart: the newest few items (live, painted over the chart window
// at every repaint) and all older ones (baked into the canvas's front bitmap), with the
// operations that add, extend, clear and save them. Keeping at most four live items makes a
// repaint cost the same however much has been drawn. Every addition and clear is undoable.
//
// Embedded in the chart's canvas, which tells it the canvas size, lends it the front bitmap
// and rebuilds that bitmap on request. Pixel coordinates are chart client pixels.
// User-interface thread only.
class DrawingLayer final : public ChartMapping {
public:
    using ItemList = std::vector<std::unique_ptr<DrawingItem>>;
    static constexpr int MaxLiveItems = 4;

    explicit DrawingLayer(UndoStack& undo = AppUndoStack());
    ~DrawingLayer() override;
    DrawingLayer(const DrawingLayer&) = delete;
    DrawingLayer& operator=(const DrawingLayer&) = delete;

    // The canvas's front bitmap (for baking an item at once) and its full rebuild, which
    // copies the pictures and then calls PaintBakedItems. Either may be empty.
    void SetCanvas(std::function<QImage*()> frontBitmap, std::function<bool()> refreshFront);
    // The front bitmap as saved pictures start from it: at the logical size, whatever the
    // screen's pixel ratio. Without it they start from the front bitmap itself.
    void SetSavedFront(std::function<QImage()> front) { savedFront = std::move(front); }
    // Asks the chart window to repaint (after an undo).
    void SetRepaintRequest(std::function<void()> repaint);
    // Told of failures nobody else reports: a misused addition, a rebuild failing in an undo.
    void SetFailureHandler(ChartFailureHandler handler) { failureHandler = std::move(handler); }
    void SetCanvasSize(int w, int h);
    // False while the canvas shows a single layer alone: no drawing is shown then.
    void SetAllLayersShown(bool all) { allLayersShown = all; }

    HzPoint HzToPixel(HzPoint hz) const override;
    HzPoint PixelToHz(HzPoint pixel) const override;

    // isMark: (x, y) is a frequency point and a voice mark is made. Otherwise (x, y) is a
    // pixel; with a text a TextItem is made, without one a stroke is started.
    bool AddDrawingItem(Colour colour, int x, int y, bool isMark,
                        const std::optional<QString>& text = std::nullopt);
    // Offers a pixel point to the newest live item; only an open stroke takes it.
    bool ExtendCurrentStroke(int x, int y);
    void FinishCurrentStroke();
    // A mark at the best formant candidate of a confident result, in the drawing colour.
    bool MarkCurrentVoice(const VoiceResult& result);
    // The same in a colour other than the drawing colour.
    bool MarkCurrentVoice(const VoiceResult& result, Colour colour);
    // Voice drawing: a confident result extends the open glide, or starts one (one undo
    // entry for the whole glide); a result without a marker (ShowsMarker) ends it and leaves nothing.
    // False when the result left no point.
    bool ExtendVoiceGlide(const VoiceResult& result, Colour colour);
    // The voice stopped or voice drawing was turned off: the next point starts a new glide.
    void EndVoiceGlide();
    // Move the items of one colour, or all items, into an undo entry. The result is that of
    // the front bitmap's rebuild.
    bool ClearColour(Colour colour);
    bool ClearAll();
    // The drawings of an opened session in place of all items, baked; not undoable, and the
    // undo entries of the items replaced no longer touch this layer. The result is that of
    // the front bitmap's rebuild.
    bool ReplaceItems(ItemList items);

    // Live items at their pixels plus (dx, dy), normally (0, 0) on the chart window.
    void PaintLiveItems(QPainter& painter, int dx = 0, int dy = 0) const;
    // Baked items into a bitmap of the canvas size, offset (1, 1).
    void PaintBakedItems(QPainter& painter) const;
    // Drawings are painted only while shown and while all layers are.
    bool Visible() const;

    // The drawings alone on white, every item whether shown or not.
    QImage RenderDrawings() const;
    // The front bitmap with the live items over it, as the chart shows it, at the logical size.
    QImage RenderCombinedPicture() const;
    // Render and write (PNG for a name ending in .png, else a bitmap); false on failure,
    // without a message: the chart's callers report it.
    bool SaveDrawings(const QString& path) const;
    bool SaveCombinedPicture(const QString& path) const;

    const ItemList& LiveItems() const { return liveItems; }
    const ItemList& BakedItems() const { return bakedItems; }
    int CanvasWidth() const { return w; }
    int CanvasHeight() const { return h; }

private:
    friend class AddItemUndo;
    friend class ClearItemsUndo;

    // Makes item the newest live item, baking the oldest when the live list is full, with
    // the undo entry of the addition.
    void AddItem(std::unique_ptr<DrawingItem> item);
    // Undo of an addition: destroys the item if it is still in a list.
    void RemoveAddedItem(const DrawingItem* item);
    // Undo of a clear: the held items come back, baked.
    void RestoreItems(ItemList items);
    bool Refresh() const;
    void Repaint() const;
    void Report(ChartFailure::Kind kind) const;

    UndoStack& undo;
    // Not owned: a live item, forgotten whenever it leaves the live list.
    StrokeItem* glide = nullptr;
    ItemList liveItems;
    ItemList bakedItems;
    int w = 0;
    int h = 0;
    bool allLayersShown = true;
    std::function<QImage*()> frontBitmap;
    std::function<bool()> refreshFront;
    std::function<QImage()> savedFront;
    std::function<void()> repaint;
    ChartFailureHandler failureHandler;
};
