/*
 * Holds a one-line text that changes only through a character filter and a length limit. Typed
 * input goes through Append one code point at a time, while whole texts and changes of rule go
 * through SetTextWithoutNotify, which filters from scratch. Both then call Refresh, so the text
 * component and placeholder follow text_. The focus itself is kept by the tree, not by the field.
 */
#include "platform/ui/InputField.h"

#include <algorithm>

#include "core/text/Utf8.h"
#include "platform/ui/Tree.h"

namespace ludo::ui {

// --- UTF-8 ---------------------------------------------------------------------------------

std::u32string DecodeUtf8(std::string_view s) {
    // The lead byte gives the length and the top bits, and each following byte adds six more: C3
    // A9 gives (3 << 6) | 0x29 = U+00E9.
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra;
        char32_t cp;
        if (c < 0x80) { extra = 0; cp = c; }
        else if ((c >> 5) == 0x6) { extra = 1; cp = c & 0x1F; }
        else if ((c >> 4) == 0xE) { extra = 2; cp = c & 0x0F; }
        else if ((c >> 3) == 0x1E) { extra = 3; cp = c & 0x07; }
        else { out.push_back(U'\uFFFD'); ++i; continue; }
        // Checks that the last byte needed exists before the loop reads it, so a sequence cut off
        // at the end counts as broken.
        bool ok = i + extra < s.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {  // a broken sequence costs one replacement character per bad byte
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), without decoding.
int CountCodePoints(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// --- InputField ----------------------------------------------------------------------------

bool InputField::Accepts(ContentType type, std::string_view current, char32_t c) {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // current is the text before c, so position rules assume that c is added at the end.
    switch (type) {
        case ContentType::Standard:
        case ContentType::Password:
            // Refusing U+FFFD also drops what DecodeUtf8 puts in for broken bytes.
            return c >= 0x20 && c != 0x7F && c != 0xFFFD;  // one line: no control characters
        case ContentType::IntegerNumber:
            return digit || (c == '-' && current.empty());
        case ContentType::DecimalNumber:
            return digit || (c == '-' && current.empty()) ||
                   (c == '.' && current.find('.') == std::string_view::npos);
        case ContentType::Alphanumeric:
            return digit || letter;
        case ContentType::Pin:
        case ContentType::PhoneDigits:
            return digit;
        case ContentType::EmailAddress: {
            if (digit || letter) return true;
            if (c == '@') return current.find('@') == std::string_view::npos;
            // A dot may not come first or follow another dot: "a..b" is kept as "a.b".
            if (c == '.') return !current.empty() && current.back() != '.';
            constexpr std::u32string_view specials = U"!#$%&'*+-/=?^_`{|}~";
            return specials.find(c) != std::u32string_view::npos;
        }
    }
    return false;
}

// Listeners run last, when text_ and the display already agree.
bool InputField::Append(char32_t cp) {
    if (!Accepts(contentType_, text_, cp)) return false;
    if (characterLimit_ > 0 && CountCodePoints(text_) >= characterLimit_) return false;
    AppendUtf8(text_, cp);
    Refresh();
    onValueChanged.Invoke(text_);
    return true;
}

// Each character is tested against what was kept so far, so "12a-3" as IntegerNumber becomes
// "123". Refused characters do not use up the limit.
void InputField::SetTextWithoutNotify(std::string_view text) {
    std::string kept;
    int count = 0;
    for (char32_t cp : DecodeUtf8(text)) {
        if (characterLimit_ > 0 && count >= characterLimit_) break;
        if (!Accepts(contentType_, kept, cp)) continue;
        AppendUtf8(kept, cp);
        ++count;
    }
    text_ = std::move(kept);
    Refresh();
}

void InputField::SetText(std::string_view text) {
    const std::string before = text_;
    SetTextWithoutNotify(text);
    // Compares the filtered result, so input that filters down to the present text raises no
    // event.
    if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::SetContentType(ContentType type) {
    contentType_ = type;
    // Filters the present text again under the new type without an event: "a1b2" becomes "12" for
    // Pin.
    SetTextWithoutNotify(std::string(text_));
}

void InputField::SetCharacterLimit(int limit) {
    // Zero means no limit, and negative values count as zero.
    characterLimit_ = std::max(0, limit);
    SetTextWithoutNotify(std::string(text_));
}

void InputField::SetTextComponent(Text* text) {
    textComponent_ = Ref<Text>(text);
    Refresh();
}

void InputField::SetPlaceholder(Node* placeholder) {
    placeholder_ = NodeRef(placeholder);
    Refresh();
}

void InputField::Refresh() {
    if (Text* t = textComponent_.Get()) {
        const bool masked = contentType_ == ContentType::Password || contentType_ == ContentType::Pin;
        // Shows one asterisk per code point, not per byte, so the mask has the length the user
        // typed.
        t->SetText(masked ? std::string(static_cast<size_t>(CountCodePoints(text_)), '*') : text_);
    }
    if (Node* p = placeholder_.Get()) p->SetActive(text_.empty());
}

bool InputField::IsFocused() const {
    const Tree* t = GetTree();
    return t && t->Focused() == this;
}

bool InputField::Focus() {
    if (!IsInteractable()) return false;
    GetTree()->SetFocused(this);
    return true;
}

// Raises onValueChanged once per accepted character; refused ones are skipped and the rest still
// go in.
void InputField::TypeCharacters(std::string_view utf8) {
    for (char32_t cp : DecodeUtf8(utf8)) Append(cp);
}

void InputField::Backspace() {
    if (text_.empty()) return;
    // Steps back to the lead byte so a whole code point goes: in 61 C3 A9, cut moves from 2 to 1
    // and 61 remains.
    size_t cut = text_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
    text_.erase(cut);
    Refresh();
    onValueChanged.Invoke(text_);
}

// Focus is released before the event, so a listener can set it elsewhere without it being cleared
// afterwards. The event is raised even if the field was not focused.
void InputField::EndEdit() {
    if (Tree* t = GetTree(); t && t->Focused() == this) t->SetFocused(nullptr);
    onEndEdit.Invoke(text_);
}

bool InputField::TypeText(std::string_view utf8, bool endEdit) {
    if (!Focus()) return false;
    TypeCharacters(utf8);
    if (endEdit) EndEdit();
    return true;
}

// Gives up the focus without raising onEndEdit, so a hidden field does not go on holding it.
void InputField::OnDisable() {
    if (Tree* t = GetTree(); t && t->Focused() == this) t->SetFocused(nullptr);
}

// References into the copied subtree move to the copies; those outside it stay as they are.
void InputField::Remap(const CloneContext& context) {
    textComponent_ = context.Map(textComponent_);
    placeholder_ = context.Map(placeholder_);
}

}  // namespace ludo::ui
