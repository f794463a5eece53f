/*
 * Turns a Replay into the bytes of one file and back. A plain header (magic, layout number, info
 * as JSON) is followed by a packed body holding the start, the frame count, the frames and the
 * video events, in that order. The encoder keeps its state between calls, so a growing game has
 * just its new frames added to the stream. The decoder follows the same order through a
 * bounds-checked Reader and throws Bad, which the public functions return as text. Writers and
 * readers mirror each other, running state included, so a change to one side needs its match on
 * the other.
 */
#include "app/replay_file.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "app/options.h"
#include "platform/core/date.h"
#include "platform/core/random.h"
#include "platform/store/compress.h"

// Sections: bytes, the frame stream, the info and the start, the whole file.
namespace rowfall {

namespace {

constexpr std::string_view kMagic = "RFREPLAY";
// The info is a few hundred bytes; a start holds the data folder's small files.
constexpr std::size_t kMaxInfoBytes = 64 * 1024;
constexpr std::size_t kMaxStartBytes = 16 * 1024 * 1024;
constexpr std::size_t kMaxMessageBytes = 1024;
constexpr std::uint64_t kMaxAdKey = 1'000'000;
constexpr std::uint8_t kSlotKeyed = 0x80;
constexpr std::uint8_t kMaxAdSlots = 16;
constexpr float kMaxCoordinate = 100'000.0f;
// Frame tags.
constexpr std::uint8_t kTagDelta = 0x01;   // a new time step follows
constexpr std::uint8_t kTagEvents = 0x02;  // events follow
constexpr std::uint8_t kTagRun = 0x80;     // a run of empty frames at the same time step
// Event kinds after the input's own (0 .. kInputEventKinds-1); kRawFloats marks a position that
// is not in whole pixels.
constexpr std::uint8_t kPause = 0x20;
// The input's own kinds have to stay below 0x20: EventReader compares a tag with the pause and
// resume codes first, so an input kind with the same number would be read as one of those.
constexpr std::uint8_t kResume = 0x21;
constexpr std::uint8_t kRawFloats = 0x40;

// Deliberately unrelated to std::exception as a type: handlers for json::exception or
// std::exception let it pass, so a reason thrown deep inside a reader arrives unchanged at the
// handler that names Bad.
struct Bad {
    std::string why;
};

// ---------------------------------------------------------------------------------------------
// Bytes

class Writer {
  public:
    void byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
    // Low byte first on whatever machine runs this, because the shifts work on the value and not
    // on its memory: 0x01020304 is written as 04 03 02 01.
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // The bits are stored, not a decimal form, so a time step or stick position reads back exactly
    // as it was recorded.
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
    // Seven bits per byte, lowest first, with the top bit set while more bytes follow. 300 becomes
    // AC 02: its low seven bits are 2C, marked with 80, and the remaining 2 fits the last byte.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<std::uint8_t>(v));
    }
    // Maps 0, -1, 1, -2 to 0, 1, 2, 3, so that small steps in either direction stay short: -64 to
    // 63 take one byte. A plain cast would turn -1 into the largest 64-bit number and ten bytes.
    void zigzag(std::int64_t v) { varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
    void text(std::string_view s) {
        varint(s.size());
        out_.append(s);
    }
    void raw(std::string_view s) { out_.append(s); }
    [[nodiscard]] std::string& bytes() { return out_; }

  private:
    std::string out_;
};

// Reads from a view and owns nothing, so the bytes behind it have to outlive both the Reader and
// the views that raw hands out. Its reads go through need, which throws Bad before going past the
// end.
class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    std::uint8_t byte() {
        need(1);
        return static_cast<std::uint8_t>(in_[pos_++]);
    }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{byte()} << (8 * i);
        return v;
    }
    std::uint64_t u64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t{byte()} << (8 * i);
        return v;
    }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(u64()); }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        // The shift runs from 0 to 63 in steps of seven, which allows ten bytes, enough for 64
        // bits. If the tenth still announces another, the number is refused, so the loop is
        // bounded and no shift reaches 64.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            v |= std::uint64_t{b & 0x7fu} << shift;
            if (!(b & 0x80)) return v;
        }
        throw Bad{"a number that never ends"};
    }
    std::int64_t zigzag() {
        const std::uint64_t v = varint();
        // Undoes the mapping of Writer::zigzag: the lowest bit holds the sign. For 3 this is 1 ^
        // -1 = -2.
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    std::string_view raw(std::size_t n) {
        need(n);
        const std::string_view s = in_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    std::string text(std::size_t max) {
        const std::uint64_t n = varint();
        // The length is compared with the caller's limit while still 64 bits wide, before it is
        // narrowed and before a string of that size is made.
        if (n > max) throw Bad{"a text of " + std::to_string(n) + " bytes"};
        return std::string(raw(static_cast<std::size_t>(n)));
    }
    [[nodiscard]] bool atEnd() const { return pos_ == in_.size(); }
    [[nodiscard]] std::size_t left() const { return in_.size() - pos_; }

  private:
    void need(std::size_t n) const {
        // Subtracts instead of adding: pos_ stays within the size, so the difference cannot wrap,
        // whereas pos_ + n could for a huge n taken from the file.
        if (in_.size() - pos_ < n) throw Bad{"it ends early"};
    }
    std::string_view in_;
    std::size_t pos_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The frame stream

bool whole(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate && v == std::floor(v); }

/// Input events one after another; positions are written as steps from the one before, so a
/// writer goes on from where it stopped.
class EventWriter {
  public:
    // Each event starts with a byte for its kind, and the kind alone decides what follows, so the
    // bytes written per case have to match what EventReader::read takes for it.
    void write(Writer& w, const FrameEvent& e) {
        w_ = &w;
        if (e.kind == FrameEvent::Kind::Pause) return w_->byte(kPause);
        if (e.kind == FrameEvent::Kind::Resume) return w_->byte(kResume);
        const auto kind = static_cast<std::uint8_t>(e.input.kind);
        using K = rf::InputEvent::Kind;
        switch (e.input.kind) {
            case K::BeginFrame:
                return w_->byte(kind);
            case K::KeyDown:
            case K::KeyUp:
                w_->byte(kind);
                return w_->byte(static_cast<std::uint8_t>(e.input.key));
            case K::PadDown:
            case K::PadUp:
                w_->byte(kind);
                return w_->byte(static_cast<std::uint8_t>(e.input.button));
            case K::PadConnected:
            case K::PadGone:
                w_->byte(kind);
                return w_->byte(static_cast<std::uint8_t>(e.input.family));
            case K::Stick:
            case K::Triggers:
                w_->byte(kind);
                w_->f32(e.input.at.x);
                return w_->f32(e.input.at.y);
            case K::PointerDown:
            case K::PointerMove:
            case K::PointerUp:
            case K::ScreenSize:
                // Pointer down, move and up share one last position, while window sizes keep their
                // own. With a single one, a resize between two moves would produce two large
                // steps.
                return position(kind, e.input.at, e.input.kind == K::ScreenSize ? screen_ : pointer_);
        }
    }

  private:
    // Whole pixels (all a mouse gives) as the step from the last such position; else both floats.
    void position(std::uint8_t kind, rf::Vec2 at, rf::Vec2& last) {
        if (whole(at.x) && whole(at.y)) {
            // A pointer going from (100, 200) to (103, 198) is written as the steps 3 and -2,
            // which zigzag turns into the single bytes 6 and 3.
            w_->byte(kind);
            w_->zigzag(static_cast<std::int64_t>(at.x) - static_cast<std::int64_t>(last.x));
            w_->zigzag(static_cast<std::int64_t>(at.y) - static_cast<std::int64_t>(last.y));
            last = at;
        } else {
            // The raw form leaves last untouched, and so does the reader. Updating it on one side
            // alone would shift the whole-pixel positions that follow.
            w_->byte(kind | kRawFloats);
            w_->f32(at.x);
            w_->f32(at.y);
        }
    }
    Writer* w_ = nullptr;
    rf::Vec2 pointer_{};
    rf::Vec2 screen_{};
};

class EventReader {
  public:
    explicit EventReader(Reader& r) : r_(r) {}
    FrameEvent read() {
        const std::uint8_t tag = r_.byte();
        if (tag == kPause) return {FrameEvent::Kind::Pause, {}};
        if (tag == kResume) return {FrameEvent::Kind::Resume, {}};
        // The flag for raw floats is taken off before the kind is looked up, and the range is
        // tested before the cast, so the switch below sees a kind the enum has.
        const std::uint8_t kind = tag & static_cast<std::uint8_t>(~kRawFloats);
        if (kind >= rf::kInputEventKinds) throw Bad{"an input of unknown kind " + std::to_string(tag)};
        FrameEvent e{FrameEvent::Kind::Input, {}};
        e.input.kind = static_cast<rf::InputEvent::Kind>(kind);
        using K = rf::InputEvent::Kind;
        switch (e.input.kind) {
            case K::BeginFrame:
                break;
            case K::KeyDown:
            case K::KeyUp: {
                const std::uint8_t key = r_.byte();
                if (!rf::isNamedKey(key)) throw Bad{"a key that does not exist (code " + std::to_string(key) + ")"};
                e.input.key = static_cast<rf::Key>(key);
                break;
            }
            case K::PadDown:
            case K::PadUp: {
                const std::uint8_t button = r_.byte();
                if (button >= static_cast<std::uint8_t>(rf::PadButton::None))
                    throw Bad{"a controller button that does not exist (code " + std::to_string(button) + ")"};
                e.input.button = static_cast<rf::PadButton>(button);
                break;
            }
            case K::PadConnected:
            case K::PadGone: {
                const std::uint8_t family = r_.byte();
                if (family >= rf::kPadFamilies) throw Bad{"a controller of unknown kind " + std::to_string(family)};
                e.input.family = static_cast<rf::PadFamily>(family);
                break;
            }
            case K::Stick:
            case K::Triggers:
                // Braces evaluate their items from left to right, so x is read before y, as
                // written. Function arguments would not guarantee that order. The negated test
                // after it refuses NaN as well as values beyond 1.
                e.input.at = {r_.f32(), r_.f32()};
                if (!(std::fabs(e.input.at.x) <= 1.0f && std::fabs(e.input.at.y) <= 1.0f))
                    throw Bad{"a stick or trigger beyond its end"};
                break;
            case K::PointerDown:
            case K::PointerMove:
            case K::PointerUp:
            case K::ScreenSize:
                e.input.at = position(tag & kRawFloats, e.input.kind == K::ScreenSize ? screen_ : pointer_);
                if (e.input.kind == K::ScreenSize &&
                    !(e.input.at.x >= float(kMinWindowSide) && e.input.at.x <= float(kMaxWindowSide) &&
                      e.input.at.y >= float(kMinWindowSide) && e.input.at.y <= float(kMaxWindowSide)))
                    throw Bad{"a window of " + std::to_string(e.input.at.x) + " x " + std::to_string(e.input.at.y)};
                break;
        }
        const bool positioned = e.input.kind == K::PointerDown || e.input.kind == K::PointerMove ||
                                e.input.kind == K::PointerUp || e.input.kind == K::ScreenSize;
        // Only the four kinds that carry a position may have the raw flag. A key event with it set
        // would otherwise be accepted as an ordinary one, although EventWriter does not produce
        // it.
        if (tag & kRawFloats && !positioned) throw Bad{"an input of unknown kind " + std::to_string(tag)};
        return e;
    }

  private:
    rf::Vec2 position(bool rawFloats, rf::Vec2& last) {
        rf::Vec2 at;
        if (rawFloats) {
            at = {r_.f32(), r_.f32()};
        } else {
            const std::int64_t dx = r_.zigzag();
            const std::int64_t dy = r_.zigzag();
            // 200000 is the longest possible step, from one end of the coordinate range to the
            // other. With both parts this small the sums stay far below 2^24, so a float holds the
            // whole numbers exactly.
            const auto limit = static_cast<std::int64_t>(2 * kMaxCoordinate);
            if (dx < -limit || dx > limit || dy < -limit || dy > limit) throw Bad{"a pointer far off the screen"};
            at = {last.x + static_cast<float>(dx), last.y + static_cast<float>(dy)};
            last = at;
        }
        // Covers both forms of a position. The finite test is needed on its own because NaN
        // compares false with the limit and would slip past the other two.
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || std::fabs(at.x) > kMaxCoordinate ||
            std::fabs(at.y) > kMaxCoordinate)
            throw Bad{"a pointer far off the screen"};
        return at;
    }
    Reader& r_;
    rf::Vec2 pointer_{};
    rf::Vec2 screen_{};
};

/// The frames of a replay, from where the last write stopped: a run of empty frames may be cut in
/// two there, which reads back the same.
class FrameWriter {
  public:
    /// Frames `from` .. the last of `frames`.
    void write(Writer& w, const ReplayFrames& frames, std::size_t from) {
        std::size_t i = from;
        while (i < frames.size()) {
            const float dt = frames.delta[i];
            // firstEvent holds one entry more than delta: the events of frame i run from
            // firstEvent[i] up to, but not including, firstEvent[i + 1], and equal numbers mean a
            // frame without input.
            const std::uint32_t first = frames.firstEvent[i];
            const std::uint32_t end = frames.firstEvent[i + 1];
            // Time steps are compared by their bits. With ==, -0.0 would count as equal to 0.0 and
            // read back as a different value.
            if (first == end && std::bit_cast<std::uint32_t>(dt) == std::bit_cast<std::uint32_t>(last_)) {
                // Counts how many empty frames with the same time step follow on. A hundred of
                // them take two bytes, the tag and the count 100, instead of a tag for every
                // frame.
                std::size_t run = 1;
                while (i + run < frames.size() && frames.firstEvent[i + run] == frames.firstEvent[i + run + 1] &&
                       std::bit_cast<std::uint32_t>(frames.delta[i + run]) == std::bit_cast<std::uint32_t>(last_))
                    ++run;
                w.byte(kTagRun);
                w.varint(run);
                i += run;
                continue;
            }
            // At least one bit ends up set here, since a frame with neither a new time step nor
            // events has already gone into a run above.
            std::uint8_t tag = 0;
            if (std::bit_cast<std::uint32_t>(dt) != std::bit_cast<std::uint32_t>(last_)) tag |= kTagDelta;
            if (first != end) tag |= kTagEvents;
            w.byte(tag);
            if (tag & kTagDelta) w.f32(dt);
            last_ = dt;
            if (tag & kTagEvents) {
                w.varint(end - first);
                for (std::uint32_t k = first; k < end; ++k) events_.write(w, frames.events[k]);
            }
            ++i;
        }
    }

  private:
    EventWriter events_;
    // Has to start at the same value as dt in readFrames: the first frame writes its time step
    // only if that differs from 0.
    float last_ = 0.0f;
};

// Frames are counted from 1 in messages, though from 0 in the code.
std::string frameLine(std::size_t frame, const std::string& why) {
    return "frame " + std::to_string(frame + 1) + ": " + why;
}

std::string seconds(float dt) {
    if (std::isnan(dt)) return "NaN";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(dt));
    return buf;
}

// Appends to frames until the count is reached. dt and the EventReader live across the whole loop
// because a frame that says nothing about its time step takes over the last one, and positions are
// steps from earlier frames.
void readFrames(Reader& r, ReplayFrames& frames, std::uint64_t expected) {
    const std::uint64_t count = r.varint();
    if (count != expected)
        throw Bad{"it holds " + std::to_string(count) + " frames but says " + std::to_string(expected)};
    // Each frame takes at least a bit of the stream: a count beyond what is left is a lie.
    if (count > std::uint64_t{r.left()} * 128 * 1024) throw Bad{"a frame count of " + std::to_string(count)};
    EventReader events(r);
    float dt = 0.0f;
    std::vector<FrameEvent> list;
    while (frames.size() < count) {
        const std::size_t frame = frames.size();
        try {
            const std::uint8_t tag = r.byte();
            if (tag == kTagRun) {
                const std::uint64_t run = r.varint();
                // Compares with the frames still to come, so a run cannot carry the total past the
                // announced count. The subtraction cannot wrap, as the loop runs only while frame
                // is below count.
                if (run == 0 || run > count - frame) throw Bad{"a run of " + std::to_string(run) + " frames"};
                for (std::uint64_t k = 0; k < run; ++k) frames.add(dt, {});
                continue;
            }
            // A run was matched above by its exact tag, so its bit combined with others, such as
            // 0x81, arrives here and is refused.
            if (tag & ~(kTagDelta | kTagEvents)) throw Bad{"a frame of unknown kind " + std::to_string(tag)};
            if (tag & kTagDelta) {
                dt = r.f32();
                // Written as a negation so that NaN is refused too; it would pass a test for being
                // below 0 or above the maximum.
                if (!(dt >= 0.0f && dt <= kMaxReplayFrameSeconds))
                    throw Bad{"a time step of " + seconds(dt) + " s (0 to " + seconds(kMaxReplayFrameSeconds) + " s)"};
            }
            list.clear();
            if (tag & kTagEvents) {
                const std::uint64_t n = r.varint();
                // An input takes at least one byte, so a number larger than the bytes left cannot
                // be true and is refused before the list grows. Zero is refused because the writer
                // leaves out the events bit for an empty frame.
                if (n == 0 || n > r.left()) throw Bad{"a frame of " + std::to_string(n) + " inputs"};
                for (std::uint64_t k = 0; k < n; ++k) list.push_back(events.read());
            }
            frames.add(dt, list);
        } catch (const Bad& bad) {
            // Adds the frame to a reason thrown while that frame was read. The new Bad leaves the
            // function, since a handler does not catch what it throws itself.
            throw Bad{frameLine(frame, bad.why)};
        }
    }
}

void writeAdEvents(Writer& w, const std::vector<rf::ads::ScheduledAdEvent>& events) {
    w.varint(events.size());
    std::uint64_t lastFrame = 0;
    using K = rf::ads::AdEventRecord::Kind;
    for (const auto& e : events) {
        // Frames are stored as steps from the event before: 120, 120 and 300 become 120, 0 and
        // 180. The list therefore has to be in ascending order; a step back would wrap in the
        // unsigned subtraction.
        w.varint(e.frame - lastFrame);
        lastFrame = e.frame;
        w.varint(e.adKey);
        // Bit 0x80 of the kind: the ad is named by its slot (a byte after the kind) and its
        // generation there, not by the order it was made.
        w.byte(static_cast<std::uint8_t>(static_cast<std::uint8_t>(e.kind) | (e.slot >= 0 ? kSlotKeyed : 0)));
        if (e.slot >= 0) w.byte(static_cast<std::uint8_t>(e.slot));
        // Cut to the same limit that readAdEvents enforces, so a long message from the ad side
        // cannot make a file that is refused later.
        if (e.kind == K::FailedToLoad || e.kind == K::FailedToShow) w.text(e.message.substr(0, kMaxMessageBytes));
        if (e.kind == K::EarnedReward) {
            w.f64(e.reward.amount);
            w.text(e.reward.type.substr(0, kMaxMessageBytes));
        }
    }
}

void readAdEvents(Reader& r, std::vector<rf::ads::ScheduledAdEvent>& events, std::uint64_t frames) {
    const std::uint64_t count = r.varint();
    if (count > r.left()) throw Bad{"a count of " + std::to_string(count) + " video events"};
    std::uint64_t frame = 0;
    using K = rf::ads::AdEventRecord::Kind;
    for (std::uint64_t i = 0; i < count; ++i) {
        rf::ads::ScheduledAdEvent e;
        frame += r.varint();
        // The frame is the running sum of the steps, so once one event lies past the end, reading
        // stops with a reason. For 300 frames the last one allowed is 299.
        if (frame >= frames) throw Bad{"a video event after the last frame"};
        e.frame = frame;
        e.adKey = r.varint();
        if (e.adKey > kMaxAdKey) throw Bad{"a video event for ad " + std::to_string(e.adKey)};
        const std::uint8_t tag = r.byte();
        const std::uint8_t kind = tag & ~kSlotKeyed;
        if (tag & kSlotKeyed) {
            const std::uint8_t slot = r.byte();
            if (slot >= kMaxAdSlots) throw Bad{"a video event for slot " + std::to_string(slot)};
            e.slot = slot;
        }
        // A slot's renewal is the one kind an ad named by its order never has.
        if ((kind == 0 && e.slot < 0) || kind >= rf::ads::kAdEventKinds)
            throw Bad{"a video event of unknown kind " + std::to_string(kind)};
        e.kind = static_cast<K>(kind);
        if (e.kind == K::FailedToLoad || e.kind == K::FailedToShow) e.message = r.text(kMaxMessageBytes);
        if (e.kind == K::EarnedReward) {
            e.reward.amount = r.f64();
            e.reward.type = r.text(kMaxMessageBytes);
        }
        events.push_back(std::move(e));
    }
}

// ---------------------------------------------------------------------------------------------
// The info and the start

using nlohmann::json;

// The names here have to match those in infoFrom, which requires each of them: a field added to
// one side alone is either ignored or makes the file unreadable.
json infoJson(const ReplayInfo& i) {
    return {{"version", i.version}, {"mode", i.mode},       {"day", i.day},
            {"played", i.played},   {"level", i.level},     {"score", i.score},
            {"result", i.result},   {"shots", i.shots},     {"remainingRows", i.remainingRows},
            {"frames", i.frames},   {"seconds", i.seconds}, {"finalHash", i.finalHash}};
}

// Fetches one required value and turns both ways of failing, a missing key and a wrong type, into
// Bad. find returns end() on JSON that is not an object, so a clock given as a number is reported
// as lacking its first key.
template <class T>
T member(const json& j, const char* key, const char* what) {
    const auto it = j.find(key);
    if (it == j.end()) throw Bad{std::string("its ") + what + " has no '" + key + "'"};
    try {
        return it->get<T>();
    } catch (const json::exception&) {
        throw Bad{std::string("its ") + what + "'s '" + key + "' is of the wrong type"};
    }
}

ReplayInfo infoFrom(const json& j) {
    if (!j.is_object()) throw Bad{"its info is not an object"};
    ReplayInfo i;
    i.version = member<std::string>(j, "version", "info");
    i.mode = member<std::string>(j, "mode", "info");
    i.day = member<std::string>(j, "day", "info");
    i.played = member<std::string>(j, "played", "info");
    i.level = member<int>(j, "level", "info");
    i.score = member<int>(j, "score", "info");
    i.result = member<std::string>(j, "result", "info");
    i.shots = member<int>(j, "shots", "info");
    i.remainingRows = member<int>(j, "remainingRows", "info");
    i.frames = member<std::uint64_t>(j, "frames", "info");
    i.seconds = member<double>(j, "seconds", "info");
    i.finalHash = member<std::string>(j, "finalHash", "info");
    if (i.mode != "normal" && i.mode != "daily") throw Bad{"a mode '" + echoInput(i.mode) + "'"};
    return i;
}

json buttons(const std::vector<rf::PadButton>& list) {
    json out = json::array();
    for (const rf::PadButton b : list) out.push_back(int(b));
    return out;
}

// Keys, buttons, the pad family and the last device are stored as their enum numbers, so
// renumbering one of those enums changes what existing files mean. The encoder also compares the
// result of this function to tell whether the start has changed.
json startJson(const ReplayStart& s) {
    json keys = json::array();
    for (const rf::Key k : s.input.keys) keys.push_back(int(k));
    json held = json::array();
    for (const rf::Key k : s.input.heldKeys) held.push_back(int(k));
    return {
        {"seed", s.seed},
        {"random", s.random},
        {"mode", s.mode},
        {"day", s.day},
        {"today", s.today},
        {"files", s.files},
        {"clock",
         {{"frame", s.clock.frame},
          {"scaledTime", s.clock.scaledTime},
          {"unscaledTime", s.clock.unscaledTime},
          {"scale", s.clock.scale},
          {"held", s.clock.held},
          {"accumulator", s.clock.accumulator}}},
        {"input",
         {{"pressed", s.input.pressed},
          {"held", s.input.held},
          {"released", s.input.released},
          {"position", {s.input.position.x, s.input.position.y}},
          {"screen", {s.input.screen.x, s.input.screen.y}},
          {"keys", keys},
          {"heldKeys", held},
          {"padPressed", buttons(s.input.padPressed)},
          {"padHeld", buttons(s.input.padHeld)},
          {"stick", {s.input.stick.x, s.input.stick.y}},
          {"stickBefore", {s.input.stickBefore.x, s.input.stickBefore.y}},
          {"triggers", {s.input.triggers.x, s.input.triggers.y}},
          {"padConnected", s.input.padConnected},
          {"padFamily", int(s.input.padFamily)},
          {"lastDevice", int(s.input.lastDevice)}}},
        {"adStates", s.adStates},
        {"videoSeconds", s.videoSeconds},
    };
}

bool finite(double v) { return std::isfinite(v); }

std::vector<rf::Key> keysFrom(const json& j, const char* key) {
    std::vector<rf::Key> out;
    for (const json& k : member<json>(j, key, "input")) {
        if (!k.is_number_integer() || !rf::isNamedKey(k.get<int>()))
            throw Bad{"its starting input holds a key that does not exist"};
        out.push_back(static_cast<rf::Key>(k.get<int>()));
    }
    return out;
}

rf::Vec2 pairFrom(const json& j, const char* key) {
    const auto v = member<std::vector<float>>(j, key, "input");
    if (v.size() != 2 || !finite(v[0]) || !finite(v[1]) || std::fabs(v[0]) > kMaxCoordinate ||
        std::fabs(v[1]) > kMaxCoordinate)
        throw Bad{std::string("its starting input's '") + key + "' is not a point on the screen"};
    return {v[0], v[1]};
}

ReplayStart startFrom(const json& j) {
    if (!j.is_object()) throw Bad{"its start is not an object"};
    ReplayStart s;
    s.seed = member<std::uint64_t>(j, "seed", "start");
    s.random = member<std::string>(j, "random", "start");
    // A throwaway generator tries the state, so a bad one is found here and not when the game
    // starts. The size is tested first, which keeps restore from being handed a huge text.
    if (rf::Random probe; s.random.size() > 64 * 1024 || !probe.restore(s.random))
        throw Bad{"its random state is not one"};
    s.mode = member<std::string>(j, "mode", "start");
    if (s.mode != "normal" && s.mode != "daily") throw Bad{"a mode '" + echoInput(s.mode) + "'"};
    s.day = member<std::string>(j, "day", "start");
    if (s.mode == "daily" && !rf::Date::parse(s.day)) throw Bad{"a daily game of day '" + echoInput(s.day) + "'"};
    s.today = member<std::string>(j, "today", "start");
    if (!s.today.empty() && !rf::Date::parse(s.today)) throw Bad{"a date '" + echoInput(s.today) + "'"};
    s.files = member<std::map<std::string, std::string>>(j, "files", "start");
    // The names come from the file, so they are held against the fixed set of start files, and the
    // texts against their size limit, before the start is accepted.
    for (const auto& [name, text] : s.files) {
        if (!isReplayStartFileName(name)) throw Bad{"a starting file named '" + echoInput(name) + "'"};
        if (text.size() > kMaxReplayStartFileBytes) throw Bad{"a starting file '" + name + "' that is too big"};
    }
    const json clock = member<json>(j, "clock", "start");
    s.clock.frame = member<std::uint64_t>(clock, "frame", "clock");
    s.clock.scaledTime = member<double>(clock, "scaledTime", "clock");
    s.clock.unscaledTime = member<double>(clock, "unscaledTime", "clock");
    s.clock.scale = member<float>(clock, "scale", "clock");
    s.clock.held = member<bool>(clock, "held", "clock");
    s.clock.accumulator = member<double>(clock, "accumulator", "clock");
    // The finite tests have to accompany the ranges: NaN is neither below 0 nor above 100 and
    // would pass those comparisons. A scale of 0 is allowed, a negative one is not.
    if (!finite(s.clock.scaledTime) || !finite(s.clock.unscaledTime) || !finite(s.clock.scale) ||
        !finite(s.clock.accumulator) || s.clock.scale < 0.0f || s.clock.scale > 100.0f || s.clock.accumulator < 0.0 ||
        s.clock.accumulator > 1.0)
        throw Bad{"a clock no game has"};
    const json input = member<json>(j, "input", "start");
    s.input.pressed = member<bool>(input, "pressed", "input");
    s.input.held = member<bool>(input, "held", "input");
    s.input.released = member<bool>(input, "released", "input");
    s.input.position = pairFrom(input, "position");
    s.input.screen = pairFrom(input, "screen");
    if (s.input.screen.x < float(kMinWindowSide) || s.input.screen.x > float(kMaxWindowSide) ||
        s.input.screen.y < float(kMinWindowSide) || s.input.screen.y > float(kMaxWindowSide))
        throw Bad{"a starting window no game has"};
    s.input.keys = keysFrom(input, "keys");
    s.input.heldKeys = keysFrom(input, "heldKeys");
    for (const char* key : {"padPressed", "padHeld"})
        for (const json& b : member<json>(input, key, "input")) {
            if (!b.is_number_integer() || b.get<int>() < 0 || b.get<int>() >= int(rf::PadButton::None))
                throw Bad{"its starting input holds a controller button that does not exist"};
            (std::string(key) == "padPressed" ? s.input.padPressed : s.input.padHeld)
                .push_back(static_cast<rf::PadButton>(b.get<int>()));
        }
    s.input.stick = pairFrom(input, "stick");
    s.input.stickBefore = pairFrom(input, "stickBefore");
    s.input.triggers = pairFrom(input, "triggers");
    s.input.padConnected = member<bool>(input, "padConnected", "input");
    const int family = member<int>(input, "padFamily", "input");
    const int device = member<int>(input, "lastDevice", "input");
    if (family < 0 || family >= rf::kPadFamilies || (device != 0 && device != 1))
        throw Bad{"its starting input names a controller of unknown kind"};
    s.input.padFamily = static_cast<rf::PadFamily>(family);
    s.input.lastDevice = static_cast<rf::InputDevice>(device);
    s.adStates = member<std::vector<std::string>>(j, "adStates", "start");
    if (s.adStates.size() > 16) throw Bad{"too many video slots"};
    s.videoSeconds = member<float>(j, "videoSeconds", "start");
    // The same 1 to 120 seconds that --ads-video-seconds accepts; the negation refuses NaN as
    // well.
    if (!(s.videoSeconds >= 1.0f && s.videoSeconds <= 120.0f)) throw Bad{"videos of " + seconds(s.videoSeconds) + " s"};
    return s;
}

json parseJson(std::string_view text, const char* what) {
    // Bounded nesting: the parser would otherwise recurse as deep as the brackets go.
    int depth = 0;
    int deepest = 0;
    const json::parser_callback_t limit = [&](int d, json::parse_event_t, json&) {
        depth = d;
        deepest = std::max(deepest, depth);
        // Bad is not a json::exception, so it passes the handler below and keeps this reason
        // instead of being reported as text that is not JSON.
        if (depth > 16) throw Bad{std::string("its ") + what + " is nested too deeply"};
        return true;
    };
    try {
        return json::parse(text, limit);
    } catch (const json::exception&) {
        throw Bad{std::string("its ") + what + " is not JSON"};
    }
}

// ---------------------------------------------------------------------------------------------
// The whole file

ReplayInfo readHeader(Reader& r) {
    // The length is tested first so that a file shorter than the magic is called no replay, not
    // one that ends early.
    if (r.left() < kMagic.size() || r.raw(kMagic.size()) != kMagic) throw Bad{"not a Rowfall replay"};
    const std::uint32_t format = r.u32();
    // The layout number is tested before the rest is read, because what follows it may be arranged
    // differently under another number.
    if (format != kReplayFormat)
        throw Bad{"a replay of layout " + std::to_string(format) + "; this game reads layout " +
                  std::to_string(kReplayFormat)};
    const std::uint32_t infoBytes = r.u32();
    if (infoBytes > kMaxInfoBytes) throw Bad{"an info of " + std::to_string(infoBytes) + " bytes"};
    ReplayInfo info = infoFrom(parseJson(r.raw(infoBytes), "info"));
    // The versions have to be equal, not merely compatible. Since this happens in the header, a
    // replay of another version is refused before its body is unpacked, and loadReplayInfo gives
    // the same reason as a full load.
    if (info.version != versionString())
        throw Bad{"recorded by Rowfall " + echoInput(info.version) + "; this is Rowfall " + versionString() +
                  ", which plays only its own replays"};
    return info;
}

}  // namespace

// Accepts five fixed names, matched exactly including case, or a day such as 24122020. A new file
// that the start should carry has to be added here, or startFrom refuses the replay that holds it.
bool isReplayStartFileName(std::string_view name) {
    static constexpr std::string_view kNames[] = {"settings.json", "GameSave", "Checkpoint", "BallStock",
                                                  "DailyChallengeHistory"};
    for (const std::string_view n : kNames)
        if (name == n) return true;
    return name.size() == 8 && rf::Date::parse(name).has_value();
}

void ReplayFrames::add(float dt, const std::vector<FrameEvent>& frameEvents) {
    delta.push_back(dt);
    events.insert(events.end(), frameEvents.begin(), frameEvents.end());
    // Stores where this frame's events end, which is also where the next frame's begin. An empty
    // frame repeats the number before it.
    firstEvent.push_back(static_cast<std::uint32_t>(events.size()));
}

// With firstEvent {0, 2, 2, 5}, a cut to 2 frames leaves {0, 2, 2} and two events. The events are
// resized last because their new number is the last entry of the shortened firstEvent.
void ReplayFrames::truncate(std::size_t count) {
    if (count >= size()) return;
    delta.resize(count);
    firstEvent.resize(count + 1);
    events.resize(firstEvent.back());
}

// The frames go first, since the filter compares with their new number. All three parts have to
// change together: the decoder refuses a video event at or after the end, and an info whose frame
// count differs from the stream.
void Replay::cut(std::size_t count) {
    frames.truncate(count);
    std::erase_if(adEvents, [&](const rf::ads::ScheduledAdEvent& e) { return e.frame >= frames.size(); });
    info.frames = frames.size();
}

// frames, writer and framesPacked describe the same point in the recording: the writer's last time
// step and positions are those at the end of the packed stream. They are advanced together and
// reset together.
struct ReplayEncoder::State {
    rf::compress::GrowingPiece frames;
    FrameWriter writer;
    std::size_t framesPacked = 0;
    json lastStart;  // the start as last packed (written out only when it changes), and its piece
    rf::compress::Piece start;
};

// The constructor, destructor and moves are defined here because unique_ptr needs the complete
// State to destroy it. A moved-from encoder holds no State and has to be assigned another before
// encode is called.
ReplayEncoder::ReplayEncoder() : state_(std::make_unique<State>()) {}
ReplayEncoder::~ReplayEncoder() = default;
ReplayEncoder::ReplayEncoder(ReplayEncoder&&) noexcept = default;
ReplayEncoder& ReplayEncoder::operator=(ReplayEncoder&&) noexcept = default;

// One encoder serves one recording. Between calls frames may be appended, or cut to fewer than
// were packed, but frames already packed are not compared again, so changes among them would go
// unnoticed; another replay needs an encoder of its own.
std::string ReplayEncoder::encode(const Replay& replay) {
    State& s = *state_;
    if (replay.frames.size() < s.framesPacked) {
        // Cut shorter than what was packed (the frame that left the game): packed again from the start.
        s.frames = rf::compress::GrowingPiece();
        s.writer = FrameWriter();
        s.framesPacked = 0;
    }
    // The body is the start, the frame count, the frames and the video events, one piece each.
    json start = startJson(replay.start);
    // The start is dumped and packed again only when it differs from the last one. A length of 0
    // covers the first call, when no piece exists yet.
    if (start != s.lastStart || s.start.length == 0) {
        const std::string text = start.dump();
        Writer head;
        head.u32(static_cast<std::uint32_t>(text.size()));
        head.raw(text);
        s.start = rf::compress::packPiece(head.bytes());
        s.lastStart = std::move(start);
    }
    // The count stands in a piece of its own: it changes as the game grows, while the frame stream
    // after it is merely added to.
    Writer count;
    count.varint(replay.frames.size());
    Writer added;
    s.writer.write(added, replay.frames, s.framesPacked);
    s.frames.add(added.bytes());
    s.framesPacked = replay.frames.size();
    Writer ads;
    writeAdEvents(ads, replay.adEvents);
    const rf::compress::Piece countPiece = rf::compress::storedPiece(count.bytes());
    const rf::compress::Piece framesPiece = s.frames.piece();
    // Most games have a few video events: packing them would cost more than it saves.
    constexpr std::size_t kPackedAdsBytes = 256;
    const rf::compress::Piece adsPiece = ads.bytes().size() < kPackedAdsBytes ? rf::compress::storedPiece(ads.bytes())
                                                                              : rf::compress::packPiece(ads.bytes());
    // This is the order in which decodeReplay reads the body. The pointers lead to locals and to
    // the kept start, which have to live until joinPieces below has run.
    const rf::compress::Piece* pieces[] = {&s.start, &countPiece, &framesPiece, &adsPiece};

    ReplayInfo info = replay.info;
    // Set from the frames themselves, whatever the caller's info says, because readFrames refuses
    // a file whose two counts differ.
    info.frames = replay.frames.size();
    const std::string infoText = infoJson(info).dump();
    Writer out;
    // The header stays unpacked, so loadReplayInfo can read the info from the first bytes of a
    // file without touching the body.
    out.raw(kMagic);
    out.u32(kReplayFormat);
    out.u32(static_cast<std::uint32_t>(infoText.size()));
    out.raw(infoText);
    out.raw(rf::compress::joinPieces(pieces));
    // bytes() returns a reference, so without the move the whole file would be copied on return.
    return std::move(out.bytes());
}

std::string encodeReplay(const Replay& replay) { return ReplayEncoder().encode(replay); }

ReadReplay decodeReplay(std::string_view bytes) {
    try {
        if (bytes.size() > kMaxReplayFileBytes) throw Bad{"too big"};
        Reader r(bytes);
        Replay replay;
        replay.info = readHeader(r);
        std::string problem;
        const std::optional<std::string> body = rf::compress::inflate(r.raw(r.left()), kMaxReplayBodyBytes, problem);
        if (!body) throw Bad{"its frames cannot be unpacked: " + problem};
        // The second Reader looks into body, which stays alive until the function returns. What
        // goes into the replay is copied out of it.
        Reader b(*body);
        const std::uint32_t startBytes = b.u32();
        if (startBytes > kMaxStartBytes) throw Bad{"a start of " + std::to_string(startBytes) + " bytes"};
        replay.start = startFrom(parseJson(b.raw(startBytes), "start"));
        readFrames(b, replay.frames, replay.info.frames);
        // Has to follow readFrames, as the number of frames just read is the bound for the events'
        // frames.
        readAdEvents(b, replay.adEvents, replay.frames.size());
        // Leftover bytes mean that the lengths and counts do not describe the whole body, so the
        // replay is refused even though its parts could be read.
        if (!b.atEnd()) throw Bad{"bytes after its end"};
        return replay;
    } catch (const Bad& bad) {
        return bad.why;
    } catch (const std::exception& e) {
        // Covers failures that are not Bad, such as memory running out while a vector grows, so
        // that they too come back as a message.
        return std::string("unreadable (") + e.what() + ")";
    }
}

namespace {
// With whole set, a file over the limit is refused and a short read is an error. Without it, at
// most the first limit bytes are read, and a read that comes up short keeps what it got.
std::optional<std::string> readBounded(const std::filesystem::path& path, std::size_t limit, bool whole,
                                       std::string& why) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        why = "cannot open it (" + (ec ? ec.message() : std::string("no such file")) + ")";
        return std::nullopt;
    }
    // Tested before opening: a folder has no bytes to read, and opening a named pipe could wait
    // for a writer that does not come.
    if (!std::filesystem::is_regular_file(status)) {
        why = "not a regular file";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        why = "cannot read its size (" + ec.message() + ")";
        return std::nullopt;
    }
    if (whole && size > limit) {
        why = "too big (" + std::to_string(size) + " bytes, at most " + std::to_string(limit) + ")";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(std::min<std::uintmax_t>(size, limit)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The string was sized from file_size, so if fewer bytes arrived, the zero bytes at its end
    // have to go, or they would be read as content.
    if (!in && !whole) bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (!in && whole) {
        why = "cannot read it";
        return std::nullopt;
    }
    return bytes;
}
}  // namespace

ReadReplay loadReplayFile(const std::filesystem::path& path) {
    std::string why;
    const std::optional<std::string> bytes = readBounded(path, kMaxReplayFileBytes, true, why);
    if (!bytes) return why;
    return decodeReplay(*bytes);
}

std::variant<ReplayInfo, std::string> loadReplayInfo(const std::filesystem::path& path) {
    std::string why;
    // Enough for the longest header: 8 bytes of magic, 4 of layout number, 4 of info length and
    // 65536 of info, 65552 in all. The body is cut off, which does no harm as readHeader stops
    // before it.
    const std::optional<std::string> bytes = readBounded(path, kMagic.size() + 8 + kMaxInfoBytes, false, why);
    if (!bytes) return why;
    try {
        Reader r(*bytes);
        return readHeader(r);
    } catch (const Bad& bad) {
        return bad.why;
    }
}

}  // namespace rowfall
