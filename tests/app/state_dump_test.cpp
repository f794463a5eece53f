// The state dump of a real headless engine, and path lookup into a dump.
#include "app/state_dump.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"

using namespace rowfall;

namespace {

using rf::test::kFrame;

// Writes into `r.object`, the entry of the object the component sits on, so the tests read the
// text back at `objects.<name>.text`.
class Label : public rf::Script<Label> {
  public:
    std::string text;
    void report(rf::StateReport& r) const override { r.object["text"] = text; }
};

/// Adds game-wide state to the root, and tries to overwrite the dump's own keys.
class Scorekeeper : public rf::Script<Scorekeeper> {
  public:
    int score = 0;
    void report(rf::StateReport& r) const override {
        r.root["game"]["score"] = score;
        // The nested braces make a JSON array of two objects, [{"counter": 3}, {"counter": 5}],
        // which gives the path tests an array to index into.
        r.root["game"]["cells"] = {{{"counter", 3}}, {{"counter", 5}}};
        // The first test still expects "Main" and frame 3 with this component in the scene, so the
        // dump's own values must win over what a report puts under these two keys.
        r.root["scene"] = "Hijacked";
        r.root["frame"] = -1;
    }
};

// Sets one key before it throws, so its report breaks off half done rather than failing with
// nothing written.
class Broken : public rf::Script<Broken> {
  public:
    void report(rf::StateReport& r) const override {
        r.object["before"] = 1;
        throw std::runtime_error("out of cheese");
    }
};

// GoogleTest builds a new fixture for each test, so every test starts with its own engine and none
// sees objects or frames left by another.
class StateDump : public ::testing::Test {
  protected:
    rf::Engine engine{rf::Engine::Config{.headless = true, .fixedStep = 1.0f / 60.0f, .maxStepsPerFrame = 8}};
};

TEST_F(StateDump, ActiveObjectsWithTheirTransformAndReports) {
    engine.registerScene("Main", [](rf::Engine& e) {
        auto& canvas = e.create("Canvas");
        canvas.setPosition({10.0f, 20.0f, 0.0f});
        auto& score = e.create("ScoreText", &canvas);
        // Relative to Canvas at (10, 20, 0), so the world position checked below is (10 + 1.2, 20
        // - 3.5, 0 + 2) = (11.2, 16.5, 2). A plain float-to-double conversion of 11.2f would not
        // equal the parsed 11.2.
        score.setLocalPosition({1.2f, -3.5f, 2.0f});
        score.setTag("HUD");
        score.setLayer(5);
        score.addWith<Label>([](Label& l) { l.text = "12"; });
        e.create("Game").addWith<Scorekeeper>([](Scorekeeper& s) { s.score = 42; });
    });
    engine.loadSceneNow("Main");
    // One half is exact in binary, so the dumped scale can be compared with == below.
    engine.time().setScale(0.5f);
    for (int i = 0; i < 3; ++i) engine.runFrame(kFrame);

    const nlohmann::json state = rowfall::dumpState(engine);
    EXPECT_EQ(state["scene"], "Main");
    EXPECT_EQ(state["frame"], 3);
    EXPECT_EQ(state["timeScale"], 0.5);
    EXPECT_EQ(state["game"]["score"], 42);
    EXPECT_EQ(state["game"]["cells"][1]["counter"], 5);

    const auto& text = state["objects"]["ScoreText"];
    EXPECT_EQ(text["name"], "ScoreText");
    EXPECT_EQ(text["tag"], "HUD");
    EXPECT_EQ(text["layer"], 5);
    EXPECT_EQ(text["active"], true);
    EXPECT_EQ(text["parent"], "Canvas");
    // World position, with floats written as their short decimals.
    EXPECT_EQ(text["position"], nlohmann::json::parse("[11.2, 16.5, 2.0]"));
    EXPECT_EQ(text["text"], "12");
    // A root object has no "parent" key at all. `contains` is used because `operator[]` on a const
    // json requires the key to exist.
    EXPECT_FALSE(state["objects"]["Canvas"].contains("parent"));
    EXPECT_EQ(state["objects"].size(), 3u);
}

TEST_F(StateDump, InactiveAndDestroyedObjectsAreLeftOut) {
    engine.create("Shown");
    auto& hidden = engine.create("Hidden");
    // Not switched off itself; it must drop out of the dump because its parent is inactive.
    engine.create("ChildOfHidden", &hidden);
    hidden.setActive(false);
    engine.create("Gone").destroy();
    engine.create("GoingAtFrameEnd");
    // Gives the engine a frame in which to remove "Gone". The next object is destroyed after this
    // frame and no other frame follows, so the dump meets it while `findByName` can still return
    // it.
    engine.runFrame(kFrame);
    engine.findByName("GoingAtFrameEnd")->destroy();  // marked, not yet removed

    const auto objects = rowfall::dumpState(engine)["objects"];
    std::vector<std::string> keys;
    for (const auto& [key, value] : objects.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Shown"}));
}

TEST_F(StateDump, SharedNamesAreNumberedInCreationOrder) {
    // Each dumped ball gets its own x, so the position under a key tells which object received
    // that key.
    const std::vector<rf::Vec3> at{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    engine.create("Ball").setPosition(at[0]);
    auto& inactive = engine.create("Ball");  // not dumped, so it takes no number
    inactive.setActive(false);
    engine.create("Ball").setPosition(at[1]);
    engine.create("Ball#3").setPosition(at[2]);  // already holds the key the next Ball would get
    // Second active object named "Ball" was Ball#2; this third one would be Ball#3, but that key
    // is taken, so it moves on to Ball#4. Its "name" field stays "Ball": the number belongs to the
    // key alone.
    engine.create("Ball").setPosition(at[3]);

    const auto objects = rowfall::dumpState(engine)["objects"];
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects["Ball"]["position"][0], 1);
    EXPECT_EQ(objects["Ball#2"]["position"][0], 2);
    EXPECT_EQ(objects["Ball#3"]["position"][0], 3);
    EXPECT_EQ(objects["Ball#3"]["name"], "Ball#3");
    EXPECT_EQ(objects["Ball#4"]["position"][0], 4);
    EXPECT_EQ(objects["Ball#4"]["name"], "Ball");
}

TEST_F(StateDump, AComponentThatThrowsIsLoggedAndTheRestStillReports) {
    rf::test::LogCapture log;
    auto& obj = engine.create("Panel");
    // Added before the Label, so a dump that went through the components in this order and stopped
    // at the throw would lose the label's text.
    obj.add<Broken>();
    obj.addWith<Label>([](Label& l) { l.text = "still here"; });
    const auto state = rowfall::dumpState(engine);
    EXPECT_EQ(state["objects"]["Panel"]["text"], "still here");
    EXPECT_EQ(state["objects"]["Panel"]["name"], "Panel");
    // An assertion rather than an expectation, since `back()` on an empty list of lines would be
    // undefined.
    ASSERT_TRUE(log.any(rf::log::Level::Error));
    EXPECT_NE(log.lines().back().text.find("out of cheese"), std::string::npos);
}

// `until` and `expect` look at a state built only for their path: along that path it must be the
// whole dump, found values and missing parts alike, while the objects off the path are left out.
TEST_F(StateDump, TheStateForAPathIsTheWholeDumpAlongIt) {
    auto& canvas = engine.create("Canvas");
    auto& score = engine.create("ScoreText", &canvas);
    score.setPosition({1.5f, 2.0f, 0.0f});
    score.addWith<Label>([](Label& l) { l.text = "12"; });
    engine.create("Ball").setPosition({1, 0, 0});
    engine.create("Ball").setPosition({2, 0, 0});
    // With both "v1" and "v1.2" present, the path objects.v1.2.text can be split at either dot, so
    // the partial dump has to hold both objects for the lookup to choose as it does in the whole
    // dump.
    engine.create("v1").addWith<Label>([](Label& l) { l.text = "short"; });
    engine.create("v1.2").addWith<Label>([](Label& l) { l.text = "dotted"; });
    engine.create("Game").addWith<Scorekeeper>([](Scorekeeper& k) { k.score = 7; });
    engine.create("Broken").add<Broken>();
    rf::test::LogCapture log;
    engine.runFrame(kFrame);

    const nlohmann::json whole = rowfall::dumpState(engine);
    // Mixes paths that exist with paths that break off at different depths: an unknown object, an
    // unknown key, an index past the end, an unknown root key, and the parent of a root object.
    for (const char* path :
         {"scene", "frame", "timeScale", "input.device", "objects", "objects.ScoreText.text",
          "objects.ScoreText.parent", "objects.ScoreText.position.0", "objects.Ball#2.position.0", "objects.v1.text",
          "objects.v1.2.text", "objects.Broken.before", "game.score", "game.cells.1.counter", "objects.Nobody.text",
          "objects.Ball.nothing", "game.cells.7", "nothing", "objects.Canvas.parent"}) {
        SCOPED_TRACE(path);
        std::string wholeError, partError;
        // Kept in a variable because `findStateValue` returns a pointer, which is still read
        // further down.
        const nlohmann::json part = rowfall::dumpStateFor(engine, path);
        const nlohmann::json* expected = findStateValue(whole, path, wholeError);
        const nlohmann::json* actual = findStateValue(part, path, partError);
        ASSERT_EQ(actual != nullptr, expected != nullptr) << partError;
        if (expected) {
            EXPECT_EQ(*actual, *expected);
        }
        // Checked for found paths as well. For a missing one, the partial dump must fail at the
        // same place with the same words, including the item count of an array such as game.cells.
        EXPECT_EQ(partError, wholeError);
    }
    // The parent Canvas is not pulled in, although ScoreText's entry names it.
    EXPECT_EQ(rowfall::dumpStateFor(engine, "objects.ScoreText.text")["objects"].size(), 1u);
    EXPECT_EQ(rowfall::dumpStateFor(engine, "objects.v1.2.text")["objects"].size(), 2u) << "v1 and v1.2";
    EXPECT_TRUE(rowfall::dumpStateFor(engine, "game.score")["objects"].empty());
    // The Scorekeeper in this scene does report "game", so its absence here shows that root values
    // off the path are dropped too.
    EXPECT_FALSE(rowfall::dumpStateFor(engine, "frame").contains("game"));
}

TEST(StatePath, FindsValuesAndNamesWhatIsMissing) {
    // "v1.2" and "v1" sit side by side so that a dotted path is ambiguous: x exists under the
    // first and y under the second.
    const auto state = nlohmann::json::parse(R"({
        "timeScale": 1,
        "objects": { "ScoreText": { "text": "12" }, "v1.2": { "x": 5 }, "v1": { "y": 6 },
                     "One More Chance": { "active": true } },
        "game": { "cells": [ { "counter": 4 } ] }
    })");
    struct Found {
        const char* path;
        nlohmann::json value;
    };
    // For objects.v1.2.x, splitting at every dot would look for "2" inside "v1" and fail, so the
    // lookup has to try the longer key "v1.2". objects.v1.y has no such longer key and goes
    // through "v1".
    const Found found[] = {
        {"timeScale", 1},
        {"objects.ScoreText.text", "12"},
        {"game.cells.0.counter", 4},
        {"game.cells.0", {{"counter", 4}}},
        {"objects.v1.2.x", 5},  // a key holding a dot
        {"objects.v1.y", 6},
        {"objects.One More Chance.active", true},
    };
    for (const auto& f : found) {
        SCOPED_TRACE(f.path);
        std::string error;
        const auto* value = rowfall::findStateValue(state, f.path, error);
        ASSERT_NE(value, nullptr) << error;
        EXPECT_EQ(*value, f.value);
    }

    struct Missing {
        const char* path;
        const char* error;
    };
    // Each message gives the full path, then the deepest part that was reached. A word or a
    // negative number used as an array index reads the same as an index past the end. In
    // objects.v1.2.y the blame falls on "v1.2", even though "v1" does have a y.
    const Missing missing[] = {
        {"score", "score is missing (the state has no 'score')"},
        {"objects.Nope.text", "objects.Nope.text is missing (objects has no 'Nope')"},
        {"objects.ScoreText.colour", "objects.ScoreText.colour is missing (objects.ScoreText has no 'colour')"},
        {"game.cells.1.counter", "game.cells.1.counter is missing (game.cells has 1 items, no '1')"},
        {"game.cells.first", "game.cells.first is missing (game.cells has 1 items, no 'first')"},
        {"game.cells.-1", "game.cells.-1 is missing (game.cells has 1 items, no '-1')"},
        {"timeScale.x", "timeScale.x is missing (timeScale is not an object or array)"},
        {"objects.v1.2.y", "objects.v1.2.y is missing (objects.v1.2 has no 'y')"},
    };
    for (const auto& m : missing) {
        SCOPED_TRACE(m.path);
        std::string error;
        EXPECT_EQ(rowfall::findStateValue(state, m.path, error), nullptr);
        // Compares the whole text, so any rewording of the lookup's messages has to be made in the
        // table above as well.
        EXPECT_EQ(error, m.error);
    }
}

}  // namespace
