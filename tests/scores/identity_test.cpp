// Players without accounts: the secret's hash, and which display names a leaderboard shows.
#include "scores/identity.h"

#include <gtest/gtest.h>

namespace {

using namespace rowfall::scores;

TEST(PlayerIdentity, ASecretMatchesOnlyItsOwnSaltedHash) {
    const std::string id = randomHex(kPlayerIdChars), secret = randomHex(kSecretChars);
    EXPECT_TRUE(isPlayerId(id));
    EXPECT_TRUE(isSecret(secret));
    EXPECT_NE(randomHex(kSecretChars), secret);
    const std::string hash = hashSecret(secret);
    EXPECT_EQ(hash.find(secret), std::string::npos);
    EXPECT_NE(hashSecret(secret), hash);  // salted
    EXPECT_TRUE(secretMatches(secret, hash));
    EXPECT_FALSE(secretMatches(randomHex(kSecretChars), hash));
    EXPECT_FALSE(secretMatches(secret, ""));
    EXPECT_FALSE(secretMatches(secret, "not a hash"));
    for (const char* bad : {"", "ABCDEF0123456789ABCDEF0123456789", "0123456789abcdef0123456789abcde",
                            "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"})
        EXPECT_FALSE(isPlayerId(bad)) << bad;
}

TEST(PlayerIdentity, DisplayNamesAreTrimmedPrintableAndShort) {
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
