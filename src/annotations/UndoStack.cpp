#include "annotations/UndoStack.h"

#include <utility>

UndoStack::~UndoStack()
{
    // Entries are destroyed without the menu being told: the window may be gone already.
    menuUpdater = nullptr;
    Clear();
}

void UndoStack::PushUndo(std::unique_ptr<UndoEntry> entry)
{
    if (!entry)
        return;
    if (Count() >= MaxEntries)
        DropOldest();
    if (entry->IsHeavy())
        ++heavyCount;
    ring[top] = std::move(entry);
    top = (top + 1) % SlotCount;
    while (heavyCount > MaxHeavy)
        DropOldest();
    UpdateUndoMenuItem();
}

void UndoStack::UndoLast()
{
    if (IsEmpty())
        return;
    top = (top + SlotCount - 1) % SlotCount;
    // Taken out of its slot first, so the stack is consistent while the entry runs.
    std::unique_ptr<UndoEntry> e = std::move(ring[top]);
    if (e->IsHeavy())
        --heavyCount;
    e->Undo();
    e.reset();
    UpdateUndoMenuItem();
}

void UndoStack::DropOldest()
{
    if (IsEmpty())
        return;
    std::unique_ptr<UndoEntry> e = std::move(ring[bottom]);
    bottom = (bottom + 1) % SlotCount;
    if (e->IsHeavy())
        --heavyCount;
}

void UndoStack::Clear()
{
    const bool hadEntries = !IsEmpty();
    while (!IsEmpty())
        DropOldest();
    top = bottom = 0;
    if (hadEntries)
        UpdateUndoMenuItem();
}

void UndoStack::Forget(const void* owner)
{
    for (int i = bottom; i != top; i = (i + 1) % SlotCount)
        ring[i]->Forget(owner);
}

void UndoStack::SetMenuUpdater(MenuUpdater updater)
{
    menuUpdater = std::move(updater);
    UpdateUndoMenuItem();
}

void UndoStack::UpdateUndoMenuItem() const
{
    if (menuUpdater)
        menuUpdater(!IsEmpty());
}

UndoStack& AppUndoStack()
{
    static UndoStack stack;
    return stack;
}
