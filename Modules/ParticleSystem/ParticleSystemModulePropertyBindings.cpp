/*
 * Reads and writes one setting of a live particle system through an integer index and a float. On
 * an access the module's fill function lists the settings as slots, which hold an address, a kind
 * and limits, and the slot at the index is then read or written according to its kind. The
 * position of a slot in that list is its meaning, so the order of the calls in a fill function
 * must match the indices in the module's row table. A table write waits for the jobs, builds the
 * list, stores and clamps the value, and then marks the settings changed. The initial module
 * answers its first three indices from the system itself and passes the rest to the shared table
 * code.
 */
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"

#include "Modules/ParticleSystem/ParticleSystemModulePropertyNames.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace ParticleSystemModulePropertyBindingsCpp
{
// --- where the settings live ---

constexpr float kUnbounded = std::numeric_limits<float>::infinity();
// Upper limit of the two curves in FillUV, kept below 1: a written 1 is stored as 0.9999.
constexpr float kMaxFrame = 0.9999f;
constexpr float kMaxAngle = 90.0f;
constexpr float kMaxArc = 360.0f;
constexpr float kMaxBounce = 2.0f;
constexpr float kMinOctaveScale = 1.0f;
constexpr float kMaxOctaveScale = 4.0f;
// The largest float below 2^31: every integer setting converts from it without overflow.
constexpr float kMaxIntSetting = 2147483520.0f;
constexpr float kBoolThreshold = 0.001f;

// Tells ReadSlot and WriteSlot which type to cast the untyped field pointer to, so a kind must be
// paired with the pointer type its case expects. Nothing checks the pairing at run time.
enum class SlotKind : uint8_t
{
    Enabled,     // a module's flag: the bool rule
    Bool,        // a bool field: the bool rule
    BoolNonZero, // a bool field set by any value other than 0
    Float,       // clamped to [low, high]
    Int,         // truncated toward zero, then clamped to [low, high]
    CurveScalar, // both scalars of the curve then clamped to [low, high]
    CurveMinScalar,
    MinColor, // a channel of the gradient's constant colours
    MaxColor,
};

// Run after a write with the slot's owner (a range, a box thickness, a rate curve).
using AfterWrite = void (*)(void* owner);

} // namespace ParticleSystemModulePropertyBindingsCpp

// One setting's address with its write rule. The pointers lead straight into the system's modules,
// which is why a list of slots is built for a single access and dropped afterwards rather than
// kept.
struct ParticlePropertySlot
{
    ParticleSystemModulePropertyBindingsCpp::SlotKind kind = ParticleSystemModulePropertyBindingsCpp::SlotKind::Float;
    // Points to the module itself for Enabled, to the whole curve or gradient for the curve and
    // colour kinds, and to the plain bool, float or integer otherwise.
    void* field = nullptr;
    // 0 to 3 for r, g, b, a; read for the two colour kinds alone.
    int32_t channel = 0;
    // Both limits are inclusive. Infinite limits mean no clamping, and for a curve they also skip
    // the step that rewrites both scalars.
    float low = -ParticleSystemModulePropertyBindingsCpp::kUnbounded;
    float high = ParticleSystemModulePropertyBindingsCpp::kUnbounded;
    ParticleSystemModulePropertyBindingsCpp::AfterWrite after = nullptr;
    // Handed to the after function. It may be larger than the field: for one component of a range
    // it is the whole range, so the function can correct the neighbours too.
    void* owner = nullptr;
};

// A module's settings in row order; the largest table has 54 rows.
struct ParticlePropertySlotList
{
    using SlotKind = ParticleSystemModulePropertyBindingsCpp::SlotKind;
    using AfterWrite = ParticleSystemModulePropertyBindingsCpp::AfterWrite;
    static constexpr float kUnbounded = ParticleSystemModulePropertyBindingsCpp::kUnbounded;
    // Must stay at or above the longest list a fill function produces, since Add does not grow the
    // array.
    static constexpr int32_t kCapacity = 64;

    ParticlePropertySlot slots[kCapacity];
    int32_t count = 0;

    // Appends a slot with default limits and returns it so the caller can narrow them. With 64
    // slots in use the count stays at 64 and the last slot is overwritten, so nothing is written
    // past the array. The reset before filling keeps a reused slot from inheriting old limits or
    // an old after function.
    ParticlePropertySlot& Add(SlotKind kind, void* field)
    {
        ParticlePropertySlot& slot = slots[count < kCapacity ? count++ : kCapacity - 1];
        slot = ParticlePropertySlot();
        slot.kind = kind;
        slot.field = field;
        return slot;
    }
    // The parameter type converts the derived module to its base before the address becomes
    // untyped; ReadSlot and WriteSlot cast back to that same base type, which the round trip
    // through void* requires.
    void Enabled(ParticleSystemModule& module) { Add(SlotKind::Enabled, &module); }
    void Bool(bool& field) { Add(SlotKind::Bool, &field); }
    void Float(float& field, float low = -kUnbounded, float high = kUnbounded, AfterWrite after = nullptr,
               void* owner = nullptr)
    {
        ParticlePropertySlot& slot = Add(SlotKind::Float, &field);
        slot.low = low;
        slot.high = high;
        slot.after = after;
        slot.owner = owner;
    }
    // The limits are floats because clamping happens before the conversion to integer. The high
    // limit must not exceed kMaxIntSetting, or the conversion could overflow.
    void Int(int32_t& field, float low, float high)
    {
        ParticlePropertySlot& slot = Add(SlotKind::Int, &field);
        slot.low = low;
        slot.high = high;
    }
    // ".scalar" then ".minScalar".
    void Curve(MinMaxCurve& curve, float low = -kUnbounded, float high = kUnbounded, AfterWrite after = nullptr)
    {
        // A curve takes two neighbouring slots with the same limits and the same owner, so a write
        // to either scalar can bring both back into range.
        for (SlotKind kind : {SlotKind::CurveScalar, SlotKind::CurveMinScalar})
        {
            ParticlePropertySlot& slot = Add(kind, &curve);
            slot.low = low;
            slot.high = high;
            slot.after = after;
            slot.owner = &curve;
        }
    }
    // "minColor" r g b a, then "maxColor" r g b a.
    void Gradient(MinMaxGradient& gradient)
    {
        // A gradient takes eight neighbouring slots. Counted from its first one, offset 2 is the
        // blue of the minimum colour and offset 5 the green of the maximum colour.
        for (SlotKind kind : {SlotKind::MinColor, SlotKind::MaxColor})
            for (int32_t channel = 0; channel < 4; ++channel)
                Add(kind, &gradient).channel = channel;
    }
    // ".x" and ".y", both components clamped after either is written.
    void Range(Vector2f& range, AfterWrite after)
    {
        // The component slots have open limits; the clamping is left to the after function, which
        // receives the whole range.
        Float(range.x, -kUnbounded, kUnbounded, after, &range);
        Float(range.y, -kUnbounded, kUnbounded, after, &range);
    }
    // ".value", ".spread", ".speed.scalar", ".speed.minScalar".
    void MultiMode(MultiModeParameter& parameter, float valueLow, float valueHigh)
    {
        // Takes four slots in total. The limits passed in apply to the value alone: the spread
        // stays within 0 to 1 and the speed curve is unlimited.
        Float(parameter.value, valueLow, valueHigh);
        Float(parameter.spread, 0.0f, 1.0f);
        Curve(parameter.speed);
    }
    // Takes three slots. The limits act on the written component, while the after function, if
    // given, sees the whole vector.
    void Vector(Vector3f& vector, float low = -kUnbounded, float high = kUnbounded, AfterWrite after = nullptr)
    {
        Float(vector.x, low, high, after, &vector);
        Float(vector.y, low, high, after, &vector);
        Float(vector.z, low, high, after, &vector);
    }
};

namespace ParticleSystemModulePropertyBindingsCpp
{
// Returns a reference into the caller's colour, so it serves for reading and for assigning. An
// index other than 0, 1 or 2 selects alpha.
float& Channel(ColorRGBAf& color, int32_t channel)
{
    switch (channel)
    {
    case 0:
        return color.r;
    case 1:
        return color.g;
    case 2:
        return color.b;
    default:
        return color.a;
    }
}

// A value counts as true once it is further than 0.001 from zero on either side: 0.0005 gives
// false, -1 gives true. NaN fails both comparisons and gives false.
bool BoolRule(float value)
{
    return value > kBoolThreshold || value < -kBoolThreshold;
}

// Corrects both ends whichever one was written: (-2, 5) becomes (0, 5). The order of the two ends
// is not enforced, so (5, 1) stays as it is.
void ClampRangeNonNegative(void* owner)
{
    Vector2f& range = *static_cast<Vector2f*>(owner);
    range.x = std::max(range.x, 0.0f);
    range.y = std::max(range.y, 0.0f);
}

// The box slots carry no limits of their own, so this is where a written thickness gets its range.
// Writing 1.5 to y of (0.2, 0.3, 0.4) leaves (0.2, 1, 0.4).
void ClampBoxThickness(void* owner)
{
    Vector3f& box = *static_cast<Vector3f*>(owner);
    box = Vector3f(std::clamp(box.x, 0.0f, 1.0f), std::clamp(box.y, 0.0f, 1.0f), std::clamp(box.z, 0.0f, 1.0f));
}

// The owner is the curve itself, as Curve sets it. The emission rate slots have open limits, so
// WriteSlot skips its own curve clamp and the range comes from the shared rate function called
// here.
void ClampRateCurve(void* owner)
{
    ClampEmissionRateCurve(*static_cast<MinMaxCurve*>(owner));
}

// Returns the stored value without clamping it. Flags come back as exactly 1 or 0, so a flag
// written as 0.5 reads back as 1.
float ReadSlot(const ParticlePropertySlot& slot)
{
    switch (slot.kind)
    {
    case SlotKind::Enabled:
        return static_cast<const ParticleSystemModule*>(slot.field)->GetEnabled() ? 1.0f : 0.0f;
    case SlotKind::Bool:
    case SlotKind::BoolNonZero:
        return *static_cast<const bool*>(slot.field) ? 1.0f : 0.0f;
    case SlotKind::Float:
        return *static_cast<const float*>(slot.field);
    // A float holds integers exactly up to 16777216; a larger setting may read back rounded.
    case SlotKind::Int:
        return static_cast<float>(*static_cast<const int32_t*>(slot.field));
    case SlotKind::CurveScalar:
        return static_cast<const MinMaxCurve*>(slot.field)->GetScalar();
    case SlotKind::CurveMinScalar:
        return static_cast<const MinMaxCurve*>(slot.field)->GetMinScalar();
    case SlotKind::MinColor:
    {
        // The colour is held in a local variable because Channel needs a modifiable reference.
        ColorRGBAf color = static_cast<const MinMaxGradient*>(slot.field)->GetMinColor();
        return Channel(color, slot.channel);
    }
    case SlotKind::MaxColor:
    {
        ColorRGBAf color = static_cast<const MinMaxGradient*>(slot.field)->GetMaxColor();
        return Channel(color, slot.channel);
    }
    }
    // Reached only if the kind is no named enumerator, since the cases above all return.
    return 0.0f;
}

// NaN passes through a float clamp as it does through the settings' own clamps.
float Clamp(float value, float low, float high)
{
    // Both comparisons are false for NaN, so the value itself is returned. With infinite limits
    // the result equals the input.
    return value < low ? low : (value > high ? high : value);
}

// Converts the value by the slot's kind, stores it through the slot's pointer and then runs the
// after function. The slot itself stays unchanged, which is why it can be const.
void WriteSlot(const ParticlePropertySlot& slot, float value)
{
    switch (slot.kind)
    {
    case SlotKind::Enabled:
        static_cast<ParticleSystemModule*>(slot.field)->SetEnabled(BoolRule(value));
        break;
    case SlotKind::Bool:
        *static_cast<bool*>(slot.field) = BoolRule(value);
        break;
    // Differs from the bool rule near zero: 0.0005 sets the flag here but would clear it under the
    // threshold. NaN is not equal to 0, so it sets the flag as well.
    case SlotKind::BoolNonZero:
        *static_cast<bool*>(slot.field) = value != 0.0f;
        break;
    case SlotKind::Float:
        *static_cast<float*>(slot.field) = Clamp(value, slot.low, slot.high);
        break;
    // Truncation comes first, so 2.9 becomes 2. The clamp runs while the value is still a float
    // and so keeps the conversion in range: with the largest limit, 1e12 or positive infinity ends
    // as 2147483520.
    case SlotKind::Int:
        // A value that is no number has no integer: the setting keeps its value.
        if (!std::isnan(value))
            *static_cast<int32_t*>(slot.field) = static_cast<int32_t>(Clamp(std::trunc(value), slot.low, slot.high));
        break;
    case SlotKind::CurveScalar:
    case SlotKind::CurveMinScalar:
    {
        MinMaxCurve& curve = *static_cast<MinMaxCurve*>(slot.field);
        if (slot.kind == SlotKind::CurveScalar)
            curve.SetScalar(value);
        else
            curve.SetMinScalar(value);
        // If either limit is finite, both scalars are clamped, not just the written one. With
        // limits 0 and 1, writing 1.5 to the scalar beside a minimum scalar of -0.2 leaves 1 and
        // 0. Without limits the other scalar is left untouched.
        if (slot.low != -kUnbounded || slot.high != kUnbounded)
        {
            curve.SetScalar(Clamp(curve.GetScalar(), slot.low, slot.high));
            curve.SetMinScalar(Clamp(curve.GetMinScalar(), slot.low, slot.high));
        }
        break;
    }
    case SlotKind::MinColor:
    case SlotKind::MaxColor:
    {
        MinMaxGradient& gradient = *static_cast<MinMaxGradient*>(slot.field);
        const bool isMin = slot.kind == SlotKind::MinColor;
        // Fetches the whole colour, replaces one channel and sets the colour back, so the other
        // three channels keep their values. No limit applies to a channel: a value above 1 is
        // passed on as written.
        ColorRGBAf color = isMin ? gradient.GetMinColor() : gradient.GetMaxColor();
        Channel(color, slot.channel) = value;
        if (isMin)
            gradient.SetMinColor(color);
        else
            gradient.SetMaxColor(color);
        break;
    }
    }
    // Must come after the store, since the after functions correct what is already in the owner.
    // It runs for whatever kind of slot carries one.
    if (slot.after != nullptr)
        slot.after(slot.owner);
}

// --- each module's settings in row order ---

void FillClampVelocity(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    // The positions follow from the calls: the flag is 0, the x, y, z and magnitude curves take 1
    // to 8, dampen is 9 and drag takes 10 and 11. Inserting a setting in the middle shifts the
    // later ones, so the row table has to change with it.
    ClampVelocityModule& module = modules.clampVelocityModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.x, &module.y, &module.z, &module.magnitude})
        slots.Curve(*curve, 0.0f);
    slots.Float(module.dampen, 0.0f, 1.0f);
    slots.Curve(module.drag, 0.0f, kMaxCurveMagnitude);
}

void FillCollision(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    CollisionModule& module = modules.collisionModule;
    slots.Enabled(module);
    slots.Curve(module.dampen, 0.0f, 1.0f);
    slots.Curve(module.bounce, 0.0f, kMaxBounce);
    slots.Curve(module.energyLossOnCollision, 0.0f, 1.0f);
    // The two kill speeds are clamped separately and not against each other, so the minimum may be
    // stored above the maximum.
    slots.Float(module.minKillSpeed, 0.0f);
    slots.Float(module.maxKillSpeed, 0.0f);
    slots.Bool(module.collidesWithDynamic);
    slots.Float(module.radiusScale, kMinPositiveSetting);
    slots.Float(module.colliderForce, 0.0f);
}

// The flag is 0, the gradient takes 1 to 8 and the speed range 9 and 10.
void FillColorBySpeed(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    ColorBySpeedModule& module = modules.colorBySpeedModule;
    slots.Enabled(module);
    slots.Gradient(module.gradient);
    slots.Range(module.range, &ClampRangeNonNegative);
}

void FillColor(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    slots.Enabled(modules.colorModule);
    slots.Gradient(modules.colorModule.gradient);
}

void FillCustomData(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    CustomDataModule& module = modules.customDataModule;
    slots.Enabled(module);
    // The curves of all streams come before the first gradient. The sizes of both containers
    // decide the positions, so adding a stream or a component moves everything behind it.
    for (auto& stream : module.vector)
        for (MinMaxCurve& curve : stream)
            slots.Curve(curve);
    for (MinMaxGradient& gradient : module.color)
        slots.Gradient(gradient);
}

void FillExternalForces(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    slots.Enabled(modules.externalForcesModule);
    slots.Curve(modules.externalForcesModule.multiplierCurve, 0.0f);
}

void FillEmission(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    EmissionModule& module = modules.emissionModule;
    ParticleSystemEmissionData& data = module.GetData();
    slots.Enabled(module);
    slots.Curve(data.rateOverTime, -kUnbounded, kUnbounded, &ClampRateCurve);
    slots.Curve(data.rateOverDistance, -kUnbounded, kUnbounded, &ClampRateCurve);
    // Bursts are listed field by field, not burst by burst. With n bursts the count curves start
    // at 5, the times at 5 + 2n, the cycle counts at 5 + 3n, the intervals at 5 + 4n, the
    // probabilities at 5 + 5n, and the burst count is at 5 + 6n. Merging these loops into one
    // would reorder the slots and send values to the wrong settings. The loops run over the whole
    // container and do not look at the burst count.
    for (ParticleSystemEmissionBurst& burst : data.bursts)
        slots.Curve(burst.countCurve, 0.0f);
    for (ParticleSystemEmissionBurst& burst : data.bursts)
        slots.Float(burst.time, 0.0f);
    for (ParticleSystemEmissionBurst& burst : data.bursts)
        slots.Int(burst.cycleCount, 0.0f, kMaxIntSetting);
    for (ParticleSystemEmissionBurst& burst : data.bursts)
        slots.Float(burst.repeatInterval, ParticleSystemEmissionBurst::kMinRepeatInterval);
    for (ParticleSystemEmissionBurst& burst : data.bursts)
        slots.Float(burst.probability, 0.0f, 1.0f);
    slots.Int(data.burstCount, 0.0f, static_cast<float>(ParticleSystemEmissionData::kMaxBursts));
}

void FillForce(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    ForceModule& module = modules.forceModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.x, &module.y, &module.z})
        slots.Curve(*curve);
    slots.Bool(module.randomizePerFrame);
}

void FillInheritVelocity(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    slots.Enabled(modules.inheritVelocityModule);
    slots.Curve(modules.inheritVelocityModule.curve, -kMaxCurveMagnitude, kMaxCurveMagnitude);
}

// The initial module's rows after the three main settings.
void FillInitial(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    // There is no enabled flag here, so slot 0 is the scalar of the start lifetime. The table
    // subtracts 3 from the index: index 5 lands on slot 2, the scalar of the start speed.
    InitialModule& module = modules.initialModule;
    slots.Curve(module.startLifetime, kMinPositiveSetting);
    slots.Curve(module.startSpeed, -kMaxCurveMagnitude, kMaxCurveMagnitude);
    for (MinMaxCurve* curve : {&module.startSize, &module.startSizeY, &module.startSizeZ})
        slots.Curve(*curve, 0.0f, kMaxCurveMagnitude);
    // The rotation without an axis suffix comes last, whereas the size without one comes first in
    // the loop above. The order of each list fixes its indices.
    for (MinMaxCurve* curve : {&module.startRotationX, &module.startRotationY, &module.startRotation})
        slots.Curve(*curve, -kMaxCurveAngle, kMaxCurveAngle);
    slots.Gradient(module.startColor);
    slots.Float(module.randomizeRotationDirection, 0.0f, 1.0f);
    slots.Curve(module.gravityModifier, -kMaxCurveMagnitude, kMaxCurveMagnitude);
}

void FillLights(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    LightsModule& module = modules.lightsModule;
    slots.Enabled(module);
    slots.Float(module.ratio, 0.0f, 1.0f);
    // These four are flags at positions 2 to 5; the flags for range and intensity are separate
    // settings from the curves of similar name below.
    for (bool* flag : {&module.randomDistribution, &module.color, &module.range, &module.intensity})
        slots.Bool(*flag);
    slots.Curve(module.rangeCurve, 0.0f);
    slots.Curve(module.intensityCurve, 0.0f);
}

void FillNoise(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    NoiseModule& module = modules.noiseModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.strength, &module.strengthY, &module.strengthZ})
        slots.Curve(*curve, -kMaxCurveMagnitude, kMaxCurveMagnitude);
    slots.Float(module.frequency, kMinPositiveSetting, kMaxCurveMagnitude);
    // Added directly because the list has no helper for this kind; it is the one setting here that
    // uses the non-zero rule.
    slots.Add(ParticlePropertySlotList::SlotKind::BoolNonZero, &module.damping);
    slots.Float(module.octaveMultiplier, 0.0f, 1.0f);
    slots.Float(module.octaveScale, kMinOctaveScale, kMaxOctaveScale);
    for (MinMaxCurve* curve : {&module.scrollSpeed, &module.remap, &module.remapY, &module.remapZ})
        slots.Curve(*curve, -kMaxCurveMagnitude, kMaxCurveMagnitude);
    for (MinMaxCurve* curve : {&module.positionAmount, &module.rotationAmount, &module.sizeAmount})
        slots.Curve(*curve);
}

void FillRotationBySpeed(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    RotationBySpeedModule& module = modules.rotationBySpeedModule;
    slots.Enabled(module);
    // The member named curve is listed last here and in FillRotation, but first in the two size
    // modules. Making them uniform would swap settings under existing indices.
    for (MinMaxCurve* curve : {&module.x, &module.y, &module.curve})
        slots.Curve(*curve);
    slots.Range(module.range, &ClampRangeNonNegative);
}

void FillRotation(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    RotationModule& module = modules.rotationModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.x, &module.y, &module.curve})
        slots.Curve(*curve);
}

void FillShape(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    // The longest fixed list here mixes helpers that add one, three and four slots. The radius
    // takes 1 to 4, the box thickness 8 to 10, the arc 11 to 14, the mesh spawn 17 to 20, and
    // position, rotation and scale 27 to 35.
    ShapeModule& module = modules.shapeModule;
    slots.Enabled(module);
    slots.MultiMode(module.radius, kMinPositiveSetting, kUnbounded);
    slots.Float(module.radiusThickness, 0.0f, 1.0f);
    slots.Float(module.angle, 0.0f, kMaxAngle);
    slots.Float(module.length, 0.0f);
    // Open limits with an after function, so that a write to one side brings all three sides into
    // 0 to 1.
    slots.Vector(module.boxThickness, -kUnbounded, kUnbounded, &ClampBoxThickness);
    slots.MultiMode(module.arc, 0.0f, kMaxArc);
    slots.Int(module.m_MeshMaterialIndex, 0.0f, kMaxIntSetting);
    slots.Float(module.m_MeshNormalOffset);
    slots.MultiMode(module.m_MeshSpawn, -kUnbounded, kUnbounded);
    slots.Bool(module.alignToDirection);
    slots.Float(module.randomDirectionAmount, 0.0f, 1.0f);
    slots.Float(module.sphericalDirectionAmount, 0.0f, 1.0f);
    slots.Float(module.randomPositionAmount, 0.0f);
    slots.Bool(module.m_UseMeshMaterialIndex);
    slots.Bool(module.m_UseMeshColors);
    slots.Vector(module.m_Position);
    slots.Vector(module.m_Rotation);
    slots.Vector(module.m_Scale);
    slots.Float(module.m_TextureClipThreshold, 0.0f, 1.0f);
}

void FillSizeBySpeed(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    SizeBySpeedModule& module = modules.sizeBySpeedModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.curve, &module.y, &module.z})
        slots.Curve(*curve);
    slots.Range(module.range, &ClampRangeNonNegative);
}

void FillSize(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    SizeModule& module = modules.sizeModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.curve, &module.y, &module.z})
        slots.Curve(*curve);
}

void FillTrail(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    // The two gradients are apart: the colour over lifetime takes 9 to 16 and the colour over the
    // trail 19 to 26, with the width curve at 17 and 18 between them.
    TrailModule& module = modules.trailModule;
    slots.Enabled(module);
    slots.Float(module.ratio, 0.0f, 1.0f);
    slots.Curve(module.lifetime, 0.0f, 1.0f);
    slots.Float(module.minVertexDistance, 0.0f);
    for (bool* flag : {&module.dieWithParticles, &module.sizeAffectsWidth, &module.sizeAffectsLifetime,
                       &module.inheritParticleColor})
        slots.Bool(*flag);
    slots.Gradient(module.colorOverLifetime);
    slots.Curve(module.widthOverTrail, 0.0f);
    slots.Gradient(module.colorOverTrail);
    slots.Float(module.shadowBias, 0.0f);
}

void FillTrigger(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    slots.Enabled(modules.triggerModule);
    slots.Float(modules.triggerModule.radiusScale, kMinPositiveSetting);
}

void FillUV(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    UVModule& module = modules.uVModule;
    slots.Enabled(module);
    slots.Curve(module.frameOverTime, 0.0f, kMaxFrame);
    slots.Curve(module.startFrame, 0.0f, kMaxFrame);
    // The lower limit is a positive constant, so writing 0 or a negative rate stores that constant
    // instead.
    slots.Float(module.fps, kMinPositiveSetting, kMaxCurveMagnitude);
    slots.Range(module.speedRange, &ClampRangeNonNegative);
}

void FillVelocity(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    VelocityModule& module = modules.velocityModule;
    slots.Enabled(module);
    // Eleven curves without limits fill positions 1 to 22; the scalar of curve number k, counted
    // from 0, is at 1 + 2k, which puts the speed modifier at 21.
    for (MinMaxCurve* curve : {&module.x, &module.y, &module.z, &module.orbitalX, &module.orbitalY, &module.orbitalZ,
                               &module.orbitalOffsetX, &module.orbitalOffsetY, &module.orbitalOffsetZ, &module.radial,
                               &module.speedModifier})
        slots.Curve(*curve);
}
} // namespace ParticleSystemModulePropertyBindingsCpp

// A value other than Bool yields "float". The results are string literals, so an entry can hold
// the pointer for the life of the program.
const char* GetParticlePropertyValueTypeName(ParticlePropertyValueType type)
{
    return type == ParticlePropertyValueType::Bool ? "bool" : "float";
}

// Keeps the pointer to the rows without copying them, so the row array must outlive this object.
ParticleModulePropertyTable::ParticleModulePropertyTable(const ParticlePropertyRow* rows, size_t rowCount,
                                                         ParticlePropertySlotFill fill, bool waitsForGeometryJobs,
                                                         int32_t firstModuleIndex)
    : m_Rows(rows), m_RowCount(rowCount), m_Fill(fill), m_WaitsForGeometryJobs(waitsForGeometryJobs),
      m_FirstModuleIndex(firstModuleIndex)
{
}

// The entries store a pointer to this object, so it must live as long as the table is used.
// Duplicate names or hashes are not looked for.
void ParticleModulePropertyTable::Register(dynamic_array<ParticlePropertyEntry>& table) const
{
    for (size_t i = 0; i < m_RowCount; ++i)
    {
        const ParticlePropertyRow& row = m_Rows[i];
        ParticlePropertyEntry entry;
        // The hash covers the characters without the terminating zero; a lookup must hash its name
        // the same way to find the entry.
        entry.hash = ComputeCRC32(row.name, std::strlen(row.name));
        entry.module = this;
        entry.valueType = GetParticlePropertyValueTypeName(row.valueType);
        entry.index = row.index;
        table.push_back(entry);
    }
}

float ParticleModulePropertyTable::GetValue(ParticleSystem& system, int32_t index) const
{
    // An index below the first module index is refused here even where the subclass has a row for
    // it. Testing the lower bound first also keeps a negative index away from the unsigned
    // comparison.
    if (index < m_FirstModuleIndex || static_cast<size_t>(index) >= m_RowCount)
        return 0.0f;
    ParticlePropertySlotList slots;
    m_Fill(system.GetModules(), slots);
    const int32_t position = index - m_FirstModuleIndex;
    // The second bound covers a fill function that lists fewer settings than the table has rows;
    // such an index reads 0.
    return position < slots.count ? ParticleSystemModulePropertyBindingsCpp::ReadSlot(slots.slots[position]) : 0.0f;
}

void ParticleModulePropertyTable::SetValue(ParticleSystem& system, int32_t index, float value) const
{
    if (index < m_FirstModuleIndex || static_cast<size_t>(index) >= m_RowCount)
        return;
    // Comes after the index check, so a refused index causes no wait, and before the modules are
    // touched, so the write cannot overlap the jobs waited for.
    system.SyncJobs(m_WaitsForGeometryJobs);
    ParticlePropertySlotList slots;
    m_Fill(system.GetModules(), slots);
    const int32_t position = index - m_FirstModuleIndex;
    if (position >= slots.count)
        return;
    ParticleSystemModulePropertyBindingsCpp::WriteSlot(slots.slots[position], value);
    // Reached for a listed slot even if the stored value did not change, for example after NaN was
    // written to an integer setting.
    system.MarkSettingsChanged();
}

// Builds a full list just to count it, without waiting for jobs. The result cannot exceed the
// list's capacity of 64.
size_t ParticleModulePropertyTable::CountSlots(ParticleSystem& system) const
{
    ParticlePropertySlotList slots;
    m_Fill(system.GetModules(), slots);
    return static_cast<size_t>(slots.count);
}

// Joins three things by name: for Force it defines the ForceModulePropertyBindings constructor
// from kForceRows and FillForce. A missing piece stops the build. The first module index keeps its
// default of 0.
#define QUARN_PARTICLE_PROPERTY_TABLE(Name, waitsForGeometryJobs)                                                     \
    Name##ModulePropertyBindings::Name##ModulePropertyBindings()                                                       \
        : ParticleModulePropertyTable(ParticleSystemModulePropertyBindingsCpp::k##Name##Rows,                          \
                                      std::size(ParticleSystemModulePropertyBindingsCpp::k##Name##Rows),               \
                                      &ParticleSystemModulePropertyBindingsCpp::Fill##Name, waitsForGeometryJobs)      \
    {                                                                                                                  \
    }
// The initial module is absent from this list because its slots start at index 3 and it overrides
// both accessors.
QUARN_PARTICLE_PROPERTY_TABLE(ClampVelocity, false)
QUARN_PARTICLE_PROPERTY_TABLE(Collision, false)
QUARN_PARTICLE_PROPERTY_TABLE(ColorBySpeed, true)
QUARN_PARTICLE_PROPERTY_TABLE(Color, true)
QUARN_PARTICLE_PROPERTY_TABLE(CustomData, false)
QUARN_PARTICLE_PROPERTY_TABLE(ExternalForces, false)
QUARN_PARTICLE_PROPERTY_TABLE(Emission, false)
QUARN_PARTICLE_PROPERTY_TABLE(Force, false)
QUARN_PARTICLE_PROPERTY_TABLE(InheritVelocity, false)
QUARN_PARTICLE_PROPERTY_TABLE(Lights, false)
QUARN_PARTICLE_PROPERTY_TABLE(Noise, false)
QUARN_PARTICLE_PROPERTY_TABLE(RotationBySpeed, false)
QUARN_PARTICLE_PROPERTY_TABLE(Rotation, false)
QUARN_PARTICLE_PROPERTY_TABLE(Shape, false)
QUARN_PARTICLE_PROPERTY_TABLE(SizeBySpeed, false)
QUARN_PARTICLE_PROPERTY_TABLE(Size, false)
QUARN_PARTICLE_PROPERTY_TABLE(Trail, true)
QUARN_PARTICLE_PROPERTY_TABLE(Trigger, false)
QUARN_PARTICLE_PROPERTY_TABLE(UV, true)
QUARN_PARTICLE_PROPERTY_TABLE(Velocity, false)
#undef QUARN_PARTICLE_PROPERTY_TABLE

namespace ParticleSystemModulePropertyBindingsCpp
{
// Indices served by the system itself, not by FillInitial.
enum class MainSetting : int32_t
{
    Looping = 0,
    SimulationSpeed = 1,
    StartDelay = 2,
    // Doubles as the index of the first row that FillInitial serves. A new main setting has to
    // raise it, which moves the later rows up by one.
    Count = 3,
};
} // namespace ParticleSystemModulePropertyBindingsCpp

InitialModulePropertyBindings::InitialModulePropertyBindings()
    : ParticleModulePropertyTable(ParticleSystemModulePropertyBindingsCpp::kInitialRows,
                                  std::size(ParticleSystemModulePropertyBindingsCpp::kInitialRows),
                                  &ParticleSystemModulePropertyBindingsCpp::FillInitial, false,
                                  static_cast<int32_t>(ParticleSystemModulePropertyBindingsCpp::MainSetting::Count))
{
}

// The enum has a fixed underlying type, so casting an arbitrary index is well defined. Negative
// indices and those from 3 upward go to the table, which returns 0 for the ones it does not know.
// The start delay reads the curve's scalar alone.
float InitialModulePropertyBindings::GetValue(ParticleSystem& system, int32_t index) const
{
    using ParticleSystemModulePropertyBindingsCpp::MainSetting;
    switch (static_cast<MainSetting>(index))
    {
    case MainSetting::Looping:
        return system.GetSettings().looping ? 1.0f : 0.0f;
    case MainSetting::SimulationSpeed:
        return system.GetSettings().simulationSpeed;
    case MainSetting::StartDelay:
        return system.GetSettings().startDelay.GetScalar();
    default:
        return ParticleModulePropertyTable::GetValue(system, index);
    }
}

void InitialModulePropertyBindings::SetValue(ParticleSystem& system, int32_t index, float value) const
{
    using namespace ParticleSystemModulePropertyBindingsCpp;
    // Sends negative indices to the table as well, which refuses them without waiting for jobs.
    // Past this point the index is 0, 1 or 2.
    if (index < 0 || index >= static_cast<int32_t>(MainSetting::Count))
    {
        ParticleModulePropertyTable::SetValue(system, index, value);
        return;
    }
    // Needed here because this path does not go through the table's SetValue, which does its own
    // waiting.
    system.SyncJobs(false);
    switch (static_cast<MainSetting>(index))
    {
    case MainSetting::Looping:
        system.EditSettings().looping = BoolRule(value);
        break;
    case MainSetting::SimulationSpeed:
        system.SetSimulationSpeed(value);
        break;
    // Only the start delay can arrive here, as the range check above has removed the other
    // indices.
    default:
        system.SetStartDelayMultiplier(value);
        break;
    }
    system.MarkSettingsChanged();
}
