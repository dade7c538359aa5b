// The reflection probe's two script notices: enabling and disabling a probe raises
// ReflectionProbe.reflectionProbeChanged with the probe's script object and the event, and setting the
// default reflection raises defaultReflectionSet with the texture's (null for none).
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"
#include "ScriptAPI/Core/ReflectionProbe.h"

#include <utility>
#include <vector>

namespace ReflectionProbeScriptTests
{
using ScriptRuntime::Ref;
using ScriptProbe = QuarnEngine::ReflectionProbe;
using ScriptProbeEvent = QuarnEngine::ReflectionProbeEvent;
// The null entry ends the list, since the array is passed without a count.
const char* const kProbeComponents[] = {"Transform", "ReflectionProbe", nullptr};

// Both notices are static, so a handler added by one test would otherwise stay subscribed during
// the next.
class ReflectionProbeScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void TearDown() override
    {
        // The handlers hold references to vectors local to the test body, which are gone by now.
        // They are cleared before the base teardown, so a notice raised while it runs cannot reach
        // them.
        ScriptProbe::reflectionProbeChanged = nullptr;
        ScriptProbe::defaultReflectionSet = nullptr;
        ScriptAPIFixture::TearDown();
    }
};
} // namespace ReflectionProbeScriptTests

using namespace ReflectionProbeScriptTests;

TEST_F(ReflectionProbeScriptTest, EnablingAndDisablingAProbeRaisesReflectionProbeChanged)
{
    std::vector<std::pair<int32_t, ScriptProbeEvent>> events;
    ScriptProbe::add_reflectionProbeChanged(ScriptProbe::ReflectionProbeChangedHandler::FromLambda(
        [&events](Ref<ScriptProbe> probe, ScriptProbeEvent probeEvent) {
            // A null probe is recorded as 0, so it shows up as a mismatch in the list instead of
            // being dereferenced.
            events.emplace_back(probe != nullptr ? probe->GetInstanceID() : 0, probeEvent);
        }));
    // The object is created active, which enables the probe and raises the first Added inside this
    // call. The handler therefore has to be subscribed beforehand.
    GameObject& gameObject = CreateActiveGameObjectWithComponents("Probe", kProbeComponents);
    ::ReflectionProbe& probe = *gameObject.QueryComponent<::ReflectionProbe>();
    // Read now, because destroying the object also ends the probe behind the reference.
    const int32_t id = probe.GetInstanceID();
    probe.SetEnabled(false);
    probe.SetEnabled(true);
    // The probe is enabled again at this point, so destroying its object raises the last Removed.
    DestroyObjectHighLevel(&gameObject);
    const std::vector<std::pair<int32_t, ScriptProbeEvent>> expected = {
        {id, ScriptProbeEvent::ReflectionProbeAdded},
        {id, ScriptProbeEvent::ReflectionProbeRemoved},
        {id, ScriptProbeEvent::ReflectionProbeAdded},
        {id, ScriptProbeEvent::ReflectionProbeRemoved},
    };
    EXPECT_EQ(events, expected);
}

TEST_F(ReflectionProbeScriptTest, SettingTheDefaultReflectionRaisesDefaultReflectionSet)
{
    std::vector<int32_t> textures;
    ScriptProbe::add_defaultReflectionSet(ScriptProbe::DefaultReflectionSetHandler::FromLambda(
        [&textures](Ref<QuarnEngine::Texture> texture) {
            // No texture is recorded as 0, the same number that stands for none in the native call
            // below.
            textures.push_back(texture != nullptr ? texture->GetInstanceID() : 0);
        }));
    ::Cubemap* cube = Object::Produce<::Cubemap>();
    cube->Reset();
    Keep(cube);
    // Stops here on failure, before the default reflection has been changed and would need
    // restoring.
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, 0));
    ReflectionProbes& probes = *GetReflectionProbes();
    // The default reflection is shared beyond this test, so its texture id and intensity are kept
    // and written back at the end.
    const int32_t saved = probes.GetDefaultReflection();
    const float savedIntensity = probes.GetDefaultReflectionIntensity();
    probes.SetDefaultReflection(cube->GetInstanceID(), 1.0f);
    probes.SetDefaultReflection(0, 1.0f);
    // Writing the old default back can raise another notice while the handler is still subscribed.
    // That is why the count is checked as at least two and only the first two entries are
    // compared.
    probes.SetDefaultReflection(saved, savedIntensity);
    ASSERT_GE(textures.size(), 2u);
    EXPECT_EQ(textures[0], cube->GetInstanceID());
    EXPECT_EQ(textures[1], 0);
}
