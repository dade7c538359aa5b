#pragma once
// SceneStateRequest: one way of moving the scene to a scene state (scene data): the state, whether to
// restart it when shown already, and the variants to draw from, each with its weight by index (a
// candidate past the weights weighs 0). The reactions pick it by its two layer state names and the
// lowest catalogue position. Main thread.
#include "Libraries/StandardScripts/Collections/WeightedRandomList.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) SceneStateRequest final : public System::Object
{
    SCRIPT_CLASS(SceneStateRequest, System::Object)

public:
    // The only candidate without a draw; otherwise a draw from the weighted list built at the first call
    // and kept. Without candidates, 0.
    int32_t ChooseVariant();

    Ref<System::String> requestName;
    Ref<System::String> fromState;
    Ref<System::String> toState;
    bool forceRestart = false;
    int32_t state = 0;
    int32_t minPosition = 0;
    Ref<System::Array<int32_t>> candidates;
    Ref<System::Array<float>> weights;

private:
    Ref<Ostrevan::WeightedRandomList<int32_t>> weightedChoice;
};
} // namespace Brenvik
