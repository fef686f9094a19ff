#include "VowelPicture.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double LeftHz = PictureLeftHz, TopHz = PictureTopHz, RightHz = PictureRightHz, BottomHz = PictureBottomHz;

const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QFont PictureFont(const QString& family, double pixelSize)
{
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    // No substitution from other fonts and no hinting: the same file gives the same pixels.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// An arrow from `from` to `to` with a small head at `to`.
void DrawArrow(QPainter& p, QPointF from, QPointF to, double head)
{
    p.drawLine(from, to);
    const double dir = to.x() < from.x() ? 1 : -1;
    QPainterPath path;
    path.moveTo(to);
    path.lineTo(to.x() + dir * head, to.y() - head / 2);
    path.lineTo(to.x() + dir * head, to.y() + head / 2);
    path.closeSubpath();
    p.fillPath(path, Qt::black);
}

} // namespace

QString LoadPictureFont(QString& error)
{
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(FontFile));
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        error = QStringLiteral("cannot load the font %1 (Debian package fonts-dejavu-core)").arg(FontFile);
        return {};
    }
    return families.first();
}

QString ScaledPictureName(const QString& output, int scale)
{
    if (scale <= 1)
        return output;
    const qsizetype dot = output.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral("@%1x").arg(scale);
    return dot < 0 ? output + suffix : output.left(dot) + suffix + output.mid(dot);
}

QImage DrawVowelPicture(const VowelTable& table, const QString& fontFamily, int scale)
{
    if (fontFamily.isEmpty() || table.size.isEmpty() || scale < 1)
        return {};
    const int w = table.size.width();
    const int h = table.size.height();
    const auto X = [&](double f2) { return (LeftHz - f2) * w / (LeftHz - RightHz); };
    const auto Y = [&](double f1) { return (f1 - TopHz) * h / (BottomHz - TopHz); };

    QImage image(w * scale, h * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Everything below is laid out in the picture's own pixels.
    if (scale != 1)
        p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(QPen(Qt::black, 1));

    // No frame, ticks, frequency labels or caption of its own: the chart's rulers and grids
    // give the frequencies, several pictures are shown over one another, and the source is
    // named in the panel's tooltip and the About box.
    const double tickFont = std::max(9.0, h * 0.017);
    const QFont small = PictureFont(fontFamily, tickFont);
    const QFontMetricsF smallMetrics(small);

    // Vowels: each symbol centred at its mean (F2, F1). A symbol that would cover one already
    // drawn moves beside its mean, which gets a dot and a leader line to the symbol; one beyond
    // a side edge stays at the edge with an arrow and its F2.
    const QFont symbolFont = PictureFont(fontFamily, SymbolPixelSize(h));
    const QFontMetricsF metrics(symbolFont);
    std::vector<QRectF> placed;
    struct Displaced {
        QPointF mean;
        QRectF box;
    };
    std::vector<Displaced> displaced;
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const VowelTable::Vowel& v : table.vowels) {
        const QRectF ink = metrics.tightBoundingRect(v.symbol);
        const QPointF mean(X(v.f2), Y(v.f1));
        QPointF centre = mean;
        const int side = EdgeSide(v);
        const EdgeArrowLayout layout = EdgeArrowAt(side, w, h, ink.width());
        const double arrow = layout.arrow;
        if (side != 0)
            centre.setX(layout.centreX);
        else
            centre.setX(std::clamp(centre.x(), ink.width() / 2 + 2, w - ink.width() / 2 - 2));
        centre.setY(std::clamp(centre.y(), ink.height() / 2 + 2, h - ink.height() / 2 - 2));

        auto boxAt = [&](QPointF c) {
            return QRectF(c.x() - ink.width() / 2, c.y() - ink.height() / 2, ink.width(), ink.height());
        };
        QRectF box = boxAt(centre);
        const auto overlaps = [&](const QRectF& r) {
            return std::any_of(placed.begin(), placed.end(), [&](const QRectF& o) { return o.intersects(r); });
        };
        if (side == 0 && overlaps(box)) {
            // Far enough that the leader line shows between the dot and the symbol.
            const double dx = ink.width() / 2 + 7, dy = ink.height() / 2 + 7;
            for (QPointF offset : {QPointF(dx, 0), QPointF(-dx, 0), QPointF(0, -dy), QPointF(0, dy)}) {
                const QRectF candidate = boxAt(mean + offset);
                if (!overlaps(candidate) && QRectF(0, 0, w, h).contains(candidate)) {
                    centre = mean + offset;
                    box = candidate;
                    break;
                }
            }
            displaced.push_back({mean, box});
        }
        placed.push_back(box);

        p.setFont(symbolFont);
        // Place the glyphs so that their ink, not their advance box, is centred.
        const QPointF origin(centre.x() - ink.left() - ink.width() / 2, centre.y() - ink.top() - ink.height() / 2);
        p.drawText(origin, v.symbol);

        if (side != 0) {
            const double edge = side < 0 ? 1.0 : w - 2.0;
            const double start = side < 0 ? box.left() - 2 : box.right() + 2;
            DrawArrow(p, QPointF(start, centre.y()), QPointF(edge, centre.y()), arrow * 0.5);
            p.setFont(small);
            const QString value = QString::number(v.f2);
            const double tw = smallMetrics.horizontalAdvance(value);
            const double tx = side < 0 ? 3.0 : w - 3.0 - tw;
            p.drawText(QPointF(tx, centre.y() + smallMetrics.ascent() + 2), value);
            placed.push_back(QRectF(tx, centre.y() + 2, tw, smallMetrics.height()));
        }
    }

    // Dots and leaders last, each on a white halo: a displaced vowel's mean may lie on another
    // vowel's symbol (French schwa on the open-mid front rounded vowel), and a bare dot there
    // reads as part of that symbol.
    for (const Displaced& d : displaced) {
        const QPointF toward = d.box.center() - d.mean;
        // Where the line from the mean to the symbol's centre meets the symbol's box, less 2 px.
        const double tx = toward.x() == 0 ? 1e9 : (d.box.width() / 2) / std::abs(toward.x());
        const double ty = toward.y() == 0 ? 1e9 : (d.box.height() / 2) / std::abs(toward.y());
        const double length = std::hypot(toward.x(), toward.y());
        const double reach = std::max(0.0, 1 - std::min(tx, ty) - 2 / std::max(length, 1.0));
        const QPointF end = d.mean + toward * reach;
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(d.mean, end);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(d.mean, 3.5, 3.5);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(d.mean, end);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(d.mean, 2.0, 2.0);
        p.setBrush(Qt::NoBrush);
    }

    p.end();
    return image.convertToFormat(QImage::Format_Grayscale8);
}
