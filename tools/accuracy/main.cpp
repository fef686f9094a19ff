// sonagrove-accuracy: measures the formant and pitch analysis on synthesised vowels.
#include "Accuracy.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The defaults quoted in this text are typed by hand, so they must be updated along with
// PitchWindow and the initial values in main.
constexpr const char* Usage =
    "usage: sonagrove-accuracy [--quick] [--glides] [--hop N] [--pitch-window N]\n"
    "                          [--per-band N] [--seed N] [--open-quotient Q] [--csv FILE]\n"
    "  (default)         steady vowels, F0 bands 100-300 Hz, frames every 1212 samples\n"
    "  --quick           the fixed set of 15 vowels per band that the regression test uses\n"
    "  --glides          vowel glides at a 10 ms hop instead of the steady vowels\n"
    "  --hop N           samples between frame ends\n"
    "  --pitch-window N  newest samples of the frame the true pitch is averaged over (441)\n"
    "  --per-band N      steady vowels per band in the random sample (150)\n"
    "  --seed N          seed of the random sample (1)\n"
    "  --open-quotient Q the voices' open quotient, 0.3 to 0.9 (0.6): the precise method\n"
    "                    assumes 0.6, so other values show how much it depends on that\n"
    "  --csv FILE        also write one line per frame to FILE\n";

// The whole text has to be one number within the range. "12x", an empty string, a leading plus
// sign and a value too large for int all give nullopt.
std::optional<int> ParseInt(std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Status 2 marks a bad command line, while failures in the run or in writing the file return 1.
int Fail(const std::string& message)
{
    std::cerr << "sonagrove-accuracy: " << message << "\n" << Usage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool quick = false;
    bool glides = false;
    // Left unset because the default depends on --glides, which may come later on the command
    // line.
    std::optional<int> hop;
    int pitchWindow = PitchWindow;
    int perBand = 150;
    uint32_t seed = 1;
    double openQuotient = 0.6;
    std::string csvPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // Whatever follows is taken, even if it starts with dashes.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string_view(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            return 0;
        } else if (arg == "--quick") {
            quick = true;
        } else if (arg == "--glides") {
            glides = true;
        } else if (arg == "--hop" || arg == "--pitch-window" || arg == "--per-band"
                   || arg == "--seed") {
            const auto text = value();
            if (!text)
                return Fail(std::string(arg) + " needs a number");
            // Each limit fits in int, including the seed's, so the later conversion to uint32_t
            // loses nothing.
            const int high = arg == "--pitch-window" ? FrameSamples
                             : arg == "--per-band"   ? 10000
                             : arg == "--seed"       ? 1 << 30
                                                     : 1 << 20;
            // Only the seed may be 0; the hop, window and vowel count start at 1.
            const auto n = ParseInt(*text, arg == "--seed" ? 0 : 1, high);
            if (!n)
                return Fail(std::string(arg) + " takes a whole number from "
                            + (arg == "--seed" ? "0" : "1") + " to " + std::to_string(high)
                            + ", not '" + std::string(*text) + "'");
            if (arg == "--hop")
                hop = *n;
            else if (arg == "--pitch-window")
                pitchWindow = *n;
            else if (arg == "--per-band")
                perBand = *n;
            else
                seed = uint32_t(*n);
        } else if (arg == "--open-quotient") {
            const auto text = value();
            // strtod needs a terminated string, hence the copy. A missing value becomes an empty
            // word and gets the same message as a malformed one.
            const std::string word(text.value_or(""));
            char* end = nullptr;
            const double q = std::strtod(word.c_str(), &end);
            // The range test is negated as a whole so that "nan", which strtod accepts, is refused
            // too.
            if (word.empty() || *end != '\0' || !(q >= 0.3 && q <= 0.9))
                return Fail("--open-quotient needs a number from 0.3 to 0.9");
            openQuotient = q;
        } else if (arg == "--csv") {
            const auto text = value();
            if (!text || text->empty())
                return Fail("--csv needs a file name");
            csvPath = std::string(*text);
        } else {
            return Fail("unknown argument '" + std::string(arg) + "'");
        }
    }

    // Open the file before the run, so that a bad path costs nothing.
    std::ofstream csv;
    // An existing file is emptied at this point, so its old contents are gone even if the run then
    // fails.
    if (!csvPath.empty()) {
        csv.open(csvPath, std::ios::out | std::ios::trunc);
        if (!csv) {
            std::cerr << "sonagrove-accuracy: cannot write '" << csvPath
                      << "': " << std::strerror(errno) << "\n";
            return 1;
        }
    }

    try {
        // The time covers making the vowel list, synthesis and analysis, but not the tables or the
        // CSV output.
        const auto started = std::chrono::steady_clock::now();
        const auto setups = DefaultSetups();
        // --glides wins over --quick, and perBand and seed matter only for the random sample.
        auto vowels = glides ? Glides() : quick ? QuickVowels() : SteadyVowels(perBand, seed);
        // Set on every vowel before Evaluate synthesises it, so the option applies to all three
        // sets.
        for (auto& v : vowels)
            v.spec.openQuotient = openQuotient;
        EvaluationOptions options;
        // An explicit --hop wins; otherwise glides get the finer step, so that their moving
        // formants are sampled more densely.
        options.hop = hop.value_or(glides ? GlideHop : BufferSamples);
        options.pitchWindow = pitchWindow;
        const auto frames = Evaluate(vowels, setups, options);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        std::cout << (glides ? "glides" : quick ? "steady vowels, quick set" : "steady vowels")
                  << ": " << vowels.size() << " sounds, hop " << options.hop
                  << " samples, pitch over the newest " << options.pitchWindow << " samples\n";
        if (glides)
            std::cout << FormatGlideTable(SummariseGlides(frames, vowels, setups));
        else
            std::cout << FormatBandTable(SummariseBands(frames, vowels, setups));
        // printf and std::cout keep their order here because the standard streams are synchronised
        // with stdio by default; switching that off could move this line ahead of the table.
        std::printf("%zu frames analysed in %.1f s\n", frames.size(), seconds);

        if (csv.is_open()) {
            csv << CsvHeader();
            for (const FrameRecord& f : frames)
                csv << CsvLine(f, vowels, setups);
            // Closing flushes the last buffered lines, so the check comes afterwards; tested
            // earlier, a full disk could go unnoticed.
            csv.close();
            if (!csv) {
                std::cerr << "sonagrove-accuracy: writing '" << csvPath << "' failed\n";
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "sonagrove-accuracy: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
