#pragma once
// The game's real scenes with the scripted video network in place of the simulated one: the test
// decides when loads finish and videos end, and the events still arrive on the network's thread.
#include <memory>
#include <string>

#include "ads/rewarded_ads_component.h"
#include "common/screens_scene.h"
#include "platform/ads/scripted_network.h"
#include "platform/ads/video_ad_system.h"
#include "screens/modal_holders.h"

namespace rowfall::ads_test {

class AdScreens : public screens_test::Screens {
  public:
    AdScreens() { engine.addSystem<rf::ads::VideoAdSystem>(engine, net); }

    std::shared_ptr<rf::ads::ScriptedVideoNetwork> net = std::make_shared<rf::ads::ScriptedVideoNetwork>();

    [[nodiscard]] RewardedAdsComponent& ads() const { return *RewardedAdsComponent::Instance(); }
    /// Every load asked for so far succeeds; the events are handled by the frames after.
    void fillAll() {
        for (auto& ad : net->loading()) net->finishLoad(ad, true);
        frames(3);
    }
    [[nodiscard]] int stars() const { return AG::Instance().pref.StarCount; }
    /// The amount the gift window shows ("+10").
    [[nodiscard]] std::string giftAmount() const {
        rf::SceneObject* o = engine.findByName(AG::Modals::GetGift());
        const auto* h = o ? o->get<GetGiftModalHolder>() : nullptr;
        return h && h->StarText ? h->StarText->text : std::string();
    }
    [[nodiscard]] std::string messageTitle() const {
        rf::SceneObject* o = engine.findByName(AG::Modals::MessageModal());
        const auto* h = o ? o->get<MessageModalHolder>() : nullptr;
        return h && h->TitleText ? h->TitleText->text : std::string();
    }
};

}  // namespace rowfall::ads_test
