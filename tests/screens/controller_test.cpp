// A controller plays the real game: SDL's virtual joystick, attached in this process, is read
// through SDL's game-controller API by the same reader the window uses, and its state reaches the
// real scenes through the real frame loop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "aiming/draw_line.h"
#include "app/state_dump.h"
#include "common/screens_scene.h"
#include "foundation/ag.h"
#include "platform/input/gamepads.h"
#include "platform/input/glyphs.h"

namespace rowfall::screens_test {
namespace {

/// One virtual controller. SDL reads it through the mapping it finds for its vendor and product
/// (its own database has the common pads), so every button and axis is set where that mapping
/// looks for it.
class VirtualPad {
  public:
    VirtualPad(Uint16 vendor, Uint16 product, const char* name) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.nhats = 1;
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        if (index < 0) return;
        joystick_ = SDL_JoystickOpen(index);
        mapping_ = SDL_GameControllerOpen(index);
        EXPECT_NE(mapping_, nullptr) << SDL_GetError();
        trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
        trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    }
    ~VirtualPad() { detach(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void button(SDL_GameControllerButton b, bool down) {
        if (!mapping_) return;
        const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(mapping_, b);
        if (bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON)
            SDL_JoystickSetVirtualButton(joystick_, bind.value.button, down ? 1 : 0);
        else if (bind.bindType == SDL_CONTROLLER_BINDTYPE_HAT)
            SDL_JoystickSetVirtualHat(joystick_, bind.value.hat.hat, down ? Uint8(bind.value.hat.hat_mask) : 0);
        else
            ADD_FAILURE() << "the mapping has no button " << b;
    }
    /// A stick axis, -1 .. 1.
    void axis(SDL_GameControllerAxis a, float value) { raw(a, static_cast<Sint16>(value * 32767.0f)); }
    /// A trigger, 0 (rest) .. 1 (pulled); the mapping spreads the whole raw range over it.
    void trigger(SDL_GameControllerAxis a, float pulled) { raw(a, static_cast<Sint16>(-32768.0f + pulled * 65535.0f)); }
    /// Unplugs it.
    void detach() {
        if (!joystick_) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_GameControllerClose(mapping_);
        SDL_JoystickClose(joystick_);
        mapping_ = nullptr;
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

  private:
    void raw(SDL_GameControllerAxis a, Sint16 value) {
        if (!mapping_) return;
        const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(mapping_, a);
        if (bind.bindType == SDL_CONTROLLER_BINDTYPE_AXIS)
            SDL_JoystickSetVirtualAxis(joystick_, bind.value.axis, value);
        else
            ADD_FAILURE() << "the mapping has no axis " << a;
    }

    SDL_Joystick* joystick_ = nullptr;
    SDL_GameController* mapping_ = nullptr;
};

constexpr Uint16 kMicrosoft = 0x045e, kXboxOne = 0x02ea;
constexpr Uint16 kSony = 0x054c, kDualShock4 = 0x09cc;
constexpr Uint16 kNintendo = 0x057e, kSwitchPro = 0x2009;

class Controller : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pads.available());
        s.beforeFrame = [this](rf::Input& in) { pads.poll(in); };
    }

    /// A button pressed for one frame and let go in the next.
    void press(VirtualPad& pad, SDL_GameControllerButton b) {
        pad.button(b, true);
        s.frames(1);
        pad.button(b, false);
        s.frames(1);
    }

    rf::Gamepads pads;  // before the scenes, so it outlives them
    Screens s;
};

TEST_F(Controller, PlaysAGameFromTheHomeScreen) {
    AG::Instance().pref.StarCount = 100;  // enough for either booster
    s.open(AG::Scenes::Launcher);
    VirtualPad pad(kMicrosoft, kXboxOne, "Test Xbox pad");
    s.frames(2);
    ASSERT_TRUE(s.engine.input().padConnected());

    // A on the home screen starts a game, as Enter does.
    press(pad, SDL_CONTROLLER_BUTTON_A);
    s.settle();
    ASSERT_EQ(s.scene(), AG::Scenes::Start);
    s.frames(2);
    auto* aim = s.engine.findFirst<DrawLine>();
    ASSERT_NE(aim, nullptr);

    // The stick turns the aim as far as it is pushed; a trigger turns it a little.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    s.frames(10);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    s.frames(1);
    const float afterStick = aim->keyAimAngle;
    EXPECT_LT(afterStick, 90.0f - 15.0f);
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f);
    s.frames(30);
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
    s.frames(1);
    EXPECT_GT(aim->keyAimAngle, afterStick + 2.0f);
    EXPECT_LT(aim->keyAimAngle, afterStick + 6.0f);

    // Start pauses; B closes the pause window and the game runs again.
    press(pad, SDL_CONTROLLER_BUTTON_START);
    s.frames(2);
    EXPECT_EQ(s.topWindow(), AG::Modals::PauseModal());
    EXPECT_EQ(s.timeScale(), 0.0f);
    press(pad, SDL_CONTROLLER_BUTTON_B);
    s.frames(20);
    EXPECT_EQ(s.topWindow(), "");
    EXPECT_EQ(s.timeScale(), 1.0f);

    // Each shoulder presses its booster: the purchase window, which B closes again.
    for (const auto shoulder : {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}) {
        SCOPED_TRACE(shoulder);
        press(pad, shoulder);
        s.frames(2);
        EXPECT_EQ(s.topWindow(), AG::Modals::BuyConfirm());
        press(pad, SDL_CONTROLLER_BUTTON_B);
        s.frames(20);
        EXPECT_EQ(s.topWindow(), "");
    }

    // A fires along the aim; X calls the volley back.
    press(pad, SDL_CONTROLLER_BUTTON_A);
    s.frames(10);
    ASSERT_NE(s.gm(), nullptr);
    EXPECT_FALSE(s.gm()->isCurrentRoundFinished);
    EXPECT_FALSE(aim->object().activeSelf());
    press(pad, SDL_CONTROLLER_BUTTON_X);
    for (int i = 0; i < 600 && !s.gm()->isCurrentRoundFinished; ++i) s.frames(1);
    EXPECT_TRUE(s.gm()->isCurrentRoundFinished);
}

TEST_F(Controller, HintsShowTheGlyphsOfTheDeviceUsedLastAndFollowPlugging) {
    s.open(AG::Scenes::Start);
    s.frames(2);
    const auto hint = [&] { return s.label("AimKeyHint"); };
    EXPECT_EQ(hint(), "or Left/Right to aim, Space to fire");

    struct Case {
        Uint16 vendor, product;
        const char* name;
        rf::PadFamily family;
        const char* fire;
    };
    const Case cases[] = {
        {kMicrosoft, kXboxOne, "Test Xbox pad", rf::PadFamily::Xbox, "A"},
        {kSony, kDualShock4, "Test PlayStation pad", rf::PadFamily::PlayStation, "\u2715"},
        {kNintendo, kSwitchPro, "Test Nintendo pad", rf::PadFamily::Nintendo, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualPad pad(c.vendor, c.product, c.name);
        s.frames(1);
        EXPECT_EQ(s.engine.input().padFamily(), c.family);
        // Plugged in but not used: the hint still names the keys.
        EXPECT_EQ(hint(), "or Left/Right to aim, Space to fire");
        press(pad, SDL_CONTROLLER_BUTTON_Y);
        EXPECT_EQ(hint(), std::string("or Stick to aim, ") + c.fire + " to fire");
        const nlohmann::json input = dumpState(s.engine)["input"];
        EXPECT_EQ(input["device"], "pad");
        EXPECT_EQ(input["padConnected"], true);
        // A key switches back at once.
        s.key(rf::Key::Down);
        s.frames(1);
        EXPECT_EQ(hint(), "or Left/Right to aim, Space to fire");
        press(pad, SDL_CONTROLLER_BUTTON_Y);
        pad.detach();
        s.frames(1);
        EXPECT_FALSE(s.engine.input().padConnected());
        EXPECT_EQ(hint(), "or Left/Right to aim, Space to fire");
    }
}

}  // namespace
}  // namespace rowfall::screens_test
