// Which display names a daily leaderboard shows (the game and the server check by these rules).
#include "daily/display_name.h"

#include <gtest/gtest.h>

namespace {

using rowfall::scores::displayName;

TEST(DisplayName, NamesAreTrimmedPrintableAndShort) {
    struct Case {
        std::string raw;
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {"Ada", "Ada"},
        {"  Ada Lovelace  ", "Ada Lovelace"},
        {"0123456789abcdef", "0123456789abcdef"},
        {"0123456789abcdefg", std::nullopt},  // 17 characters
        {"Ünïcødé ☂ 名前", "Ünïcødé ☂ 名前"},
        {"ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ"},  // 16 characters, 32 bytes
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\xc2\xa0", std::nullopt},  // only a no-break space
        {"a\tb", std::nullopt},
        {"a\nb", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {"a\x7f", std::nullopt},
        {"a\xe2\x80\x8b", std::nullopt},  // zero-width space
        {"\xe2\x80\xae"
         "evil",
         std::nullopt},                   // right-to-left override
        {"a\xef\xbb\xbf", std::nullopt},  // byte-order mark
        {"\xff\xfe", std::nullopt},       // not UTF-8
        {"\xc0\xaf", std::nullopt},       // overlong
        {"\xed\xa0\x80", std::nullopt},   // a surrogate
        {"Robert'); DROP TABLE entries;--", std::nullopt},
        {"O'Brien; --", "O'Brien; --"},
    };
    for (const auto& c : cases) EXPECT_EQ(displayName(c.raw), c.kept) << c.raw;
}

}  // namespace
