#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// True when some pixel of area (clipped to the image) has exactly the colour.
inline bool HasColour(const QImage& image, QRect area, QColor colour)
{
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}
