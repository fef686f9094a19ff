#pragma once

#include "annotations/UndoStack.h"
#include "settings/AppSettings.h"

#include <array>
#include <functional>

// How an undone picture edit makes itself seen: the chart recomposes its pictures and the
// control panel repaints a layer's colour button. Either may be left empty.
struct PictureEditHooks {
    std::function<void()> recomposePictures;
    std::function<void(int layer)> refreshColourButton;
};

// A layer's colour as it was before its colour button's dialog was confirmed.
class PictureColourUndo final : public UndoEntry {
public:
    PictureColourUndo(int layer, Colour previous, PictureEditHooks hooks);
    void Undo() override;
    bool IsHeavy() const override { return false; }

private:
    int layer;
    Colour previous;
    PictureEditHooks hooks;
};

// A user picture's frequency rectangle as it was before the rescale wizard's OK.
class PictureRectUndo final : public UndoEntry {
public:
    PictureRectUndo(int userPicture, Rect previous, PictureEditHooks hooks);
    void Undo() override;
    bool IsHeavy() const override { return false; }

private:
    int userPicture;
    Rect previous;
    PictureEditHooks hooks;
};

// All eight layer colours as they were before "Restore default colors".
class DefaultColoursUndo final : public UndoEntry {
public:
    DefaultColoursUndo(const std::array<Colour, PictureLayerCount>& previous, PictureEditHooks hooks);
    void Undo() override;
    bool IsHeavy() const override { return false; }

private:
    std::array<Colour, PictureLayerCount> previous;
    PictureEditHooks hooks;
};
