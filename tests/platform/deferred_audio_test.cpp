// The backend that opens on a worker: usable before the device is there (clips noted with their
// length, the music loop waiting, early one-shots let go), and once the device opens, the noted clips
// and the waiting loop go to it. The opener here is the silent backend held back by the test, so
// the hand-over is seen without a sound card.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/audio/audio.h"

namespace {

/// An opener the test lets go of when it likes.
struct HeldOpener {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    bool fail = false;

    std::function<std::unique_ptr<rf::AudioBackend>()> fn() {
        return [this]() -> std::unique_ptr<rf::AudioBackend> {
            std::unique_lock lock(m);
            cv.wait(lock, [this] { return open; });
            return fail ? nullptr : rf::makeNullAudio();
        };
    }
    void release() {
        {
            std::lock_guard lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

rf::ClipRender tone(double seconds) {
    return {"tone", seconds, 22050, 1,
            [seconds](int) { return std::vector<float>(std::size_t(seconds * 22050), 0.1f); }};
}

/// Runs updates until the backend reports it is open: the hand-over happens on an update once the
/// worker has finished, which on a busy machine may take a while to be scheduled (a minute at most).
void updateUntilOpen(rf::AudioBackend& audio) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (audio.name() == "opening" && std::chrono::steady_clock::now() < deadline) {
        audio.update(0.0f);
        std::this_thread::yield();
    }
}

TEST(DeferredAudio, BeforeTheDeviceOpensClipsAreNotedAndTheLoopWaitsThenBothGoToIt) {
    HeldOpener opener;
    auto audio = rf::openAudioInBackground(opener.fn());
    EXPECT_EQ(audio->name(), "opening");

    const rf::ClipId music = audio->loadClipRendered(tone(2.0));
    const rf::ClipId hit = audio->loadClipRendered(tone(0.25));
    ASSERT_TRUE(music.valid());
    ASSERT_TRUE(hit.valid());
    EXPECT_FLOAT_EQ(audio->clipLength(music), 2.0f) << "the length is known before the samples are";
    EXPECT_FALSE(audio->loadClipRendered(rf::ClipRender{}).valid()) << "a clip without a recipe is refused at once";

    const rf::VoiceId loop = audio->play(music, 0.5f, true);
    EXPECT_TRUE(loop.valid());
    EXPECT_TRUE(audio->isPlaying(loop)) << "the music counts as playing while it waits for the device";
    EXPECT_FALSE(audio->play(hit, 1.0f, false).valid()) << "a one-shot of the first moments is let go";
    const rf::VoiceId stopped = audio->play(music, 0.5f, true);
    audio->stop(stopped);
    EXPECT_FALSE(audio->isPlaying(stopped));

    opener.release();
    updateUntilOpen(*audio);
    ASSERT_EQ(audio->name(), "null");
    EXPECT_TRUE(audio->isPlaying(loop)) << "the waiting loop started on the device";
    EXPECT_FALSE(audio->isPlaying(stopped)) << "a loop stopped while waiting never starts";
    EXPECT_FLOAT_EQ(audio->clipLength(music), 2.0f);
    const rf::VoiceId later = audio->play(hit, 1.0f, false);
    EXPECT_TRUE(audio->isPlaying(later)) << "clips noted before the device play on it";
    audio->stop(loop);
    EXPECT_FALSE(audio->isPlaying(loop));
}

TEST(DeferredAudio, ADeviceThatFailsToOpenMeansSilenceAndTheDestructorWaitsForTheOpener) {
    HeldOpener opener;
    opener.fail = true;
    auto audio = rf::openAudioInBackground(opener.fn());
    const rf::ClipId clip = audio->loadClipRendered(tone(0.5));
    opener.release();
    updateUntilOpen(*audio);
    EXPECT_EQ(audio->name(), "null");
    EXPECT_TRUE(audio->isPlaying(audio->play(clip, 1.0f, false)));

    // Destroyed while the opener is still held: the destructor waits for it instead of leaving
    // the worker writing into freed memory.
    HeldOpener slow;
    auto closing = rf::openAudioInBackground(slow.fn());
    std::thread letGo([&] { slow.release(); });
    closing.reset();
    letGo.join();
}

}  // namespace
