// QuarnEngine.RenderSettings from script code: the ambient intensity reaches the active scene's settings,
// and without any settings nothing is stored and the warning says so.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderSettings.h"
#include "ScriptAPI/Core/RenderSettings.h"

namespace RenderSettingsScriptTests
{
using ScriptRenderSettings = QuarnEngine::RenderSettings;
using RenderSettingsScriptTest = ScriptAPIFixtures::ScriptAPIFixture;

TEST_F(RenderSettingsScriptTest, AmbientIntensityIsStoredInTheActiveSettingsWhenSet)
{
    ::RenderSettings* settings = Object::Produce<::RenderSettings>();
    settings->Reset();
    SetManagerInContext(kRenderSettingsSlot, settings);
    ScriptRenderSettings::set_ambientIntensity(0.35f);
    EXPECT_FLOAT_EQ(settings->GetAmbientIntensity(), 0.35f);
    EXPECT_FALSE(m_Log.HasEntryContaining("render settings"));
    SetManagerInContext(kRenderSettingsSlot, nullptr);
    DestroySingleObject(settings);
}

TEST_F(RenderSettingsScriptTest, AmbientIntensityIsRefusedWithAWarningWhenNoSettingsAreLoaded)
{
    ASSERT_EQ(GetRenderSettingsPtr(), nullptr);
    ScriptRenderSettings::set_ambientIntensity(0.35f);
    EXPECT_TRUE(m_Log.HasEntryContaining("No scene render settings are loaded")) << m_Log.GetConsoleText().c_str();
}
} // namespace RenderSettingsScriptTests
