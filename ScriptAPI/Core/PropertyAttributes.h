#pragma once
// Attributes that mark serialized fields for special presentation: the base PropertyAttribute, the colour
// field's ColorFieldUsageAttribute, HideInInspector and the numeric range of RangeAttribute. The player
// constructs them only when a field's attributes are queried; nothing in it reads their fields.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class PropertyAttribute : public System::Attribute
{
    SCRIPT_CLASS(PropertyAttribute, System::Attribute)
};

class ColorFieldUsageAttribute final : public PropertyAttribute
{
    SCRIPT_CLASS(ColorFieldUsageAttribute, PropertyAttribute)

public:
    // The defaults first, then the argument: a colour field shows alpha unless told otherwise.
    void Ctor(bool showAlpha)
    {
        alphaShown = true;
        highDynamicRange = false;
        brightnessMin = 0.0f;
        brightnessMax = 8.0f;
        exposureMin = 0.125f;
        exposureMax = 3.0f;
        PropertyAttribute::Ctor();
        alphaShown = showAlpha;
    }

    bool alphaShown = false;
    bool highDynamicRange = false;
    float brightnessMin = 0.0f;
    float brightnessMax = 0.0f;
    float exposureMin = 0.0f;
    float exposureMax = 0.0f;
};

// A stored field that editors do not show.
class HideInInspector final : public PropertyAttribute
{
    SCRIPT_CLASS(HideInInspector, PropertyAttribute)
};

// The limits of a numeric field (for example 0 to 50 or 0.2 to 5).
class RangeAttribute final : public System::Attribute
{
    SCRIPT_CLASS(RangeAttribute, System::Attribute)

public:
    void Ctor(float minimum, float maximum)
    {
        System::Attribute::Ctor();
        min = minimum;
        max = maximum;
    }

    float min = 0.0f;
    float max = 0.0f;
};
} // namespace QuarnEngine
