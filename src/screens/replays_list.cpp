/*
 * Shows a snapshot of the replay desk's listing in a fixed set of rows and lets mouse or keys act
 * on it. A row number is also the index into the snapshot and the number handed to the desk, so
 * the order must not be changed in between. Opening refills the snapshot before the window
 * appears.
 */
#include "screens/replays_list.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

namespace rowfall {

namespace {
constexpr rf::Color kRow{0.16f, 0.18f, 0.32f, 1.0f};
constexpr rf::Color kChosenRow{0.27f, 0.42f, 0.78f, 1.0f};
}  // namespace

void ReplaysList::open() {
    fill();
    if (window) window->open();
}

void ReplaysList::fill() {
    ReplayDesk* desk = ReplayDesk::current();
    listing_ = desk ? desk->listing() : std::vector<ReplayListing>{};
    // Entries beyond the last row are dropped: with 8 rows and 11 replays, three are left out, and
    // the selection cannot reach a row that is not drawn.
    if (listing_.size() > rows.size()) listing_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool shown = i < listing_.size();
        if (rows[i]) {
            const ReplayListing* l = shown ? &listing_[i] : nullptr;
            rows[i]->text = (l ? (l->best ? "BEST " : "") + l->when + "  " +
                                     (l->mode == "daily" ? "DAILY" : "ENDLESS") + "\n" + l->outcome + "  " + l->length
                               : "");
        }
        // The back and button lists may be shorter than `rows` or hold empty handles, so each is
        // checked by itself.
        if (i < rowBacks.size() && rowBacks[i]) rowBacks[i]->object().setActive(shown);
        if (i < watchButtons.size() && watchButtons[i]) watchButtons[i]->setActive(shown);
        if (i < shareButtons.size() && shareButtons[i]) shareButtons[i]->setActive(shown);
    }
    if (status)
        status->text = (listing_.empty() ? "No replays yet: every game you play is kept here."
                                         : "Up and Down pick a game, Enter watches it, S shares it.");
    select(0);
}

void ReplaysList::select(int row) {
    // The selection stops at both ends. An empty list is handled apart, because its upper bound of
    // -1 would lie below the lower one, which std::clamp does not allow.
    selected_ = listing_.empty() ? 0 : std::clamp(row, 0, int(listing_.size()) - 1);
    for (std::size_t i = 0; i < rowBacks.size(); ++i)
        if (rowBacks[i]) rowBacks[i]->color = int(i) == selected_ ? kChosenRow : kRow;
}

void ReplaysList::watch(int row) {
    // Also stops Enter on an empty list, where the selection is still 0.
    if (row < 0 || row >= int(listing_.size())) return;
    if (ReplayDesk* desk = ReplayDesk::current()) desk->watch(static_cast<std::size_t>(row));
}

void ReplaysList::share(int row) {
    if (row < 0 || row >= int(listing_.size())) return;
    ReplayDesk* desk = ReplayDesk::current();
    if (!desk) return;
    const std::string said = desk->share(static_cast<std::size_t>(row));
    rf::log::info("replays: {}", said);
    // The desk's answer replaces the key hint until the next fill.
    if (status) status->text = (said);
}

void ReplaysList::onFrame() {
    if (!window || !window->isOpen()) return;
    const rf::Input& in = engine().input();
    // The keys are tested one after another, so Down and Enter in the same frame watch the newly
    // chosen row.
    if (in.keyPressed(rf::Key::Down)) select(selected_ + 1);
    if (in.keyPressed(rf::Key::Up)) select(selected_ - 1);
    if (in.keyPressed(rf::Key::Enter)) watch(selected_);
    if (in.keyPressed(rf::Key::S)) share(selected_);
    if (in.keyPressed(rf::Key::Escape)) window->close();
}

void ReplaysList::report(rf::StateReport& r) const {
    r.object["count"] = listing_.size();
    r.object["selected"] = selected_;
}

}  // namespace rowfall
