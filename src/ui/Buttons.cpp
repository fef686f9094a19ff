/*
 * Paints a check box without a caption and a push button with a wrapping caption out of style
 * primitives, in place of the stock painting of their Qt base classes. Both ask the current style
 * for their measurements and draw the focus frame last, over the rest.
 */
#include "ui/Buttons.h"

#include <QStyleOptionButton>
#include <QStylePainter>

QSize ShowBox::sizeHint() const
{
    // An indicator of 13 x 13 pixels gives a box of 18 x 19.
    return IndicatorSize() + QSize(3 + 2, 3 + 3);
}

void ShowBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The focus frame is drawn separately below, so the indicator itself is drawn as if unfocused.
    option.state &= ~QStyle::State_HasFocus;
    option.rect = QRect(QPoint(3, 3), IndicatorSize());
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void ShowBox::focusInEvent(QFocusEvent* event)
{
    QCheckBox::focusInEvent(event);
    // paintEvent asks hasFocus(), so a change of focus needs a repaint.
    update();
}

void ShowBox::focusOutEvent(QFocusEvent* event)
{
    QCheckBox::focusOutEvent(event);
    update();
}

QSize ShowBox::IndicatorSize() const
{
    return {style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
            style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this)};
}

void WrappingButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The bevel gets no caption; the wrapped text is drawn by drawItemText below.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const QRect textRect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawItemText(textRect, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(), isEnabled(),
                         text(), QPalette::ButtonText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
