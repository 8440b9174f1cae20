#include "core/text/UserNameFilter.h"

#include "core/text/Utf8.h"

namespace ludo {
namespace {

// The words are ASCII, so a byte search can never match inside a multi-byte character.
std::string RemoveAll(const std::string& text, std::string_view word) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, from)) {
        out.append(text, from, at - from);
        from = at + word.size();
    }
    out.append(text, from);
    return out;
}

}  // namespace

std::string FilterUserName(std::string_view text) {
    std::string name(Trim(text));
    for (std::string_view word : kBlockedUserNameWords) name = RemoveAll(name, word);
    return name;
}

}  // namespace ludo
