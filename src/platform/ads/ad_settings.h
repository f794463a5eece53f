#pragma once
// The build settings of the rewarded videos: the ad unit every slot loads from and the test device
// named in every load request. Compiled in; the environment may override them for local play and
// tests (ROWFALL_AD_UNIT_ID, ROWFALL_AD_TEST_DEVICE).
#include <string>

namespace rf::ads {

[[nodiscard]] std::string rewardedUnitId();
[[nodiscard]] std::string testDeviceId();

}  // namespace rf::ads
