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
    CaptureStartTimedOut = 104,   // the capture thread did not answer the start in time
    CaptureStopTimedOut = 105,    // the device did not stop in time
    CaptureConverterFailed = 106, // the sample-rate converter could not be set up
    CaptureNoDevice = 107,        // the system has no capture device to choose
};

// The text for a code; never null. Unknown codes give a text naming the number.
const char* CaptureErrorText(int code);
