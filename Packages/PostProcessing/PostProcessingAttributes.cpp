/*
 * Fills in the arguments of the three markers that take one: each Ctor runs the base attribute's
 * Ctor first, then stores its float or string unchecked.
 */
#include "Packages/PostProcessing/PostProcessingAttributes.h"

namespace PostProcessing
{
void MinValueAttribute::Ctor(float minimum)
{
    QuarnEngine::PropertyAttribute::Ctor();
    min = minimum;
}

void BoundPropertyAttribute::Ctor(ScriptRuntime::Ref<System::String> propertyName)
{
    QuarnEngine::PropertyAttribute::Ctor();
    name = std::move(propertyName);
}

void ColorWheelAttribute::Ctor(ScriptRuntime::Ref<System::String> previewMethod)
{
    QuarnEngine::PropertyAttribute::Ctor();
    method = std::move(previewMethod);
}
} // namespace PostProcessing
