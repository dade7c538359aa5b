#pragma once
// The surroundings a GUI pass needs in a test: the immediate-mode GUI module loaded and a landscape screen
// of a given size, made when the process has none and taken down again at the end. Main thread.
#include "Modules/IMGUI/IMGUIModule.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Utilities/ModuleRegistry.h"

#include <cstdint>

namespace DiagnosticsTestSupport
{
class GuiTestScreen
{
public:
    GuiTestScreen(int32_t width, int32_t height)
    {
        if (!IsModuleLoaded_IMGUI())
        {
            RegisterModule_IMGUI();
            InitializeModules();
        }
        m_Made = GetScreenManagerPtr() == nullptr;
        if (m_Made)
            CreateScreenManager();
        Resize(width, height);
    }
    ~GuiTestScreen()
    {
        if (m_Made)
            DestroyScreenManager();
        ResetScreenState();
    }
    GuiTestScreen(const GuiTestScreen&) = delete;
    GuiTestScreen& operator=(const GuiTestScreen&) = delete;

    static void Resize(int32_t width, int32_t height)
    {
        ReportResizeView(width, height, kLandscapeLeft);
        SetCurrentResolution(width, height);
    }

    static constexpr int32_t kLandscapeLeft = 3;

private:
    bool m_Made = false;
};
} // namespace DiagnosticsTestSupport
