#include "capture/CaptureBackend.h"

#include <QCoreApplication>
#include <QMetaObject>

void CaptureBackend::WhenDevicesKnown(std::function<void()> known)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(known), Qt::QueuedConnection);
}
