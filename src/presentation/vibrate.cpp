/*
 * Pulses a line's width with two repeating calls, one growing it and one shrinking it. Each step
 * goes through updateWidth, which at either end cancels the running call and starts the opposite
 * one.
 */
#include "presentation/vibrate.h"

#include "platform/log/log.h"

namespace rowfall {

namespace {
// Four steps of 0.05 from 0.15 land a hair under 0.35 in floats; without a little slack the pulse
// would take a fifth step.
constexpr float kSlack = 1e-4f;
}  // namespace

Vibrate::Vibrate(const Vibrate& o)
    : Script(o),
      pulsedLine(o.pulsedLine),
      width(o.width),
      repeatRate(o.repeatRate),
      incrementWidht(o.incrementWidht),
      normalWidth(o.normalWidth),
      scaledWidth(o.scaledWidth) {}

void Vibrate::StartPlay() {
    if (isVibrating) return;
    rf::LineRenderer* line = pulsedLine.get();
    if (!line) {
        rf::log::error("Vibrate on '{}': no line to pulse", object().name());
        return;
    }
    width = line->startWidth;
    repeatUp();
    isVibrating = true;
}

// Without a running pulse this still sets the line to normalWidth.
void Vibrate::StopPlay() {
    isVibrating = false;
    cancelCall(upCall_);
    cancelCall(downCall_);
    upCall_ = downCall_ = 0;
    setLineWidth(normalWidth);
}

void Vibrate::scaleUp() {
    width += incrementWidht;
    updateWidth();
}

void Vibrate::scaleDown() {
    width -= incrementWidht;
    updateWidth();
}

void Vibrate::updateWidth() {
    setLineWidth(width);
    if (width >= scaledWidth - kSlack) {
        width = scaledWidth;  // so the slack never builds up over many pulses
        cancelCall(upCall_);
        upCall_ = 0;
        repeatDown();
    }
    // The two ends must lie further apart than the slack, or both tests pass in one call. A line
    // that starts at 0.05 reaches 0.10 on its first step, is lifted to 0.15 here and grows from
    // there.
    if (width <= normalWidth + kSlack) {
        cancelCall(downCall_);
        downCall_ = 0;
        width = normalWidth;
        setLineWidth(normalWidth);
        repeatUp();
    }
}

void Vibrate::repeatUp() {
    // Cancelling first keeps a single growing call alive when updateWidth restarts it.
    cancelCall(upCall_);
    upCall_ = callRepeating(0.0f, repeatRate, [this] { scaleUp(); });
}

void Vibrate::repeatDown() {
    cancelCall(downCall_);
    downCall_ = callRepeating(0.0f, repeatRate, [this] { scaleDown(); });
}

void Vibrate::setLineWidth(float w) {
    if (rf::LineRenderer* line = pulsedLine.get()) {
        line->startWidth = w;
        line->endWidth = w;
    }
}

}  // namespace rowfall
