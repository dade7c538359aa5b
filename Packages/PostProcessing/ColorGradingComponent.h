#pragma once
// Colour grading: white balance, hue shift, saturation, contrast, the channel mixer, both colour wheel
// sets, the eight curves and the tonemapper, baked into a 32x32x32 lookup table laid out as a 1024x32
// strip that the uber pass samples after the post-exposure factor. The table is kept while it is valid
// and rebaked only when the model is dirty; the curves go to the generator as a 128x2 texture (row 0:
// hue-vs-hue, hue-vs-saturation, saturation-vs-saturation, luminance-vs-saturation; row 1: red, green,
// blue, master). Main thread.
#include "Packages/PostProcessing/PostProcessingComponents.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"

namespace PostProcessing
{
class ColorGradingComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(ColorGradingComponent, PostProcessingComponentRenderTexture)

public:
    static constexpr int32_t kLutSize = 32;
    static constexpr int32_t kCurvePrecision = 128;

    bool get_active() override { return ModelActive(); }
    void Prepare(Ref<QuarnEngine::Material> uberMaterial) override;
    void OnDisable() override;
    // Bakes the table into the model's bakedLut (made when missing or invalid).
    void GenerateLut();
    // The log lookup-table view: the baked table drawn at its own size, 8 pixels in from the top
    // left of the camera's viewport.
    void OnGUI();
    // Tables baked since the component was made.
    int32_t get_bakeCount() { return m_BakeCount; }

    static QuarnEngine::Vector3 CalculateColorBalance(float temperature, float tint);
    static QuarnEngine::Color NormalizeColor(QuarnEngine::Color c);
    static QuarnEngine::Vector3 GetLiftValue(QuarnEngine::Color lift);
    static QuarnEngine::Vector3 GetGammaValue(QuarnEngine::Color gamma);
    static QuarnEngine::Vector3 GetGainValue(QuarnEngine::Color gain);
    static QuarnEngine::Vector3 GetSlopeValue(QuarnEngine::Color slope);
    static QuarnEngine::Vector3 GetPowerValue(QuarnEngine::Color power);
    static QuarnEngine::Vector3 GetOffsetValue(QuarnEngine::Color offset);
    // The neutral tonemapper's two parameter vectors.
    static QuarnEngine::Vector4 NeutralParams1(const ColorGradingModel::TonemappingSettings& settings);
    static QuarnEngine::Vector4 NeutralParams2(const ColorGradingModel::TonemappingSettings& settings);

private:
    Ref<ColorGradingModel> Model() { return ScriptRuntime::Cast<ColorGradingModel>(model.Get()); }
    bool IsLogLutValid(const Ref<QuarnEngine::RenderTexture>& lut);
    Ref<QuarnEngine::Texture2D> GetCurveTexture();

    Ref<QuarnEngine::Texture2D> m_GradingCurves;
    Ref<System::Array<QuarnEngine::Color>> m_Pixels;
    int32_t m_BakeCount = 0;
};
} // namespace PostProcessing
