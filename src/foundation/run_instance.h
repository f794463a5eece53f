#pragma once
// runInstance<T>(): the handle to the one live T of the current run (rf::Run), for the scripts that
// register themselves when they start (the calendar, the dotted line, the shop's launcher). Two
// runs side by side each have their own; a removed T tests empty.
#include "platform/core/run.h"
#include "platform/scene/object.h"

namespace rowfall {

template <class T>
[[nodiscard]] rf::Ref<T>& runInstance() {
    struct Slot {
        rf::Ref<T> live;
    };
    return rf::Run::current().get<Slot>().live;
}

}  // namespace rowfall
