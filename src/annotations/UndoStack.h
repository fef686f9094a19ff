#pragma once

#include <array>
#include <functional>
#include <memory>

// One undoable change. Heavy entries (those that keep removed drawing items alive) are
// limited separately, because they are what holds memory.
class UndoEntry {
public:
    virtual ~UndoEntry() = default;
    virtual void Undo() = 0;
    virtual bool IsHeavy() const = 0;
    // The object the entry would act on is going away: the entry must not touch it again.
    virtual void Forget(const void* owner) { (void)owner; }
};

// Edit > Undo: a ring of 20 slots holding at most 19 entries and at most 3 heavy ones;
// the oldest entries are dropped to make room. User-interface thread only.
class UndoStack {
public:
    static constexpr int SlotCount = 20;
    static constexpr int MaxEntries = SlotCount - 1;
    static constexpr int MaxHeavy = 3;

    // Told whether anything can be undone, after every push and undo (the Edit menu's
    // "&Undo\tCtrl+Z" item follows it).
    using MenuUpdater = std::function<void(bool canUndo)>;

    UndoStack() = default;
    ~UndoStack();
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    void PushUndo(std::unique_ptr<UndoEntry> entry);
    // Reverts and destroys the newest entry; nothing on an empty stack.
    void UndoLast();
    void DropOldest();
    // Destroys every entry without undoing it.
    void Clear();
    // Tells every entry that owner is being destroyed.
    void Forget(const void* owner);

    int Count() const { return (top - bottom + SlotCount) % SlotCount; }
    int HeavyCount() const { return heavyCount; }
    bool IsEmpty() const { return top == bottom; }

    // The updater is told at once, and after every change from then on.
    void SetMenuUpdater(MenuUpdater updater);

private:
    void UpdateUndoMenuItem() const;

    std::array<std::unique_ptr<UndoEntry>, SlotCount> ring;
    int top = 0;
    int bottom = 0;
    int heavyCount = 0;
    MenuUpdater menuUpdater;
};

// The program's one undo stack.
UndoStack& AppUndoStack();
