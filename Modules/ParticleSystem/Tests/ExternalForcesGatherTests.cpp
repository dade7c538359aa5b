// The external forces' gathering on real game objects: stand-in force-field components (flare layers,
// plain behaviours whose enabled flag and layer the gathering reads) with parameter blocks of their own, a
// wind manager of the test's, and the influence filters, mask and list deciding which act.
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/IWindManager.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace ExternalForcesGatherTestsDetail
{
// Holds one reference to each field's block. It sits at namespace scope because the gathering
// reaches it through a plain function pointer, which cannot carry a fixture.
std::map<Component*, ParticleForceFieldParameters*> s_Blocks;

// Returns the address of the stored pointer rather than the pointer, so the gathering can put a
// refreshed copy in the block's place. Null means that the component has no block.
ParticleForceFieldParameters** BlockSlot(Component& field)
{
    auto it = s_Blocks.find(&field);
    return it != s_Blocks.end() ? &it->second : nullptr;
}

// Its values are constants apart from the active flag and the layer mask. The identity matrix
// makes it blow along +z, and a pulse frequency of 0 makes the strength independent of time.
class TestWind final : public WindSource
{
public:
    bool IsActive() const override { return active; }
    uint32_t GetLayerMask() const override { return layers; }
    Matrix4x4f GetMatrix() const override { return Matrix4x4f::Identity; }
    int32_t GetMode() const override { return 0; }
    float GetRadius() const override { return 1.0f; }
    float GetMainStrength() const override { return 2.0f; }
    float GetPulseMagnitude() const override { return 0.5f; }
    float GetPulseFrequency() const override { return 0.0f; }
    bool active = true;
    // Bit 0 alone, so the wind passes an influence mask just when that mask has layer 0.
    uint32_t layers = 1u;
};

// Only the sources: the gather reads nothing else.
class TestWindManager final : public IWindManager
{
public:
    Vector4f ComputeWindForce(const WindBounds&) const override { return Vector4f(0.0f, 0.0f, 0.0f, 0.0f); }
    Vector3f ComputeWindVector(const WindBounds&, int32_t) const override { return Vector3f(0.0f, 0.0f, 0.0f); }
    ZoneList& GetWindZoneList() override { return zones; }
    ZoneNode* GetWindZoneNode(GameObject&) override { return nullptr; }
    ZoneList zones;
    size_t GetSourceCount() const override { return sources.size(); }
    WindSource* GetSource(size_t index) const override { return sources[index]; }
    // Borrowed pointers: the winds are locals of the tests and have to outlive each gathering that
    // runs while this manager is set.
    std::vector<WindSource*> sources;
};

class ExternalForcesGather : public testing::Test
{
protected:
    void SetUp() override
    {
        // The list has to exist before AddField pushes into it, and the slot has to be set before
        // a gathering looks up a block.
        CreateParticleForceFieldList();
        SetParticleForceFieldParametersSlot(&BlockSlot);
    }
    void TearDown() override
    {
        // The manager is a local of the test body and is already gone by now, so the global
        // pointer to it is cleared before anything else runs.
        SetWindManager(nullptr);
        SetParticleForceFieldParametersSlot(nullptr);
        // Gives back the map's own reference. The map may hold a refreshed copy here instead of
        // the block that AddField created.
        for (auto& [field, block] : s_Blocks)
            ParticleForceFieldParameters::Release(block);
        s_Blocks.clear();
        // The registry holds raw component pointers, so it is emptied before the objects that own
        // those components are destroyed.
        if (dynamic_array<Component*>* fields = GetForceFieldManager())
            fields->clear();
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
    }
    // A registered force field on the given layer.
    Component& AddField(uint32_t layer, bool registered = true)
    {
        // The names end with a null pointer, which marks the end of the list for the creating
        // function.
        const char* const components[] = {"Transform", "FlareLayer", nullptr};
        GameObject& object = CreateActiveGameObjectWithComponents("Field", components);
        object.SetLayer(layer);
        m_Objects.push_back(&object);
        // Transform is no Behaviour, so this finds the flare layer, whose enabled flag stands for
        // that of the force field.
        Component* field = object.QueryComponent<Behaviour>();
        // An unregistered field gets a block too, so it can still act when an influence list names
        // it.
        s_Blocks[field] = ParticleForceFieldParameters::Create(kMemParticles);
        if (registered)
            GetForceFieldManager()->push_back(field);
        return *field;
    }
    // Runs one gathering and keeps what the tests compare, since the sources themselves are
    // released before it returns.
    size_t Gather(const ExternalForcesModule& module)
    {
        dynamic_array<ExternalForceSource> sources(kMemTempJobAlloc);
        float time = -1.0f;
        module.GatherSources(sources, time);
        // Read before the release. It shows whether the array ever took memory, which the count of
        // sources cannot tell.
        m_LastCapacity = sources.capacity();
        m_LastKinds.clear();
        for (const ExternalForceSource& source : sources)
            m_LastKinds.push_back(source.kind);
        m_LastParameters.clear();
        // These pointers are kept for comparing addresses. The sources' own references end below,
        // and the blocks live on through the map.
        for (const ExternalForceSource& source : sources)
            m_LastParameters.push_back(source.parameters);
        // A wind is looked for at the front only, as winds come before fields. Without one the
        // strength of an earlier gathering stays in the member.
        if (!sources.empty() && sources[0].kind == ExternalForceSource::kWind)
            m_LastWindStrength = sources[0].windStrength;
        const size_t count = sources.size();
        // Each gathered field source holds a reference to its block, and leaving this out would
        // keep the blocks alive after TearDown.
        ExternalForcesModule::ReleaseSources(sources);
        return count;
    }
    std::vector<GameObject*> m_Objects;
    std::vector<int16_t> m_LastKinds;
    std::vector<ParticleForceFieldParameters*> m_LastParameters;
    size_t m_LastCapacity = 0;
    float m_LastWindStrength = 0.0f;
};
} // namespace ExternalForcesGatherTestsDetail

using namespace ExternalForcesGatherTestsDetail;

TEST_F(ExternalForcesGather, TheFiltersMaskAndListChooseTheSources)
{
    TestWindManager winds;
    TestWind wind;
    winds.sources.push_back(&wind);
    // The untouched module filters by mask with every layer set, so the first gatherings let each
    // registered source through.
    ExternalForcesModule module(kMemParticles);
    // Both registries empty: nothing.
    EXPECT_EQ(Gather(module), 0u);
    Component& onLayerZero = AddField(0);
    Component& onLayerThree = AddField(3);
    Component& unregistered = AddField(0, false);
    EXPECT_EQ(Gather(module), 2u); // the two registered fields; no wind manager
    SetWindManager(&winds);
    EXPECT_EQ(Gather(module), 3u);
    EXPECT_EQ(m_LastKinds.front(), ExternalForceSource::kWind);
    // The pulse adds its magnitude times 0.999 at frequency 0: 2 * (1 + 0.4995) = 2.999.
    EXPECT_FLOAT_EQ(m_LastWindStrength, 2.0f * (1.0f + 0.5f * 0.999f));

    struct Case
    {
        // 0 chooses by layer mask, 1 by the list, and 2 takes what either of them lets in.
        int32_t filter;
        uint32_t mask;
        std::vector<Component*> list;
        size_t expected;
    };
    const Case cases[] = {
        {1, 0xFFFFFFFFu, {}, 0},                                       // an empty list: nothing, no wind
        {0, 0u, {}, 0},                                                // mask 0: nothing
        {2, 0u, {&unregistered, &onLayerThree}, 2},                    // mask 0: exactly the listed
        {1, 0xFFFFFFFFu, {&unregistered, &unregistered, &onLayerZero}, 2}, // a field listed twice acts once
        {2, 1u, {&onLayerZero, &onLayerThree}, 3},                     // wind, layer 0 by mask, layer 3 by list
        {0, 1u << 3, {}, 1},                                           // only layer 3; the wind is on layer 0
    };
    for (const Case& c : cases)
    {
        module.influenceFilter = c.filter;
        module.influenceMask.m_Bits = c.mask;
        module.influenceList.clear();
        // The list stores instance IDs, not pointers, so a listed field is found without being in
        // the registry.
        for (Component* field : c.list)
            module.influenceList.push_back({field->GetInstanceID()});
        // Added in every row, so the rows without fields run with a list that holds one null entry
        // and not with a bare one.
        module.influenceList.push_back({0}); // a null entry is skipped
        EXPECT_EQ(Gather(module), c.expected) << "filter " << c.filter << ", mask " << c.mask;
    }
    // The listed fields come in the order of their first entry.
    module.influenceFilter = 1;
    module.influenceList.clear();
    module.influenceList.push_back({onLayerThree.GetInstanceID()});
    module.influenceList.push_back({unregistered.GetInstanceID()});
    // The second mention of the layer 3 field must neither add a source nor move the field behind
    // the unregistered one.
    module.influenceList.push_back({onLayerThree.GetInstanceID()});
    ASSERT_EQ(Gather(module), 2u);
    EXPECT_EQ(m_LastParameters[0], s_Blocks[&onLayerThree]);
    EXPECT_EQ(m_LastParameters[1], s_Blocks[&unregistered]);
}

TEST_F(ExternalForcesGather, DisabledOrInactiveFieldsNeverAct)
{
    Component& disabled = AddField(0);
    Component& inactive = AddField(0);
    // Two separate ways to be off: this field's own flag is cleared while its object stays active,
    // and the other field keeps its flag on an inactive object.
    static_cast<Behaviour&>(disabled).SetEnabled(false);
    inactive.GetGameObjectPtr()->SetActive(false);
    ExternalForcesModule module(kMemParticles);
    module.influenceFilter = 2;
    module.influenceMask.m_Bits = 0xFFFFFFFFu;
    EXPECT_EQ(Gather(module), 0u);
    // With the mask at 0 the list alone could let the fields in, so this checks the list's path
    // after the mask's path.
    module.influenceMask.m_Bits = 0u;
    module.influenceList.push_back({disabled.GetInstanceID()});
    module.influenceList.push_back({inactive.GetInstanceID()});
    EXPECT_EQ(Gather(module), 0u);
}

TEST_F(ExternalForcesGather, AnEmptyListAllocatesNothing)
{
    // A registered field is there to be gathered, so the empty result comes from the list filter
    // and not from an empty registry.
    AddField(0);
    ExternalForcesModule module(kMemParticles);
    module.influenceFilter = 1;
    EXPECT_EQ(Gather(module), 0u);
    // Zero capacity means that the array was not even reserved, so the gathering stops before it
    // sizes its output.
    EXPECT_EQ(m_LastCapacity, 0u);
}

TEST_F(ExternalForcesGather, AChangedVectorFieldReferenceRefreshesACopyOfTheSharedBlock)
{
    Component& field = AddField(0);
    ParticleForceFieldParameters* original = s_Blocks[&field];
    // The block now has two holders, the map and this test, so the gathering may not change it in
    // place.
    original->Retain(); // a record of an earlier update still holds it
    original->vectorField = 12345; // names no texture
    // A sample left from an earlier reference. The refreshed copy has to drop it even though the
    // new ID leads to no texture.
    original->vectorFieldSamples.push_back(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    ExternalForcesModule module(kMemParticles);
    ASSERT_EQ(Gather(module), 1u);
    // Looked up again because the gathering replaced the pointer in the map through the slot.
    ParticleForceFieldParameters* refreshed = s_Blocks[&field];
    EXPECT_NE(refreshed, original);
    // The ID is remembered although no texture was found, so the failed lookup is not repeated at
    // each gathering.
    EXPECT_EQ(refreshed->cachedVectorFieldId, 12345);
    EXPECT_TRUE(refreshed->vectorFieldSamples.empty());
    EXPECT_EQ(original->vectorFieldSamples.size(), 1u); // the other holder's block is left alone
    ParticleForceFieldParameters::Release(original);
    // The same reference again: the samples are not read again.
    refreshed->vectorFieldSamples.push_back(ColorRGBAf(0.0f, 2.0f, 0.0f, 0.0f));
    ASSERT_EQ(Gather(module), 1u);
    EXPECT_EQ(s_Blocks[&field], refreshed);
    // The sample pushed by hand is a marker: reading the volume again would have cleared it.
    EXPECT_EQ(refreshed->vectorFieldSamples.size(), 1u);
}

TEST(ExternalForcesInfluenceSet, GrowsFrom64BucketsAtTwoThirds)
{
    core::hash_set<const void*> set(kMemTempAlloc);
    // A new set takes no memory of its own, so the first insert is what brings the 64 buckets.
    EXPECT_LE(set.bucket_count(), 1u); // the shared empty bucket
    // Just the addresses matter: 43 distinct pointers without any allocation.
    static char keys[43];
    set.insert(&keys[0]);
    EXPECT_EQ(set.bucket_count(), 64u);
    for (int i = 1; i < 42; ++i)
        set.insert(&keys[i]);
    // Two thirds of 64 is 42.67, so 42 keys still fit and the 43rd doubles the table to 128.
    EXPECT_EQ(set.bucket_count(), 64u);
    set.insert(&keys[42]);
    EXPECT_EQ(set.bucket_count(), 128u);
    EXPECT_EQ(set.size(), 43u);
}

TEST_F(ExternalForcesGather, TheVectorFieldIsReadFromTheTextureOnlyWhenItsReferenceChanges)
{
    Texture3D* volume = Object::Produce<Texture3D>();
    volume->Reset();
    volume->SetIsReadable(true);
    // Two texels of four floats each make 32 bytes, exactly the size of the array copied in below.
    ASSERT_TRUE(volume->InitTexture(2, 1, 1, GetGraphicsFormatOfTextureFormat(kTexFormatRGBAFloat, false), 0, 1));
    const float texels[8] = {1.0f, 2.0f, 3.0f, 1.0f, -1.0f, -2.0f, -3.0f, 1.0f};
    // Guards the copy: with less pixel data behind the texture, memcpy would write past its end.
    ASSERT_GE(volume->GetDataSize(), sizeof(texels));
    std::memcpy(volume->GetPixelData(), texels, sizeof(texels));
    Component& field = AddField(0);
    s_Blocks[&field]->vectorField = volume->GetInstanceID();
    ExternalForcesModule module(kMemParticles);
    ASSERT_EQ(Gather(module), 1u);
    // Taken after the gathering, which may swap the block in the map. A reference from before
    // could point at a released one.
    const ParticleForceFieldParameters& block = *s_Blocks[&field];
    ASSERT_EQ(block.vectorFieldSamples.size(), 2u);
    EXPECT_EQ(block.vectorFieldWidth, 2);
    EXPECT_EQ(block.vectorFieldHeight, 1);
    EXPECT_EQ(block.vectorFieldDepth, 1);
    // The second texel's green value, which shows that the samples follow the texel order and keep
    // their sign.
    EXPECT_EQ(block.vectorFieldSamples[1].g, -2.0f);
    // New pixels under the same reference are not read.
    const float changed[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    // Overwrites the first texel only, 16 of the 32 bytes, and that is the texel checked after the
    // next gathering.
    std::memcpy(volume->GetPixelData(), changed, sizeof(changed));
    ASSERT_EQ(Gather(module), 1u);
    EXPECT_EQ(s_Blocks[&field]->vectorFieldSamples[0].r, 1.0f);
    DestroySingleObject(volume);
}

class ExternalForcesInSystem : public ParticleSystemObjectTest
{
protected:
    void TearDown() override
    {
        // Comes before the base class takes the system down, because the manager set by the test
        // no longer exists at this point.
        SetWindManager(nullptr);
        ParticleSystemObjectTest::TearDown();
    }
    std::vector<float> Run()
    {
        m_System->Simulate(1.0f, ParticleSystemSimulateFlags::kFixedStep | ParticleSystemSimulateFlags::kRestart);
        const ParticleSystemParticles& particles = m_System->GetParticles();
        // Copies the z velocities out, since the next restart replaces the particles they belong
        // to.
        return std::vector<float>(particles.velocity[2].begin(), particles.velocity[2].end());
    }
};

TEST_F(ExternalForcesInSystem, AWindGatheredBeforeTheStepPushesTheParticles)
{
    // With a fixed seed both runs emit the same particles, so index i means the same particle in
    // each. A new seed per run would make the comparison meaningless.
    m_System->EditSettings().autoRandomSeed = false;
    m_System->GetModules().externalForcesModule.SetEnabled(true);
    // The baseline has the module switched on but no wind manager set, so the wind is the one
    // difference between the runs.
    const std::vector<float> calm = Run();
    ASSERT_FALSE(calm.empty());
    TestWindManager winds;
    TestWind wind; // along +z, strength 2 with its pulse, on layer 0
    winds.sources.push_back(&wind);
    SetWindManager(&winds);
    const std::vector<float> windy = Run();
    ASSERT_EQ(windy.size(), calm.size());
    for (size_t i = 0; i < windy.size(); ++i)
        EXPECT_GT(windy[i], calm[i]) << i;
}
