// Players without accounts: the secret and its salted hash.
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

}  // namespace
