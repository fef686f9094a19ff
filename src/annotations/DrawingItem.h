#pragma once

#include "settings/AppSettings.h"
#include "core/Geometry.h"

#include <QColor>
#include <QPoint>
#include <QString>

#include <vector>

class QPainter;

// Converts between the chart's frequencies and canvas pixels at the moment of the call, so
// items follow the current view area and canvas size.
class ChartMapping {
public:
    virtual ~ChartMapping() = default;
    virtual HzPoint HzToPixel(HzPoint hz) const = 0;
    virtual HzPoint PixelToHz(HzPoint pixel) const = 0;
};

// A user annotation over the chart. Geometry is kept in hertz, never in pixels, so items stay
// on the same vowel positions when the view area or the window size changes.
class DrawingItem {
public:
    DrawingItem(const ChartMapping& view, Colour colour) : view(&view), colour(colour) {}
    virtual ~DrawingItem() = default;
    DrawingItem(const DrawingItem&) = delete;
    DrawingItem& operator=(const DrawingItem&) = delete;

    // Draws at HzToPixel of each point plus (dx, dy): (0, 0) on the chart window, (1, 1) into
    // a bitmap of the canvas size. Leaves the painter's state as it found it.
    virtual void Draw(QPainter& painter, int dx, int dy) const = 0;
    // Offers one more point in hertz; only an open stroke takes it.
    virtual bool AddPoint(int x, int y);
    // Closes the item to further points.
    virtual void Finish() {}

    Colour ItemColour() const { return colour; }

protected:
    QPoint Map(HzPoint hz, int dx, int dy) const;

private:
    const ChartMapping* view;
    Colour colour;
};

// A freehand line, drawn as a single pixel while it has one point. A voice stroke is the path
// of one glide drawn with the voice: 2 pixels wide, and the voice's cross while it has one point.
class StrokeItem final : public DrawingItem {
public:
    enum class Source { Mouse, Voice };

    StrokeItem(const ChartMapping& view, Colour colour, HzPoint firstPoint, Source source = Source::Mouse);

    void Draw(QPainter& painter, int dx, int dy) const override;
    bool AddPoint(int x, int y) override;
    void Finish() override { finished = true; }

    const std::vector<HzPoint>& Points() const { return points; }
    bool IsFinished() const { return finished; }
    bool IsVoiceStroke() const { return source == Source::Voice; }

private:
    std::vector<HzPoint> points;
    Source source;
    bool finished = false;
};

// A small cross where the voice was: 7 pixels each way, pen width 2.
class VoiceMarkItem final : public DrawingItem {
public:
    VoiceMarkItem(const ChartMapping& view, Colour colour, int x, int y);

    void Draw(QPainter& painter, int dx, int dy) const override;
    HzPoint Position() const { return position; }

private:
    HzPoint position;
};

// One line of text, centred horizontally on its anchor, with the anchor on the baseline.
// The text is copied at construction and never changes.
class TextItem final : public DrawingItem {
public:
    TextItem(const ChartMapping& view, Colour colour, int x, int y, QString text);

    void Draw(QPainter& painter, int dx, int dy) const override;
    HzPoint Position() const { return position; }
    const QString& Text() const { return text; }

private:
    HzPoint position;
    QString text;
};

QColor ToQColor(Colour colour);
