#pragma once
// ExtensionsLibrary::ToEnum: an enumeration value from a number or from a text, next to the
// other shared utilities of ExtensionsLibrary::Extensions (core/text/Extensions.h).
// A number must be a declared member's; a text (trimmed) is a member's name (exact, then any letter case)
// or the decimal text of a member's number. Anything else is nothing, never a made-up value.
#include <optional>
#include <string_view>

#include "core/json/Json.h"
#include "core/text/Utf8.h"

namespace ludo::ExtensionsLibrary {

template <json::DeclaredEnum E>
std::optional<E> ToEnum(long long number) {
    return json::EnumFromNumber<E>(number);
}

template <json::DeclaredEnum E>
std::optional<E> ToEnum(std::string_view text) {
    return json::EnumFromText<E>(::ludo::Trim(text));
}

}  // namespace ludo::ExtensionsLibrary
