#include "capture/CaptureBackend.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "capture/CaptureErrors.h"

void CaptureBackend::WhenDevicesKnown(std::function<void()> known)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(known), Qt::QueuedConnection);
}

std::unique_ptr<CaptureSource> CaptureBackend::CreateRecordingSource(std::shared_ptr<const DecodedSound>,
                                                                     std::shared_ptr<RecordingState>, bool,
                                                                     double, int* error)
{
    *error = CaptureThreadFailed;
    return nullptr;
}
