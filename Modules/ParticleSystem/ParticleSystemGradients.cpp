/*
 * Keeps a colour setting in one of five modes, evaluates it to 32-bit colours and converts it to
 * and from its script form. The mode decides which colours and gradients count. SetMode allocates
 * the gradients a mode needs, which is why Evaluate, EvaluateColor32 and BuildPrecomputed can
 * dereference them without a null check. Each value owns its gradients: copies are deep, resets
 * happen in place and only the destructor frees them. Script values come in through SetFromScript,
 * which fixes the mode first, and leave through ToScript as new copies.
 */
#include "Modules/ParticleSystem/ParticleSystemGradients.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Math/GradientEvaluation.h"

#include <new>

namespace ParticleSystemGradientsDetail
{
constexpr ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
// The random factor as an 8.8 fixed-point weight.
constexpr float kBlendWeightScale = 256.0f;

// A script gradient's native copied in, or the default gradient.
void CopyScriptGradient(::Gradient& target, const ScriptRuntime::Ref<QuarnEngine::Gradient>& source)
{
    const ::Gradient* native = source.Get() != nullptr ? source.Get()->GetNative() : nullptr;
    target = native != nullptr ? *native : ::Gradient();
}

// A null source gives a null script reference. Otherwise the contents are assigned into the new
// object's own native, so later script edits do not reach the source gradient.
ScriptRuntime::Ref<QuarnEngine::Gradient> NewScriptGradient(const ::Gradient* source)
{
    if (source == nullptr)
        return nullptr;
    ScriptRuntime::Ref<QuarnEngine::Gradient> gradient = ScriptRuntime::New<QuarnEngine::Gradient>();
    *gradient.Get()->GetNative() = *source;
    return gradient;
}

// Components pass through unclamped, so a channel of 2.0 is stored as 2.0.
ColorRGBAf FromScript(const QuarnEngine::Color& color)
{
    return ColorRGBAf(color.r, color.g, color.b, color.a);
}

QuarnEngine::Color ToScriptColor(const ColorRGBAf& color)
{
    return QuarnEngine::Color{color.r, color.g, color.b, color.a};
}

// Weight 0 returns from; the largest weight Evaluate makes is 255, just short of a full step. The
// difference is widened to a signed int first because it can be negative: from 200 to 100 at
// weight 128 gives -12800 >> 8 = -50, so 150.
uint8_t BlendByte(uint8_t from, uint8_t to, int32_t weight)
{
    return static_cast<uint8_t>(from + (((static_cast<int32_t>(to) - from) * weight) >> 8));
}
} // namespace ParticleSystemGradientsDetail

using namespace ParticleSystemGradientsDetail;

ColorRGBA32 EvaluateGradient(const ::Gradient& gradient, float t)
{
    // The evaluator works on four times at once, so t fills every lane and only the first result
    // is used.
    ColorRGBA32 out[4];
    EvaluateGradient4(gradient, Vector4f(t, t, t, t), out);
    return out[0];
}

// The range check relies on RandomColor being the highest enumerator: 4 stays RandomColor, 5
// becomes Color. A mode added after it needs this bound moved.
MinMaxGradientState MinMaxGradientStateFromStored(uint16_t stored)
{
    return stored <= static_cast<uint16_t>(MinMaxGradientState::RandomColor) ? static_cast<MinMaxGradientState>(stored)
                                                                             : MinMaxGradientState::Color;
}

MinMaxGradient::MinMaxGradient(MemLabelId label) : m_Label(label)
{
    // Allocates nothing: both gradient pointers start null and Color uses no gradient.
    Reset(MinMaxGradientState::Color);
}

// The pointers start null through their member initialisers, so each Ensure call allocates a
// gradient of the copy's own, under the label taken from the source.
MinMaxGradient::MinMaxGradient(const MinMaxGradient& other)
    : m_Label(other.m_Label), m_MinColor(other.m_MinColor), m_MaxColor(other.m_MaxColor), m_State(other.m_State)
{
    if (other.m_MinGradient != nullptr)
        EnsureMinGradient() = *other.m_MinGradient;
    if (other.m_MaxGradient != nullptr)
        EnsureMaxGradient() = *other.m_MaxGradient;
}

// m_Label is deliberately left alone: gradients already held here were allocated under it, and the
// destructor frees them with it.
MinMaxGradient& MinMaxGradient::operator=(const MinMaxGradient& other)
{
    if (this == &other)
        return *this;
    m_MinColor = other.m_MinColor;
    m_MaxColor = other.m_MaxColor;
    m_State = other.m_State;
    // Gradients the source lacks stay allocated (they live as long as the value), only unused.
    if (other.m_MinGradient != nullptr)
        EnsureMinGradient() = *other.m_MinGradient;
    if (other.m_MaxGradient != nullptr)
        EnsureMaxGradient() = *other.m_MaxGradient;
    return *this;
}

MinMaxGradient::~MinMaxGradient()
{
    QUARN_DELETE(m_MinGradient, m_Label);
    QUARN_DELETE(m_MaxGradient, m_Label);
}

::Gradient* MinMaxGradient::CreateGradient(const char* file, int line)
{
    // The file and line come from the Ensure method that asked, so the allocation is recorded
    // against that place.
    void* memory = AllocateWithLabel(sizeof(::Gradient), m_Label, alignof(::Gradient), file, line);
    return new (memory)::Gradient();
}

::Gradient& MinMaxGradient::EnsureMaxGradient()
{
    // Allocates at most once. The pointer is not replaced afterwards, so the returned reference
    // holds until the value is destroyed.
    if (m_MaxGradient == nullptr)
        m_MaxGradient = CreateGradient(__FILE__, __LINE__);
    return *m_MaxGradient;
}

::Gradient& MinMaxGradient::EnsureMinGradient()
{
    if (m_MinGradient == nullptr)
        m_MinGradient = CreateGradient(__FILE__, __LINE__);
    return *m_MinGradient;
}

// Existing gradients are overwritten rather than freed, which keeps references from the Ensure
// methods valid. Any that SetMode then adds start as default gradients too.
void MinMaxGradient::Reset(MinMaxGradientState state)
{
    m_MinColor = m_MaxColor = kWhite;
    if (m_MinGradient != nullptr)
        *m_MinGradient = ::Gradient();
    if (m_MaxGradient != nullptr)
        *m_MaxGradient = ::Gradient();
    SetMode(state);
}

// Changes neither colours nor existing gradients, so going from TwoGradients to Color and back
// finds both gradients as they were.
void MinMaxGradient::SetMode(MinMaxGradientState state)
{
    m_State = state;
    if (state == MinMaxGradientState::Gradient || state == MinMaxGradientState::TwoGradients ||
        state == MinMaxGradientState::RandomColor)
        EnsureMaxGradient();
    if (state == MinMaxGradientState::TwoGradients)
        EnsureMinGradient();
}

// In the colour modes both outputs keep their earlier contents, so a caller has to check the mode
// before using them. With two gradients, first is the max end of the blend, not its start.
void MinMaxGradient::BuildPrecomputed(OptimizedGradient* first, OptimizedGradient* second) const
{
    switch (m_State)
    {
        case MinMaxGradientState::Gradient:
        case MinMaxGradientState::RandomColor:
            BuildOptimizedGradient(*m_MaxGradient, first);
            break;
        case MinMaxGradientState::TwoGradients:
            BuildOptimizedGradient(*m_MaxGradient, first);
            BuildOptimizedGradient(*m_MinGradient, second);
            break;
        case MinMaxGradientState::Color:
        case MinMaxGradientState::TwoColors:
            break;
    }
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, float random) const
{
    switch (m_State)
    {
        case MinMaxGradientState::Color:
            // A constant colour lives in the max slot; the min colour plays no part.
            return ToColorRGBA32(m_MaxColor);
        case MinMaxGradientState::Gradient:
            return EvaluateGradient(*m_MaxGradient, t);
        case MinMaxGradientState::TwoColors:
        {
            const ColorRGBAf& a = m_MinColor;
            const ColorRGBAf& b = m_MaxColor;
            // Blended in float and converted once at the end. A channel running from 0.2 to 0.6 at
            // random 0.25 becomes 0.3.
            return ToColorRGBA32(ColorRGBAf(a.r + random * (b.r - a.r), a.g + random * (b.g - a.g),
                                            a.b + random * (b.b - a.b), a.a + random * (b.a - a.a)));
        }
        case MinMaxGradientState::TwoGradients:
        {
            const ColorRGBA32 lo = EvaluateGradient(*m_MinGradient, t);
            const ColorRGBA32 hi = EvaluateGradient(*m_MaxGradient, t);
            // Random below 1 keeps the weight within 0 to 255; 0.5 gives 128.
            const int32_t weight = static_cast<int32_t>(random * kBlendWeightScale);
            return ColorRGBA32(BlendByte(lo.r, hi.r, weight), BlendByte(lo.g, hi.g, weight),
                               BlendByte(lo.b, hi.b, weight), BlendByte(lo.a, hi.a, weight));
        }
        case MinMaxGradientState::RandomColor:
            // Here random is the time on the gradient and t is ignored, so the colour stays fixed
            // for as long as the random factor does.
            return EvaluateGradient(*m_MaxGradient, random);
    }
    // Reached only if m_State holds none of the five enumerators, since each case above returns.
    return ToColorRGBA32(m_MaxColor);
}

// Can differ from Evaluate by a step for two gradients. From 0 to 1 at random 0.75, Evaluate has
// weight 192 and 192 >> 8 = 0, while here w is 191 and (191 + 128) >> 8 = 1. The other modes share
// Evaluate's result.
ColorRGBA32 MinMaxGradient::EvaluateColor32(float t, float random) const
{
    if (m_State != MinMaxGradientState::TwoGradients)
        return Evaluate(t, random);
    const ColorRGBA32 a = EvaluateGradient(*m_MinGradient, t);
    const ColorRGBA32 b = EvaluateGradient(*m_MaxGradient, t);
    const int32_t w = static_cast<int32_t>(random * 255.0f);
    // An arithmetic shift is the floor of the division for negative differences too.
    const auto blend = [w](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>(from + (((static_cast<int32_t>(to) - from) * w + 128) >> 8));
    };
    return ColorRGBA32(blend(a.r, b.r), blend(a.g, b.g), blend(a.b, b.b), blend(a.a, b.a));
}

void MinMaxGradient::SetFromScript(const QuarnEngine::ParticleSystem::MinMaxGradient& value)
{
    // Must come first: the switch reads the checked m_State, not the raw script mode. An unknown
    // mode such as 5 turns into Color and so takes m_ColorMax.
    SetMode(MinMaxGradientStateFromStored(static_cast<uint16_t>(value.m_Mode)));
    switch (m_State)
    {
        case MinMaxGradientState::Color:
            m_MaxColor = FromScript(value.m_ColorMax);
            break;
        case MinMaxGradientState::TwoColors:
            m_MinColor = FromScript(value.m_ColorMin);
            m_MaxColor = FromScript(value.m_ColorMax);
            break;
        case MinMaxGradientState::TwoGradients:
            // SetMode has already made these gradients, so the Ensure calls just return them to be
            // overwritten.
            CopyScriptGradient(EnsureMinGradient(), value.m_GradientMin);
            CopyScriptGradient(EnsureMaxGradient(), value.m_GradientMax);
            break;
        case MinMaxGradientState::Gradient:
        case MinMaxGradientState::RandomColor:
            CopyScriptGradient(EnsureMaxGradient(), value.m_GradientMax);
            break;
    }
}

QuarnEngine::ParticleSystem::MinMaxGradient MinMaxGradient::ToScript() const
{
    QuarnEngine::ParticleSystem::MinMaxGradient result{};
    // The plain cast needs both enumerations to number their modes alike; SetFromScript depends on
    // the same match.
    result.m_Mode = static_cast<QuarnEngine::ParticleSystemGradientMode>(m_State);
    switch (m_State)
    {
        case MinMaxGradientState::Color:
            result.m_ColorMax = ToScriptColor(m_MaxColor);
            break;
        case MinMaxGradientState::TwoColors:
            result.m_ColorMin = ToScriptColor(m_MinColor);
            result.m_ColorMax = ToScriptColor(m_MaxColor);
            break;
        case MinMaxGradientState::TwoGradients:
            result.m_GradientMin = NewScriptGradient(m_MinGradient);
            result.m_GradientMax = NewScriptGradient(m_MaxGradient);
            break;
        case MinMaxGradientState::Gradient:
        case MinMaxGradientState::RandomColor:
            result.m_GradientMax = NewScriptGradient(m_MaxGradient);
            break;
    }
    return result;
}

// Built on the first call, with initialisation that C++ guarantees happens once even across
// threads. Being const and in Color mode, it holds no gradients.
const MinMaxGradient& MinMaxGradient::SharedDefault()
{
    static const MinMaxGradient shared(kMemParticles);
    return shared;
}
