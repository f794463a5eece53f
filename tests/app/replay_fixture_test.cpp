// The same recorded game, played back by every build, ends in one state: the Debug build, the
// optimised thread-sanitizer build (this file is in rowfall_thread_tests too) and the address
// sanitizer build all reach the hash written here. Floating point must not depend on the
// compiler's choices (contraction and fast-math are off), or a server on another machine would
// refuse honest replays. The fixture is a short normal game on uneven frames with a failed video
// load among its events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "app/options.h"
#include "app/replay_file.h"
#include "app/replay_playback.h"

namespace {

// Made by scripts/make-replay-fixture, which prints it.
constexpr const char* kFixtureHash = "0xb4f5cdab6f1b69fd";
constexpr const char* kRemake =
    "; run scripts/make-replay-fixture, put the hash it prints into kFixtureHash in "
    "tests/app/replay_fixture_test.cpp and commit both (needed whenever the game's version or, as "
    "with the golden hash, its play changes on purpose)";

TEST(ReplayFixture, EveryBuildPlaysTheRecordedGameToTheSameFinalHash) {
    const std::filesystem::path file =
        std::filesystem::path(ROWFALL_SOURCE_DIR) / "tests" / "data" / "replay-fixture.rowfall-replay";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "no fixture at " << file << kRemake;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const rowfall::ReadReplay read = rowfall::decodeReplay(bytes.str());
    ASSERT_TRUE(std::holds_alternative<rowfall::Replay>(read))
        << "the fixture is refused (" << std::get<std::string>(read) << ")" << kRemake;
    const rowfall::Replay& replay = std::get<rowfall::Replay>(read);
    // The recording's own end, as the build that made it saw it.
    EXPECT_EQ(replay.info.finalHash, kFixtureHash) << "the fixture was made for another hash" << kRemake;

    const rowfall::PlaybackResult played = rowfall::playReplay(replay);
    ASSERT_TRUE(played.ok) << played.error;
    EXPECT_EQ(played.frames, replay.info.frames);
    EXPECT_EQ(played.level, replay.info.level);
    EXPECT_EQ(played.score, replay.info.score);
    EXPECT_EQ(played.hash, kFixtureHash) << "this build plays the fixture to another state: either floating point "
                                            "differs between builds (look at the compiler flags) or play changed"
                                         << kRemake;
}

}  // namespace
