#pragma once

#include "annotations/UndoStack.h"
#include "annotations/VowelTargetList.h"

#include <vector>

// The targets as they were before a change (a capture, a removal, a load, clearing): undoing
// puts the whole list back, which serves every kind of change alike. Light, since a target is
// a few numbers.
class TargetListUndo final : public UndoEntry {
public:
    TargetListUndo(VowelTargetList* list, std::vector<VowelTarget> previous)
        : list(list), previous(std::move(previous))
    {
    }
    void Undo() override
    {
        if (list)
            list->Replace(std::move(previous));
    }
    bool IsHeavy() const override { return false; }
    void Forget(const void* owner) override
    {
        if (owner == list)
            list = nullptr;
    }

private:
    VowelTargetList* list;
    std::vector<VowelTarget> previous;
};

// Changes the list through `change` and puts the list as it was on the program's undo stack.
template <typename Change>
void ChangeTargetsUndoably(VowelTargetList& list, Change&& change)
{
    std::vector<VowelTarget> before = list.Targets();
    change(list);
    if (before != list.Targets())
        AppUndoStack().PushUndo(std::make_unique<TargetListUndo>(&list, std::move(before)));
}
