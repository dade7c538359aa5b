#pragma once
// On a track class: which tracks it accepts as children and how deep sub-tracks of sub-tracks may go.
// No child type accepts every track type; the one-argument form is that (attribute arguments cannot be
// null).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Timeline
{
class SCRIPT_ATTR(AttributeUsage(4, false, true)) ChildTracksAttribute final : public System::Attribute
{
    SCRIPT_CLASS(ChildTracksAttribute, System::Attribute)

public:
    void Ctor(ScriptRuntime::Ref<System::Type> childType, int32_t levels)
    {
        System::Attribute::Ctor();
        this->childType = childType;
        this->levels = levels;
    }
    void Ctor(int32_t levels) { Ctor(nullptr, levels); }

    ScriptRuntime::Ref<System::Type> childType;
    int32_t levels = 1;
};
} // namespace QuarnEngine::Timeline
