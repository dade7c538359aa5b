#pragma once
// The prefabs the segment view builder copies for the segments of one kind. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) SegmentPrefabEntry final : public System::Object
{
    SCRIPT_CLASS(SegmentPrefabEntry, System::Object)

public:
    int32_t kind = 0;
    Ref<QuarnEngine::GameObject> prefabForVariant1;
    Ref<QuarnEngine::GameObject> prefabOtherwise;
};
} // namespace Brenvik
