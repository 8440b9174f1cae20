/*
 * Loads language files and answers text lookups by key for the current language. Each file passes
 * through LoadLanguageFile and ParseLanguage, which return either a complete language or an error
 * naming the file. The manager reads its files once, in Awake, and registers itself as the single
 * instance that the static Text and LocalizationUIText use. A lookup that finds nothing returns
 * kUndefined instead of failing.
 */
#include "app/LocalizationManager.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/LocalizationXml.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Tree.h"

namespace ludo {

namespace localization_detail {

// The whole text must be one number: "-3" passes, while "12a" stops before the end and is refused,
// as are an empty text, a leading blank or "+", and a value too large for int.
Result<int> StrictInt(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || text.empty()) return MakeError("'" + text + "' is not an integer");
    return value;
}

}  // namespace localization_detail

// One bad element refuses the whole language, so a caller never gets part of one. `source` is used
// only to begin the error messages.
Result<Language> ParseLanguage(std::string_view xml, std::string_view source) {
    const std::string where(source);
    auto root = ParseXml(xml);
    if (!root) return MakeError(where + ": " + root.error());
    if (root->name != "Language")
        return MakeError(where + ": the root element is '" + root->name + "', not 'Language'");
    const std::string* id = root->Attribute("ID");
    const std::string* lang = root->Attribute("LANG");
    if (!id) return MakeError(where + ": the root element has no \"ID\" attribute");
    if (!lang) return MakeError(where + ": the root element has no \"LANG\" attribute");
    auto number = localization_detail::StrictInt(*id);
    if (!number) return MakeError(where + ": \"ID\" " + number.error());

    Language language;
    language.languageID = *number;
    language.languageString = *lang;
    language.textKeyValueList.reserve(root->children.size());
    for (const XmlElement& child : root->children) {
        const std::string* key = child.Attribute("key");
        if (!key)
            return MakeError(where + ": line " + std::to_string(child.line) + ": element '" + child.name +
                             "' has no \"key\" attribute");
        if (!child.children.empty())
            return MakeError(where + ": line " + std::to_string(child.line) + ": the text of key '" + *key +
                             "' holds an element; texts are plain");
        // File order and repeated keys are kept; GetText returns the first match, so a later
        // duplicate has no effect. The element's own name is not checked.
        language.textKeyValueList.push_back({*key, child.text});
    }
    return language;
}

Result<Language> LoadLanguageFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The size is checked before reading, so an oversized file is refused without being loaded
    // into memory. A missing file ends here too, through ec.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return MakeError(file.string() + ": cannot be read (" + ec.message() + ")");
    if (size > kMaxXmlDocumentBytes) return MakeError(file.string() + ": larger than 4 MiB");
    // Binary mode hands the parser the bytes as they are, without changing line ends.
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError(file.string() + ": cannot be opened");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseLanguage(text, file.string());
}

// Only stores the list; the files are read in Awake.
LocalizationManager::LocalizationManager(std::vector<std::filesystem::path> languageFiles, int currentLanguageID)
    : languageFiles_(std::move(languageFiles)), currentLanguageID_(currentLanguageID) {}

LocalizationManager::~LocalizationManager() {
    // Compares first, because a surplus manager that is destroyed must not clear the pointer to
    // the one in use.
    if (instance_ == this) instance_ = nullptr;
}

LocalizationManager* LocalizationManager::Instance() { return instance_; }

LocalizationManager* LocalizationManager::Create(std::vector<std::filesystem::path> languageFiles,
                                                 int currentLanguageID) {
    ScreenManager* screens = ScreenManager::CurrentOrNull();
    // Without a screen manager the node goes under the root of the current tree.
    ui::Node* parent = screens ? screens->PersistentRoot() : ui::Tree::Current().Root();
    return parent->CreateChild("LocalizationManager")
        ->AddBehaviour<LocalizationManager>(std::move(languageFiles), currentLanguageID);
}

std::filesystem::path LocalizationManager::EnglishFile(const std::filesystem::path& assetsFolder) {
    return assetsFolder / "lang" / "English.xml";
}

void LocalizationManager::Awake() {
    // The first manager stays. A second one destroys its own node and returns before it reads any
    // file.
    if (instance_ && instance_ != this) {
        GetNode()->Destroy();
        return;
    }
    instance_ = this;
    // The texts are needed on every screen, so the node must outlive a screen change.
    if (ScreenManager* screens = ScreenManager::CurrentOrNull()) screens->DontDestroyOnLoad(GetNode());
    LoadLanguages();
}

void LocalizationManager::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void LocalizationManager::LoadLanguages() {
    if (loaded_) return;
    // Set before the loop, so files that fail are not tried again by a later call.
    loaded_ = true;
    for (const auto& file : languageFiles_) {
        auto language = LoadLanguageFile(file);
        // A bad file costs only its own language: the error is kept and logged, and the remaining
        // files are still read.
        if (!language) {
            loadErrors_.push_back(language.error());
            LogLine("LocalizationManager: language left out: " + language.error());
            continue;
        }
        languages_.push_back(std::move(*language));
    }
}

// Searches one language and falls back to no other. If two loaded files share the current ID, only
// the first is searched, and a key found just in the second gives kUndefined.
std::string LocalizationManager::GetText(std::string_view key) const {
    for (const Language& language : languages_) {
        if (language.languageID != currentLanguageID_) continue;
        for (const TextKeyValue& entry : language.textKeyValueList)
            if (entry.key == key) return entry.value;
        break;  // the first language with that ID is the current one
    }
    return std::string(kUndefined);
}

// Works before a manager exists and after it is gone, returning kUndefined then.
std::string LocalizationManager::Text(std::string_view key) {
    return instance_ ? instance_->GetText(key) : std::string(kUndefined);
}

// The text is looked up each time the node is enabled; one already on display is not refreshed
// here. A node without a ui::Text is left alone.
void LocalizationUIText::OnEnable() {
    if (auto* text = GetNode()->GetBehaviour<ui::Text>()) text->SetText(LocalizationManager::Text(key_));
}

}  // namespace ludo
