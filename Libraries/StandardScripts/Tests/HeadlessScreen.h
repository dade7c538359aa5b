#pragma once
// The headless screen manager for a test that reads Screen (width, density, sleep timeout) and the
// platform number scripts see: made when the engine has none, and both put back after the test.
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"

namespace StandardScriptsTests
{
class HeadlessScreen
{
public:
    HeadlessScreen()
    {
        ResetScreenState();
        SetScreenDeviceFacts(ScreenDeviceFacts{});
        m_Made = GetScreenManagerPtr() == nullptr;
        if (m_Made)
            CreateScreenManager();
    }
    ~HeadlessScreen()
    {
        if (m_Made)
            DestroyScreenManager();
        SetScreenDeviceFacts(ScreenDeviceFacts{});
        ResetScreenState();
        ClearScriptPlatformForTesting();
    }
    HeadlessScreen(const HeadlessScreen&) = delete;
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;

    // A screen of that pixel width (portrait, twice as high) reporting that density (0: none).
    void Set(int32_t width, float dpi)
    {
        ScreenDeviceFacts facts;
        facts.dpi = dpi;
        SetScreenDeviceFacts(facts);
        SetCurrentResolution(width, width * 2);
    }

private:
    bool m_Made = false;
};
} // namespace StandardScriptsTests
