/*
 * Keeps the selected day's leaderboard line and window in step with three background requests: the
 * table, a send and a replay. onFrame polls them, takes each finished result once and empties its
 * slot, so a filled slot means that request is still under way. Handlers change the members and
 * then call show, which redraws all labels and buttons from them. Unsent results live in pending_,
 * and each removal is written back with savePending.
 */
#include "daily/daily_leaderboard.h"

#include <nlohmann/json.hpp>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/store/files.h"
#include "platform/ui/ui.h"

namespace rowfall {

namespace {

std::string ordinal(int n) {
    // The last two digits are tested first because 11 to 13 break the last-digit rule: 112 gives
    // 12 and so "112th", while 22 falls through to "22nd".
    const int tens = n % 100;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                         : n % 10 == 1              ? "st"
                         : n % 10 == 2              ? "nd"
                         : n % 10 == 3              ? "rd"
                                                    : "th";
    return std::to_string(n) + suffix;
}

std::string describe(const LeaderboardEntry& e) {
    if (e.won) return "won in " + std::to_string(e.shots) + (e.shots == 1 ? " volley" : " volleys");
    return std::to_string(e.remainingRows) + (e.remainingRows == 1 ? " row left" : " rows left") + ", " +
           std::to_string(e.shots) + (e.shots == 1 ? " volley" : " volleys");
}

void setText(const rf::Ref<rf::UiLabel>& label, const std::string& text) {
    if (rf::UiLabel* l = label.get()) l->text = text;
}

void setActive(const rf::Ref<rf::SceneObject>& object, bool on) {
    if (rf::SceneObject* o = object.get()) o->setActive(on);
}

/// The letter or digit a key types into a name, if any.
std::optional<char> typedBy(rf::Key k) {
    const int i = static_cast<int>(k);
    if (k == rf::Key::C) return 'C';
    if (i >= static_cast<int>(rf::Key::A) && i <= static_cast<int>(rf::Key::Z)) {
        // A, B, then D..Z: C sits before them in the key list.
        static constexpr char kLetters[] = "ABDEFGHIJKLMNOPQRSTUVWXYZ";
        return kLetters[i - static_cast<int>(rf::Key::A)];
    }
    if (i >= static_cast<int>(rf::Key::Num0) && i <= static_cast<int>(rf::Key::Num9))
        return char('0' + (i - static_cast<int>(rf::Key::Num0)));
    if (k == rf::Key::Space) return ' ';
    return std::nullopt;
}

}  // namespace

void DailyLeaderboard::onFirstFrame() {
    if (!selectedDay) return;  // the game scene: nothing until SUBMIT
    identity_ = leaderboard::loadIdentity();
    pending_ = leaderboard::loadPending();
    // day_ is still empty here, so this draws the idle state; the first onFrame with a selected
    // day sees the difference and starts the fetch.
    show();
}

void DailyLeaderboard::onFrame() {
    // Without a calendar the day is compared with itself, so this block never runs and only
    // SubmitResult changes day_.
    const std::string day = selectedDay ? selectedDay() : day_;
    if (day != day_) {
        day_ = day;
        answer_.clear();
        refresh();
    }
    if (tableRequest_ && tableRequest_->done()) {
        page_ = leaderboard::readTable(tableRequest_->result(), identity_ ? identity_->player : std::string());
        // "ready" is set only together with a filled page_, and refresh clears page_ as it leaves
        // that state. show relies on this when it reads page_ without a check.
        state_ = page_ ? "ready" : "offline";
        tableRequest_.reset();
        show();
    }
    if (sendRequest_ && sendRequest_->done()) {
        const SubmitAnswer a = leaderboard::readSubmitAnswer(sendRequest_->result());
        sendRequest_.reset();
        if (a.accepted) {
            answer_ = "Sent: " + ordinal(a.rank) + " of " + std::to_string(a.count);
        } else if (a.tryAgain) {
            answer_ = "Not sent (" + a.reason + "); it waits to be sent again";
        } else {
            answer_ = "Refused: " + a.reason;
        }
        rf::log::info("Leaderboard: the result of {} {}", sending_ ? sending_->day : day_, answer_);
        // A result that reached the server (kept or refused) is done; one the network lost waits.
        if (!a.tryAgain && sending_) {
            // Matches the day that was sent, not day_: the player may have selected another day
            // while the request ran.
            std::erase_if(pending_, [&](const PendingResult& p) { return p.day == sending_->day; });
            (void)leaderboard::savePending(pending_);
        }
        sending_.reset();
        // Fetches the table again so that a new entry and rank appear. refresh leaves answer_
        // alone, so the outcome of the send stays on screen.
        refresh();
    }
    if (replayRequest_ && replayRequest_->done()) {
        if (replayRequest_->result().ok && watchReplay) {
            watchReplay(replayRequest_->result().body);
        } else {
            answer_ = "That replay cannot be had now";
            show();
        }
        // Released only after watchReplay has returned, since the callback gets the body by
        // reference from this request.
        replayRequest_.reset();
    }
    const rf::SceneObject* w = window.get();
    const rf::ModalWindow* m = w ? w->get<rf::ModalWindow>() : nullptr;
    if (m && m->isOpen()) {
        const rf::Input& in = engine().input();
        // While a name is typed its keys are letters and Enter sends: the focus walk stays out.
        if (askingName_) rf::UiSystem::of(engine()).claimKeys();
        // Back is tested before the name keys, so it closes the window even while a name is being
        // typed.
        if (in.backPressed()) {
            CloseWindow();
        } else if (askingName_ && in.keyPressed(rf::Key::Enter)) {
            SendWithName();
        } else if (askingName_) {
            typeName();
        }
    }
}

// Drops the old page and any running table request before asking again, so a late answer for the
// previous day is never shown under the new one. An empty day asks for nothing and rests at
// "idle".
void DailyLeaderboard::refresh() {
    page_.reset();
    tableRequest_.reset();
    if (day_.empty()) {
        state_ = "idle";
    } else {
        state_ = "loading";
        tableRequest_ = leaderboard::fetchTable(day_, identity_ ? identity_->player : std::string());
    }
    show();
}

// Returns a copy, which send can keep in sending_ while pending_ is changed.
std::optional<PendingResult> DailyLeaderboard::pendingFor(const std::string& day) const {
    for (const auto& p : pending_)
        if (p.day == day) return p;
    return std::nullopt;
}

void DailyLeaderboard::show() {
    std::string line;
    if (state_ == "loading" || state_ == "idle") {
        line = "Leaderboard: ...";
    } else if (state_ == "offline") {
        line = "Leaderboard offline";
    } else if (page_->count == 0) {
        line = "Leaderboard: no results yet";
    } else {
        line = "Leaderboard: " + std::to_string(page_->count) + (page_->count == 1 ? " player" : " players");
        if (page_->mine) line += ", you are " + ordinal(page_->mine->rank);
    }
    setText(lineText, line);
    // Hidden while any send runs, as there is one slot for sends; SendClicked makes the same
    // check.
    setActive(sendButton, pendingFor(day_).has_value() && !sendRequest_);

    // A running send outranks the last answer, and an answer outranks the offline text.
    std::string status = answer_;
    if (status.empty()) status = state_ == "offline" ? "The leaderboard cannot be reached." : "";
    if (sendRequest_) status = "Sending...";
    setText(statusText, status);
    setText(mineText, page_ && page_->mine ? "You: " + ordinal(page_->mine->rank) + " of " +
                                                 std::to_string(page_->count) + ", " + describe(*page_->mine)
                                           : std::string());
    // Rows past the end of the table are blanked and their buttons hidden, so nothing is left over
    // from a longer one: with 3 entries, rows 0 to 2 are filled and 3 to 9 emptied.
    for (int i = 0; i < kRows; ++i) {
        const bool has = page_ && std::size_t(i) < page_->top.size();
        setText(rowTexts[std::size_t(i)], has ? std::to_string(page_->top[std::size_t(i)].rank) + ". " +
                                                    page_->top[std::size_t(i)].name + "   " +
                                                    describe(page_->top[std::size_t(i)])
                                              : std::string());
        setActive(watchButtons[std::size_t(i)], has && static_cast<bool>(watchReplay));
    }
    setActive(namePanel, askingName_);
    setText(nameText, typed_ + (askingName_ ? "_" : ""));
    // This guards the button only. Enter reaches SendWithName directly, which is why that method
    // tests the result of makeIdentity itself.
    if (rf::SceneObject* send = nameSend.get())
        if (auto* b = send->get<rf::UiButton>()) b->interactable = leaderboard::checkedName(typed_).has_value();
}

void DailyLeaderboard::OpenWindow() {
    if (rf::SceneObject* w = window.get())
        if (auto* m = w->get<rf::ModalWindow>()) m->open();
    // Runs even when there is no window, because the line and the send button lie outside it.
    show();
}

// Closing gives up the name question but stops no request: onFrame still takes in the answer of a
// running send.
void DailyLeaderboard::CloseWindow() {
    askingName_ = false;
    if (rf::SceneObject* w = window.get())
        if (auto* m = w->get<rf::ModalWindow>()) m->close();
}

void DailyLeaderboard::SendClicked() {
    if (!pendingFor(day_) || sendRequest_) return;
    if (!identity_) {
        // The first time: say what is sent and ask for the name shown beside the result.
        askingName_ = true;
        typed_.clear();
        OpenWindow();
        return;
    }
    send(*identity_);
}

void DailyLeaderboard::SendWithName() {
    if (!askingName_) return;
    // A refused name leaves askingName_ set and typed_ untouched, so the player can correct it and
    // try again.
    identity_ = leaderboard::makeIdentity(typed_);
    if (!identity_) {
        answer_ = "That name cannot be used";
        show();
        return;
    }
    askingName_ = false;
    send(*identity_);
}

void DailyLeaderboard::send(const ScoreIdentity& who) {
    const auto pending = pendingFor(day_);
    if (!pending) return;
    // Reads at most 1 << 20 = 1,048,576 bytes, the same limit WatchClicked puts on a downloaded
    // replay.
    const auto replay = rf::files::readAllText(rf::files::join("replays", pending->replayFile), std::size_t{1} << 20);
    if (!replay) {
        answer_ = "The replay of that game is gone; it cannot be sent";
        // Without its replay the result can never be sent, so it stops waiting; otherwise the
        // button would go on offering it.
        std::erase_if(pending_, [&](const PendingResult& p) { return p.day == day_; });
        (void)leaderboard::savePending(pending_);
        show();
        return;
    }
    // Remembers which result is on its way, for onFrame to remove once the server has answered.
    // The request must be stored before OpenWindow, whose redraw shows "Sending..." only if the
    // slot is filled.
    sending_ = pending;
    answer_.clear();
    sendRequest_ = leaderboard::submit(who, pending->day, *replay, pending->claim);
    OpenWindow();
}

void DailyLeaderboard::WatchClicked(int row) {
    // The row indexes the table as it is now, which may be shorter than the ten buttons or gone
    // during a refresh. Only one replay is fetched at a time; further clicks are ignored until it
    // is done.
    if (!page_ || row < 0 || std::size_t(row) >= page_->top.size() || !watchReplay || replayRequest_) return;
    rf::net::HttpOptions options;
    options.maxBodyBytes = std::size_t{1} << 20;
    replayRequest_ = rf::net::HttpRequest::get(leaderboard::replayUrl(page_->top[std::size_t(row)].entry), options);
}

void DailyLeaderboard::SubmitResult(const std::string& day) {
    if (day.empty()) return;
    // Pressing SUBMIT again for the same day only reopens the window, so one game is not sent
    // twice. After a network failure answer_ is filled as well, so a new attempt goes through
    // SendClicked.
    if (day == day_ && (sendRequest_ || !answer_.empty() || askingName_)) return OpenWindow();  // sent or going
    day_ = day;
    answer_.clear();
    // The game just ended: its result waits in the file since that moment.
    identity_ = leaderboard::loadIdentity();
    pending_ = leaderboard::loadPending();
    if (!pendingFor(day_)) {
        answer_ = "This game cannot be sent (it was not played to its end)";
        OpenWindow();
        return;
    }
    SendClicked();
}

void DailyLeaderboard::typeName() {
    const rf::Input& in = engine().input();
    bool changed = false;
    // Goes through the keys in the order of the key list, so two keys pressed within one frame are
    // added in that order, not in the order they were hit. At 16 characters further letters are
    // ignored while Backspace still works, and a name cannot begin with a space.
    for (int k = 0; k < static_cast<int>(rf::Key::Count); ++k) {
        const auto key = static_cast<rf::Key>(k);
        if (!in.keyPressed(key)) continue;
        if (key == rf::Key::Backspace && !typed_.empty()) {
            typed_.pop_back();
            changed = true;
        } else if (const auto c = typedBy(key); c && typed_.size() < kNameLength && !(typed_.empty() && *c == ' ')) {
            typed_ += *c;
            changed = true;
        }
    }
    if (changed) show();
}

void DailyLeaderboard::report(rf::StateReport& r) const {
    r.root["leaderboard"] = {
        {"day", day_},
        {"state", state_},
        {"count", page_ ? page_->count : 0},
        {"rank", page_ && page_->mine ? page_->mine->rank : 0},
        {"entries", page_ ? int(page_->top.size()) : 0},
        {"pending", pendingFor(day_).has_value()},
        {"sending", static_cast<bool>(sendRequest_)},
        {"askingName", askingName_},
        {"name", identity_ ? identity_->name : typed_},
        {"answer", answer_},
    };
}

}  // namespace rowfall
