#pragma once
// The marker of saved level-object state on a field, or on a property's getter: the member is saved under id (unique
// within its class, the key that matches stored values to members); excludeFromHash leaves the stored value out of the
// level's content hash. Any thread (read only).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
// On fields and on the getters of properties (AttributeTargets.Field | Property | Method = 448).
class SCRIPT_ATTR(AttributeUsage(448, false, true)) SaveableMemberAttribute final : public System::Attribute
{
    SCRIPT_CLASS(SaveableMemberAttribute, System::Attribute)

public:
    void Ctor(int32_t id_)
    {
        System::Attribute::Ctor();
        id = id_;
    }
    void Ctor(int32_t id_, bool excludeFromHash_)
    {
        System::Attribute::Ctor();
        id = id_;
        excludeFromHash = excludeFromHash_;
    }

    int32_t id = 0;
    bool excludeFromHash = false;
};
} // namespace Brenvik
