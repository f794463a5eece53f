#pragma once
// The build settings of the rewarded videos: the ad unit every slot loads from and the test device
// named in every load request. Compiled in; the environment may override them for local play and
// tests (ROWFALL_AD_UNIT_ID, ROWFALL_AD_TEST_DEVICE).
#include <cstdlib>
#include <string>

namespace rf::ads {

inline std::string settingOrEnv(const char* env, const char* built) {
    const char* v = std::getenv(env);
    return v && *v ? std::string(v) : std::string(built);
}

inline std::string rewardedUnitId() { return settingOrEnv("ROWFALL_AD_UNIT_ID", ROWFALL_AD_UNIT_ID); }
inline std::string testDeviceId() { return settingOrEnv("ROWFALL_AD_TEST_DEVICE", ROWFALL_AD_TEST_DEVICE); }

}  // namespace rf::ads
