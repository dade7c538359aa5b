#include "Classes/PlayerNewInput.h"

#include "Classes/PlayerRun.h"
#include "Classes/Quarn/DeviceInfo.h"
#include "Classes/QuarnAppController.h"
#include "Classes/UI/MainQueue.h"
#include "Classes/UI/QuarnView.h"
#include "PlatformDependent/PlatformNewInput/NewInput.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "StandIns/UIKit/UIKitViews.h"

namespace PlayerNewInputCpp
{
constexpr const char* kOption = "new-input-backend";

// The touch script's times, the platform timestamps of this host, count from the first frame.
double ScriptUptime()
{
    return GetTimeSinceStartup() - GetPlayerRun().framesStart;
}

void MainViewSize(float& width, float& height)
{
    const QuarnView* view = GetMainView();
    const CGRect bounds = view != nullptr ? view->bounds : UIScreen::Main().Bounds();
    width = static_cast<float>(bounds.size.width);
    height = static_cast<float>(bounds.size.height);
}

void ScreenSize(float& width, float& height)
{
    if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        width = static_cast<float>(screen->GetWidth());
        height = static_cast<float>(screen->GetHeight());
    }
}
} // namespace PlayerNewInputCpp

void StartPlayerNewInput()
{
    using namespace PlayerNewInputCpp;
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    if (HasARGV(kOption))
        settings->enableNativePlatformBackendsForNewInputSystem = true;
    if (!settings->enableNativePlatformBackendsForNewInputSystem)
        return;
    iphone::NewInput::NewInputPlatform platform;
    platform.isStylusSupported = &IsStylusTouchGeneration;
    platform.now = &GetTimeSinceStartup;
    platform.systemUptime = &ScriptUptime;
    platform.mainViewSize = &MainViewSize;
    platform.screenSize = &ScreenSize;
    platform.mainQueue = [](std::function<void()> block) { PostToMainQueue(std::move(block)); };
    iphone::NewInput::CreateNewInputPlatformBackend(platform);
}

void StopPlayerNewInput()
{
    iphone::NewInput::DestroyNewInputPlatformBackend();
}
