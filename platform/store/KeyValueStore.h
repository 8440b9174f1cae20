#pragma once
// KeyValueStore: the app's preferences on disk, like a game engine's player preferences: text,
// integer and float values by key, kept in memory and written as one file.
//
// The file is loaded when the store opens. Save() writes it atomically (see AtomicFile.h); the
// destructor saves unsaved changes, so a normal shutdown keeps everything. A file that cannot be
// read or does not parse is reported (LoadProblem, and a log line), moved aside as
// "<file>.corrupt" for inspection, and the store starts empty; if it cannot even be moved, the
// store refuses to save so that the damaged file is never overwritten.
//
// Reading a key with the getter of another kind gives the default, as an absent key does.
// Floats must be finite (the file is JSON); a NaN or infinity is refused with a log line.
// Not for: secrets (see SecretStore), large data, several processes on one file.
// Main thread only.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/Result.h"

namespace ludo {

class KeyValueStore {
public:
    // Opens the store kept in `file` (its folder is created when missing). Never fails: problems
    // with an existing file are reported through LoadProblem().
    static std::unique_ptr<KeyValueStore> Open(std::filesystem::path file);
    // A store without a file (Save does nothing): for tools and for code running without a
    // data folder.
    static std::unique_ptr<KeyValueStore> InMemory();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the values to the file when something changed since the last save.
    Result<void> Save();
    bool HasUnsavedChanges() const { return dirty_; }

    // Why the file could not be used at open (with where it was set aside); empty when it was fine.
    const std::string& LoadProblem() const { return loadProblem_; }
    const std::filesystem::path& File() const { return file_; }
    int Count() const { return static_cast<int>(values_.size()); }

private:
    using Value = std::variant<std::string, int, float>;
    KeyValueStore() = default;
    void Load();
    void Put(std::string_view key, Value value);
    std::string Serialise() const;

    std::filesystem::path file_;  // empty: in memory only
    std::map<std::string, Value, std::less<>> values_;
    std::string loadProblem_;
    bool dirty_ = false;
    bool saveBlocked_ = false;  // the damaged file could not be moved aside
};

}  // namespace ludo
