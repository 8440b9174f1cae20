// ToEnum: members by number or by name in any letter case, and nothing for anything else.
#include <gtest/gtest.h>

#include <optional>

#include "app/EnumExtensions.h"
#include "core/wire/Enums.h"

namespace ludo {
namespace {

using ExtensionsLibrary::ToEnum;

TEST(ToEnum, ANumberOrANameGivesTheMemberAndAnythingElseGivesNothing) {
    EXPECT_EQ(ToEnum<GameType>(3), GameType::PRIVATE);
    EXPECT_EQ(ToEnum<GameType>(7), std::nullopt);
    EXPECT_EQ(ToEnum<PlayersCount>(0), std::nullopt);
    struct Case {
        const char* text;
        std::optional<GameType> value;
    } cases[] = {{"PRIVATE", GameType::PRIVATE}, {"computer", GameType::COMPUTER}, {" Local ", GameType::LOCAL},
                 {"2", GameType::LOCAL},         {"9", std::nullopt},             {"ONLINE_X", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ToEnum<GameType>(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace ludo
