// GM, the volley and the round cycle: the aim's direction fires the balls one after another, they
// come back one by one, and the last one in ends the round (the next row, the advance, the aim
// back). The ball lists: `balls` fire in every volley; `newBalls`, won from pick-ups during a round,
// join them at the start of the next volley; `smallBalls` are a mirror's extra balls, in play for
// the rest of the round only.
//
// Sections: firing the volley, the accelerator, balls coming home, the end of the round, the ball
// counter and the launch point.
#include <algorithm>

#include "audio/audio_center.h"
#include "platform/core/saturating.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "round/ball.h"
#include "round/gm.h"

namespace rowfall {

namespace {

constexpr float kFireInterval = 0.04f;  // between two balls of a volley
constexpr float kShowAcceleratorDelay = 2.0f;
constexpr float kCollectDropTime = 0.5f;    // collected balls drop to the launch line, then merge
constexpr float kBallCounterHeight = 0.6f;  // the ball counter floats above the launch point
constexpr float kAcceleratorStep = kBallSpeedStep;

std::string ballCountText(std::size_t n) { return "x" + std::to_string(n); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Firing the volley

void GM::Fire() { Fire(shot_.direction); }

void GM::Fire(rf::Vec2 direction) {
    rf::log::debug("FIRE REQUEST:");
    if (!(isFireFinished && isCurrentRoundFinished)) {
        rf::log::debug("FIRE CONDITION FAILED!");
        return;
    }
    shot_.direction = direction;
    startRoutine(volley());
}

rf::Routine GM::volley() {
    if (!isStartAnimationShowed) {
        if (rf::SceneObject* hint = engine().findByTag("StartAnimation")) hint->setActive(false);
        isStartAnimationShowed = true;
    }
    AudioCenter::PlayBallFire();
    isCurrentRoundFinished = false;
    isCollectBallsClicked = false;
    isFireFinished = false;
    // A merge asked for in the last round belongs to that round; it must not stop this volley.
    if (mergeCall_ != 0) cancelCall(mergeCall_);
    mergeCall_ = 0;

    if (rf::SceneObject* cb = circuitBreaker.get()) cb->setActive(true);
    callLater(kShowAcceleratorDelay, [this] { ShowAccelerator(); });
    setBoostersInteractable(false);

    for (rf::Ref<Ball>& b : newBalls) {
        if (Ball* ball = b.get()) {
            ball->object().setPosition(firstBallPosition);
            balls.push_back(b);
        }
    }
    newBalls.clear();
    // A ball gone with its object (never in a healthy scene) would stall the count: drop it.
    std::erase_if(balls, [](const rf::Ref<Ball>& b) { return !b; });

    activeBallCount = static_cast<int>(balls.size());
    collectedBallCount = 0;
    std::size_t i = 0;

    if (!balls.empty()) {
        co_await rf::waitSeconds(kFireInterval);
        while (true) {
            if (isCollectBallsClicked) {
                collectedBallCount += static_cast<int>(balls.size() - i);
                // Collected before any ball left: nothing is in flight to end the round later.
                if (collectedBallCount >= activeBallCount) {
                    if (rf::SceneObject* counter = ui ? ui->BallCounter.get() : nullptr) counter->setActive(false);
                    isFireFinished = true;
                    AllBallsCollected();
                    co_return;
                }
                break;
            }
            setBallCounterText(ballCountText(balls.size() - i - 1));
            if (Ball* ball = balls[i].get()) ball->makeFire(shot_.direction);
            ++i;
            if (i >= balls.size()) break;
            co_await rf::waitSeconds(kFireInterval);
        }
    }

    if (rf::SceneObject* counter = ui ? ui->BallCounter.get() : nullptr) counter->setActive(false);
    isFireFinished = true;
}

void GM::AddNewBall() {
    // As many balls as a saved game may hold, and no more: each one is a scene object.
    if (rf::countSaturated(balls.size() + newBalls.size()) >= GameSave::kMaxBallCount) {
        rf::log::info("AddNewBall: already {} balls; none added", GameSave::kMaxBallCount);
        return;
    }
    Ball* ball = ballPool() ? ballPool()->Pop() : nullptr;
    if (!ball) {
        rf::log::error("AddNewBall: the ball pool gave no ball");
        return;
    }
    ball->resetBall();
    newBalls.emplace_back(ball);
}

void GM::AddSmallBallList(Ball& ball) { smallBalls.emplace_back(&ball); }

// ---------------------------------------------------------------------------------------------
// The accelerator

void GM::ShowAccelerator() {
    if (isCurrentRoundFinished) return;
    if (AcceleratorSlide* move = acceleratorMove.get()) move->slideIn = true;
}

void GM::HideAccelerator() {
    if (!isCurrentRoundFinished) return;
    if (AcceleratorSlide* move = acceleratorMove.get()) move->slideIn = false;
}

void GM::AcceleratorClicked() {
    setBallSpeed(std::clamp(shot_.speed + kAcceleratorStep, Ball::INITIAL_SPEED, kMaxBallSpeed));
    rf::log::debug("AcceleratorClicked: speed {}", shot_.speed);
}

void GM::setBallSpeed(float speed) {
    shot_.speed = speed;
    const auto rescale = [speed](const std::vector<rf::Ref<Ball>>& list) {
        for (const rf::Ref<Ball>& ball : list) {
            rf::BallBody* body = ball ? ball->rb.get() : nullptr;
            if (!body) continue;
            const rf::Vec2 v = body->velocity();
            const float length = v.length();
            if (length > 0.0f) body->setVelocity(v * (speed / length));
        }
    };
    rescale(balls);
    rescale(smallBalls);
}

// ---------------------------------------------------------------------------------------------
// Balls coming home

void GM::touchToBottomWall(Ball& ball) {
    if (collectedBallCount == 0) {
        firstBallPosition = ball.object().position();
        CollectedBall(ball);
        return;
    }
    rf::BallBody* body = ball.object().get<rf::BallBody>();
    if (body && body->velocity() != rf::Vec2{}) {
        rf::log::warn("I found a weird situation. Fixed!: Ball:{}", ball.id);
    }
    if (body) body->setVelocity({});
    ball.moveToFirstBall(firstBallPosition);
}

void GM::CollectedBall(Ball& ball) {
    if (ball.isCollected) return;
    ++collectedBallCount;
    ball.isCollected = true;
    if (collectedBallCount == activeBallCount) AllBallsCollected();
}

void GM::CollectBalls() {
    rf::log::debug("GUI Button - CollectBalls");
    isCollectBallsClicked = true;
    const auto callBack = [this](std::vector<rf::Ref<Ball>>& list) {
        std::vector<Ball*> flying;
        for (rf::Ref<Ball>& b : list) {
            Ball* ball = b.get();
            if (!ball || ball->isCollected) continue;
            ball->collectBall();
            flying.push_back(ball);
        }
        for (Ball* ball : flying) {
            const rf::Vec3 p = ball->object().position();
            rf::tween::moveTo(ball->object(), {p.x, defaultBallPositionY, 0.0f}, kCollectDropTime);
        }
    };
    callBack(balls);
    callBack(smallBalls);
    mergeCall_ = callLater(kCollectDropTime, [this] {
        mergeCall_ = 0;
        MergeBallsIntoFirstOne();
    });
}

void GM::MergeBallsIntoFirstOne() {
    rf::log::debug("MergeBallsIntoFirstOne");
    // Counting a ball in may end the round and change the lists: walk copies.
    const std::vector<rf::Ref<Ball>> main = balls;
    const std::vector<rf::Ref<Ball>> small = smallBalls;
    for (const rf::Ref<Ball>& b : main)
        if (Ball* ball = b.get()) touchToBottomWall(*ball);
    for (const rf::Ref<Ball>& b : small)
        if (Ball* ball = b.get()) touchToBottomWall(*ball);
}

void GM::MergeBallsIntoFirstOneEnsure() {
    for (rf::Ref<Ball>& b : balls)
        if (Ball* ball = b.get()) ball->object().setPosition(firstBallPosition);
}

// ---------------------------------------------------------------------------------------------
// The end of the round

void GM::AllBallsCollected() {
    // Every ball is in: a merge still pending from a collect has nothing left to do.
    if (mergeCall_ != 0) cancelCall(mergeCall_);
    mergeCall_ = 0;
    for (rf::Ref<Ball>& b : smallBalls) {
        Ball* ball = b.get();
        if (!ball) continue;
        ball->resetBall();
        ball->object().setActive(false);
        if (ballPool()) ballPool()->Push(*ball);
    }
    smallBalls.clear();
    for (rf::Ref<Ball>& b : balls)
        if (Ball* ball = b.get()) ball->resetBall();
    currentRoundFinished();
}

void GM::currentRoundFinished() {
    if (state == GameState::GAMEOVER) {
        rf::log::debug("GM.currentRoundFinished()");
        // The board stays; a continue must still give the player the aim back.
        roundEndHeld_ = true;
        return;
    }
    currentLevel = rf::addSaturated(currentLevel, 1);
    UpdateScore();
    MergeBallsIntoFirstOneEnsure();
    AudioCenter::PlayNewRowSpawn();
    injectNewRound();
    UpdateBestText();
    moveAllOneStepForward();
    enterAimingState();
    onRoundFinished();
}

void GM::enterAimingState() {
    if (AimInput* aim = drawLine.get()) aim->object().setActive(true);
    if (rowfall::MoveBall* drag = moveBall.get()) drag->object().setActive(true);
    showBallCount();
    if (rf::SceneObject* cb = circuitBreaker.get()) cb->setActive(false);
    setBoostersInteractable(true);

    isCurrentRoundFinished = true;
    setBallSpeed(Ball::INITIAL_SPEED);
    if (AcceleratorSlide* move = acceleratorMove.get()) move->slideIn = false;
}

// ---------------------------------------------------------------------------------------------
// The ball counter and the launch point

void GM::showBallCount() {
    if (!ui) return;
    if (rf::SceneObject* counter = ui->BallCounter.get()) {
        counter->setPosition(firstBallPosition + rf::Vec3{0.0f, kBallCounterHeight, 0.0f});
        counter->setActive(true);
    }
    setBallCounterText(ballCountText(balls.size() + newBalls.size()));
}

void GM::setBallCounterText(const std::string& text) {
    if (!ui) return;
    if (rf::TextRenderer* t = ui->BallCounterText.get()) t->text = text;
}

void GM::MoveBall(rf::Vec3 position) {
    for (rf::Ref<Ball>& b : balls)
        if (Ball* ball = b.get()) ball->object().setPosition(position);
    firstBallPosition = position;
    if (rf::SceneObject* counter = ui ? ui->BallCounter.get() : nullptr) {
        counter->setPosition(firstBallPosition + rf::Vec3{0.0f, kBallCounterHeight, 0.0f});
    }
}

}  // namespace rowfall
