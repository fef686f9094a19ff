#include "chart/Ruler.h"

#include "chart/AxisTitles.h"
#include "chart/LiveOverlay.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The least room between two labels, in pixels: more than a space, so that two never read as one.
constexpr int LabelGap = 6;
} // namespace

QImage DrawRulerBitmap(QSize client, bool horizontal, int canvasExtent, int32_t low, int32_t high,
                       const ScaleSpec& scale, bool blank, const QPalette& palette, double ratio,
                       const QString& title, RulerTexts* drawn)
{
    if (drawn)
        *drawn = {};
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
        const int longest = LongestTick(ticks);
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

    struct Label {
        QRect box;
        QString text;
        bool moved;   // inwards from its tick, at the ruler's end
    };
    std::vector<Label> labels;
    std::vector<QRect> taken;   // the ticks and the labels, which the title must not cover
    for (const RulerTick& tick : ticks) {
        const int pos = tick.position + origin;
        if (horizontal) {
            DrawLineExclusive(painter, {pos, 0}, {pos, tick.length});
            taken.emplace_back(pos, 0, 1, tick.length);
        } else {
            DrawLineExclusive(painter, {right, pos}, {right - tick.length, pos});
            taken.emplace_back(right - tick.length, pos, tick.length, 1);
        }
        if (!tick.labelled)
            continue;
        const QString label = QString::number(tick.hz);
        const int width = fm.horizontalAdvance(label);
        QRect box;
        if (horizontal)
            box = QRect(pos - width / 2, 15, width, fm.height());
        else
            box = QRect(std::max(1, right - 15 - width), pos + 5 - fm.ascent(), width, fm.height());
        // A label at the very end of the ruler moves inwards rather than losing its digits.
        const QRect natural = box;
        if (horizontal)
            box.moveLeft(std::clamp(box.left(), 0, std::max(0, client.width() - width)));
        else
            box.moveTop(std::clamp(box.top(), 0, std::max(0, client.height() - fm.height())));
        labels.push_back({box, label, box != natural});
    }
    // Two labels too close read as one number: of such a pair, the one moved inwards is left
    // out (its neighbour stands where its tick is), else the later one.
    std::vector<Label> kept;
    for (const Label& label : labels) {
        const bool clash = !kept.empty()
                           && kept.back().box.adjusted(-LabelGap, -LabelGap, LabelGap, LabelGap).intersects(label.box);
        if (!clash)
            kept.push_back(label);
        else if (kept.back().moved && !label.moved)
            kept.back() = label;
    }
    labels = std::move(kept);
    for (const Label& label : labels)
        taken.push_back(label.box);

    // The title goes in the labels' row of the bottom ruler, as far right as it stays clear
    // of every tick and label, and upright along the left edge of the left ruler, as high as
    // it stays clear. Where the labels leave no such room it takes the end of the ruler and
    // the labels it would meet are left out: the axis is never without its title.
    QRect titleBox;
    if (!title.isEmpty()) {
        constexpr int Gap = 4;
        const int length = fm.horizontalAdvance(title);
        const int along = horizontal ? client.width() : client.height();
        const auto boxAt = [&](int at) {
            return horizontal ? QRect(at, 15, length, fm.height()) : QRect(1, at, fm.height(), length);
        };
        const auto clear = [&](const QRect& box) {
            const QRect room = box.adjusted(-Gap, -Gap, Gap, Gap);
            return std::none_of(taken.begin(), taken.end(), [&](const QRect& r) { return r.intersects(room); });
        };
        const int first = horizontal ? along - 2 - length : 2;
        const int last = horizontal ? 1 : along - 2 - length;
        const int step = horizontal ? -1 : 1;
        titleBox = boxAt(first);
        for (int at = first; horizontal ? at >= last : at <= last; at += step) {
            if (clear(boxAt(at))) {
                titleBox = boxAt(at);
                break;
            }
        }
    }
    for (const Label& label : labels) {
        if (!titleBox.isNull() && label.box.intersects(titleBox.adjusted(-4, -4, 4, 4)))
            continue;
        painter.fillRect(label.box, face);
        painter.drawText(label.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label.text);
        if (drawn)
            drawn->labels.push_back(label.box);
    }
    if (drawn)
        drawn->title = titleBox;
    if (!titleBox.isNull()) {
        if (horizontal) {
            painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
        } else {
            // Read from the bottom up, as an upright axis title is.
            painter.save();
            painter.translate(titleBox.left(), titleBox.bottom() + 1);
            painter.rotate(-90);
            painter.drawText(QRect(0, 0, titleBox.height(), titleBox.width()),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
            painter.restore();
        }
    }
    return bitmap;
}

QString HorizontalAxisTitle(const Rect& viewArea)
{
    return AxisTitle(!F1IsVertical(viewArea));
}

QString VerticalAxisTitle(const Rect& viewArea)
{
    return AxisTitle(F1IsVertical(viewArea));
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
