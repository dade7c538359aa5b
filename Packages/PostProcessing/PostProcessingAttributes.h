#pragma once
// The field markers of the post-processing settings: a lower limit, a stored field shown through a
// property of that name, a colour wheel with the method that previews its value, and a group of colour
// wheels. Editors read them; nothing at run time does.
#include "ScriptAPI/Core/PropertyAttributes.h"

namespace PostProcessing
{
class MinValueAttribute final : public QuarnEngine::PropertyAttribute
{
    SCRIPT_CLASS(MinValueAttribute, QuarnEngine::PropertyAttribute)

public:
    void Ctor(float minimum);

    float min = 0.0f;
};

class BoundPropertyAttribute final : public QuarnEngine::PropertyAttribute
{
    SCRIPT_CLASS(BoundPropertyAttribute, QuarnEngine::PropertyAttribute)

public:
    void Ctor(ScriptRuntime::Ref<System::String> propertyName);

    ScriptRuntime::Ref<System::String> name;
};

class ColorWheelAttribute final : public QuarnEngine::PropertyAttribute
{
    SCRIPT_CLASS(ColorWheelAttribute, QuarnEngine::PropertyAttribute)

public:
    void Ctor(ScriptRuntime::Ref<System::String> previewMethod);

    ScriptRuntime::Ref<System::String> method;
};

class ColorWheelGroupAttribute final : public QuarnEngine::PropertyAttribute
{
    SCRIPT_CLASS(ColorWheelGroupAttribute, QuarnEngine::PropertyAttribute)
};
} // namespace PostProcessing
