#pragma once
// On a track class: the type of object its output binds to. A game-object or component target also
// means the track can carry notification markers.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Timeline
{
class SCRIPT_ATTR(AttributeUsage(4, false, true)) BindingTypeAttribute final : public System::Attribute
{
    SCRIPT_CLASS(BindingTypeAttribute, System::Attribute)

public:
    static constexpr int32_t kDefaultFlags = 1;

    void Ctor(ScriptRuntime::Ref<System::Type> bindingType)
    {
        System::Attribute::Ctor();
        type = bindingType;
        flags = kDefaultFlags;
    }

    ScriptRuntime::Ref<System::Type> type;
    int32_t flags = kDefaultFlags;
};
} // namespace QuarnEngine::Timeline
