#include "Modules/ParticleSystem/ParticleSystemGradients.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Math/GradientEvaluation.h"

#include <new>

namespace ParticleSystemGradientsDetail
{
constexpr ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
// The random factor as an 8.8 fixed-point weight.
constexpr float kBlendWeightScale = 256.0f;

uint8_t BlendByte(uint8_t from, uint8_t to, int32_t weight)
{
    return static_cast<uint8_t>(from + (((static_cast<int32_t>(to) - from) * weight) >> 8));
}
} // namespace ParticleSystemGradientsDetail

using namespace ParticleSystemGradientsDetail;

ColorRGBA32 EvaluateGradient(const ::Gradient& gradient, float t)
{
    ColorRGBA32 out[4];
    EvaluateGradient4(gradient, Vector4f(t, t, t, t), out);
    return out[0];
}

MinMaxGradientState MinMaxGradientStateFromStored(uint16_t stored)
{
    return stored <= static_cast<uint16_t>(MinMaxGradientState::RandomColor) ? static_cast<MinMaxGradientState>(stored)
                                                                             : MinMaxGradientState::Color;
}

MinMaxGradient::MinMaxGradient(MemLabelId label) : m_Label(label)
{
    Reset(MinMaxGradientState::Color);
}

MinMaxGradient::MinMaxGradient(const MinMaxGradient& other)
    : m_Label(other.m_Label), m_MinColor(other.m_MinColor), m_MaxColor(other.m_MaxColor), m_State(other.m_State)
{
    if (other.m_MinGradient != nullptr)
        EnsureMinGradient() = *other.m_MinGradient;
    if (other.m_MaxGradient != nullptr)
        EnsureMaxGradient() = *other.m_MaxGradient;
}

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
    void* memory = AllocateWithLabel(sizeof(::Gradient), m_Label, alignof(::Gradient), file, line);
    return new (memory)::Gradient();
}

::Gradient& MinMaxGradient::EnsureMaxGradient()
{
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

void MinMaxGradient::Reset(MinMaxGradientState state)
{
    m_MinColor = m_MaxColor = kWhite;
    if (m_MinGradient != nullptr)
        *m_MinGradient = ::Gradient();
    if (m_MaxGradient != nullptr)
        *m_MaxGradient = ::Gradient();
    SetMode(state);
}

void MinMaxGradient::SetMode(MinMaxGradientState state)
{
    m_State = state;
    if (state == MinMaxGradientState::Gradient || state == MinMaxGradientState::TwoGradients ||
        state == MinMaxGradientState::RandomColor)
        EnsureMaxGradient();
    if (state == MinMaxGradientState::TwoGradients)
        EnsureMinGradient();
}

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
            return ToColorRGBA32(m_MaxColor);
        case MinMaxGradientState::Gradient:
            return EvaluateGradient(*m_MaxGradient, t);
        case MinMaxGradientState::TwoColors:
        {
            const ColorRGBAf& a = m_MinColor;
            const ColorRGBAf& b = m_MaxColor;
            return ToColorRGBA32(ColorRGBAf(a.r + random * (b.r - a.r), a.g + random * (b.g - a.g),
                                            a.b + random * (b.b - a.b), a.a + random * (b.a - a.a)));
        }
        case MinMaxGradientState::TwoGradients:
        {
            const ColorRGBA32 lo = EvaluateGradient(*m_MinGradient, t);
            const ColorRGBA32 hi = EvaluateGradient(*m_MaxGradient, t);
            const int32_t weight = static_cast<int32_t>(random * kBlendWeightScale);
            return ColorRGBA32(BlendByte(lo.r, hi.r, weight), BlendByte(lo.g, hi.g, weight),
                               BlendByte(lo.b, hi.b, weight), BlendByte(lo.a, hi.a, weight));
        }
        case MinMaxGradientState::RandomColor:
            return EvaluateGradient(*m_MaxGradient, random);
    }
    return ToColorRGBA32(m_MaxColor);
}
