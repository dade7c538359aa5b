#pragma once
// QuarnEngine.SpacingAttribute: extra vertical space, in pixels, that editing tools leave above a
// serialized field. The player only constructs it when a field's attributes are queried.
#include "ScriptAPI/Core/PropertyAttributes.h"

namespace QuarnEngine
{
class SpacingAttribute final : public PropertyAttribute
{
    SCRIPT_CLASS(SpacingAttribute, PropertyAttribute)

public:
    void Ctor()
    {
        PropertyAttribute::Ctor();
        height = 8.0f;
    }
    void Ctor(float spacing)
    {
        PropertyAttribute::Ctor();
        height = spacing;
    }

    float height = 0.0f;
};
} // namespace QuarnEngine
