#pragma once
// MinMaxCurve: the value behind almost every numeric particle setting. A constant, a random pick
// between two constants, a curve over normalised time, or a random blend of two curves, always
// scaled by one multiplier. Curves are allocated only when a curve mode first needs them and stay
// until the value dies. Each curve keeps a two-segment polynomial form, rebuilt on every change and
// valid while polynomialValid is set, so that particle kernels evaluate branch-free cubics.
// Plain value owned by its holder; edited on the main thread while no update job reads it.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/PolynomialCurve.h"
#include "Runtime/Math/PolynomialCurve8.h"
#include "Runtime/BaseClasses/Serialize/Transfer/AnimationCurveTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cstdint>
#include <utility>

enum class MinMaxCurveState : uint16_t
{
    Constant = 0,
    Curve = 1,
    TwoCurves = 2,
    TwoConstants = 3,
};

// One curve of a MinMaxCurve with its polynomial form; one aligned block under the value's label.
struct alignas(16) ParticleCurveData
{
    explicit ParticleCurveData(MemLabelId label) : curve(label) {}

    AnimationCurve curve;
    PolynomialCurve polynomial;
};

class MinMaxCurve;

namespace ParticleSystemCurvesDetail
{
constexpr float kLastSegmentTime = 0.99999f;

inline float EvaluateCubic(const float* c, float u)
{
    return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
}
} // namespace ParticleSystemCurvesDetail

// The value of one segment-chosen polynomial at t: segment 1 at t - timeValue once min(t, 0.99999)
// reaches timeValue, so t = 1 on a two-key curve (timeValue 1) stays in segment 0. Inline: the
// particle kernels call it once a particle.
inline float EvaluatePolynomial(const PolynomialCurve& curve, float t)
{
    using namespace ParticleSystemCurvesDetail;
    if (std::min(t, kLastSegmentTime) >= curve.timeValue)
        return EvaluateCubic(curve.segments[1].coeff, t - curve.timeValue);
    return EvaluateCubic(curve.segments[0].coeff, t);
}

// The two polynomials a module copies out before a batch: max, then min (the max again outside
// TwoCurves). Only meaningful while the value's polynomialValid is set.
struct MinMaxPolyCurves
{
    PolynomialCurve max;
    PolynomialCurve min;

    void Build(const MinMaxCurve& value);
    void Integrate();
    void DoubleIntegrate();
};

// The same pair in the up-to-eight-segment form, for curves the two-segment form cannot hold.
struct MinMaxMultiPolyCurves
{
    PolynomialCurve8 max;
    PolynomialCurve8 min;

    void Build(const MinMaxCurve& value);
    void Integrate();
    void DoubleIntegrate();
};

class MinMaxCurve
{
public:
    static constexpr uint8_t kPolynomialValidFlag = 1;

    explicit MinMaxCurve(MemLabelId label = kMemParticles);
    MinMaxCurve(const MinMaxCurve& other);
    MinMaxCurve& operator=(const MinMaxCurve& other);
    ~MinMaxCurve();

    // Mode and both constants set; existing curves flattened to follow the new constants, curve
    // modes given the 0-to-1 ramp. The polynomial forms are rebuilt.
    void Reset(MinMaxCurveState state, float value);

    // The curve, made (two keys at the flat value) when missing.
    ParticleCurveData& EnsureMaxCurve();
    ParticleCurveData& EnsureMinCurve();
    // Two keys (0, v) and (1, v), v 1 when the matching constant is not about zero, else 0.
    void FlattenMaxCurve();
    void FlattenMinCurve();
    // Frees both curves with their data; a curve mode gets flat curves again from the rebuild that
    // follows, so polynomialValid keeps matching it.
    void ReleaseCurves();

    // Builds the polynomial form of every curve the mode uses; false for constant modes or when a
    // curve does not qualify. Callers that edit the curves directly store the result themselves.
    bool RebuildOptimizedCurves();

    MemLabelId GetLabel() const { return m_Label; }
    MinMaxCurveState GetState() const { return m_State; }
    void SetState(MinMaxCurveState state);
    float GetScalar() const { return m_Scalar; }
    void SetScalar(float value);
    float GetMinScalar() const { return m_MinScalar; }
    void SetMinScalar(float value);
    bool IsPolynomialValid() const { return (m_Flags & kPolynomialValidFlag) != 0; }
    // Set after editing the curves in place: stores RebuildOptimizedCurves's result.
    void SetPolynomialValid(bool valid);

    const ParticleCurveData* GetMaxCurve() const { return m_MaxCurve; }
    const ParticleCurveData* GetMinCurve() const { return m_MinCurve; }
    // Editable curves; call RebuildOptimizedCurves (and store it) after changing them.
    AnimationCurve& EditMaxCurve() { return EnsureMaxCurve().curve; }
    AnimationCurve& EditMinCurve() { return EnsureMinCurve().curve; }

    // The value at normalised time t in [0, 1] with random factor r in [0, 1), as every module
    // evaluates it (through the polynomials when valid, else through the curves times scalar).
    float Evaluate(float t, float random) const;

    // Range of the first (second) integral over t in [0, 1]: bounds of displacement from a velocity
    // (an acceleration).
    std::pair<float, float> FindMinMaxIntegrated() const;
    std::pair<float, float> FindMinMaxDoubleIntegrated() const;

    // From the script structure; returns the new polynomialValid. Null script curves in curve modes
    // give the single key (0, 1).
    bool SetFromScript(const QuarnEngine::ParticleSystem::MinMaxCurve& value);
    // A script structure; each curve is a new script AnimationCurve holding a copy.
    QuarnEngine::ParticleSystem::MinMaxCurve ToScript() const;

    // Constant 1 under the particle label, for script getters of a module with no system behind it.
    static const MinMaxCurve& SharedDefault();

    // Version 2: "minMaxState" ("UInt16", then padding to 4), "scalar", "minScalar", "maxCurve" and
    // "minCurve". Curves the mode leaves unused are read into temporaries and written empty, so a
    // value's own unused curves never reach or come from stored data.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    template <class TransferFunction> void TransferOldTwoConstants(TransferFunction& transfer);
    ParticleCurveData* CreateCurve(const char* file, int line);
    void DestroyCurve(ParticleCurveData*& curve);
    static void Flatten(ParticleCurveData& data, float constant);
    float EvaluateCurve(const ParticleCurveData* data, float t) const;

    MemLabelId m_Label;
    MinMaxCurveState m_State = MinMaxCurveState::Constant;
    uint8_t m_Flags = 0;
    float m_MinScalar = 1.0f;
    float m_Scalar = 1.0f;
    ParticleCurveData* m_MinCurve = nullptr;
    ParticleCurveData* m_MaxCurve = nullptr;
};

// Widens (min, max) by every value the curve takes between its first and last key.
std::pair<float, float> CalculateCurveValueRange(std::pair<float, float> range, const AnimationCurve& curve);

// The smallest and the largest value the setting takes over the whole cycle and every random factor; (0, 0) for
// a curve mode without keys.
std::pair<float, float> CurveValueBounds(const MinMaxCurve& curve);
// The largest of them.
float MaxCurveValue(const MinMaxCurve& curve);

// (scale, offset) with v * scale + offset == (v - min) / (max - min); for an empty range the scale
// is min itself.
std::pair<float, float> CalculateInverseLerpParams(float min, float max);

template <> struct TransferValueTraits<MinMaxCurve> : DefaultTransferTraits<MinMaxCurve>
{
    static constexpr bool kMayHoldReferences = false;
    static const char* GetTypeString() { return "MinMaxCurve"; }
    template <class TransferFunction> static void Transfer(MinMaxCurve& value, TransferFunction& transfer)
    {
        value.Transfer(transfer);
    }
};

// A stored mode past the known ones (damaged data) reads as Constant.
MinMaxCurveState MinMaxCurveStateFromStored(uint16_t stored);

template <class TransferFunction> void MinMaxCurve::TransferOldTwoConstants(TransferFunction& transfer)
{
    // Version 1 kept the two constants as the first keys of two curves scaled by scalar.
    AnimationCurve maxCurve(m_Label);
    AnimationCurve minCurve(m_Label);
    transfer.Transfer(maxCurve, "maxCurve");
    transfer.Transfer(minCurve, "minCurve");
    const float oldScalar = m_Scalar;
    m_MinScalar = minCurve.GetKeyCount() > 0 ? minCurve.GetKey(0).value * oldScalar : 0.0f;
    m_Scalar = maxCurve.GetKeyCount() > 0 ? maxCurve.GetKey(0).value * oldScalar : 0.0f;
}

template <class TransferFunction> void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    uint16_t state = static_cast<uint16_t>(m_State);
    transfer.Transfer(state, "minMaxState");
    transfer.Align();
    transfer.Transfer(m_Scalar, "scalar");
    transfer.Transfer(m_MinScalar, "minScalar");
    if constexpr (TransferFunction::IsReadingAny())
    {
        m_State = MinMaxCurveStateFromStored(state);
        if (transfer.IsVersionAtMost(1) && m_State == MinMaxCurveState::TwoConstants)
            TransferOldTwoConstants(transfer);
    }
    const bool usesMax = m_State == MinMaxCurveState::Curve || m_State == MinMaxCurveState::TwoCurves;
    const bool usesMin = m_State == MinMaxCurveState::TwoCurves;
    if constexpr (TransferFunction::IsWriting())
    {
        // Unused curves are written empty whatever the value holds.
        AnimationCurve emptyMax(m_Label);
        AnimationCurve emptyMin(m_Label);
        transfer.Transfer(usesMax && m_MaxCurve != nullptr ? m_MaxCurve->curve : emptyMax, "maxCurve");
        transfer.Transfer(usesMin && m_MinCurve != nullptr ? m_MinCurve->curve : emptyMin, "minCurve");
    }
    else
    {
        AnimationCurve scratchMax(m_Label);
        AnimationCurve scratchMin(m_Label);
        transfer.Transfer(usesMax ? EnsureMaxCurve().curve : scratchMax, "maxCurve");
        transfer.Transfer(usesMin ? EnsureMinCurve().curve : scratchMin, "minCurve");
    }
    if constexpr (TransferFunction::IsReadingAny())
        SetPolynomialValid(RebuildOptimizedCurves());
}
