#include "ui/ColourSwatch.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace {

// The "O" is 6 x 9 pixels, centred; in a 16 x 16 swatch its box runs from (5, 3) to (11, 12).
constexpr int RingWidth = 6;
constexpr int RingHeight = 9;
// Room left for the button's own bevel around the swatch.
constexpr int BevelMargin = 3;

} // namespace

QImage ColourSwatchImage(QSize size, Colour colour, const QPalette& palette)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    if (colour == ORIGINAL_COLOURS) {
        image.fill(palette.color(QPalette::Button));
        QPainter painter(&image);
        painter.setPen(QPen(palette.color(QPalette::ButtonText), 1));
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const int left = (image.width() - RingWidth) / 2;
        const int top = (image.height() - RingHeight) / 2;
        // drawEllipse's outline spans width + 1 pixels; the box's right and bottom are exclusive.
        painter.drawEllipse(QRect(left, top, RingWidth - 1, RingHeight - 1));
    } else {
        image.fill(QColor(ColourRed(colour), ColourGreen(colour), ColourBlue(colour)));
    }
    return image;
}

void ColourSwatch(QAbstractButton* button, Colour colour)
{
    if (!button)
        return;
    const QSize size = (button->size() - QSize(2 * BevelMargin, 2 * BevelMargin)).expandedTo(QSize(4, 4));
    button->setIcon(QIcon(QPixmap::fromImage(ColourSwatchImage(size, colour, button->palette()))));
    button->setIconSize(size);
}
