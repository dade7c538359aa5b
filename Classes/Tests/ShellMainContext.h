#pragma once
// Test support for the shell's display tests: a main OpenGL ES 3 context that a fresh display manager
// shares, the shell's rendering set up on it, and a view of the test's size with a window to put it
// in. Stop, which the fixture's tear-down calls whether or not Start ran or held, leaves no display
// manager, screen connection, display table entry or current context behind. Main thread.
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/GlesContext.h"
#include "Classes/Quarn/GlesHelper.h"
#include "PlatformDependent/PlatformDisplay/DisplayTable.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <cstdint>
#include <memory>

class ShellMainContext
{
public:
    ShellMainContext() = default;
    ShellMainContext(const ShellMainContext&) = delete;
    ShellMainContext& operator=(const ShellMainContext&) = delete;

    // False when no context could be made.
    bool Start(int32_t width, int32_t height)
    {
        m_Main = GLESContext::Create(3);
        if (m_Main == nullptr)
            return false;
        DisplayManager::Destroy();
        DisplayManager::Instance().SetMainContext(m_Main);
        InitRenderingGLES(3);
        view = std::make_unique<UIView>(CGRect{{0, 0}, {static_cast<double>(width), static_cast<double>(height)}});
        return true;
    }
    void Stop()
    {
        DisplayManager::Destroy();
        UIScreen::DisconnectAll();
        ResetDisplayTable();
        GLESContext::SetCurrentContext(nullptr);
        if (m_Main != nullptr)
            GLESContext::Release(m_Main);
        m_Main = nullptr;
    }

    UIWindow window;
    std::unique_ptr<UIView> view;

private:
    GLESContext* m_Main = nullptr;
};
