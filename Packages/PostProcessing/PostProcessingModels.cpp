/*
 * Implements the operations that do more than store a value: building the default grading curves,
 * wrapping a looping curve, sampling it, and marking colour grading as changed. The helpers at the
 * top assemble AnimationCurve objects and wrap them in ColorGradingCurve for the default settings.
 * A looping curve needs a Cache call before Evaluate can use the wrapped keys; until then Evaluate
 * reads the plain curve.
 */
#include "Packages/PostProcessing/PostProcessingModels.h"

#include "ScriptAPI/Core/Keyframe.h"
#include "ScriptAPI/Core/Mathf.h"

namespace PostProcessing
{
namespace
{
using QuarnEngine::AnimationCurve;
using QuarnEngine::Keyframe;
using QuarnEngine::Vector2;

Ref<AnimationCurve> CurveOf(std::initializer_list<Keyframe> keys)
{
    Ref<System::Array<Keyframe>> array = System::Array<Keyframe>::New(static_cast<int32_t>(keys.size()));
    int32_t index = 0;
    for (const Keyframe& key : keys)
        (*array)[index++] = key;
    Ref<AnimationCurve> curve = ScriptRuntime::New<AnimationCurve>(array);
    return curve;
}

Keyframe Key(float time, float value, float inSlope, float outSlope)
{
    Keyframe key{};
    key.Ctor(time, value, inSlope, outSlope);
    return key;
}

Ref<ColorGradingCurve> Curve(Ref<AnimationCurve> curve, float zeroValue, bool loop)
{
    return ScriptRuntime::New<ColorGradingCurve>(std::move(curve), zeroValue, loop, Vector2{0.0f, 1.0f});
}

// Identity mapping: a line from (0, 0) to (1, 1) with slope 1 at both keys, so 0.25 evaluates to
// 0.25.
Ref<ColorGradingCurve> DiagonalCurve()
{
    return Curve(CurveOf({Key(0.0f, 0.0f, 1.0f, 1.0f), Key(1.0f, 1.0f, 1.0f, 1.0f)}), 0.0f, false);
}
} // namespace

void PostProcessingModel::set_enabled(bool value)
{
    // Stored first, so an OnValidate override already sees the new state. Passing true again
    // repeats the call; passing false makes none.
    m_Enabled = value;
    if (value)
        OnValidate();
}

void ColorGradingCurve::Ctor(Ref<QuarnEngine::AnimationCurve> newCurve, float newZeroValue, bool newLoop,
                             QuarnEngine::Vector2 bounds)
{
    System::Object::Ctor();
    curve = std::move(newCurve);
    zeroValue = newZeroValue;
    loop = newLoop;
    // Length of the vector: {0, 1} gives 1.
    range = bounds.get_magnitude();
}

void ColorGradingCurve::Cache()
{
    if (!loop || !curve)
        return;
    const int32_t length = curve->get_length();
    if (length < 2)
        return;
    if (!m_InternalLoopingCurve)
        m_InternalLoopingCurve = ScriptRuntime::New<QuarnEngine::AnimationCurve>();
    // Example with range 1 and end keys at 0.2 and 0.9: the last key is repeated at -0.1 and the
    // first at 1.2, so interpolation carries across both ends.
    Keyframe first = curve->get_Item(0);
    Keyframe last = curve->get_Item(length - 1);
    last.set_time(last.get_time() - range);
    first.set_time(first.get_time() + range);
    // Replaces all keys, so repeated calls don't pile up wrapped ones. It has to precede the two
    // AddKey calls, whose keys it would otherwise discard.
    m_InternalLoopingCurve->set_keys(curve->get_keys());
    m_InternalLoopingCurve->AddKey(last);
    m_InternalLoopingCurve->AddKey(first);
}

float ColorGradingCurve::Evaluate(float t)
{
    // A null curve counts as one without keys.
    const int32_t length = curve ? curve->get_length() : 0;
    if (length == 0)
        return zeroValue;
    if (!loop || length == 1 || !m_InternalLoopingCurve)
        return curve->Evaluate(t);
    return m_InternalLoopingCurve->Evaluate(t);
}

bool DebugViewsModel::get_willInterrupt()
{
    switch (m_Settings.mode)
    {
    case Mode::None:
    case Mode::EyeAdaptation:
    case Mode::PreGradingLog:
    case Mode::LogLut:
    case Mode::UserLut:
        return false;
    default:
        return true; // the five replacing views and any unknown value
    }
}

float BloomModel::BloomSettings::get_thresholdLinear()
{
    return QuarnEngine::Mathf::GammaToLinearSpace(threshold);
}

void BloomModel::BloomSettings::set_thresholdLinear(float value)
{
    threshold = QuarnEngine::Mathf::LinearToGammaSpace(value);
}

ColorGradingModel::Settings ColorGradingModel::Settings::get_defaultSettings()
{
    Settings settings;
    settings.curves.master = DiagonalCurve();
    settings.curves.red = DiagonalCurve();
    settings.curves.green = DiagonalCurve();
    settings.curves.blue = DiagonalCurve();
    // Having no keys, these four evaluate to 0.5. The hue curves loop because hue is circular;
    // saturation and luminance have two distinct ends.
    settings.curves.hueVShue = Curve(ScriptRuntime::New<AnimationCurve>(), 0.5f, true);
    settings.curves.hueVSsat = Curve(ScriptRuntime::New<AnimationCurve>(), 0.5f, true);
    settings.curves.satVSsat = Curve(ScriptRuntime::New<AnimationCurve>(), 0.5f, false);
    settings.curves.lumVSsat = Curve(ScriptRuntime::New<AnimationCurve>(), 0.5f, false);
    return settings;
}

void ColorGradingModel::Ctor()
{
    PostProcessingModel::Ctor();
    m_Settings = Settings::get_defaultSettings();
}

void ColorGradingModel::set_settings(Settings value)
{
    m_Settings = value;
    OnValidate();
}

void ColorGradingModel::Reset()
{
    m_Settings = Settings::get_defaultSettings();
    OnValidate();
}
} // namespace PostProcessing
