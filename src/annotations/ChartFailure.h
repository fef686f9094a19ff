#pragma once

#include <functional>
#include <string>

// A failure of the chart's models (drawings, canvas, chart view). They report it to the
// handler the shell installs instead of showing it: only the shell and the dialogs speak to
// the user. Without a handler the failure goes unreported.
struct ChartFailure {
    enum class Kind {
        Graphics,          // a bitmap could not be made, painted or rebuilt
        GraphicsUnowned,   // the same when inserting a dialog's text; its box has no owner
        SaveImage,         // argument: the file that could not be written (UTF-8)
        LoadImage,         // argument: the user picture's file that could not be loaded (UTF-8)
        MarkWithText,      // a voice mark was asked to carry a text
        PlacementClash,    // a pick or text placement began while the other was under way
    };
    Kind kind = Kind::Graphics;
    std::string argument;
};

using ChartFailureHandler = std::function<void(const ChartFailure&)>;
