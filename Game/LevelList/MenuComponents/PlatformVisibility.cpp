/*
 * Sets visibility by platform: after the default child state is applied, the current platform's
 * number is looked up in platforms.
 */
#include "Game/LevelList/MenuComponents/PlatformVisibility.h"

#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"

namespace Brenvik
{
void PlatformVisibility::Ctor()
{
    UiVisibilityController::Ctor();
    platforms = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
}

Ref<System::Object> PlatformVisibility::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> PlatformVisibility::Initialize()
{
    co_yield ApplyDefaultChildState();
    const int32_t current = static_cast<int32_t>(Ostrevan::PlatformUtility::CurrentPlatform());
    // A null list, or the empty one that Ctor makes, gives false on every platform.
    SetVisible(platforms && platforms->Contains(current));
}
} // namespace Brenvik
