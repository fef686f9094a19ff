#pragma once

// Error codes of the capture layer. The first few keep the numbers the capture layer has
// always used for the same conditions; each code has a text of its own (CaptureErrorText),
// which is what the user sees inside the sound card messages.
enum CaptureError : int {
    CaptureOk = 0,
    CaptureFailed = 1,            // unspecified failure of the audio layer
    CaptureBadDevice = 2,         // the device id names no capture device
    CaptureAlreadyStarted = 4,    // Start on a card that is already capturing
    CaptureNoMemory = 7,          // a working buffer could not be allocated
    CaptureInvalidParam = 11,     // Start with an unusable buffer list or queue depth
    CaptureBadFormat = 32,        // the device cannot record in any usable format
    CaptureOpenFailed = 100,      // the audio layer refused to open the device
    CaptureIoError = 101,         // the device stopped with an input/output error
    CaptureDeviceGone = 102,      // the device disappeared while recording
    CaptureThreadFailed = 103,    // the capture thread could not be started
    CaptureStartTimedOut = 104,   // the server did not answer an open in time
    CaptureConverterFailed = 106, // the sample-rate converter could not be set up
    CaptureNoDevice = 107,        // the system has no capture device to choose
    CaptureTooManyStreams = 108,  // the server refused: the device has too many recordings
    CaptureRefused = 109,         // the server refused the recording for another reason
    CaptureServerTimedOut = 110,  // the server did not list its devices in time
    CaptureServerGone = 111,      // the connection to the server broke while recording
    CaptureStreamKilled = 112,    // the server ended the recording while the device stayed
    CaptureSuspended = 113,       // the server suspended the device while recording
    CaptureNoServer = 114,        // no sound server could be reached
    CaptureSuperseded = 115,      // a later request replaced this one before it finished
};

// The text for a code; never null. Unknown codes give a text naming the number.
const char* CaptureErrorText(int code);
