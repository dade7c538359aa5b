/*
 * Fills a preset: the short Ctor forwards to the long one, so the rule that zeroes the filter
 * values holds for both.
 */
#include "Libraries/Plugins/Rendering/RenderScalePreset.h"

namespace OstrevanPlugins
{
void RenderScalePreset::Ctor(bool useShader_, int32_t filterType_, float scale_, float sharpness_,
                             float sampleDistance_)
{
    useShader = useShader_;
    filterType = filterType_;
    scale = scale_;
    sharpness = useShader_ ? sharpness_ : 0.0f;
    sampleDistance = useShader_ ? sampleDistance_ : 0.0f;
}

void RenderScalePreset::Ctor(bool useShader_, float scale_)
{
    // With the filter off, the 0.85 and 0.65 passed here are stored as 0.
    Ctor(useShader_, 1, scale_, kDefaultSharpness, kDefaultSampleDistance);
}
} // namespace OstrevanPlugins
