// The particle systems' animation binding: the 340 attribute names resolved by their CRC-32 to the setting each
// names, the writes converted and clamped as the settings are, unknown and out-of-range lookups, and the
// registration with an animation module.
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Modules/ParticleSystem/Tests/ParticleCurveTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/Utilities/CRC32.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ParticleSystemPropertyBindingTests
{
uint32_t Crc(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

class ParticleSystemPropertyBindingTest : public ParticleSystemObjectTest
{
protected:
    int32_t Find(const char* name) const { return m_Binding.FindAttribute(name, false); }
    // An unknown name gives index -1, which reads 0 and ignores writes, so a misspelt name would
    // fail quietly. Two of the tests therefore assert on Find before they write.
    float Read(const char* name) { return m_Binding.GetFloatValue(*m_System, Find(name)); }
    void Write(const char* name, float value) { m_Binding.SetFloatValue(*m_System, Find(name), value); }
    ParticleSystemModules& Modules() { return m_System->GetModules(); }

    ParticleSystemPropertyBinding m_Binding;
};

// Every table of the binding, as the binding builds them, with whether it is one of the fifteen.
struct TableCase
{
    std::unique_ptr<ParticleModulePropertyTable> table;
    bool ofTheFifteen;
};

// Builds a fresh set on each call, 15 tables flagged true and 6 flagged false. The flag is set by
// hand and feeds the separate row total in the first test, so a new table or row changes the sums
// checked there.
std::vector<TableCase> AllTables()
{
    std::vector<TableCase> tables;
    // Takes ownership of a table fresh from new, so a table must not be passed twice or deleted
    // elsewhere.
    auto add = [&](ParticleModulePropertyTable* table, bool fifteen) { tables.push_back({std::unique_ptr<ParticleModulePropertyTable>(table), fifteen}); };
    add(new ClampVelocityModulePropertyBindings, true);
    add(new CollisionModulePropertyBindings, false);
    add(new ColorBySpeedModulePropertyBindings, false);
    add(new ColorModulePropertyBindings, true);
    add(new CustomDataModulePropertyBindings, false);
    add(new ExternalForcesModulePropertyBindings, true);
    add(new EmissionModulePropertyBindings, true);
    add(new ForceModulePropertyBindings, true);
    add(new InheritVelocityModulePropertyBindings, true);
    add(new InitialModulePropertyBindings, true);
    add(new LightsModulePropertyBindings, true);
    add(new NoiseModulePropertyBindings, true);
    add(new RotationBySpeedModulePropertyBindings, true);
    add(new RotationModulePropertyBindings, true);
    add(new ShapeModulePropertyBindings, true);
    add(new SizeBySpeedModulePropertyBindings, true);
    add(new SizeModulePropertyBindings, false);
    add(new TrailModulePropertyBindings, true);
    add(new TriggerModulePropertyBindings, true);
    add(new UVModulePropertyBindings, false);
    add(new VelocityModulePropertyBindings, false);
    return tables;
}

TEST_F(ParticleSystemPropertyBindingTest, TheTableHoldsThe340DistinctHashesSortedAsSignedNumbers)
{
    const dynamic_array<ParticlePropertyEntry>& entries = m_Binding.GetEntries();
    ASSERT_EQ(entries.size(), kParticlePropertyCount);
    EXPECT_TRUE(m_Binding.HashesAreDistinct());
    // Strictly rising order proves both the sort and that no hash occurs twice. The comparison is
    // signed: a hash of 0x80000000 or above counts as negative and comes before 0x372B461D.
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT(static_cast<int32_t>(entries[i - 1].hash), static_cast<int32_t>(entries[i].hash)) << i;

    size_t fifteen = 0;
    size_t all = 0;
    for (const TableCase& table : AllTables())
    {
        all += table.table->GetRowCount();
        if (table.ofTheFifteen)
            fifteen += table.table->GetRowCount();
        // The settings a table lists line up with its rows past the system's own.
        const size_t leading = table.table->GetRows()[0].name == std::string("looping") ? 3 : 0;
        // The table that opens with looping has three rows of the system's own, which CountSlots
        // leaves out, so 3 is added back there; for the rest the counts must match outright.
        EXPECT_EQ(table.table->CountSlots(*m_System) + leading, table.table->GetRowCount())
            << table.table->GetRows()[0].name;
    }
    EXPECT_EQ(all, kParticlePropertyCount);
    EXPECT_EQ(fifteen, kParticlePropertyCountWithoutSix);
}

TEST_F(ParticleSystemPropertyBindingTest, NamesResolveByTheirStandardCrc32)
{
    const int32_t enabled = Find("ColorBySpeedModule.enabled");
    ASSERT_GE(enabled, 0);
    // The hash is written out as a number rather than computed by the code under test, so a change
    // of polynomial or byte order would show.
    EXPECT_EQ(m_Binding.GetEntries()[enabled].hash, 0x3FF83584u);
    const int32_t looping = Find("looping");
    ASSERT_GE(looping, 0);
    EXPECT_EQ(m_Binding.GetEntries()[looping].hash, 0x372B461Du) << "the CRC-32 of the seven bytes";
    EXPECT_STREQ(m_Binding.GetValueType(looping), "bool");
    EXPECT_STREQ(m_Binding.GetValueType(Find("CollisionModule.collidesWithDynamic")), "float");
    EXPECT_STREQ(m_Binding.GetValueType(Find("NoiseModule.strength.scalar")), "float");

    // A curve has no value under its bare name; it is reached through a suffix such as scalar or
    // minScalar.
    EXPECT_EQ(Find("NoiseModule.strength"), -1);
    EXPECT_EQ(Find("InitialModule.looping"), -1) << "the main settings have no prefix";
    EXPECT_EQ(m_Binding.FindAttribute(nullptr, false), -1);
    EXPECT_EQ(m_Binding.FindAttribute("ColorBySpeedModule.enabled", true), -1) << "an object-reference curve";
    EXPECT_EQ(m_Binding.GetReferenceValue(*m_System, enabled), 0);
}

TEST_F(ParticleSystemPropertyBindingTest, UnknownAndOutOfRangeIndicesReadZeroAndIgnoreWrites)
{
    // A value other than 0 and 7, so both a stray write and a false reset would show at the end.
    Modules().triggerModule.radiusScale = 3.0f;
    // The -1 is what a failed lookup returns and the count is the first index past the table, so a
    // failed Find can be passed on without a check.
    for (int32_t index : {-1, static_cast<int32_t>(kParticlePropertyCount), 100000})
    {
        EXPECT_EQ(m_Binding.GetFloatValue(*m_System, index), 0.0f);
        m_Binding.SetFloatValue(*m_System, index, 7.0f);
        EXPECT_EQ(m_Binding.GetValueType(index), nullptr);
    }
    // A module's table checks its own row range apart from the binding: 40 is past its rows, while
    // row 1 is the radius scale set above.
    TriggerModulePropertyBindings trigger;
    EXPECT_EQ(trigger.GetValue(*m_System, 40), 0.0f);
    trigger.SetValue(*m_System, 40, 7.0f);
    trigger.SetValue(*m_System, -1, 7.0f);
    EXPECT_EQ(Modules().triggerModule.radiusScale, 3.0f);
    EXPECT_FLOAT_EQ(trigger.GetValue(*m_System, 1), 3.0f);
}

// Each attribute written with its own value and read back after all are written: a name that reached another
// name's setting would read that one's value.
TEST_F(ParticleSystemPropertyBindingTest, EveryAttributeReadsBackWhatWasWrittenIntoItsOwnSetting)
{
    const std::set<std::string> truncatedToZero = {
        "EmissionModule.m_BurstCount", "ShapeModule.m_MeshMaterialIndex"};
    std::vector<std::pair<std::string, float>> written;
    int32_t k = 0;
    for (const TableCase& table : AllTables())
        for (size_t i = 0; i < table.table->GetRowCount(); ++i)
        {
            const ParticlePropertyRow& row = table.table->GetRows()[i];
            // The values run from 0.5 in steps of 0.001 to 0.839 for the 340th row. Each is
            // different, so mixed-up settings show, and below 1, so that an upper clamp of 1
            // leaves it alone.
            const float value = 0.5f + 0.001f * static_cast<float>(k++);
            ASSERT_GE(Find(row.name), 0) << row.name;
            // Checks that the hash led to the row of the table, since two names swapped alike in
            // reading and writing would still read back correctly.
            EXPECT_EQ(m_Binding.GetEntries()[Find(row.name)].index, row.index) << row.name;
            Write(row.name, value);
            written.emplace_back(row.name, value);
        }
    for (const auto& [name, value] : written)
    {
        SCOPED_TRACE(name);
        // This one reports float but stores a bool, so it needs naming beside the type check.
        const bool isBool = std::strcmp(m_Binding.GetValueType(Find(name.c_str())), "bool") == 0 ||
                            name == "CollisionModule.collidesWithDynamic";
        // Expected after conversion: a bool reads 1 for a value this large, whole numbers read 0,
        // and the octave scale is lifted to its minimum of 1.
        float expected = value;
        if (isBool)
            expected = 1.0f;
        else if (truncatedToZero.count(name) != 0 || name.find(".cycleCount") != std::string::npos)
            expected = 0.0f;
        else if (name == "NoiseModule.octaveScale")
            expected = 1.0f;
        EXPECT_FLOAT_EQ(Read(name.c_str()), expected);
    }
}

// One write and what must follow it: before prepares the system, value is written under name and
// read back as expected, and other, if set, reads a second setting. otherExpected counts only when
// other is set.
struct WriteCase
{
    const char* name;
    std::function<void(ParticleSystem&)> before; // may be empty
    float value;
    float expected;
    // Another setting the write also clamps, and what it holds after.
    std::function<float(ParticleSystem&)> other;
    float otherExpected;
};

TEST_F(ParticleSystemPropertyBindingTest, WritesFollowTheSettingsConversionsAndClamps)
{
    // A NaN write to the burst count is dropped: the 5 set beforehand stays. Ordinary values are
    // cut towards zero and clamped, so 3.9 gives 3 and 12.7 gives 8.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The bools written with small values show a threshold near 0.001 that goes by magnitude:
    // 0.0005 and 0.0009 turn a setting off, -0.002 turns it on. Noise damping differs and takes
    // 0.0005 as on. The cycle count is limited to 2147483520, the largest float below 2^31, since
    // converting 3e10 to a 32-bit integer would overflow. Range writes clamp both ends: writing -1
    // to speedRange.y with x at -4 leaves both at 0.
    const std::vector<WriteCase> cases = {
        {"ColorBySpeedModule.enabled", [](ParticleSystem& s) { s.GetModules().colorBySpeedModule.SetEnabled(true); },
         0.0005f, 0.0f, nullptr, 0.0f},
        {"ColorBySpeedModule.enabled", nullptr, -0.5f, 1.0f, nullptr, 0.0f},
        {"RotationModule.enabled", [](ParticleSystem& s) { s.GetModules().rotationModule.SetEnabled(true); }, 0.0005f,
         0.0f, nullptr, 0.0f},
        {"RotationModule.enabled", nullptr, -0.002f, 1.0f, nullptr, 0.0f},
        {"CollisionModule.m_Bounce.scalar", nullptr, 2.5f, 2.0f, nullptr, 0.0f},
        {"CollisionModule.m_Dampen.minScalar", nullptr, -1.0f, 0.0f, nullptr, 0.0f},
        {"CollisionModule.collidesWithDynamic", nullptr, 0.0005f, 0.0f, nullptr, 0.0f},
        {"CollisionModule.radiusScale", nullptr, 0.0f, 0.0001f, nullptr, 0.0f},
        {"UVModule.fps", nullptr, 0.0f, 0.0001f, nullptr, 0.0f},
        {"UVModule.frameOverTime.scalar", nullptr, 1.0f, 0.9999f, nullptr, 0.0f},
        {"UVModule.speedRange.y", [](ParticleSystem& s) { s.GetModules().uVModule.speedRange.x = -4.0f; }, -1.0f, 0.0f,
         [](ParticleSystem& s) { return s.GetModules().uVModule.speedRange.x; }, 0.0f},
        {"ColorBySpeedModule.range.x", [](ParticleSystem& s) { s.GetModules().colorBySpeedModule.range.y = -2.0f; },
         -3.0f, 0.0f, [](ParticleSystem& s) { return s.GetModules().colorBySpeedModule.range.y; }, 0.0f},
        {"NoiseModule.damping", [](ParticleSystem& s) { s.GetModules().noiseModule.damping = false; }, 0.0005f, 1.0f,
         nullptr, 0.0f},
        {"NoiseModule.octaveScale", nullptr, 9.0f, 4.0f, nullptr, 0.0f},
        {"NoiseModule.frequency", nullptr, -1.0f, 0.0001f, nullptr, 0.0f},
        {"EmissionModule.m_BurstCount", nullptr, 12.7f, 8.0f, nullptr, 0.0f},
        {"EmissionModule.m_BurstCount", nullptr, 0.9f, 0.0f, nullptr, 0.0f},
        {"EmissionModule.m_BurstCount", nullptr, 3.9f, 3.0f, nullptr, 0.0f},
        {"EmissionModule.m_BurstCount", [](ParticleSystem& s) { s.GetEmission().burstCount = 5; }, nan, 5.0f, nullptr,
         0.0f},
        {"EmissionModule.m_Bursts.Array.data[2].cycleCount", nullptr, -3.5f, 0.0f, nullptr, 0.0f},
        {"EmissionModule.m_Bursts.Array.data[2].cycleCount", nullptr, 3e10f, 2147483520.0f, nullptr, 0.0f},
        {"EmissionModule.m_Bursts.Array.data[7].repeatInterval", nullptr, 0.0f, 0.0001f, nullptr, 0.0f},
        {"EmissionModule.m_Bursts.Array.data[1].probability", nullptr, 1.5f, 1.0f, nullptr, 0.0f},
        {"EmissionModule.m_Bursts.Array.data[0].countCurve.minScalar", nullptr, -2.0f, 0.0f, nullptr, 0.0f},
        {"EmissionModule.rateOverTime.scalar", nullptr, 2e7f, 1e7f, nullptr, 0.0f},
        {"EmissionModule.rateOverDistance.minScalar", nullptr, -5.0f, 0.0f, nullptr, 0.0f},
        {"ShapeModule.boxThickness.y",
         [](ParticleSystem& s) { s.GetModules().shapeModule.boxThickness = Vector3f(5.0f, 0.5f, -1.0f); }, 2.0f, 1.0f,
         [](ParticleSystem& s) {
             // Packs two settings into one number: x is clamped from 5 to 1 and z from -1 to 0,
             // giving 1 x 10 + 0 = 10. Writing y thus clamps the whole vector.
             const Vector3f& box = s.GetModules().shapeModule.boxThickness;
             return box.x * 10.0f + box.z;
         },
         10.0f},
        {"ShapeModule.m_MeshMaterialIndex", nullptr, -2.7f, 0.0f, nullptr, 0.0f},
        {"ShapeModule.arc.value", nullptr, 400.0f, 360.0f, nullptr, 0.0f},
        {"ShapeModule.angle", nullptr, 95.0f, 90.0f, nullptr, 0.0f},
        {"ShapeModule.radius.value", nullptr, 0.0f, 0.0001f, nullptr, 0.0f},
        {"ShapeModule.m_MeshSpawn.value", nullptr, -7.0f, -7.0f, nullptr, 0.0f},
        {"InitialModule.startLifetime.minScalar",
         [](ParticleSystem& s) { s.GetModules().initialModule.startLifetime.SetScalar(0.00001f); }, 0.0f, 0.0001f,
         [](ParticleSystem& s) { return s.GetModules().initialModule.startLifetime.GetScalar(); }, 0.0001f},
        {"InitialModule.startRotation.scalar", nullptr, 5000.0f, 1745.3292f, nullptr, 0.0f},
        {"InitialModule.startSize.minScalar", nullptr, -1.0f, 0.0f, nullptr, 0.0f},
        {"InitialModule.randomizeRotationDirection", nullptr, 3.0f, 1.0f, nullptr, 0.0f},
        {"ColorModule.gradient.maxColor.a", nullptr, 2.5f, 2.5f, nullptr, 0.0f},
        {"TrailModule.lifetime.scalar", nullptr, 3.0f, 1.0f, nullptr, 0.0f},
        {"TrailModule.shadowBias", nullptr, -1.0f, 0.0f, nullptr, 0.0f},
        {"LightsModule.ratio", nullptr, 2.0f, 1.0f, nullptr, 0.0f},
        {"LightsModule.useParticleColor", nullptr, 0.0f, 0.0f,
         [](ParticleSystem& s) { return s.GetModules().lightsModule.color ? 1.0f : 0.0f; }, 0.0f},
        {"ClampVelocityModule.drag.scalar", nullptr, 2e5f, 1e5f, nullptr, 0.0f},
        {"InheritVelocityModule.m_Curve.minScalar", nullptr, -2e5f, -1e5f, nullptr, 0.0f},
        {"ExternalForcesModule.multiplierCurve.scalar", nullptr, -1.0f, 0.0f, nullptr, 0.0f},
        {"TriggerModule.radiusScale", nullptr, -1.0f, 0.0001f, nullptr, 0.0f},
        {"simulationSpeed", nullptr, 500.0f, 100.0f, nullptr, 0.0f},
        {"startDelay", nullptr, 1.5f, 1.5f,
         [](ParticleSystem& s) { return s.GetSettings().startDelay.GetScalar(); }, 1.5f},
        {"looping", nullptr, 0.0009f, 0.0f, [](ParticleSystem& s) { return s.GetSettings().looping ? 1.0f : 0.0f; },
         0.0f},
    };
    // The cases run on one system without a reset, so earlier writes are still in place; a case
    // that needs a certain starting value can set it through before.
    for (const WriteCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " <- " + std::to_string(c.value));
        ASSERT_GE(Find(c.name), 0);
        if (c.before)
            c.before(*m_System);
        Write(c.name, c.value);
        EXPECT_FLOAT_EQ(Read(c.name), c.expected);
        if (c.other)
        {
            EXPECT_FLOAT_EQ(c.other(*m_System), c.otherExpected);
        }
    }
}

// The fast form of a curve follows every write: a curve mode whose form is rebuilt from the scaled keys.
TEST_F(ParticleSystemPropertyBindingTest, CurveWritesKeepThePolynomialFlagEqualToItsRebuild)
{
    using ParticleCurveTestSupport::Key;
    struct CurveCase
    {
        const char* name;
        MinMaxCurve* curve;
    };
    ParticleSystemModules& modules = Modules();
    // The pointers lead into the live system, so the flag is read where Write changed it. The
    // entries cover both the scalar and the minimum scalar.
    const CurveCase cases[] = {
        {"EmissionModule.rateOverTime.scalar", &m_System->GetEmission().rateOverTime},
        {"InitialModule.startLifetime.minScalar", &modules.initialModule.startLifetime},
        {"CollisionModule.m_Bounce.scalar", &modules.collisionModule.bounce},
        {"UVModule.frameOverTime.minScalar", &modules.uVModule.frameOverTime},
        {"NoiseModule.strength.scalar", &modules.noiseModule.strength},
    };
    const Keyframe keys[] = {Key(0.0f, 0.0f, 1.0f, 1.0f), Key(1.0f, 1.0f, 1.0f, 1.0f)};
    for (const CurveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.curve->SetState(MinMaxCurveState::TwoCurves);
        c.curve->EditMaxCurve().Assign(keys, 2);
        c.curve->EditMinCurve().Assign(keys, 2);
        // Starts out false, so a write that fails to rebuild the form is caught wherever the form
        // exists.
        c.curve->SetPolynomialValid(false);
        // The last value is far out of range: the rate over time, for one, clamps 1e8 to 1e7, and
        // the flag must fit the clamped curve.
        for (float value : {0.5f, -3.0f, 1e8f})
        {
            Write(c.name, value);
            // The rebuild runs on a copy, because on the curve itself it would refresh the very
            // data being checked.
            MinMaxCurve rebuilt = *c.curve;
            EXPECT_EQ(c.curve->IsPolynomialValid(), rebuilt.RebuildOptimizedCurves()) << value;
        }
    }
}

// The animation module's side, recorded.
class RecordingAnimationModule final : public IAnimationModule
{
public:
    // Keeps the pointer without owning it; the binding is created and destroyed through
    // ParticleSystemPropertyBindings.
    void RegisterBinding(const TypeRecord* classType, int32_t bindingKind, IAnimationBinding* binding) override
    {
        type = classType;
        kind = bindingKind;
        registered = binding;
    }
    void UnregisterBinding(int32_t bindingKind) override { unregistered = bindingKind; }

    const TypeRecord* type = nullptr;
    int32_t kind = -1;
    IAnimationBinding* registered = nullptr;
    int32_t unregistered = -1;
};

TEST(ParticleSystemPropertyBindingRegistration, RegistersAsBinding27OnlyWithAnAnimationModule)
{
    // The animation module is global, so it is saved here and put back at the end, before the
    // local module goes out of scope.
    IAnimationModule* const previous = GetAnimationModule();
    SetAnimationModule(nullptr);
    // Create without a module must leave no half-made binding, since the second call below has to
    // build and register one.
    ParticleSystemPropertyBindings::Create();
    EXPECT_EQ(ParticleSystemPropertyBindings::Get(), nullptr);

    RecordingAnimationModule module;
    SetAnimationModule(&module);
    ParticleSystemPropertyBindings::Create();
    ASSERT_NE(ParticleSystemPropertyBindings::Get(), nullptr);
    EXPECT_EQ(module.registered, ParticleSystemPropertyBindings::Get());
    EXPECT_EQ(module.kind, 27);
    EXPECT_EQ(module.type, ParticleSystem::GetTypeStatic());
    // Runs while the recording module is still set, since the unregistering has to reach it.
    ParticleSystemPropertyBindings::Destroy();
    EXPECT_EQ(module.unregistered, 27);
    EXPECT_EQ(ParticleSystemPropertyBindings::Get(), nullptr);
    SetAnimationModule(previous);
}
} // namespace ParticleSystemPropertyBindingTests
