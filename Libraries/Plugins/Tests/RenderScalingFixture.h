/*
 * Puts the process-wide state a render scaler test depends on into a known condition and gives it
 * back afterwards. SetUp installs a screen, a size callback for the cameras, a null device with
 * its caps and the image filter lookup, then creates one named shader for each entry of
 * kShaderNames. TearDown runs the base class first and then undoes the replacements. Tests change
 * the size through ResizeScreen, which keeps the cameras' callback and the GUI test screen on the
 * same numbers.
 */
#pragma once
// The surroundings of the render scaler's tests: the null graphics device with its formats and the
// camera image steps installed, a screen of a given size for the script API and the cameras, and the
// output copy's four shaders as named engine shaders. Main thread.
#include "Libraries/Diagnostics/DebugGui/Tests/GuiTestScreen.h"
#include "Libraries/Plugins/Rendering/ScaledBlitShaders.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/Shader.h"

#include <cstdint>
#include <memory>

namespace PluginsTests
{
class RenderScalingFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    static constexpr int32_t kScreenWidth = 1001;
    static constexpr int32_t kScreenHeight = 500;

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Screen = std::make_unique<DiagnosticsTestSupport::GuiTestScreen>(kScreenWidth, kScreenHeight);
        // The size is static and outlives a test, so a size left by ResizeScreen in an earlier
        // test must be set back here.
        s_Width = kScreenWidth;
        s_Height = kScreenHeight;
        m_PreviousSource = SetCameraScreenSizeSource(&ScreenSize);
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        // The copy must be taken before FillNullDeviceCaps overwrites the global caps, since
        // TearDown writes this copy back.
        m_SavedCaps = GetGraphicsCaps();
        FillNullDeviceCaps(GetGraphicsCaps(), false);
        SetCameraImageFilterLookup(&FindCameraImageFilters);
        for (const char* name : OstrevanPlugins::ScaledBlitShaders::kShaderNames)
        {
            ::Shader* shader = Object::Produce<::Shader>();
            shader->SetName(name);
            Keep(shader);
        }
    }
    void TearDown() override
    {
        // Base first, so that its teardown still runs with the null device and its caps in place.
        ScriptAPIFixture::TearDown();
        SetCameraImageFilterLookup(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        SetGfxDevice(m_Previous);
        SetCameraScreenSizeSource(m_PreviousSource);
        m_Screen.reset();
    }
    static void ResizeScreen(int32_t width, int32_t height)
    {
        s_Width = width;
        s_Height = height;
        DiagnosticsTestSupport::GuiTestScreen::Resize(width, height);
    }

private:
    static Vector2f ScreenSize() { return Vector2f(static_cast<float>(s_Width), static_cast<float>(s_Height)); }
    static inline int32_t s_Width = kScreenWidth;
    static inline int32_t s_Height = kScreenHeight;

    std::unique_ptr<DiagnosticsTestSupport::GuiTestScreen> m_Screen;
    GfxDeviceNull m_Device{kGfxRendererOpenGLES3};
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_SavedCaps;
    CameraScreenSizeSource m_PreviousSource = nullptr;
};
} // namespace PluginsTests
