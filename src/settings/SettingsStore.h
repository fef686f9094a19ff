#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Roots of a settings key path. Only the current user's root has a store on this platform;
// the others parse (so that a path naming them is recognised) but load and save nothing.
enum class RootKey {
    None,
    CurrentUser,
    LocalMachine,
    ClassesRoot,
    CurrentConfig,
    DynData,
    PerformanceData,
    Users,
};

// The root named by the first piece of a key path; names are compared case-sensitively.
RootKey ParseRootKey(std::string_view name);

// Splits a key path at backslashes, skipping empty pieces ("A\\B\" gives A, B).
std::vector<std::string> SplitKeyPath(std::string_view path);

// The outcome of writing settings: done, or why not, in words for the user.
struct SaveOutcome {
    bool saved = true;
    std::string reason; // empty when saved

    explicit operator bool() const { return saved; }
    static SaveOutcome Failed(std::string why) { return SaveOutcome{false, std::move(why)}; }
};

// One open key of a store: typed values by name. A read gives nothing when the value is
// missing, of another kind, or does not fit in `capacity` bytes (texts count their
// terminating zero). Writes are kept until Commit().
class SettingsKey {
public:
    virtual ~SettingsKey() = default;

    // A 32-bit number; a byte block of exactly four bytes is read as a little-endian number.
    virtual std::optional<uint32_t> ReadNumber(const std::string& name) const = 0;
    // A UTF-8 text of at most capacity - 1 bytes.
    virtual std::optional<std::string> ReadText(const std::string& name, size_t capacity) const = 0;
    // A byte block of at most capacity bytes.
    virtual std::optional<std::vector<uint8_t>> ReadBytes(const std::string& name, size_t capacity) const = 0;

    virtual void WriteNumber(const std::string& name, uint32_t value) = 0;
    virtual void WriteText(const std::string& name, const std::string& value) = 0;
    virtual void WriteBytes(const std::string& name, const void* data, size_t size) = 0;

    // Stores the writes made through this key; saved when they reached the backing store,
    // else the reason. Values not written keep what the store held.
    virtual SaveOutcome Commit() = 0;
};

// A per-user store of keys. A key is named by the path pieces after the root.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Opens an existing key for reading; nullptr when it does not exist or cannot be read.
    virtual std::unique_ptr<SettingsKey> OpenKey(const std::vector<std::string>& pieces) = 0;
    // Opens a key for writing; it is created when its writes are committed. nullptr when
    // that is impossible.
    virtual std::unique_ptr<SettingsKey> CreateKey(const std::vector<std::string>& pieces) = 0;
};

// The settings file of the current user: "Sonagrove/Sonagrove.conf" in $XDG_CONFIG_HOME
// (else ~/.config), an INI file written through QSettings. A key's pieces name a group in
// it ("Software\Sonagrove" is the group Software/Sonagrove). Saving writes a complete new
// file beside the old one and renames it over, so an interrupted save never leaves a
// broken file; every value of the old file that the save does not write is kept.
// A damaged file is read line by line: what can be parsed is read (an unterminated
// section header "[Name" opens the section Name), the rest is skipped. A link to the file
// is followed to the file it names; only a regular file is ever replaced, and one that
// cannot be read is not replaced, so that no value of it is lost.
class FileSettingsStore final : public SettingsStore {
public:
    explicit FileSettingsStore(std::string filePath);
    std::unique_ptr<SettingsKey> OpenKey(const std::vector<std::string>& pieces) override;
    std::unique_ptr<SettingsKey> CreateKey(const std::vector<std::string>& pieces) override;
    const std::string& FilePath() const { return filePath; }

private:
    std::string filePath;
};

// Full path of the current user's settings file (UTF-8), as shown in the settings dialog.
std::string SettingsFilePath();

// The store behind a root, or nullptr when the root has none here. Tests may install a
// store for the current user (not owned); nullptr brings back the settings file.
SettingsStore* StoreForRoot(RootKey root);
void SetCurrentUserStore(SettingsStore* store);
