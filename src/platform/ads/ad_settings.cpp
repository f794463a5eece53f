#include "platform/ads/ad_settings.h"

#include <cstdlib>

namespace rf::ads {

namespace {

std::string settingOrEnv(const char* env, const char* built) {
    const char* v = std::getenv(env);
    return v && *v ? std::string(v) : std::string(built);
}

}  // namespace

// The build defines both on this file alone (CMakeLists.txt), so changing one recompiles one file.
std::string rewardedUnitId() { return settingOrEnv("ROWFALL_AD_UNIT_ID", ROWFALL_AD_UNIT_ID); }
std::string testDeviceId() { return settingOrEnv("ROWFALL_AD_TEST_DEVICE", ROWFALL_AD_TEST_DEVICE); }

}  // namespace rf::ads
