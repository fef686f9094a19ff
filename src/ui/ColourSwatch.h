#pragma once

#include "settings/AppSettings.h"

#include <QImage>
#include <QSize>

class QAbstractButton;
class QPalette;

// The picture a colour button shows: filled with the colour, or for ORIGINAL_COLOURS the
// face colour with an "O" outlined in the button-text colour (the picture keeps its own
// colours).
QImage ColourSwatchImage(QSize size, Colour colour, const QPalette& palette);

// Replaces the picture on button with the swatch of colour, sized to fit inside it.
void ColourSwatch(QAbstractButton* button, Colour colour);
