#pragma once
// RenderScalePreset: one quality mode of the camera render scaler, edited in the inspector: the render
// scale and the output filter (whether it is used, which one, its sharpness and sample distance).
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/PropertyAttributes.h"

#include <cstdint>

namespace OstrevanPlugins
{
class SCRIPT_ATTR(Serializable) RenderScalePreset final : public System::Object
{
    SCRIPT_CLASS(RenderScalePreset, System::Object)

public:
    // Sharpness and sample distance are kept only while the filter is on (0 otherwise).
    void Ctor(bool useShader, int32_t filterType, float scale, float sharpness, float sampleDistance);
    // Filter type 1 with the moderate sharpness and distance below when the filter is on.
    void Ctor(bool useShader, float scale);

    SCRIPT_HIDDEN static constexpr float kDefaultSharpness = 0.85f;
    SCRIPT_HIDDEN static constexpr float kDefaultSampleDistance = 0.65f;

    float scale = 1.0f;
    bool useShader = false;
    SCRIPT_ATTR(Tooltip("Which type of filtering to be used (only applied if useShader is true)"))
    int32_t filterType = 1;
    SCRIPT_ATTR(Range(0.0f, 1.0f))
    SCRIPT_ATTR(Tooltip("The sharpness of the filtered image (only applied if useShader is true)"))
    float sharpness = 0.0f;
    SCRIPT_ATTR(Range(0.5f, 2.0f))
    SCRIPT_ATTR(Tooltip("The distance between the samples (only applied if useShader is true)"))
    float sampleDistance = 0.0f;
};
} // namespace OstrevanPlugins
