// QuarnEngine.RenderSettings from script code: the ambient intensity reaches the active scene's settings,
// and without any settings nothing is stored and the warning says so; the fog natives read the active
// settings, or the defaults with a warning.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/RenderSettings.h"

namespace RenderSettingsScriptTests
{
using ScriptRenderSettings = QuarnEngine::RenderSettings;
using RenderSettingsScriptTest = ScriptAPIFixtures::ScriptAPIFixture;

// The setter is given no settings object: it finds whatever the render settings slot holds, so the
// test fills the slot and then reads the value from the native object.
TEST_F(RenderSettingsScriptTest, AmbientIntensityIsStoredInTheActiveSettingsWhenSet)
{
    ::RenderSettings* settings = Object::Produce<::RenderSettings>();
    settings->Reset();
    SetManagerInContext(kRenderSettingsSlot, settings);
    ScriptRenderSettings::set_ambientIntensity(0.35f);
    EXPECT_FLOAT_EQ(settings->GetAmbientIntensity(), 0.35f);
    EXPECT_FALSE(m_Log.HasEntryContaining("render settings"));
    // The slot is emptied before the object is destroyed, so it does not keep a dead pointer; the
    // next test also relies on finding it empty.
    SetManagerInContext(kRenderSettingsSlot, nullptr);
    DestroySingleObject(settings);
}

TEST_F(RenderSettingsScriptTest, AmbientIntensityIsRefusedWithAWarningWhenNoSettingsAreLoaded)
{
    // Without this precondition a missing warning could simply mean that some settings were still
    // loaded.
    ASSERT_EQ(GetRenderSettingsPtr(), nullptr);
    ScriptRenderSettings::set_ambientIntensity(0.35f);
    EXPECT_TRUE(m_Log.HasEntryContaining("No scene render settings are loaded")) << m_Log.GetConsoleText().c_str();
}

// One set of reads runs twice, first with settings in the slot and then with none. Each value set
// differs from its default, such as density 0.25 against 0.01 or end distance 20 against 300, so a
// native that answered the default while settings are loaded would be caught.
TEST_F(RenderSettingsScriptTest, FogNativesReadTheActiveSettingsOrTheDefaults)
{
    for (bool loaded : {true, false})
    {
        SCOPED_TRACE(loaded ? "loaded" : "none loaded");
        // Each pass checks for the warning's presence or absence, so entries from before it must
        // not count.
        m_Log.Clear();
        ::RenderSettings* settings = nullptr;
        if (loaded)
        {
            settings = Object::Produce<::RenderSettings>();
            settings->Reset();
            settings->SetFogMode(FogMode::kLinear);
            settings->SetFogDensity(0.25f);
            settings->SetLinearFogDistances(2.0f, 20.0f);
            settings->SetFogColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
            settings->SetFogEnabled(true); // while not current it writes no device globals
            SetManagerInContext(kRenderSettingsSlot, settings);
        }
        ColorRGBAf color;
        // The colour comes back through a pointer, while the other natives return their value.
        RenderSettingsBindings::get_fogColor_Injected(&color);
        EXPECT_EQ(RenderSettingsBindings::get_fog(), loaded);
        // kLinear, set above, reads as 1; with no settings the mode is 3.
        EXPECT_EQ(RenderSettingsBindings::get_fogMode(), loaded ? 1 : 3);
        EXPECT_FLOAT_EQ(RenderSettingsBindings::get_fogDensity(), loaded ? 0.25f : 0.01f);
        EXPECT_FLOAT_EQ(RenderSettingsBindings::get_fogStartDistance(), loaded ? 2.0f : 0.0f);
        EXPECT_FLOAT_EQ(RenderSettingsBindings::get_fogEndDistance(), loaded ? 20.0f : 300.0f);
        EXPECT_TRUE(color == (loaded ? ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f) : ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f)));
        // The warning has to appear exactly when nothing is loaded, so the loaded pass also proves
        // its absence.
        EXPECT_EQ(m_Log.HasEntryContaining("No scene render settings are loaded"), !loaded);
        if (settings != nullptr)
        {
            SetManagerInContext(kRenderSettingsSlot, nullptr);
            DestroySingleObject(settings);
        }
    }
}
} // namespace RenderSettingsScriptTests
