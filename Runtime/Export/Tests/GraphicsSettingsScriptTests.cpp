// QuarnEngine.Rendering.GraphicsSettings from script code: the lights' linear-intensity flag of the
// loaded settings, false without any.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "ScriptAPI/Core/GraphicsSettings.h"

namespace GraphicsSettingsScriptTests
{
using ScriptGraphicsSettings = QuarnEngine::Rendering::GraphicsSettings;
using GraphicsSettingsScriptTest = ScriptAPIFixtures::ScriptAPIFixture;

// Checks the script getter against the manager context slot it reads, in three states: an empty
// slot, settings just reset, and the same settings with the flag turned on. The getter follows the
// slot and the flag at each call.
TEST_F(GraphicsSettingsScriptTest, LightsUseLinearIntensityReadsTheLoadedSettings)
{
    // The slot outlives this test, so what it held is put back at the end.
    GraphicsSettings* previous = GetGraphicsSettingsPtr();
    SetManagerInContext(kGraphicsSettingsSlot, nullptr);
    EXPECT_FALSE(ScriptGraphicsSettings::get_lightsUseLinearIntensity()) << "no settings";
    ::GraphicsSettings* settings = Object::Produce<::GraphicsSettings>();
    settings->Reset();
    SetManagerInContext(kGraphicsSettingsSlot, settings);
    EXPECT_FALSE(ScriptGraphicsSettings::get_lightsUseLinearIntensity());
    settings->SetLightsUseLinearIntensity(true);
    EXPECT_TRUE(ScriptGraphicsSettings::get_lightsUseLinearIntensity());
    // The slot lets go of the settings before they are destroyed, so it does not point at a dead
    // object.
    SetManagerInContext(kGraphicsSettingsSlot, previous);
    DestroySingleObject(settings);
}
} // namespace GraphicsSettingsScriptTests
