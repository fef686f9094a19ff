#pragma once

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

// A mouse event at chart client pixel `client` of the chart window w, which shows client
// pixel (x, y) at widget pixel (x + 1, y + 1).
inline void SendChartMouse(QWidget* w, QEvent::Type type, QPoint client, Qt::MouseButtons buttons)
{
    const QPointF local(client + QPoint(1, 1));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A stroke drawn with the left button from `from` to `to`; the pointer then leaves the chart,
// so no cross-hair lies over the drawings.
inline void DrawStroke(QWidget* chart, QPoint from, QPoint to)
{
    SendChartMouse(chart, QEvent::MouseMove, from, Qt::NoButton);
    SendChartMouse(chart, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendChartMouse(chart, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    SendChartMouse(chart, QEvent::MouseMove, to, Qt::LeftButton);
    SendChartMouse(chart, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
}
