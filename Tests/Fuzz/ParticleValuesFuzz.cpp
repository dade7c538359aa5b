// The particle values' stored forms (MinMaxCurve, MinMaxGradient, the emission data) inside components and assets from
// the data files: read through the converting reader from a stored type tree and data that both come
// from outside, then through the streamed reader on the same bytes. Checks that nothing crashes,
// hangs or reads outside the data, that a read value keeps its invariants (a known mode, the curves
// or gradients the mode uses, polynomialValid equal to a rebuild), and that it writes again.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h; the first byte after the data picks the value (bit 0:
// gradient, else bit 1: emission data, else curve).
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Modules/ParticleSystem/ParticleSystemEmission.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace ParticleValuesFuzz
{
// The fuzzer enters this process once per input, so the static flag keeps startup and the
// conversion setup to the first call. The seed writer's main goes through it too, before it makes
// any value.
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

// One value as the stored-object helpers take it, its root field "Base".
// The emission module's stored form around its data (the "enabled" flag is the module base's).
struct EmissionValue
{
    // Holder builds its value from a memory label, so this wrapper needs the same one-argument
    // constructor as the curve and the gradient.
    explicit EmissionValue(MemLabelId label) : data(label) {}
    ParticleSystemEmissionData data;

    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version is set before any field goes through. The data's own Transfer is then called
        // directly, so its fields become direct children of this type rather than of a nested one.
        transfer.SetVersion(4);
        data.Transfer(transfer);
    }
};

// The four named entry points all forward to TransferAny, so reading, writing and describing use
// one field name and cannot drift apart.
template <class Value> struct Holder
{
    Value value{kMemTest};

    MemLabelId GetMemoryLabel() const { return kMemTest; }
    template <class TransferFunction> void TransferAny(TransferFunction& transfer) { transfer.Transfer(value, "Base"); }
    void TransferSafeRead(SafeBinaryRead& transfer) { TransferAny(transfer); }
    void TransferRead(StreamedBinaryRead& transfer) { TransferAny(transfer); }
    void TransferWrite(StreamedBinaryWrite& transfer) { TransferAny(transfer); }
    void TransferTypeTree(GenerateTypeTree& transfer) { TransferAny(transfer); }
};

// Each mode demands only the curves it uses: Curve needs the maximum, TwoCurves needs both, and
// the constant modes pass with neither. Each condition reads as "not this mode, or the curve
// exists".
void CheckValue(MinMaxCurve& curve)
{
    const MinMaxCurveState state = curve.GetState();
    FUZZ_CHECK(state <= MinMaxCurveState::TwoConstants);
    const bool curveMode = state == MinMaxCurveState::Curve || state == MinMaxCurveState::TwoCurves;
    FUZZ_CHECK(!curveMode || curve.GetMaxCurve() != nullptr);
    FUZZ_CHECK(state != MinMaxCurveState::TwoCurves || curve.GetMinCurve() != nullptr);
    // The flag a read leaves must equal what a rebuild of the same curves reports. Code that edits
    // a curve has to renew the flag itself, as the four-key seed does.
    FUZZ_CHECK(curve.IsPolynomialValid() == curve.RebuildOptimizedCurves());
    // The results of these three calls are dropped. They run over whatever keys came from the
    // input, so that a bad access or an endless loop shows up here.
    curve.Evaluate(0.5f, 0.5f);
    curve.FindMinMaxIntegrated();
    curve.FindMinMaxDoubleIntegrated();
}

// RandomColor counts as a gradient mode but needs only the maximum gradient; TwoGradients needs
// both.
void CheckValue(MinMaxGradient& gradient)
{
    const MinMaxGradientState state = gradient.GetMode();
    FUZZ_CHECK(state <= MinMaxGradientState::RandomColor);
    const bool gradientMode = state == MinMaxGradientState::Gradient || state == MinMaxGradientState::TwoGradients ||
                              state == MinMaxGradientState::RandomColor;
    FUZZ_CHECK(!gradientMode || gradient.GetMaxGradient() != nullptr);
    FUZZ_CHECK(state != MinMaxGradientState::TwoGradients || gradient.GetMinGradient() != nullptr);
    // Either pointer may be null in the colour modes. A gradient that does exist must hold 2 to 8
    // keys of each kind, whatever the mode.
    for (const ::Gradient* g : {gradient.GetMaxGradient(), gradient.GetMinGradient()})
        if (g != nullptr)
            FUZZ_CHECK(g->m_NumColorKeys >= 2 && g->m_NumColorKeys <= 8 && g->m_NumAlphaKeys >= 2 &&
                       g->m_NumAlphaKeys <= 8);
    gradient.Evaluate(0.5f, 0.5f);
    OptimizedGradient first;
    OptimizedGradient second;
    gradient.BuildPrecomputed(&first, &second);
}

void CheckValue(EmissionValue& emission)
{
    ParticleSystemEmissionData& data = emission.data;
    // This comes before the loop below, which uses burstCount as its bound for indexing bursts.
    FUZZ_CHECK(data.burstCount >= 0 && data.burstCount <= ParticleSystemEmissionData::kMaxBursts);
    CheckValue(data.rateOverTime);
    CheckValue(data.rateOverDistance);
    // The negated form rejects values below 0 or above 10,000,000 but lets a NaN through, since
    // every ordered comparison with NaN is false. The burst checks below behave the same way.
    FUZZ_CHECK(!(data.rateOverTime.GetScalar() < 0.0f) && !(data.rateOverTime.GetScalar() > 10000000.0f));
    for (int i = 0; i < data.burstCount; ++i)
    {
        const ParticleSystemEmissionBurst& burst = data.bursts[i];
        FUZZ_CHECK(!(burst.repeatInterval < ParticleSystemEmissionBurst::kMinRepeatInterval));
        // Zero is a legal count, and the burst seed stores one.
        FUZZ_CHECK(burst.cycleCount >= 0);
        FUZZ_CHECK(!(burst.probability < 0.0f) && !(burst.probability > 1.0f));
    }
    // Both emission calls get these same objects, so the second starts from anything the first
    // left in them.
    ParticleSystemEmissionState state;
    uint32_t rate = 0;
    data.EmitOverTime(state, rate, 0.0f, 0.5f, 5.0f);
    data.EmitOverTime(state, rate, 4.9f, 0.1f, 5.0f);
    // Running this last means the range checks above judge the value as the read left it, before
    // this call can change it.
    data.CheckConsistency(5.0f);
}

template <class Value> void ReadBoth(const StoredObjectFuzz::StoredInput& input)
{
    using namespace StoredObjectFuzz;
    Holder<Value> safe;
    SafeReadInto(safe, input);
    CheckValue(safe.value);
    // A second, fresh holder keeps anything the converting read set from hiding what the streamed
    // read leaves unset.
    Holder<Value> streamed;
    StreamedReadInto(streamed, input);
    CheckValue(streamed.value);
    // The bytes are not compared with the input; completing the write is the test. The buffer is
    // declared before the sink and writer that lead to it, so it is destroyed after them.
    dynamic_array<uint8_t> again(kMemTest);
    StreamedBinaryWrite write(0);
    MemoryCacheWriter sink(again);
    write.GetCachedWriter().InitWrite(sink);
    streamed.TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
}

#ifdef QUARN_FUZZ_SEED_WRITER

// The kind byte must match Value, because the fuzz entry point picks the type to read from it: 0
// for a curve, 1 for a gradient, 2 for emission.
template <class Value, class Set> SerializeFuzzSeeds::Bytes SeedOf(Set set, uint8_t kind)
{
    Holder<Value> holder;
    set(holder.value);
    TypeTree tree;
    SerializeFuzzSeeds::Bytes stored;
    StoredObjectFuzz::DescribeAndWrite(holder, tree, stored);
    return StoredObjectFuzz::MakeSeed(tree, stored, {kind});
}
#endif
} // namespace ParticleValuesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ParticleValuesFuzz;
    InitializeOnce();
    StoredObjectFuzz::StoredInput input;
    StoredObjectFuzz::TakeStoredInput(data, size, input);
    // Input that ends with the data counts as kind 0, a curve. Bit 0 is tested first, so kind 3
    // reads a gradient, not emission data.
    const uint8_t kind = input.restSize > 0 ? input.rest[0] : 0;
    if ((kind & 1) != 0)
        ReadBoth<MinMaxGradient>(input);
    else if ((kind & 2) != 0)
        ReadBoth<EmissionValue>(input);
    else
        ReadBoth<MinMaxCurve>(input);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
int main(int argc, char** argv)
{
    using namespace ParticleValuesFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    bool ok = WriteSeed(folder, "seed-curve-constant",
                        SeedOf<MinMaxCurve>([](MinMaxCurve& v) { v.Reset(MinMaxCurveState::Constant, 3.0f); }, 0));
    // WriteSeed stands left of the && here and below, so a failed seed still lets the later ones
    // be written while ok stays false.
    ok = WriteSeed(folder, "seed-curve-two-curves",
                   SeedOf<MinMaxCurve>([](MinMaxCurve& v) { v.Reset(MinMaxCurveState::TwoCurves, 2.0f); }, 0)) &&
         ok;
    ok = WriteSeed(folder, "seed-curve-four-keys", SeedOf<MinMaxCurve>(
                                                       [](MinMaxCurve& v) {
                                                           v.Reset(MinMaxCurveState::Curve, 1.5f);
                                                           const Keyframe keys[4] = {
                                                               Keyframe(0.0f, 1.0f), Keyframe(0.3f, 2.0f),
                                                               Keyframe(0.6f, -1.0f), Keyframe(1.0f, 0.0f)};
                                                           v.EditMaxCurve().Assign(keys, 4);
                                                           // Assign replaced the keys that Reset made, so the
                                                           // flag is computed again from the new ones.
                                                           v.SetPolynomialValid(v.RebuildOptimizedCurves());
                                                       },
                                                       0)) &&
         ok;
    ok = WriteSeed(folder, "seed-gradient-two-gradients",
                   SeedOf<MinMaxGradient>([](MinMaxGradient& v) { v.SetMode(MinMaxGradientState::TwoGradients); }, 1)) &&
         ok;
    ok = WriteSeed(folder, "seed-gradient-two-colors", SeedOf<MinMaxGradient>(
                                                           [](MinMaxGradient& v) {
                                                               v.SetMode(MinMaxGradientState::TwoColors);
                                                               v.SetMinColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
                                                           },
                                                           1)) &&
         ok;
    ok = WriteSeed(folder, "seed-emission-bursts", SeedOf<EmissionValue>(
                                                       [](EmissionValue& v) {
                                                           // Three bursts bring indices 0 to 2 into use: the
                                                           // first keeps its defaults, the second has no cycles
                                                           // and the third a two-constant count.
                                                           v.data.burstCount = 3;
                                                           v.data.bursts[1].cycleCount = 0;
                                                           v.data.bursts[2].countCurve.Reset(
                                                               MinMaxCurveState::TwoConstants, 2.0f);
                                                           v.data.rateOverTime.Reset(MinMaxCurveState::Curve, 4.0f);
                                                       },
                                                       2)) &&
         ok;
    return ok ? 0 : 1;
}
#endif
