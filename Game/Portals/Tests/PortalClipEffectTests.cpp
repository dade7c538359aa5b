// The shared clip material and the portal clip box: a key is in use while any user holds it, an unknown
// key logs and gives none, and a passage switches the key's clip on and writes into its material the four
// planes of a box behind the portal, and gives the material to the particle renderer among its active
// children as its trail material and its material.
#include "Game/Portals/PortalClipEffect.h"
#include "Game/Portals/SharedMaterialEntry.h"
#include "Game/Portals/SharedMaterialRegistry.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemRenderer.h"

#include <utility>
#include <vector>

namespace GameTests
{
using Brenvik::PortalClipEffect;
using Brenvik::SharedMaterialRegistry;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;

namespace
{
// Runs a shared material registry and a portal clip effect on live scene objects and reads the
// outcome back from the registry, from the material's own properties and from the native renderer.
// In the effect tests both components sit on one object, and the effect reaches its material
// through the registry by key. ShowClipBox is what starts a use of the key, and deactivating the
// object ends it. The registry therefore has to hold its entry before the box is shown.
class PortalClipTest : public SimulationSceneFixture
{
public:
    // The script reference wraps the native material made here, so a test can go back through
    // GetCachedPtr and compare native pointers with what a renderer holds.
    Ref<QuarnEngine::Material> MakeMaterial(const char* name)
    {
        ::Material* native = ::Material::CreateMaterial(name);
        Keep(native);
        return ScriptRuntime::Ref<QuarnEngine::Material>::FromObject(GetOrCreateScriptingWrapper(native));
    }
    // A registry holding the clip effect's default key, on a fresh object.
    Ref<SharedMaterialRegistry> MakeRegistry(Ref<QuarnEngine::GameObject> object)
    {
        // Its entries are set before it wakes, as a scene brings them.
        object->SetActive(false);
        Ref<SharedMaterialRegistry> registry = object->AddComponent<SharedMaterialRegistry>();
        Ref<Brenvik::SharedMaterialEntry> entry = ScriptRuntime::New<Brenvik::SharedMaterialEntry>();
        entry->key = Key();
        entry->material = MakeMaterial("clip");
        registry->entries->Add(entry);
        // Activation comes before the return, so an effect that a caller adds afterwards joins an
        // active object whose registry is already filled.
        object->SetActive(true);
        return registry;
    }
    // Built from the constant the effect uses by default, so an effect whose materialKey is left
    // alone finds the entry MakeRegistry adds.
    static Ref<System::String> Key() { return System::String::FromUtf8(PortalClipEffect::kDefaultMaterialKey); }
};

// A plane is stored as its normal in x, y, z and an offset in w, and a point lies on it when
// normal · point + w is 0. The normal's sign counts: the opposite normal could hold the same point
// but fails here.
void ExpectPlane(Vector4 plane, Vector3 normal, Vector3 through)
{
    EXPECT_NEAR(plane.x, normal.x, 1e-6f);
    EXPECT_NEAR(plane.y, normal.y, 1e-6f);
    EXPECT_NEAR(plane.z, normal.z, 1e-6f);
    // The offset is checked through the point instead of directly. For the normal (0, -1, 0) and
    // the point (0, 1.5, 0) the sum is -1.5 + w, so w must be 1.5.
    EXPECT_NEAR(plane.x * through.x + plane.y * through.y + plane.z * through.z + plane.w, 0.0f, 1e-6f) << "the plane holds the point";
}
} // namespace

TEST_F(PortalClipTest, AKeyIsInUseUntilItsLastUserReleasesIt)
{
    Ref<SharedMaterialRegistry> registry = MakeRegistry(Make("registry"));
    std::vector<std::pair<std::string, int32_t>> announced;
    registry->add_StateChanged(Brenvik::SharedMaterialStateEvent::FromLambda(
        [&](Ref<System::String> key, int32_t state) { announced.emplace_back(key->ToUtf8(), state); }));
    Ref<QuarnEngine::Object> first = Make("first");
    Ref<QuarnEngine::Object> second = Make("second");
    EXPECT_EQ(registry->GetState(Key()), 0);
    registry->Acquire(Key(), first);
    registry->Acquire(Key(), second);
    // A repeated Acquire by the same user adds nothing. The users go first, first and second,
    // unchanged, second, none; were the repeat counted, one Release would leave the first user
    // holding the key and the state would stay 1.
    registry->Acquire(Key(), first);
    registry->Release(Key(), first);
    EXPECT_EQ(registry->GetState(Key()), 1) << "the second still holds it";
    registry->Release(Key(), second);
    EXPECT_EQ(registry->GetState(Key()), 0);
    const std::string key = PortalClipEffect::kDefaultMaterialKey;
    // Five calls give two announcements, because only the changes between unused and used are
    // told, not each user coming or going.
    EXPECT_EQ(announced, (std::vector<std::pair<std::string, int32_t>>{{key, 1}, {key, 0}}));
    Ref<QuarnEngine::Material> copy = registry->GetInstance(Key());
    // GetInstance runs first, so this also shows that GetMaterial goes on giving the shared
    // material once a copy exists.
    EXPECT_TRUE(copy && copy.Get() != registry->GetMaterial(Key()).Get()) << "the copy is the key's own";
    EXPECT_TRUE(registry->IsInstantiated(Key()));
}

TEST_F(PortalClipTest, AnUnknownKeyLogsOnceAndGivesNone)
{
    Ref<SharedMaterialRegistry> registry = MakeRegistry(Make("registry"));
    Ref<System::String> unknown = System::String::FromUtf8("no such key");
    {
        // Each capture has its own block, so the error from GetMaterial cannot enter the count for
        // IsInstantiated.
        LogCapture log;
        EXPECT_FALSE(registry->GetMaterial(unknown));
        EXPECT_EQ(CountOf(log, LogType::Error), 1);
    }
    {
        LogCapture log;
        EXPECT_FALSE(registry->IsInstantiated(unknown));
        EXPECT_EQ(CountOf(log, LogType::Error), 0) << "the test answers without a log entry";
    }
    EXPECT_THROW(registry->Acquire(unknown, Make("user")), ScriptRuntime::ManagedException);

    Ref<QuarnEngine::GameObject> object = Make("effect");
    // This registry stays empty, so the effect cannot find a material on its own object.
    object->AddComponent<SharedMaterialRegistry>();
    Ref<PortalClipEffect> effect = object->AddComponent<PortalClipEffect>();
    effect->materialKey = unknown;
    LogCapture log;
    effect->ShowClipBox(Vector3{}, Vector3{1.0f, 0.0f, 0.0f}, 0.0f);
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
    // The capture from before ShowClipBox is still running, so a total that stays at 1 means
    // deactivation logged nothing more.
    object->SetActive(false);
    EXPECT_EQ(CountOf(log, LogType::Error), 1) << "nothing held, nothing to release";
}

TEST_F(PortalClipTest, ThePlanesBoundABoxBehindThePortalAndTheClipStaysOnUntilDisabled)
{
    Ref<QuarnEngine::GameObject> object = Make("effect");
    Ref<SharedMaterialRegistry> registry = MakeRegistry(object);
    Ref<PortalClipEffect> effect = object->AddComponent<PortalClipEffect>();
    // With the origin at zero, the direction +x and no shift, the box runs from x 0 to 1 and from
    // y 0.5 to 1.5. All four normals point inwards: at its middle (0.5, 1) each plane gives 0.5.
    effect->ShowClipBox(Vector3{}, Vector3{1.0f, 0.0f, 0.0f}, 0.0f);
    Ref<QuarnEngine::Material> material = registry->GetMaterial(Key());
    PortalClipEffect::Planes planes{};
    for (size_t i = 0; i < planes.size(); ++i)
        planes[i] = material->GetVector(System::String::FromUtf8(PortalClipEffect::kPlaneProperties[i]));
    // Exact equality is meant: the values are stored and read back without further arithmetic.
    EXPECT_EQ(planes, effect->planes) << "the material holds the box the effect computed";
    ExpectPlane(planes[0], Vector3{1.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, 0.0f});
    ExpectPlane(planes[1], Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.5f, 0.0f});
    ExpectPlane(planes[2], Vector3{-1.0f, 0.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f});
    ExpectPlane(planes[3], Vector3{0.0f, -1.0f, 0.0f}, Vector3{0.0f, 1.5f, 0.0f});
    // The offset is -(normal · point) - shift, here -2 - 0.5 = -2.5, so the plane moves from y = 2
    // to y = 2.5.
    EXPECT_EQ(PortalClipEffect::MakePlane(Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, 2.0f, 0.0f}, 0.5f),
              (Vector4{0.0f, 1.0f, 0.0f, -2.5f}))
        << "the shift moves the plane along its normal";

    Ref<System::String> clipSwitch = System::String::FromUtf8(PortalClipEffect::kClipSwitchProperty);
    EXPECT_EQ(registry->GetMaterial(Key())->GetFloat(clipSwitch), 1.0f);
    EXPECT_EQ(registry->GetState(Key()), 1);
    // No call hides the box first; deactivation alone must make the effect release its key.
    object->SetActive(false);
    EXPECT_EQ(registry->GetState(Key()), 0) << "disabling drops the use";
}
TEST_F(PortalClipTest, TheClipMaterialBecomesTheActiveParticleRenderersTrailMaterialAndMaterial)
{
    Ref<QuarnEngine::GameObject> object = Make("effect");
    Ref<SharedMaterialRegistry> registry = MakeRegistry(object);
    // An inactive child's renderer is passed over for the active one.
    Ref<QuarnEngine::GameObject> hidden = Make("hidden trail");
    // The hidden child is attached before the active one, so a search in child order that ignored
    // activity would meet the wrong renderer first.
    hidden->get_transform()->SetParent(object->get_transform());
    Ref<QuarnEngine::ParticleSystemRenderer> passedOver = hidden->AddComponent<QuarnEngine::ParticleSystemRenderer>();
    hidden->SetActive(false);
    Ref<QuarnEngine::GameObject> trail = Make("trail");
    trail->get_transform()->SetParent(object->get_transform());
    Ref<QuarnEngine::ParticleSystemRenderer> renderer = trail->AddComponent<QuarnEngine::ParticleSystemRenderer>();
    // The effect is added last because its particleRenderer is expected to be set as soon as
    // AddComponent returns. By then both children must be attached and the hidden one inactive.
    Ref<PortalClipEffect> effect = object->AddComponent<PortalClipEffect>();
    ASSERT_TRUE(effect->particleRenderer.Get() == renderer.Get());

    effect->ShowClipBox(Vector3{}, Vector3{1.0f, 0.0f, 0.0f}, 0.0f);

    ::Material* clip = static_cast<::Material*>(registry->GetMaterial(Key())->GetCachedPtr());
    const ::ParticleSystemRenderer& native = *static_cast<::ParticleSystemRenderer*>(renderer->GetCachedPtr());
    EXPECT_EQ(native.GetTrailMaterial().Resolve(), clip);
    // The particle material is slot 0 and the trail material slot 1 of the renderer's material list:
    // the effect sets both, so the particles and their trails draw clipped.
    ASSERT_EQ(native.GetMaterialCount(), 2);
    EXPECT_EQ(native.GetMaterial(0).Resolve(), clip);
    EXPECT_EQ(native.GetMaterial(::ParticleSystemRenderer::kTrailMaterialSlot).Resolve(), clip);
    Ref<System::Array<QuarnEngine::Material>> listed = renderer->get_sharedMaterials();
    ASSERT_EQ(listed->Length(), 2);
    EXPECT_EQ((*listed)[1].Get(), registry->GetMaterial(Key()).Get()) << "the script's material list shows the trail";
    const ::ParticleSystemRenderer& other = *static_cast<::ParticleSystemRenderer*>(passedOver->GetCachedPtr());
    EXPECT_EQ(other.GetTrailMaterial().Resolve(), nullptr);
    // The count is tested first, so slot 0 is not asked for when the list is empty.
    EXPECT_TRUE(other.GetMaterialCount() == 0 || other.GetMaterial(0).Resolve() != clip);
}
} // namespace GameTests
