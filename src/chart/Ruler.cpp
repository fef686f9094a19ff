#include "chart/Ruler.h"

#include "chart/LiveOverlay.h"

#include <QFontMetrics>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <vector>

QImage DrawRulerBitmap(QSize client, bool horizontal, int canvasExtent, int32_t low, int32_t high,
                       const ScaleSpec& scale, bool blank, const QPalette& palette, double ratio)
{
    if (!std::isfinite(ratio) || ratio <= 0)
        ratio = 1;
    client = client.expandedTo(QSize(1, 1));
    QImage bitmap((QSizeF(client) * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    if (bitmap.isNull())
        return bitmap;
    bitmap.setDevicePixelRatio(ratio);
    const QColor face = palette.color(QPalette::Button);
    const QColor text = palette.color(QPalette::ButtonText);
    bitmap.fill(face);
    if (blank)
        return bitmap;

    QPainter painter(&bitmap);
    const std::vector<RulerTick> ticks = RulerTicks(low, high, scale);
    const int right = client.width();
    QFont font = ChartFont();
    if (!horizontal) {
        // The left ruler's labels stand between its edge and the ticks: a font too wide for
        // its widest label there (four digits, as with F2 on this axis) is made smaller until
        // every label is whole.
        int longest = 0;
        for (const RulerTick& tick : ticks)
            longest = std::max(longest, tick.length);
        auto widest = [&] {
            const QFontMetrics metrics(font);
            int w = 0;
            for (const RulerTick& tick : ticks) {
                if (tick.labelled)
                    w = std::max(w, metrics.horizontalAdvance(QString::number(tick.hz)));
            }
            return w;
        };
        const int room = right - longest - 3;
        for (int step = 0; step < 12 && widest() > room; ++step) {
            if (font.pointSizeF() > 0)
                font.setPointSizeF(font.pointSizeF() * 0.9);
            else
                font.setPixelSize(std::max(6, font.pixelSize() * 9 / 10));
        }
    }
    painter.setFont(font);
    // Ticks one device pixel wide, as the grid's lines are.
    QPen tickPen(text, 1);
    tickPen.setCosmetic(true);
    painter.setPen(tickPen);
    const QFontMetrics fm(painter.font());
    const int clientExtent = horizontal ? client.width() : client.height();
    // The widened client edge lines up with canvas pixel 0.
    const int origin = -((canvasExtent - clientExtent) / 2);

    for (const RulerTick& tick : ticks) {
        const int pos = tick.position + origin;
        if (horizontal)
            DrawLineExclusive(painter, {pos, 0}, {pos, tick.length});
        else
            DrawLineExclusive(painter, {right, pos}, {right - tick.length, pos});
        if (!tick.labelled)
            continue;
        const QString label = QString::number(tick.hz);
        const int width = fm.horizontalAdvance(label);
        QRect box;
        if (horizontal)
            box = QRect(pos - width / 2, 15, width, fm.height());
        else
            box = QRect(std::max(1, right - 15 - width), pos + 5 - fm.ascent(), width, fm.height());
        painter.fillRect(box, face);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label);
    }
    return bitmap;
}

RulerWidget::RulerWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize RulerWidget::ClientSize() const
{
    return QSize(std::max(width() - 2 * Frame, 0), std::max(height() - 2 * Frame, 0));
}

void RulerWidget::SetBitmap(QImage newBitmap)
{
    bitmap = std::move(newBitmap);
    update();
}

void RulerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client(Frame, Frame, ClientSize().width(), ClientSize().height());
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (!bitmap.isNull()) {
        // Centred in the client area, as the bitmap may lag a resize by one layout.
        const QSize size = bitmap.deviceIndependentSize().toSize();
        const QPoint at(client.x() + (client.width() - size.width()) / 2,
                        client.y() + (client.height() - size.height()) / 2);
        painter.setClipRect(client);
        painter.drawImage(at, bitmap);
        painter.setClipping(false);
    }
    qDrawWinPanel(&painter, rect(), palette(), false);
}
