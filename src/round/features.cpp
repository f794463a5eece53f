#include "round/features.h"

#include <nlohmann/json.hpp>

void FeatureCross::report(rf::StateReport& r) const {
    r.object["isUsedAtLeastOnce"] = isUsedAtLeastOnce;
    r.object["horizontal"] = horizontal;
    r.object["vertical"] = vertical;
}

void FeatureGuard::report(rf::StateReport& r) const { r.object["isUsedAtLeastOnce"] = isUsedAtLeastOnce; }

void FeatureMirror::report(rf::StateReport& r) const { r.object["isUsedAtLeastOnce"] = isUsedAtLeastOnce; }
