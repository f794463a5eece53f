#include "daily/display_name.h"

#include <utility>
#include <vector>

namespace rowfall::scores {
namespace {

/// Decodes one UTF-8 character at `at`; returns its code point and advances, or -1 when invalid.
long nextCodePoint(std::string_view s, std::size_t& at) {
    const auto b = static_cast<unsigned char>(s[at]);
    int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + std::size_t(length) > s.size()) return -1;
    long cp = length == 1 ? b : b & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(s[at + std::size_t(i)]);
        if ((c >> 6) != 0x2) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;  // overlong, surrogate
    at += std::size_t(length);
    return cp;
}

/// Characters a name may not hold: controls, and the invisible or direction-changing ones a name
/// could use to look like another.
bool forbidden(long cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
    if (cp == 0xAD || cp == 0x34F || cp == 0x61C || cp == 0x115F || cp == 0x1160 || cp == 0x17B4 || cp == 0x17B5)
        return true;
    if (cp >= 0x180B && cp <= 0x180F) return true;
    if ((cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F)) return true;
    if (cp == 0x3164 || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || cp == 0xFFA0) return true;
    if (cp >= 0xFFF0 && cp <= 0xFFFF) return true;
    if ((cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000) return true;  // private use
    if (cp >= 0xE0000 && cp <= 0xE0FFF) return true;                   // tags, variation selectors
    return false;
}

bool isSpace(long cp) { return cp == 0x20 || cp == 0xA0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A); }

}  // namespace

std::optional<std::string> displayName(std::string_view raw) {
    if (raw.size() > 256) return std::nullopt;
    // Decode all of it first: a name that is not text is refused, not repaired.
    std::vector<std::pair<long, std::string_view>> chars;
    for (std::size_t at = 0; at < raw.size();) {
        const std::size_t start = at;
        const long cp = nextCodePoint(raw, at);
        if (cp < 0) return std::nullopt;
        if (forbidden(cp)) return std::nullopt;
        chars.emplace_back(cp, raw.substr(start, at - start));
    }
    std::size_t first = 0, last = chars.size();
    while (first < last && isSpace(chars[first].first)) ++first;
    while (last > first && isSpace(chars[last - 1].first)) --last;
    if (last == first || last - first > 16) return std::nullopt;
    std::string name;
    for (std::size_t i = first; i < last; ++i) name += chars[i].second;
    return name;
}

}  // namespace rowfall::scores
