#pragma once
// InputField: a one-line text entry. Characters arrive from the backend (Tree::TextInput while
// the field has focus) or from TypeText(), which types as a person would: one value change per
// accepted character, then end-edit. Each character is checked against the content type and the
// character limit; refused characters change nothing. The shown text goes to an optional Text
// (masked with '*' for Password and Pin); the placeholder node shows while the text is empty.
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Event.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo::ui {

enum class ContentType {
    Standard,       // any character
    IntegerNumber,  // digits, '-' first
    DecimalNumber,  // digits, one '.', '-' first
    Alphanumeric,   // ASCII letters and digits
    Pin,            // digits only, shown masked
    Password,       // any character, shown masked
    EmailAddress,   // letters, digits, one '@', no "..", and !#$%&'*+-/=?^_`{|}~
    PhoneDigits,    // digits only (mobile numbers)
};

class InputField : public Selectable {
public:
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    // Replaces the text, keeping only what the content type and limit accept; reports a change.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    ContentType GetContentType() const { return contentType_; }
    void SetContentType(ContentType type);
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);  // in characters (code points); 0 = no limit

    void SetTextComponent(Text* text);
    Text* TextComponent() const { return textComponent_.Get(); }
    void SetPlaceholder(Node* placeholder);
    Node* Placeholder() const { return placeholder_.Get(); }

    bool IsFocused() const;
    // Takes the keyboard focus (when interactable); returns whether it has it.
    bool Focus();
    // Appends one UTF-8 string character by character as typed input (needs focus).
    void TypeCharacters(std::string_view utf8);
    // Removes the last character (backspace).
    void Backspace();
    // Gives up the focus and reports end-edit with the current text.
    void EndEdit();
    // Focus, type every character of `utf8`, then end-edit (unless endEdit is false).
    // Returns false and does nothing when the field cannot be pressed.
    bool TypeText(std::string_view utf8, bool endEdit = true);

    // True when `codePoint` may be appended to `current` under `type`.
    static bool Accepts(ContentType type, std::string_view current, char32_t codePoint);

    std::unique_ptr<Behaviour> Clone() const override { return std::make_unique<InputField>(*this); }
    void Remap(const CloneContext& context) override;

protected:
    void OnEnable() override { Refresh(); }
    void OnDisable() override;
    bool OnPointerDown(const PointerEvent& e) override { return true; }
    void OnPointerClick(const PointerEvent& e) override { Focus(); }

private:
    bool Append(char32_t codePoint);
    void Refresh();

    std::string text_;
    Ref<Text> textComponent_;
    NodeRef placeholder_;
    ContentType contentType_ = ContentType::Standard;
    int characterLimit_ = 0;
};

// UTF-8 helpers shared by text entry and the backends.
std::u32string DecodeUtf8(std::string_view utf8);
int CountCodePoints(std::string_view utf8);

}  // namespace ludo::ui
