// sonagrove-analyse: the live analysis chain run over recordings, one line of numbers per frame.

#include "cli/BatchAnalyzer.h"
#include "decode/SoundDecoder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The formats named are those the decoder reads.
std::string Usage()
{
    return "Usage: sonagrove-analyse [--view-area L,T,R,B] [--hop SAMPLES] [--format csv|json]\n"
           "                         [--method standard|precise] FILE...\n"
           "\n"
           "Analyses " + SoundFileKindNames() + " recordings the way Sonagrove analyses\n"
           "the microphone: the sound is mixed to mono, resampled to 11025 Hz and analysed in\n"
           "frames of the 4096 newest samples, one frame per 1212 samples unless --hop says\n"
           "otherwise.\n"
           "\n"
           "  --view-area L,T,R,B  chart edges in Hz (default 2500,200,700,750); the axis whose\n"
           "                       edges sum lower carries F1\n"
           "  --hop SAMPLES        samples between frame ends, 1 to 40960 (default 1212)\n"
           "  --format csv|json    output format (default csv)\n"
           "  --method standard|precise\n"
           "                       analysis method (default standard): standard looks for the\n"
           "                       formants within the view area; precise fits the harmonics of\n"
           "                       the newest 30 to 40 ms and does not depend on the view area\n"
           "  --help               show this text\n"
           "  --version            show the version\n"
           "\n"
           "CSV columns: time_s,level,pitch_hz,pitch_score,x1,y1,conf1,x2,y2,conf2,x3,y3,conf3\n"
           "With several files each CSV block is preceded by a line \"# FILE\".\n"
           "Exit status: 0 on success, 2 when an option or a file could not be used or a file is\n"
           "truncated, 1 when the output could not be written.\n";
}

// Names and option values come from the command line and may hold anything.
void Report(const std::string& message)
{
    std::fprintf(stderr, "sonagrove-analyse: %s\n", VisibleText(message).c_str());
}

int OptionError(const std::string& message)
{
    Report(message + " (try --help)");
    return 2;
}

// What an option's value may be, as its messages say it.
std::string AcceptedValues(const std::string& option)
{
    if (option == "--view-area")
        return "four integers 0 to 9999, each axis at least 10 Hz";
    if (option == "--hop")
        return "an integer from 1 to 40960";
    if (option == "--format")
        return "csv or json";
    return "standard or precise";
}

int BadValue(const std::string& option, const std::string& value)
{
    return OptionError("bad value for " + option + ": \"" + value + "\" (" + AcceptedValues(option) + ")");
}

int OutputError(int errorNumber)
{
    Report(std::string("cannot write the output: ") + std::strerror(errorNumber));
    return 1;
}

// Closing is where buffered output last meets the disk (and where some file systems report
// their errors): returns the errno of the first failure, `earlier` if there was one, or 0.
int CloseOutput(int earlier)
{
    errno = 0;
    if (std::fclose(stdout) != 0 && earlier == 0)
        return errno != 0 ? errno : EIO;
    return earlier;
}

} // namespace

int main(int argc, char** argv)
{
    AnalyseOptions options;
    std::vector<std::string> files;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsDone || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        if (arg == "--version") {
            errno = 0;
            const int written = std::printf("sonagrove-analyse %s\n", SONAGROVE_VERSION) < 0 ? (errno ? errno : EIO) : 0;
            const int error = CloseOutput(written);
            return error ? OutputError(error) : 0;
        }
        if (arg == "--help" || arg == "-h") {
            errno = 0;
            const int written = std::fputs(Usage().c_str(), stdout) < 0 ? (errno ? errno : EIO) : 0;
            const int error = CloseOutput(written);
            return error ? OutputError(error) : 0;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        if (name != "--view-area" && name != "--hop" && name != "--format" && name != "--method")
            return OptionError("unknown option " + name);
        if (!hasValue) {
            if (i + 1 >= argc)
                return OptionError("option " + name + " needs a value (" + AcceptedValues(name) + ")");
            value = argv[++i];
        }
        if (name == "--view-area") {
            if (!ParseViewArea(value, options.viewArea))
                return BadValue(name, value);
        } else if (name == "--hop") {
            if (!ParseHop(value, options.hop))
                return BadValue(name, value);
        } else if (name == "--method") {
            const std::optional<AnalysisMethod> method = ParseAnalysisMethod(value);
            if (!method)
                return BadValue(name, value);
            options.method = *method;
        } else if (value == "csv") {
            options.format = OutputFormat::Csv;
        } else if (value == "json") {
            options.format = OutputFormat::Json;
        } else {
            return BadValue(name, value);
        }
    }
    if (files.empty())
        return OptionError("no input file");

    // Checked before any file is opened, which could otherwise take descriptor 1.
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) {
        Report("cannot write the output: standard output is closed");
        return 1;
    }

    // A reader that goes away (`| head`) ends the program by SIGPIPE, quietly, as with any
    // command-line tool. A caller that ignores SIGPIPE gets EPIPE here, reported like any other
    // failed write.
    FrameWriter writer(stdout, options.format, files.size() > 1);
    writer.Begin();
    int status = 0;
    for (const auto& file : files) {
        if (writer.Failed())
            break;
        std::string message;
        const FileOutcome outcome = AnalyseFile(file, options, writer, message);
        if (outcome != FileOutcome::Complete) {
            writer.Flush();  // the line follows the frames already analysed
            Report(file + ": " + message);
            status = 2;
        }
    }
    writer.End();
    if (const int error = CloseOutput(writer.Failed() ? writer.ErrorNumber() : 0))
        return OutputError(error);
    return status;
}
