#pragma once

// The chart view's two child windows, seen only by the chart's own sources.
#include "chart/ChartView.h"
#include "chart/PitchKeyboard.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

// The chart window: shows the canvas at its own pixel coordinates, so the one-pixel edge
// covers the canvas border and client pixel (x, y) is widget pixel (x + 1, y + 1). The canvas
// follows the window's device pixel ratio, so that it is shown pixel for pixel.
class ChartWindow : public QWidget {
public:
    explicit ChartWindow(ChartView* view) : QWidget(view), view(view)
    {
        setObjectName(QStringLiteral("chart"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
#endif
            view->FollowDevicePixelRatio();
            break;
        case QEvent::ToolTip: {
            const auto* help = static_cast<QHelpEvent*>(e);
            const QString tip = view->EdgeArrowTip(help->pos() - QPoint(1, 1));
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        default:
            break;
        }
        return QWidget::event(e);
    }
    void showEvent(QShowEvent*) override { view->FollowDevicePixelRatio(); }
    void paintEvent(QPaintEvent* event) override
    {
        // A ratio that changed without an event (a scale changed on the same screen) is
        // caught here; composing is left to the event loop, as it may report failures.
        if (devicePixelRatioF() != view->canvas.DevicePixelRatio())
            QTimer::singleShot(0, view, [v = view] { v->FollowDevicePixelRatio(); });
        QPainter painter(this);
        view->PaintChart(painter, event->region());
    }
    void mouseMoveEvent(QMouseEvent* e) override { view->OnPointerMove(Client(e), e->buttons()); }
    void leaveEvent(QEvent*) override { view->OnPointerLeave(); }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            view->OnButtonDown(Client(e), e->buttons(), e->modifiers());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            view->OnButtonUp(Client(e), e->buttons(), e->modifiers());
    }

private:
    static QPoint Client(const QMouseEvent* e) { return e->position().toPoint() - QPoint(1, 1); }

    ChartView* view;
};

// The pitch keyboard: the key bitmap with the key of the current pitch highlighted.
class KeyboardWindow : public QWidget {
public:
    KeyboardWindow(QWidget* parent, ChartView* view) : QWidget(parent), view(view)
    {
        setObjectName(QStringLiteral("pitchKeyboard"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Pointer input belongs to the chart underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(PitchKeyboard::Width(), PitchKeyboard::Height);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        view->PaintKeyboard(painter);
    }

private:
    ChartView* view;
};
