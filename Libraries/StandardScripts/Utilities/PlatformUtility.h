#pragma once
// The library's own numbering of the platforms a game runs on, translated from the engine's run-time
// platform number (Application.platform), and the yes-or-no questions menus, screen settings and frame
// timing branch on. A number the translation does not know is a programming error: it is logged and
// raises NotImplementedException. Main thread (reads Application.platform).
#include "ScriptAPI/Core/Application.h"

#include <cstdint>

namespace Ostrevan
{
enum class Platform : int32_t
{
    Editor = 0,
    Ios = 1,
    Android = 2,
    OtherMobile = 3, // no engine platform maps here; the screen density treats it as mobile
    Windows = 4,
    MacOs = 5,
    Linux = 6,
    Web = 7,
    HomeConsole = 8,
    Reserved9 = 9,
    Reserved10 = 10,
    HandheldConsole = 11,
    WindowsStore = 12,
};

class PlatformUtility : public System::Object
{
    SCRIPT_CLASS(PlatformUtility, System::Object)

public:
    using RuntimePlatform = QuarnEngine::RuntimePlatform;

    // A new list of every Platform value in declaration order.
    static ScriptRuntime::Ref<System::Collections::Generic::List<Platform>> AllPlatforms();
    // Questions about the running engine platform.
    static bool IsDesktopPlatform();
    static bool IsMobilePlatform();
    static bool IsHandheldPlatform();
    static bool IsEditorPlatform();
    // A desktop player outside the editor: the phone build is none.
    static bool IsStandaloneBuild() { return IsDesktopPlatform() && !IsEditorPlatform(); }
    // Constants the menus ask: no platform of this game is excluded, every one is supported.
    static bool IsExcludedPlatform() { return false; }
    static bool IsSupportedPlatform() { return true; }

    static Platform CurrentPlatform();
    static Platform FromRuntimePlatform(RuntimePlatform platform);

    // The same questions about any engine platform number.
    static bool IsDesktop(RuntimePlatform platform);
    static bool IsMobile(RuntimePlatform platform);
    static bool IsEditor(RuntimePlatform platform);
};
} // namespace Ostrevan

SCRIPT_ENUM(Ostrevan::Platform)
