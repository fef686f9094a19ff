#pragma once

#include <QLabel>
#include <QTimer>

#include <functional>

// "Waiting for the sound server…": shown once a sound card request has waited DelayMs, so
// that a quick answer does not flicker, and hidden as soon as the request ends.
class ServerWaitNotice final : public QLabel {
public:
    static constexpr int DelayMs = 1000;

    explicit ServerWaitNotice(QWidget* parent);

    void SetWaiting(bool waiting);
    // Called just before the notice shows, e.g. to place it over its parent.
    void SetPlacement(std::function<void(ServerWaitNotice&)> place) { placement = std::move(place); }

private:
    QTimer delay;
    std::function<void(ServerWaitNotice&)> placement;
};
