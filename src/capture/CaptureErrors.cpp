#include "capture/CaptureErrors.h"

#include <QtGlobal>

#include <cstdio>

const char* CaptureErrorText(int code)
{
    switch (code) {
    case CaptureOk: return QT_TRANSLATE_NOOP("CaptureErrors", "The operation completed successfully.");
    case CaptureFailed:
        return QT_TRANSLATE_NOOP("CaptureErrors", "The audio system reported an unspecified error.");
    case CaptureBadDevice:
        return QT_TRANSLATE_NOOP(
            "CaptureErrors", "The selected sound card does not exist (it may have been unplugged).");
    case CaptureAlreadyStarted:
        return QT_TRANSLATE_NOOP("CaptureErrors", "The sound card is already recording.");
    case CaptureNoMemory: return QT_TRANSLATE_NOOP("CaptureErrors", "Not enough memory to record sound.");
    case CaptureInvalidParam:
        return QT_TRANSLATE_NOOP("CaptureErrors", "Recording was started with invalid buffer settings.");
    case CaptureBadFormat:
        return QT_TRANSLATE_NOOP("CaptureErrors", "The sound card cannot record in any format this program can use.");
    case CaptureOpenFailed:
        return QT_TRANSLATE_NOOP(
            "CaptureErrors", "The audio system could not open the sound card (it may be in use or unplugged).");
    case CaptureIoError:
        return QT_TRANSLATE_NOOP(
            "CaptureErrors", "The sound card stopped recording because of an input/output error.");
    case CaptureDeviceGone:
        return QT_TRANSLATE_NOOP(
            "CaptureErrors", "The sound card disappeared while recording (it may have been unplugged).");
    case CaptureThreadFailed:
        return QT_TRANSLATE_NOOP("CaptureErrors", "The recording thread could not be started.");
    case CaptureStartTimedOut:
        return QT_TRANSLATE_NOOP(
            "CaptureErrors", "The sound server did not answer in time, so recording could not start "
                             "(the server may be busy or stalled).");
    case CaptureConverterFailed:
        return QT_TRANSLATE_NOOP(
            "CaptureErrors", "The sample-rate converter for this sound card could not be set up.");
    case CaptureNoDevice:
        return QT_TRANSLATE_NOOP("CaptureErrors", "No sound card is available for recording.");
    case CaptureTooManyStreams:
        return QT_TRANSLATE_NOOP(
            "CaptureErrors", "The sound server refused to record: too many programs are recording "
                             "from this sound card.");
    case CaptureRefused:
        return QT_TRANSLATE_NOOP("CaptureErrors", "The sound server refused to record from this sound card.");
    case CaptureServerTimedOut:
        return QT_TRANSLATE_NOOP(
            "CaptureErrors", "The sound server did not answer in time (it may be busy or stalled).");
    case CaptureServerGone:
        return QT_TRANSLATE_NOOP(
            "CaptureErrors", "The connection to the sound server was lost (the server may have "
                             "stopped or restarted).");
    case CaptureStreamKilled:
        return QT_TRANSLATE_NOOP("CaptureErrors", "The sound server ended the recording.");
    case CaptureSuspended:
        return QT_TRANSLATE_NOOP("CaptureErrors", "The sound server suspended the sound card.");
    case CaptureNoServer: return QT_TRANSLATE_NOOP("CaptureErrors", "No sound server could be reached.");
    case CaptureSuperseded:
        return QT_TRANSLATE_NOOP("CaptureErrors", "Another sound card request replaced this one.");
    default: break;
    }
    // One slot per thread: the text is copied by the caller before the next call.
    thread_local char unknown[64];
    std::snprintf(unknown, sizeof unknown, "Unknown sound card error %d.", code);
    return unknown;
}
