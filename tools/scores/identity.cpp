#include "identity.h"

#include <sodium.h>

#include <stdexcept>

namespace rowfall::scores {
namespace {

void ready() {
    static const int once = sodium_init();
    if (once < 0) throw std::runtime_error("libsodium could not start");
}

bool lowerHex(std::string_view s, std::size_t chars) {
    if (s.size() != chars) return false;
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The secret is 256 random bits, so no guessing can find it whatever the hash costs; the cost only
// has to make a stolen hash useless to test secrets against. Argon2id at libsodium's interactive
// operations with a smaller memory (8 MiB) keeps a submission cheap for the server.
constexpr unsigned long long kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemory = std::size_t{8} * 1024 * 1024;

}  // namespace

bool isPlayerId(std::string_view id) { return lowerHex(id, kPlayerIdChars); }
bool isSecret(std::string_view secret) { return lowerHex(secret, kSecretChars); }

std::string randomHex(std::size_t chars) {
    ready();
    std::string bytes((chars + 1) / 2, '\0');
    randombytes_buf(bytes.data(), bytes.size());
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char b : bytes) {
        out += kDigits[(static_cast<unsigned char>(b) >> 4) & 0xF];
        out += kDigits[static_cast<unsigned char>(b) & 0xF];
    }
    out.resize(chars);
    return out;
}

std::string hashSecret(std::string_view secret) {
    ready();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, secret.data(), secret.size(), kOps, kMemory, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("could not hash a secret (out of memory)");
    return out;
}

bool secretMatches(std::string_view secret, const std::string& hash) {
    ready();
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

}  // namespace rowfall::scores
