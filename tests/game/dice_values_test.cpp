// The weighted dice of local matches: which list a value comes from, what each list can give.
#include <gtest/gtest.h>

#include <set>

#include "game/DiceValues.h"

namespace ludo {
namespace {

// Draws index `index` whatever the range, and remembers the range.
struct FixedIndex final : GameRandom {
    int index = 0;
    // Stays -1 until a draw asks for a range.
    int lastMax = -1;
    int Range(int, int maxExclusive) override {
        lastMax = maxExclusive;
        // An index past the range is clamped to the last one allowed, so a test may count beyond
        // the length of a list.
        return index < maxExclusive ? index : maxExclusive - 1;
    }
};

// One history as it stands before the draw, and the list that the draw must then use. The name
// also becomes the name of the test case.
struct ListCase {
    const char* name;
    bool inPlay;
    int turnCountBefore;  // the draw adds one
    int sixCount;
    int lastNon6;
    DiceList expected;
};

class DiceListChoice : public ::testing::TestWithParam<ListCase> {};

TEST_P(DiceListChoice, TheHistoryPicksTheList) {
    const ListCase& c = GetParam();
    // The fields are the user, the turn count, the six count and the misses in a row, in that
    // order.
    DiceInfoData info{"u", c.turnCountBefore, c.sixCount, c.lastNon6};
    FixedIndex random;
    DiceList chosen{};
    DrawDiceValue(info, c.inPlay, random, &chosen);
    EXPECT_EQ(chosen, c.expected);
    // The range asked for is one less than the length of the list, because the last entry cannot
    // be drawn.
    EXPECT_EQ(random.lastMax, static_cast<int>(DiceLists::Of(c.expected).size()) - 1);
}

// In play, the list follows p = 100 * sixes / turns in whole numbers, with the new turn already
// counted: 5 picks B, 10 to 15 picks C and 16 picks D. With no pawn out the misses decide, and the
// switch from A to E comes between two and three.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiceListChoice,
    ::testing::Values(ListCase{"first_value_of_a_fresh_player", false, 0, 0, 0, DiceList::A},
                      ListCase{"two_misses_waiting_for_a_six", false, 5, 0, 2, DiceList::A},
                      ListCase{"three_misses_waiting_for_a_six", false, 5, 0, 3, DiceList::E},
                      ListCase{"in_play_without_sixes", true, 9, 0, 0, DiceList::A},
                      ListCase{"in_play_p_5", true, 19, 1, 0, DiceList::B},        // 100/20 = 5
                      ListCase{"in_play_p_10_after_ten_turns", true, 9, 1, 0, DiceList::C},  // 100/10
                      ListCase{"in_play_p_15", true, 19, 3, 0, DiceList::C},       // 300/20 = 15
                      ListCase{"in_play_p_15_rounded_down", true, 18, 3, 0, DiceList::C},  // 300/19 = 15.7 -> 15
                      ListCase{"in_play_p_16", true, 17, 3, 0, DiceList::D},       // 300/18 = 16
                      ListCase{"in_play_p_above_15", true, 9, 2, 0, DiceList::D}),  // 200/10 = 20
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiceLists, TheLastEntryOfEveryListIsNeverDrawn) {
    for (DiceList list : {DiceList::A, DiceList::B, DiceList::C, DiceList::D, DiceList::E}) {
        const auto entries = DiceLists::Of(list);
        // A multiset keeps repeated values, so the weight of each value is compared as well as its
        // presence.
        std::multiset<int> drawable(entries.begin(), entries.end() - 1);
        std::multiset<int> drawn;
        for (int i = 0; i < 40; ++i) {
            FixedIndex random;
            // The history is rebuilt below for each index, because a draw changes its counters and
            // could make the next draw use another list.
            random.index = i;
            // A history that keeps choosing `list`.
            DiceInfoData info;
            bool inPlay = true;
            if (list == DiceList::A) { info = {"u", 0, 0, 0}; inPlay = false; }
            if (list == DiceList::E) { info = {"u", 0, 0, 3}; inPlay = false; }
            if (list == DiceList::B) info = {"u", 19, 1, 0};
            if (list == DiceList::C) info = {"u", 9, 1, 0};
            if (list == DiceList::D) info = {"u", 9, 2, 0};
            DiceList chosen{};
            const int value = DrawDiceValue(info, inPlay, random, &chosen);
            ASSERT_EQ(chosen, list);
            // Larger indexes are clamped and would count the last drawable entry again and again,
            // so their values are left out.
            if (i < static_cast<int>(entries.size()) - 1) drawn.insert(value);
            EXPECT_EQ(random.lastMax, static_cast<int>(entries.size()) - 1);
        }
        EXPECT_EQ(drawn, drawable);
    }
}

TEST(DiceLists, ListCNeverYieldsAThree) {
    const auto c = DiceLists::Of(DiceList::C);
    // Comparing i + 1 with the size leaves the last entry out without subtracting from an unsigned
    // number.
    for (size_t i = 0; i + 1 < c.size(); ++i) EXPECT_NE(c[i], 3);
    EXPECT_EQ(c.back(), 3);
}

TEST(DiceLists, ASixResetsTheMissesAndAMissWithoutAPawnOutCountsOne) {
    FixedIndex random;  // index 0: A gives 6, B gives 1
    DiceInfoData waiting{"u", 0, 0, 2};
    // Two misses still draw from list A, whose entry 0 is the six that clears them.
    EXPECT_EQ(DrawDiceValue(waiting, false, random), 6);
    EXPECT_EQ(waiting.TurnCount, 1);
    EXPECT_EQ(waiting.SixCount, 1);
    EXPECT_EQ(waiting.LastNon6Turn, 0);

    random.index = 1;  // A gives 4
    DiceInfoData miss{"u", 3, 0, 1};
    EXPECT_EQ(DrawDiceValue(miss, false, random), 4);
    EXPECT_EQ(miss.LastNon6Turn, 2);
    DiceInfoData inPlay{"u", 3, 0, 1};
    // The value is of no interest here: the same history with a pawn in play must keep its miss
    // count at 1.
    DrawDiceValue(inPlay, true, random);
    EXPECT_EQ(inPlay.LastNon6Turn, 1) << "misses count only while no pawn is in play";
}

}  // namespace
}  // namespace ludo
