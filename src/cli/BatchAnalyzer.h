#pragma once

#include "analysis/FrameFeeder.h"
#include "analysis/VoiceEngine.h"
#include "analysis/VoiceResult.h"
#include "core/AnalysisMethod.h"
#include "core/Geometry.h"
#include "decode/SoundDecoder.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

enum class OutputFormat { Csv, Json };

struct AnalyseOptions {
    Rect viewArea = DefaultViewArea;
    int hop = BufferSamples;
    OutputFormat format = OutputFormat::Csv;
    AnalysisMethod method = AnalysisMethod::Standard;
};

// Writes frames of one or more files as CSV blocks or as one JSON array of file objects.
// Every write is checked: after the first failure nothing more is written and Failed() says
// so, with the errno of that failure in ErrorNumber().
class FrameWriter {
public:
    FrameWriter(std::FILE* out, OutputFormat format, bool severalFiles);
    void Begin();                              // before the first file
    void BeginFile(const std::string& name);
    void Frame(double timeSeconds, const VoiceResult& result);
    void EndFile();
    void End();                                // after the last file; flushes
    void Flush();

    bool Failed() const { return failed; }
    int ErrorNumber() const { return errorNumber; }

private:
    void Check(int result);

    std::FILE* out;
    OutputFormat format;
    bool severalFiles;
    bool anyFile = false;
    bool anyFrame = false;
    bool failed = false;
    int errorNumber = 0;
};

// Text from outside (file names, option values) made safe for a terminal and for one CSV
// comment line: control characters become \n, \r, \t or \xHH, and bytes that are not UTF-8
// become \xHH. Everything else, backslashes included, is kept as it is.
std::string VisibleText(const std::string& text);
// A JSON string literal: quotes, backslashes and control characters escaped, every byte that
// is not part of valid UTF-8 replaced by U+FFFD.
std::string JsonString(const std::string& text);

enum class FileOutcome {
    Complete,
    Truncated,  // analysed up to where the file breaks off; `message` says how much is missing
    Failed,     // `message` says why; nothing is written if the file could not be opened
};

// Streams one audio file through a FrameFeeder at the options' hop, with a one-line `message` unless it is Complete.
// Stops early, as Complete, once the writer has failed.
FileOutcome AnalyseFile(const std::string& path, const AnalyseOptions& options,
                        FrameWriter& writer, std::string& message);

// Parses "L,T,R,B": four integers 0 to 9999 with each axis at least 10 Hz wide.
bool ParseViewArea(const std::string& text, Rect& area);
// Parses a hop of 1 to 10 * FrameSamples samples.
bool ParseHop(const std::string& text, int& hop);
