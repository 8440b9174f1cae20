/*
 * Holds typed preferences in a sorted map and exchanges them with one JSON file. Opening parses
 * the file entry by entry; one bad entry rejects the whole file, which is then set aside. Setters
 * and deletions change only memory and raise a dirty flag when something really changed. Saving
 * turns the map into text, replaces the file atomically and lowers the flag, and the destructor
 * does the same for leftover changes.
 */
#include "platform/store/KeyValueStore.h"

#include <cmath>
#include <limits>
#include <system_error>

#include "core/crypto/Base64.h"
#include "core/json/Json.h"
#include "platform/store/AtomicFile.h"
#include "platform/time/Log.h"

namespace ludo {
namespace {

// Written by Serialise and compared exactly in Load, so a file with a different tag is treated as
// damaged and set aside.
constexpr std::string_view kFormat = "ludo-prefs/1";

// Texts that are not UTF-8 cannot be JSON strings; they are kept as Base64 bytes instead.
bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 0x6, so 2 bytes; 0xE2
        // >> 4 is 0xE, so 3. A stray continuation byte such as 0x80 matches nothing and gives 0.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// One stored entry: {"string": ...}, {"bytes": Base64}, {"int": n} or {"float": x}.
using Entry = std::variant<std::string, int, float>;

Result<Entry> ReadEntry(const json::Json& entry) {
    // Exactly one key, so the kind is unambiguous and begin() is valid below.
    if (!entry.is_object() || entry.size() != 1) return MakeError("an entry is not a one-key object");
    auto first = entry.begin();
    const std::string& kind = first.key();
    const json::Json& v = first.value();
    if (kind == "string" && v.is_string()) return Entry(v.get<std::string>());
    if (kind == "bytes" && v.is_string()) {
        auto bytes = Base64Decode(v.get_ref<const std::string&>());
        if (!bytes) return MakeError("bad bytes entry: " + bytes.error());
        return Entry(std::move(*bytes));
    }
    if (kind == "int" && v.is_number_integer()) {
        // Read wide, then checked, so that the narrowing cannot change the number: 3000000000
        // exceeds the int maximum of 2147483647 and is an error.
        auto n = v.get<long long>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return MakeError("an int entry is out of range");
        return Entry(static_cast<int>(n));
    }
    // Accepts whole numbers too, so {"float": 2} loads as 2.0.
    if (kind == "float" && v.is_number()) return Entry(static_cast<float>(v.get<double>()));
    return MakeError("unknown entry kind \"" + kind + "\"");
}

}  // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::Open(std::filesystem::path file) {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    store->file_ = std::move(file);
    store->Load();
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::InMemory() {
    return std::unique_ptr<KeyValueStore>(new KeyValueStore());
}

// A destructor cannot return the error, so a failed last save is only logged. Callers who need to
// know must call Save themselves.
KeyValueStore::~KeyValueStore() {
    if (!dirty_) return;
    if (auto saved = Save(); !saved) LogLine("preferences: not saved at shutdown: " + saved.error());
}

void KeyValueStore::Load() {
    std::error_code ec;
    // A failure to create the folder is ignored here; it shows up when Save cannot create its
    // temporary file.
    if (auto folder = file_.parent_path(); !folder.empty()) std::filesystem::create_directories(folder, ec);

    auto read = ReadWholeFile(file_);
    std::string problem;
    if (!read) {
        problem = read.error();
    } else if (!read->has_value()) {
        // An absent file is no problem: the store is empty, not dirty, and LoadProblem stays
        // empty.
        return;  // first start
    } else {
        auto parsed = json::Parse(**read);
        if (!parsed) {
            problem = "not JSON: " + parsed.error();
        } else if (!parsed->is_object() || parsed->value("format", "") != kFormat ||
                   !parsed->contains("values") || !(*parsed)["values"].is_object()) {
            problem = "not a preferences file";
        } else {
            for (const auto& [key, entry] : (*parsed)["values"].items()) {
                auto value = ReadEntry(entry);
                if (!value) {
                    problem = "key \"" + key + "\": " + value.error();
                    // Stops at the first bad entry. The entries already added are cleared below,
                    // so a file is loaded whole or not at all.
                    break;
                }
                values_.emplace(key, std::move(*value));
            }
        }
    }
    if (problem.empty()) return;

    // Nothing of a damaged file is trusted; it is kept for inspection and the store starts empty.
    values_.clear();
    auto aside = SetAside(file_);
    if (aside) {
        loadProblem_ = file_.string() + " could not be used (" + problem + "); kept as " + aside->string();
    } else {
        // The damaged file is still at file_, so from now on Save returns an error instead of
        // replacing it.
        saveBlocked_ = true;
        loadProblem_ = file_.string() + " could not be used (" + problem + ") nor set aside (" + aside.error() +
                       "); changes stay in memory";
    }
    LogLine("preferences: " + loadProblem_);
}

// Kinds are not converted: a key holding the int 5 gives the fallback here, not "5".
std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(fallback);
}

int KeyValueStore::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* n = std::get_if<int>(&it->second)) return *n;
    return fallback;
}

float KeyValueStore::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* f = std::get_if<float>(&it->second)) return *f;
    return fallback;
}

// The one path by which the setters change the map; a new value may replace one of another kind.
void KeyValueStore::Put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        // Storing an equal value leaves the store unchanged and avoids a needless write. The
        // comparison includes the kind, so int 1 replaced by float 1.0 does count as a change.
        if (it->second == value) return;
        it->second = std::move(value);
    }
    dirty_ = true;
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }
void KeyValueStore::SetInt(std::string_view key, int value) { Put(key, value); }

void KeyValueStore::SetFloat(std::string_view key, float value) {
    // Besides having no JSON form, a NaN never equals itself, so Put would see a change on every
    // call.
    if (!std::isfinite(value)) {
        LogLine("preferences: refused a non-finite float for \"" + std::string(key) + "\"");
        return;
    }
    Put(key, value);
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void KeyValueStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Deleting an absent key does not mark the store dirty.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void KeyValueStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

// Walks the map in key order and wraps each value in a one-key object naming its kind, the form
// ReadEntry expects.
std::string KeyValueStore::Serialise() const {
    json::Json values = json::Json::object();
    for (const auto& [key, value] : values_) {
        json::Json entry = json::Json::object();
        if (auto* s = std::get_if<std::string>(&value)) {
            if (IsUtf8(*s)) entry["string"] = *s;
            else entry["bytes"] = Base64Encode(*s);
        } else if (auto* n = std::get_if<int>(&value)) {
            entry["int"] = *n;
        } else {
            // Widening to double is exact, so the cast back to float in ReadEntry can recover the
            // same value.
            entry["float"] = static_cast<double>(std::get<float>(value));
        }
        values[key] = std::move(entry);
    }
    json::Json root = json::Json::object();
    root["format"] = kFormat;
    root["values"] = std::move(values);
    // Keys that are not UTF-8 are replaced in the text; values never are (see above).
    return json::Dump(root) + "\n";
}

Result<void> KeyValueStore::Save() {
    // A store without a file reports success but stays dirty. An unchanged store returns here too,
    // even when saving is blocked.
    if (!dirty_ || file_.empty()) return {};
    if (saveBlocked_) return MakeError("preferences: saving would overwrite the damaged " + file_.string());
    LUDO_TRY(WriteFileAtomic(file_, Serialise(), 0600));
    // Reached only after a successful write; after a failure the flag stays set, so a later Save
    // or the destructor tries again.
    dirty_ = false;
    return {};
}

}  // namespace ludo
