// The two forms of a mobile number other players see: the server's hidden form and a row's mask.
#include <gtest/gtest.h>

#include "core/text/MobileMask.h"

namespace ludo {
namespace {

TEST(MobileMask, theServerHidesAllButTheFirstTwoDigitsAndARowShowsEightAndTwoStars) {
    struct Case {
        const char* number;
        const char* hidden;  // what the server sends
        const char* row;     // what a row shows of the raw number
    } cases[] = {
        {"9876543210", "98********", "98765432**"},
        {"98765", "98***", "987**"},
        {"98", "**", "**"},
        {"", "", ""},
        {"919876543210", "91**********", "91987654**"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HideMobileNumber(c.number), c.hidden) << c.number;
        EXPECT_EQ(MaskMobileNumber(c.number), c.row) << c.number;
        // A row shows the server's form of a number of up to 10 digits as it came, and masking
        // twice changes nothing.
        if (std::string_view(c.number).size() <= 10)
            EXPECT_EQ(MaskMobileNumber(HideMobileNumber(c.number)), HideMobileNumber(c.number)) << c.number;
        EXPECT_EQ(MaskMobileNumber(MaskMobileNumber(c.number)), MaskMobileNumber(c.number)) << c.number;
    }
}

}  // namespace
}  // namespace ludo
