#pragma once
// Item: one weighted entry of the row-content pickers, and the insertion-ordered table they keep.
//
//   Item        kind name + weight (raw, normalised or cumulative, by the table that holds it)
//   ItemTable   kind name -> Item, enumerated in the order entries were added
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rowfall {

struct Item {
    std::string type;
    float weight = 0.0f;

    Item() = default;
    Item(std::string type, float weight) : type(std::move(type)), weight(weight) {}

    /// "type:{0}, weight:{1}", for debug lines.
    [[nodiscard]] std::string toString() const {
        char buf[32];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, weight);  // shortest form, as "{}" writes it
        return "type:" + type + ", weight:" + std::string(buf, ec == std::errc{} ? end : buf);
    }

    bool operator==(const Item&) const = default;
};

/// Kind name to item, in insertion order. Entries are never removed; a second entry with a key that
/// is already present is refused. A handful of entries, so a linear search is the fastest choice.
class ItemTable {
  public:
    using Entry = std::pair<std::string, Item>;

    /// Adds `item` under `key`; false (and nothing changes) when the key is already present.
    [[nodiscard]] bool add(std::string key, Item item) {
        if (find(key)) return false;
        entries_.emplace_back(std::move(key), std::move(item));
        return true;
    }
    [[nodiscard]] const Item* find(std::string_view key) const {
        for (const auto& [k, item] : entries_)
            if (k == key) return &item;
        return nullptr;
    }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }
    [[nodiscard]] auto begin() const { return entries_.begin(); }
    [[nodiscard]] auto end() const { return entries_.end(); }

  private:
    std::vector<Entry> entries_;
};

namespace item_detail {

/// The three passes that both pickers run once, all in 32-bit floats: total, normalised table and
/// running totals. Returns the total.
inline float configure(const ItemTable& dict, ItemTable& dictNormalized, std::vector<Item>& cumulatives) {
    float sum = 0.0f;
    for (const auto& [key, item] : dict) sum += item.weight;

    dictNormalized = ItemTable{};
    for (const auto& [key, item] : dict) (void)dictNormalized.add(key, Item(key, item.weight / sum));

    cumulatives.clear();
    cumulatives.reserve(dict.size());
    float running = 0.0f;
    for (const auto& [key, item] : dictNormalized) {
        running += item.weight;
        cumulatives.emplace_back(key, running);
    }
    return sum;
}

/// The first entry whose cumulative value is at least `random` (so a value on a boundary picks the
/// earlier entry), or null above the last one.
inline const Item* pick(const std::vector<Item>& cumulatives, float random) {
    for (const Item& item : cumulatives)
        if (item.weight >= random) return &item;
    return nullptr;
}

}  // namespace item_detail

}  // namespace rowfall
