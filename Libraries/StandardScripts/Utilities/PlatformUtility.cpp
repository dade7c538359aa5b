/*
 * Classifies engine platform numbers and translates them to the library's own values. The
 * yes-or-no questions compare against fixed number lists, while FromRuntimePlatform searches the
 * mapping table; the two are independent, so a new engine number has to be entered in both. The
 * variants without a parameter pass the running platform to the same code.
 */
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"

#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Ostrevan
{
namespace PlatformUtilityCpp
{
// One engine number and its library value; several engine numbers may share a value.
struct PlatformMapping
{
    int32_t engine;
    Platform platform;
};

// Engine numbers 0 and 7 are the editors of two desktop systems, 16 a third editor that has no library
// value; 18 to 20 are one store's three processor builds.
constexpr PlatformMapping kMappings[] = {
    {0, Platform::Editor},          {7, Platform::Editor},         {8, Platform::Ios},
    {11, Platform::Android},        {2, Platform::Windows},        {1, Platform::MacOs},
    {13, Platform::Linux},          {17, Platform::Web},           {27, Platform::HomeConsole},
    {32, Platform::HandheldConsole}, {18, Platform::WindowsStore}, {19, Platform::WindowsStore},
    {20, Platform::WindowsStore},
};

// Has to name the highest enum value, because AllPlatforms counts up to it.
constexpr int32_t kLastPlatform = static_cast<int32_t>(Platform::WindowsStore);

bool IsOneOf(QuarnEngine::RuntimePlatform platform, std::initializer_list<int32_t> numbers)
{
    for (int32_t number : numbers)
        if (static_cast<int32_t>(platform) == number)
            return true;
    return false;
}

QuarnEngine::RuntimePlatform Running()
{
    return QuarnEngine::Application::get_platform();
}
} // namespace PlatformUtilityCpp

using namespace PlatformUtilityCpp;
using ScriptRuntime::Ref;

Ref<System::Collections::Generic::List<Platform>> PlatformUtility::AllPlatforms()
{
    // Room for 13 values, 0 to 12. The cast loop relies on the enum having no gaps, which the
    // reserved entries ensure.
    auto all = ScriptRuntime::New<System::Collections::Generic::List<Platform>>(kLastPlatform + 1);
    for (int32_t value = 0; value <= kLastPlatform; ++value)
        all->Add(static_cast<Platform>(value));
    return all;
}

bool PlatformUtility::IsDesktop(RuntimePlatform platform)
{
    // Includes the editors 0 and 7, which IsStandaloneBuild takes out again, and also the web
    // number 17.
    return IsOneOf(platform, {0, 1, 2, 7, 13, 17, 18, 19, 20});
}

bool PlatformUtility::IsMobile(RuntimePlatform platform)
{
    return IsOneOf(platform, {8, 11});
}

bool PlatformUtility::IsEditor(RuntimePlatform platform)
{
    // 16 counts as an editor here but not as a desktop, and FromRuntimePlatform raises for it.
    return IsOneOf(platform, {0, 7, 16});
}

bool PlatformUtility::IsDesktopPlatform()
{
    return IsDesktop(Running());
}

bool PlatformUtility::IsMobilePlatform()
{
    return IsMobile(Running());
}

// Handheld and mobile are the same platforms; callers ask whichever reads better where they branch.
bool PlatformUtility::IsHandheldPlatform()
{
    return IsMobile(Running());
}

bool PlatformUtility::IsEditorPlatform()
{
    return IsEditor(Running());
}

Platform PlatformUtility::CurrentPlatform()
{
    return FromRuntimePlatform(Running());
}

Platform PlatformUtility::FromRuntimePlatform(RuntimePlatform platform)
{
    // The engine numbers in the table are distinct, so the order of its rows does not affect the
    // result.
    for (const PlatformMapping& mapping : kMappings)
        if (mapping.engine == static_cast<int32_t>(platform))
            return mapping.platform;
    std::string message = "The library has no platform for the engine's platform " +
                          std::to_string(static_cast<int32_t>(platform));
    // Logged before raising, so the number reaches the log even when a caller catches the
    // exception.
    QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(message)));
    ScriptRuntime::RaiseNew<System::NotImplementedException>(message);
}
} // namespace Ostrevan
