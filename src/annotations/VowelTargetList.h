#pragma once

#include "core/VowelTargets.h"

#include <functional>
#include <vector>

// The vowel targets kept on the chart, in the order they were made. The chart draws them,
// the targets table lists and edits them, sessions save and open them. Whoever changes the
// list goes through it, so the change handler (the chart's repaint, the table) hears of it.
// User-interface thread only.
class VowelTargetList {
public:
    const std::vector<VowelTarget>& Targets() const { return targets; }
    int Count() const { return static_cast<int>(targets.size()); }

    void Add(VowelTarget target);
    // Ignores an index outside the list.
    void Remove(int index);
    void Replace(std::vector<VowelTarget> all);
    void Clear() { Replace({}); }

    void SetChangeHandler(std::function<void()> handler) { changed = std::move(handler); }

private:
    void Changed() const
    {
        if (changed)
            changed();
    }

    std::vector<VowelTarget> targets;
    std::function<void()> changed;
};
