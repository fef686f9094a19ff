#include "annotations/PictureUndo.h"

#include <utility>

PictureColourUndo::PictureColourUndo(int layer, Colour previous, PictureEditHooks hooks)
    : layer(layer), previous(previous), hooks(std::move(hooks))
{
}

void PictureColourUndo::Undo()
{
    if (layer < 0 || layer >= PictureLayerCount)
        return;
    AppSettings& s = Settings();
    s.PicColour[layer] = previous;
    if (s.ShowPicture[layer] && hooks.recomposePictures)
        hooks.recomposePictures();
    if (hooks.refreshColourButton)
        hooks.refreshColourButton(layer);
}

PictureRectUndo::PictureRectUndo(int userPicture, Rect previous, PictureEditHooks hooks)
    : userPicture(userPicture), previous(previous), hooks(std::move(hooks))
{
}

void PictureRectUndo::Undo()
{
    if (userPicture < 0 || userPicture >= UserPictureCount)
        return;
    AppSettings& s = Settings();
    s.PicScale[userPicture] = previous;
    if (s.ShowPicture[UserPicture1 + userPicture] && hooks.recomposePictures)
        hooks.recomposePictures();
}

DefaultColoursUndo::DefaultColoursUndo(const std::array<Colour, PictureLayerCount>& previous,
                                       PictureEditHooks hooks)
    : previous(previous), hooks(std::move(hooks))
{
}

void DefaultColoursUndo::Undo()
{
    Settings().PicColour = previous;
    if (hooks.recomposePictures)
        hooks.recomposePictures();
    if (hooks.refreshColourButton) {
        for (int layer = 0; layer < PictureLayerCount; ++layer)
            hooks.refreshColourButton(layer);
    }
}
