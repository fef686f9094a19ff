#include "ui/ServerWaitNotice.h"

#include <QCoreApplication>

ServerWaitNotice::ServerWaitNotice(QWidget* parent)
    : QLabel(QCoreApplication::translate("ServerWaitNotice", "Waiting for the sound server…"), parent)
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
