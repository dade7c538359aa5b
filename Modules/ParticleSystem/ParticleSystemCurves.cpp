/*
 * Implements a value over time that is a constant, a random pick between two constants, one curve
 * or a blend of two curves. A curve is held both as keys and as a polynomial built from them, and
 * one flag tells whether the polynomials may be used. Setters change the state, scalars or keys
 * first and then rebuild the polynomials and the flag, which evaluation and the integral ranges
 * use to pick their path. Integrals are taken on temporary copies, so a query leaves the stored
 * curves alone. The free functions at the end work out the range of values a curve can take.
 */
#include "Modules/ParticleSystem/ParticleSystemCurves.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ParticleSystemCurvesDetail
{
// Below this a constant counts as zero when flattening a curve.
constexpr float kFlatEpsilon = 1e-6f;
// The segment choice never reaches t = 1, so a split at 1 keeps t = 1 in segment 0.
constexpr float kRootEpsilon = 1e-5f;
// CalculateCurveValueRange samples the end of a shorter segment at this offset instead, so keys at
// the same time still give a sample.
constexpr float kMinIntervalLength = 1e-4f;
constexpr double kEmptyRange = 1e-9;

Keyframe MakeKey(float time, float value, float inSlope, float outSlope)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// A straight line from (0, 0) to (1, 1): the slopes facing the segment are 1, those facing
// outwards are 0.
void SetRamp(AnimationCurve& curve)
{
    const Keyframe keys[2] = {MakeKey(0.0f, 0.0f, 0.0f, 1.0f), MakeKey(1.0f, 1.0f, 1.0f, 0.0f)};
    curve.Assign(keys, 2);
}

// A script curve's native copied in (keys, wrap modes, rotation order), or the single key (0, 1).
void CopyScriptCurve(AnimationCurve& target, const ScriptRuntime::Ref<QuarnEngine::AnimationCurve>& source)
{
    const AnimationCurve* native = source.Get() != nullptr ? source.Get()->GetNative() : nullptr;
    if (native != nullptr)
    {
        target = *native;
        // A NaN or infinite key could otherwise spread into the polynomials and the values read
        // from them.
        target.RemoveNonFiniteKeys();
        return;
    }
    const Keyframe key(0.0f, 1.0f);
    target.Assign(&key, 1);
}

// Makes a new script object on each call, so a script that edits the curve it got changes nothing
// here until the value comes back through SetFromScript.
ScriptRuntime::Ref<QuarnEngine::AnimationCurve> NewScriptCurve(const AnimationCurve& source)
{
    ScriptRuntime::Ref<QuarnEngine::AnimationCurve> curve = ScriptRuntime::New<QuarnEngine::AnimationCurve>();
    *curve.Get()->GetNative() = source;
    return curve;
}

// The smallest range that holds both: (0, 2) and (-1, 1) give (-1, 2).
std::pair<float, float> Merge(std::pair<float, float> a, std::pair<float, float> b)
{
    return {std::min(a.first, b.first), std::max(a.second, b.second)};
}

void Widen(std::pair<float, float>& range, float value)
{
    range.first = std::min(range.first, value);
    range.second = std::max(range.second, value);
}

} // namespace ParticleSystemCurvesDetail

using namespace ParticleSystemCurvesDetail;


// Copies the stored polynomials without rebuilding them, so the value's polynomial flag must be
// set. Outside TwoCurves min repeats max, which lets callers treat both ends alike in every state.
void MinMaxPolyCurves::Build(const MinMaxCurve& value)
{
    max = value.GetMaxCurve() != nullptr ? value.GetMaxCurve()->polynomial : PolynomialCurve();
    if (value.GetState() == MinMaxCurveState::TwoCurves && value.GetMinCurve() != nullptr)
        min = value.GetMinCurve()->polynomial;
    else
        min = max;
}

// Changes the curves in place, which is why the range queries build a new copy each time.
void MinMaxPolyCurves::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxPolyCurves::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

// The path for curves whose polynomial flag is clear: it builds from the keys on each call. Both
// ends get the same scalar, as TwoCurves has one multiplier for its two curves.
void MinMaxMultiPolyCurves::Build(const MinMaxCurve& value)
{
    const AnimationCurve empty;
    const ParticleCurveData* maxData = value.GetMaxCurve();
    max.BuildFromCurve(maxData != nullptr ? maxData->curve : empty, value.GetScalar());
    const ParticleCurveData* minData = value.GetMinCurve();
    if (value.GetState() == MinMaxCurveState::TwoCurves)
        min.BuildFromCurve(minData != nullptr ? minData->curve : empty, value.GetScalar());
    else
        min = max;
}

void MinMaxMultiPolyCurves::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxMultiPolyCurves::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

MinMaxCurve::MinMaxCurve(MemLabelId label) : m_Label(label)
{
    Reset(MinMaxCurveState::Constant, 1.0f);
}

// A deep copy: each value frees its curves in its destructor, so shared pointers would be freed
// twice. The flags can be taken as they are because the polynomials are copied along with the
// keys.
MinMaxCurve::MinMaxCurve(const MinMaxCurve& other)
    : m_Label(other.m_Label), m_State(other.m_State), m_Flags(other.m_Flags), m_MinScalar(other.m_MinScalar),
      m_Scalar(other.m_Scalar)
{
    if (other.m_MinCurve != nullptr)
    {
        m_MinCurve = CreateCurve(__FILE__, __LINE__);
        m_MinCurve->curve = other.m_MinCurve->curve;
        m_MinCurve->polynomial = other.m_MinCurve->polynomial;
    }
    if (other.m_MaxCurve != nullptr)
    {
        m_MaxCurve = CreateCurve(__FILE__, __LINE__);
        m_MaxCurve->curve = other.m_MaxCurve->curve;
        m_MaxCurve->polynomial = other.m_MaxCurve->polynomial;
    }
}

MinMaxCurve& MinMaxCurve::operator=(const MinMaxCurve& other)
{
    if (this == &other)
        return *this;
    // The label is not assigned: curves already held here were allocated under the current one and
    // must be freed under it.
    m_State = other.m_State;
    m_Flags = other.m_Flags;
    m_MinScalar = other.m_MinScalar;
    m_Scalar = other.m_Scalar;
    // Curves the source lacks are kept (they stay allocated for the value's life), only unused.
    if (other.m_MinCurve != nullptr)
        EnsureMinCurve() = *other.m_MinCurve;
    if (other.m_MaxCurve != nullptr)
        EnsureMaxCurve() = *other.m_MaxCurve;
    return *this;
}

MinMaxCurve::~MinMaxCurve()
{
    DestroyCurve(m_MinCurve);
    DestroyCurve(m_MaxCurve);
}

// Constructs the data in memory taken under m_Label, so it has to be released through
// DestroyCurve, which uses the same label.
ParticleCurveData* MinMaxCurve::CreateCurve(const char* file, int line)
{
    void* memory = AllocateWithLabel(sizeof(ParticleCurveData), m_Label, alignof(ParticleCurveData), file, line);
    return new (memory) ParticleCurveData(m_Label);
}

// Takes the pointer by reference to null it, so that the Ensure methods see it as missing and can
// allocate again.
void MinMaxCurve::DestroyCurve(ParticleCurveData*& curve)
{
    QUARN_DELETE(curve, m_Label);
    curve = nullptr;
}

// The keys hold 1 or 0, not the constant itself, because evaluation multiplies them by m_Scalar. A
// max curve flattened with scalar 5 gets keys of 1 and reads 1 * 5 = 5. Only the keys change, so
// the polynomial has to be rebuilt afterwards.
void MinMaxCurve::Flatten(ParticleCurveData& data, float constant)
{
    const float v = std::fabs(constant) > kFlatEpsilon ? 1.0f : 0.0f;
    const Keyframe keys[2] = {Keyframe(0.0f, v), Keyframe(1.0f, v)};
    data.curve.Assign(keys, 2);
}

// Flattens only a curve it has just made; an existing one keeps its keys.
ParticleCurveData& MinMaxCurve::EnsureMaxCurve()
{
    if (m_MaxCurve == nullptr)
    {
        m_MaxCurve = CreateCurve(__FILE__, __LINE__);
        Flatten(*m_MaxCurve, m_Scalar);
    }
    return *m_MaxCurve;
}

ParticleCurveData& MinMaxCurve::EnsureMinCurve()
{
    if (m_MinCurve == nullptr)
    {
        m_MinCurve = CreateCurve(__FILE__, __LINE__);
        Flatten(*m_MinCurve, m_MinScalar);
    }
    return *m_MinCurve;
}

// Changes the keys only; the polynomial and its flag stay as they were until something rebuilds
// them.
void MinMaxCurve::FlattenMaxCurve()
{
    Flatten(EnsureMaxCurve(), m_Scalar);
}

void MinMaxCurve::FlattenMinCurve()
{
    Flatten(EnsureMinCurve(), m_MinScalar);
}

// Curves left from an earlier state are flattened, not freed, and those the new state uses then
// become ramps. Reset to Curve with value 3 therefore gives 3 * t, running from 0 to 3.
void MinMaxCurve::Reset(MinMaxCurveState state, float value)
{
    m_State = state;
    m_Flags &= static_cast<uint8_t>(~kPolynomialValidFlag);
    m_MinScalar = m_Scalar = value;
    if (m_MinCurve != nullptr)
        Flatten(*m_MinCurve, m_MinScalar);
    if (m_MaxCurve != nullptr)
        Flatten(*m_MaxCurve, m_Scalar);
    if (state == MinMaxCurveState::Curve || state == MinMaxCurveState::TwoCurves)
    {
        SetRamp(EnsureMaxCurve().curve);
        if (state == MinMaxCurveState::TwoCurves)
            SetRamp(EnsureMinCurve().curve);
    }
    // Comes last because the build reads the state, the scalar and the keys set above.
    SetPolynomialValid(RebuildOptimizedCurves());
}

// In a curve state the rebuild allocates the needed curves again, now flat; only in the constant
// states do the pointers stay null.
void MinMaxCurve::ReleaseCurves()
{
    DestroyCurve(m_MinCurve);
    DestroyCurve(m_MaxCurve);
    SetPolynomialValid(RebuildOptimizedCurves());
}

// Returns whether each curve the state uses has a usable polynomial, and allocates those that are
// missing on the way. Constants have none and give false. In TwoCurves one failing curve sends
// both to key evaluation, as they share one flag.
bool MinMaxCurve::RebuildOptimizedCurves()
{
    if (m_State != MinMaxCurveState::Curve && m_State != MinMaxCurveState::TwoCurves)
        return false;
    ParticleCurveData& maxData = EnsureMaxCurve();
    const bool maxBuilt = maxData.polynomial.BuildFromCurve(maxData.curve, m_Scalar);
    if (m_State != MinMaxCurveState::TwoCurves)
        return maxBuilt;
    // The min curve exists in TwoCurves even when the max curve does not qualify.
    ParticleCurveData& minData = EnsureMinCurve();
    if (!maxBuilt)
        return false;
    // The min curve is scaled by m_Scalar too, in line with EvaluateCurve; m_MinScalar serves the
    // constants and the flattening.
    return minData.polynomial.BuildFromCurve(minData.curve, m_Scalar);
}

void MinMaxCurve::SetPolynomialValid(bool valid)
{
    if (valid)
        m_Flags |= kPolynomialValidFlag;
    else
        m_Flags &= static_cast<uint8_t>(~kPolynomialValidFlag);
}

// The scalars carry over: with no max curve yet, going from Constant 5 to Curve creates flat keys
// of 1 and still evaluates to 5.
void MinMaxCurve::SetState(MinMaxCurveState state)
{
    m_State = state;
    SetPolynomialValid(RebuildOptimizedCurves());
}

// The polynomials have the scalar built in, so without the rebuild Evaluate would go on using the
// old scale.
void MinMaxCurve::SetScalar(float value)
{
    m_Scalar = value;
    SetPolynomialValid(RebuildOptimizedCurves());
}

void MinMaxCurve::SetMinScalar(float value)
{
    m_MinScalar = value;
    SetPolynomialValid(RebuildOptimizedCurves());
}

// The keys are unscaled, so the scalar is applied here, unlike on the polynomial path. A missing
// curve reads as 0.
float MinMaxCurve::EvaluateCurve(const ParticleCurveData* data, float t) const
{
    return data != nullptr ? data->curve.Evaluate(t) * m_Scalar : 0.0f;
}

// The random argument blends from the min end at 0 to the max end at 1: constants 2 and 6 with
// 0.25 give 2 + 0.25 * 4 = 3. States with a single value ignore it.
float MinMaxCurve::Evaluate(float t, float random) const
{
    switch (m_State)
    {
        case MinMaxCurveState::Constant:
            return m_Scalar;
        case MinMaxCurveState::TwoConstants:
            return m_MinScalar + random * (m_Scalar - m_MinScalar);
        case MinMaxCurveState::Curve:
            // A set flag implies that the curve exists, since RebuildOptimizedCurves allocates it
            // before reporting success; hence no null check.
            if (IsPolynomialValid())
                return EvaluatePolynomial(m_MaxCurve->polynomial, t);
            return EvaluateCurve(m_MaxCurve, t);
        case MinMaxCurveState::TwoCurves:
        {
            float lo = 0.0f;
            float hi = 0.0f;
            if (IsPolynomialValid())
            {
                lo = EvaluatePolynomial(m_MinCurve->polynomial, t);
                hi = EvaluatePolynomial(m_MaxCurve->polynomial, t);
            }
            else
            {
                lo = EvaluateCurve(m_MinCurve, t);
                hi = EvaluateCurve(m_MaxCurve, t);
            }
            return lo + random * (hi - lo);
        }
    }
    return m_Scalar;
}

std::pair<float, float> MinMaxCurve::FindMinMaxIntegrated() const
{
    if (m_State == MinMaxCurveState::TwoConstants)
        return {std::min(m_MinScalar, m_Scalar), std::max(m_MinScalar, m_Scalar)};
    // A constant c integrates to c * t, which moves from 0 to c as t goes from 0 to 1: 3 gives (0,
    // 3) and -2 gives (-2, 0).
    if (m_State == MinMaxCurveState::Constant)
        return m_Scalar > 0.0f ? std::pair<float, float>(0.0f, m_Scalar) : std::pair<float, float>(m_Scalar, 0.0f);
    if (IsPolynomialValid())
    {
        MinMaxPolyCurves curves;
        curves.Build(*this);
        curves.Integrate();
        return Merge(curves.min.FindMinMaxIntegrated(), curves.max.FindMinMaxIntegrated());
    }
    MinMaxMultiPolyCurves curves;
    curves.Build(*this);
    curves.Integrate();
    return Merge(curves.min.FindMinMaxIntegrated(), curves.max.FindMinMaxIntegrated());
}

std::pair<float, float> MinMaxCurve::FindMinMaxDoubleIntegrated() const
{
    if (m_State == MinMaxCurveState::TwoConstants)
        return {0.5f * std::min(m_MinScalar, m_Scalar), 0.5f * std::max(m_MinScalar, m_Scalar)};
    // Integrated twice, a constant c becomes c * t * t / 2, so it ends at half its value: 4 gives
    // (0, 2).
    if (m_State == MinMaxCurveState::Constant)
        return m_Scalar > 0.0f ? std::pair<float, float>(0.0f, 0.5f * m_Scalar)
                               : std::pair<float, float>(0.5f * m_Scalar, 0.0f);
    if (IsPolynomialValid())
    {
        MinMaxPolyCurves curves;
        curves.Build(*this);
        curves.DoubleIntegrate();
        return Merge(curves.min.FindMinMaxDoubleIntegrated(), curves.max.FindMinMaxDoubleIntegrated());
    }
    MinMaxMultiPolyCurves curves;
    curves.Build(*this);
    curves.DoubleIntegrate();
    return Merge(curves.min.FindMinMaxDoubleIntegrated(), curves.max.FindMinMaxDoubleIntegrated());
}

// The state is set first, as it decides which script fields are read. Returns whether the
// polynomials can be used, so false for constants is normal and not an error.
bool MinMaxCurve::SetFromScript(const QuarnEngine::ParticleSystem::MinMaxCurve& value)
{
    m_State = MinMaxCurveStateFromStored(static_cast<uint16_t>(value.m_Mode));
    if (m_State == MinMaxCurveState::TwoCurves)
        CopyScriptCurve(EnsureMinCurve().curve, value.m_CurveMin);
    if (m_State == MinMaxCurveState::Curve || m_State == MinMaxCurveState::TwoCurves)
    {
        CopyScriptCurve(EnsureMaxCurve().curve, value.m_CurveMax);
        // m_Scalar has two roles: the multiplier of the curves here, the only or upper constant in
        // the branch below.
        m_Scalar = value.m_CurveMultiplier;
    }
    else
    {
        // Constant leaves m_MinScalar alone, so the earlier lower value is still there if the
        // state later becomes TwoConstants.
        if (m_State != MinMaxCurveState::Constant)
            m_MinScalar = value.m_ConstantMin;
        m_Scalar = value.m_ConstantMax;
    }
    SetPolynomialValid(RebuildOptimizedCurves());
    return IsPolynomialValid();
}

QuarnEngine::ParticleSystem::MinMaxCurve MinMaxCurve::ToScript() const
{
    QuarnEngine::ParticleSystem::MinMaxCurve result{};
    result.m_Mode = static_cast<QuarnEngine::ParticleSystemCurveMode>(m_State);
    switch (m_State)
    {
        case MinMaxCurveState::Constant:
        case MinMaxCurveState::TwoConstants:
            result.m_CurveMultiplier = 1.0f;
            result.m_ConstantMin = m_State == MinMaxCurveState::Constant ? 0.0f : m_MinScalar;
            result.m_ConstantMax = m_Scalar;
            break;
        case MinMaxCurveState::Curve:
        case MinMaxCurveState::TwoCurves:
            result.m_CurveMultiplier = m_Scalar;
            if (m_MaxCurve != nullptr)
                result.m_CurveMax = NewScriptCurve(m_MaxCurve->curve);
            if (m_State == MinMaxCurveState::TwoCurves && m_MinCurve != nullptr)
                result.m_CurveMin = NewScriptCurve(m_MinCurve->curve);
            break;
    }
    return result;
}

// Relies on TwoConstants being the highest state: a larger number becomes Constant instead of
// being cast to a state the switches do not handle.
MinMaxCurveState MinMaxCurveStateFromStored(uint16_t stored)
{
    return stored <= static_cast<uint16_t>(MinMaxCurveState::TwoConstants) ? static_cast<MinMaxCurveState>(stored)
                                                                             : MinMaxCurveState::Constant;
}

// Built on the first call, which C++ makes thread-safe for a local static, and const because all
// callers share it.
const MinMaxCurve& MinMaxCurve::SharedDefault()
{
    static const MinMaxCurve shared(kMemParticles);
    return shared;
}

// Widens the given range by the unscaled values of the curve: segment ends and the turning points
// between them. A curve without keys returns the range unchanged.
std::pair<float, float> CalculateCurveValueRange(std::pair<float, float> range, const AnimationCurve& curve)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return range;
    Widen(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < count; ++i)
    {
        CurveCache cubic;
        curve.BuildSegmentCache(&cubic, i, i + 1, 0.0f);
        const float* c = cubic.coeff;
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        // Turning points lie where the derivative a3 * t^2 + b2 * t + c[2] is zero, with t counted
        // from the segment's start.
        const float a3 = 3.0f * c[0];
        const float b2 = 2.0f * c[1];
        float roots[2];
        int rootCount = 0;
        if (std::fabs(a3) < kRootEpsilon)
        {
            // With almost no cubic term the derivative is a line with one root at most.
            // Coefficients (0, -4, 4, 0) give b2 = -8 and the root -4 / -8 = 0.5, where the value
            // is 1 although both ends of a segment of length 1 are 0.
            if (std::fabs(b2) > kRootEpsilon)
                roots[rootCount++] = -c[2] / b2;
        }
        else
        {
            const float disc = b2 * b2 - 4.0f * a3 * c[2];
            // A negative discriminant means the slope never reaches zero, so the ends already
            // bound the segment.
            if (disc >= 0.0f)
            {
                const float root = std::sqrt(disc);
                roots[rootCount++] = (root - b2) / (2.0f * a3);
                roots[rootCount++] = (-root - b2) / (2.0f * a3);
            }
        }
        // Roots outside the segment belong to the cubic's continuation, which the curve does not
        // follow.
        for (int r = 0; r < rootCount; ++r)
            if (roots[r] >= 0.0f && start + roots[r] < end)
                Widen(range, EvaluateCubic(c, roots[r]));
        Widen(range, EvaluateCubic(c, std::max(end - start, kMinIntervalLength)));
    }
    return range;
}

// Gives a scale and an offset so that v * scale + offset maps min to 0 and max to 1. For (2, 6)
// they are 0.25 and -0.5, so 4 becomes 0.5.
std::pair<float, float> CalculateInverseLerpParams(float min, float max)
{
    const float span = max - min;
    const float scale = std::fabs(static_cast<double>(span)) > kEmptyRange ? 1.0f / span : min;
    return {scale, -min * scale};
}

// The range with the scalar applied, over both curves in TwoCurves.
std::pair<float, float> CurveValueBounds(const MinMaxCurve& curve)
{
    switch (curve.GetState())
    {
    case MinMaxCurveState::Constant:
        return {curve.GetScalar(), curve.GetScalar()};
    case MinMaxCurveState::TwoConstants:
        return {std::min(curve.GetScalar(), curve.GetMinScalar()), std::max(curve.GetScalar(), curve.GetMinScalar())};
    case MinMaxCurveState::Curve:
    case MinMaxCurveState::TwoCurves:
        break;
    }
    // Starts inverted so that the first sample sets both ends. If it is still inverted after the
    // curves, none had a key, and (0, 0) is returned.
    std::pair<float, float> range{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    if (curve.GetMaxCurve() != nullptr)
        range = CalculateCurveValueRange(range, curve.GetMaxCurve()->curve);
    if (curve.GetState() == MinMaxCurveState::TwoCurves && curve.GetMinCurve() != nullptr)
        range = CalculateCurveValueRange(range, curve.GetMinCurve()->curve);
    if (range.first > range.second)
        return {0.0f, 0.0f};
    // A negative scalar swaps the ends: (0, 1) times -2 gives 0 and -2, which the last line puts
    // back in order as (-2, 0).
    const float low = range.first * curve.GetScalar();
    const float high = range.second * curve.GetScalar();
    return {std::min(low, high), std::max(low, high)};
}

// Can be negative, as zero is not mixed in: a Constant of -3 gives -3.
float MaxCurveValue(const MinMaxCurve& curve)
{
    return CurveValueBounds(curve).second;
}
