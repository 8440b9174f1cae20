#pragma once
// LocalizationManager: the app's texts in one or more languages, read from XML language files
// when the manager is created, looked up by key in the configured current language.
//
// A language file has a root element "Language" with the attributes "ID" (integer) and "LANG"
// (its name), and one child element per text with the attribute "key"; the element's text is
// the value:
//   <Language ID="1" LANG="English"><string key="exit_title">Exit Game</string></Language>
// A file that cannot be read or does not follow this form is left out with a clear error
// (LoadErrors and a log line); the other files still load.
//
// The first manager that wakes becomes Instance and survives screen changes; a later one
// destroys its own node. LocalizationUIText fills a text label by key each time it is shown.
// Main thread only.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "platform/ui/Behaviour.h"

namespace ludo {

struct TextKeyValue {
    std::string key;
    std::string value;
};

struct Language {
    int languageID = 0;
    std::string languageString;
    std::vector<TextKeyValue> textKeyValueList;  // in file order
};

// Parses one language document; `source` names it in errors (a file name).
Result<Language> ParseLanguage(std::string_view xml, std::string_view source = "language file");
Result<Language> LoadLanguageFile(const std::filesystem::path& file);

class LocalizationManager final : public ui::Behaviour {
public:
    // The ID of the English file shipped in assets/lang/English.xml.
    static constexpr int kEnglish = 1;
    // Returned for a missing key or language.
    static constexpr std::string_view kUndefined = "Undefined";

    LocalizationManager(std::vector<std::filesystem::path> languageFiles, int currentLanguageID);
    ~LocalizationManager() override;
    // A node "LocalizationManager" with the manager, under the persistent root (the canvas root
    // when there is no screen manager).
    static LocalizationManager* Create(std::vector<std::filesystem::path> languageFiles, int currentLanguageID);

    static LocalizationManager* Instance();
    // assets/lang/English.xml under the given assets folder.
    static std::filesystem::path EnglishFile(const std::filesystem::path& assetsFolder);

    // The value of the first entry with that key in the current language; "Undefined" when the
    // language or the key is missing.
    std::string GetText(std::string_view key) const;
    // The same through Instance; "Undefined" when there is no manager.
    static std::string Text(std::string_view key);

    int currentLanguageID() const { return currentLanguageID_; }
    const std::vector<std::filesystem::path>& languageFiles() const { return languageFiles_; }
    const std::vector<Language>& languages() const { return languages_; }
    const std::vector<std::string>& LoadErrors() const { return loadErrors_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void LoadLanguages();

    static inline LocalizationManager* instance_ = nullptr;

    std::vector<std::filesystem::path> languageFiles_;
    std::vector<Language> languages_;
    std::vector<std::string> loadErrors_;
    int currentLanguageID_ = kEnglish;
    bool loaded_ = false;
};

// LocalizationUIText: sits beside a Text widget and sets its text to GetText(key) each time the
// node becomes visible.
class LocalizationUIText final : public ui::Behaviour {
public:
    explicit LocalizationUIText(std::string key) : key_(std::move(key)) {}
    const std::string& key() const { return key_; }
    void SetKey(std::string key) { key_ = std::move(key); }

    std::unique_ptr<ui::Behaviour> Clone() const override { return std::make_unique<LocalizationUIText>(*this); }

protected:
    void OnEnable() override;

private:
    std::string key_;
};

}  // namespace ludo
