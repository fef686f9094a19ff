#pragma once

#include "core/FrequencyMapping.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

class QPalette;

// Where a ruler bitmap's texts stand, in logical pixels of its client area.
struct RulerTexts {
    std::vector<QRect> labels;
    QRect title;   // null without a title
};

// Draws one ruler into a bitmap of the ruler's client size. A horizontal ruler runs along the
// canvas width under the chart, a vertical one along its height left of the chart; the client
// rectangle is widened (or heightened) to the canvas extent, centred, so that pixel offsets of
// the ticks line up with canvas pixels. `low`/`high` are the view area's edges along the axis.
// A blank ruler is only filled with the button face. The bitmap has the device pixels of the
// client size at ratio and carries the ratio; everything is laid out in logical pixels.
// A title (the axis' formant) is written where it covers no tick and no label. `drawn`, when
// given, receives the boxes of the texts written.
QImage DrawRulerBitmap(QSize client, bool horizontal, int canvasExtent, int32_t low, int32_t high,
                       const ScaleSpec& scale, bool blank, const QPalette& palette, double ratio = 1.0,
                       const QString& title = QString(), RulerTexts* drawn = nullptr);

// The titles of the bottom and the left ruler for a view area: which axis carries F1.
QString HorizontalAxisTitle(const Rect& viewArea);
QString VerticalAxisTitle(const Rect& viewArea);

// A framed window showing a ruler bitmap. Double clicks are left to the parent chain, where
// the main window decides what they open.
class RulerWidget : public QWidget {
public:
    static constexpr int Frame = 2;

    explicit RulerWidget(QWidget* parent);

    QSize ClientSize() const;
    // Replaces the shown bitmap and repaints, as a bitmap control does when given a new image.
    void SetBitmap(QImage bitmap);
    const QImage& Bitmap() const { return bitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage bitmap;
};
