#include "ui/ServerWaitNotice.h"

ServerWaitNotice::ServerWaitNotice(QWidget* parent)
    : QLabel(QStringLiteral("Waiting for the sound server\u2026"), parent)
{
    hide();
    delay.setSingleShot(true);
    connect(&delay, &QTimer::timeout, this, [this] {
        if (placement)
            placement(*this);
        show();
        raise();
    });
}

void ServerWaitNotice::SetWaiting(bool waiting)
{
    if (waiting) {
        delay.start(DelayMs);
    } else {
        delay.stop();
        hide();
    }
}
