// sonagrove-analyse: the live analysis chain run over recordings, one line of numbers per frame.

#include "cli/BatchAnalyser.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "Usage: sonagrove-analyse [--view-area L,T,R,B] [--hop SAMPLES] [--format csv|json] FILE...\n"
    "\n"
    "Analyses WAV, FLAC or OGG recordings the way Sonagrove analyses the microphone: the\n"
    "sound is mixed to mono, resampled to 11025 Hz and analysed in frames of the 4096 newest\n"
    "samples, one frame per 1212 samples unless --hop says otherwise.\n"
    "\n"
    "  --view-area L,T,R,B  chart edges in Hz (default 2500,200,700,750); the axis whose\n"
    "                       edges sum lower carries F1\n"
    "  --hop SAMPLES        samples between frame ends, 1 to 40960 (default 1212)\n"
    "  --format csv|json    output format (default csv)\n"
    "  --help               show this text\n"
    "\n"
    "CSV columns: time_s,level,pitch_hz,pitch_score,x1,y1,conf1,x2,y2,conf2,x3,y3,conf3\n"
    "With several files each CSV block is preceded by a line \"# FILE\".\n"
    "Exit status: 0 on success, 2 when an option or a file could not be used.\n";

int OptionError(const std::string& message)
{
    std::fprintf(stderr, "sonagrove-analyse: %s (try --help)\n", message.c_str());
    return 2;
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
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        if (name != "--view-area" && name != "--hop" && name != "--format")
            return OptionError("unknown option " + name);
        if (!hasValue) {
            if (i + 1 >= argc)
                return OptionError("option " + name + " needs a value");
            value = argv[++i];
        }
        if (name == "--view-area") {
            if (!ParseViewArea(value, options.viewArea))
                return OptionError("bad value for --view-area: \"" + value
                                   + "\" (four integers 0 to 9999, each axis at least 10 Hz)");
        } else if (name == "--hop") {
            if (!ParseHop(value, options.hop))
                return OptionError("bad value for --hop: \"" + value
                                   + "\" (an integer from 1 to 40960)");
        } else if (value == "csv") {
            options.format = OutputFormat::Csv;
        } else if (value == "json") {
            options.format = OutputFormat::Json;
        } else {
            return OptionError("bad value for --format: \"" + value + "\" (csv or json)");
        }
    }
    if (files.empty())
        return OptionError("no input file");

    FrameWriter writer(stdout, options.format, files.size() > 1);
    writer.Begin();
    int status = 0;
    for (const auto& file : files) {
        std::string error;
        if (!AnalyseFile(file, options, writer, error)) {
            std::fflush(stdout);
            std::fprintf(stderr, "sonagrove-analyse: %s: %s\n", file.c_str(), error.c_str());
            status = 2;
        }
    }
    writer.End();
    return status;
}
