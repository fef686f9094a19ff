#pragma once

#include <QString>

#include <vector>

// A recording that the program left as "NAME.wav.part" when it ended without finishing it
// (a crash, a kill, a power cut), found and finished at the next start.
struct LeftoverRecording {
    QString path;      // where it is now: the finished ".wav", or still the ".part"
    QString error;     // why it could not be finished; empty when it was
    double seconds = 0; // of sound in it
};

// Finishes the microphone's leftover recordings in folder. A leftover is a regular file
// named as MicRecorder names its files with ".wav.part", headed as it writes them, and not
// locked: a recording in progress here or in another running instance is never touched. Its
// header's sizes are set to what the file holds (a crash may leave them behind), and it is
// renamed to the first free "NAME.wav", "NAME (2).wav", ..., never over another file.
// Anything else in the folder is left as it is.
//
// Reads the folder and may wait for its drive: call it away from the user-interface thread.
std::vector<LeftoverRecording> FinishLeftoverRecordings(const QString& folder);
