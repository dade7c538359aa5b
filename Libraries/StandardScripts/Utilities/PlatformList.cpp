/*
 * Keeps a set-like list of platforms and answers whether the running one is absent from it, so an
 * empty list allows every platform.
 */
#include "Libraries/StandardScripts/Utilities/PlatformList.h"

namespace Ostrevan
{
using QuarnEngine::RuntimePlatform;

void PlatformList::Ctor()
{
    Object::Ctor();
    platforms = ScriptRuntime::New<System::Collections::Generic::List<RuntimePlatform>>();
}

bool PlatformList::IsCurrentPlatformAllowed()
{
    return !platforms->Contains(QuarnEngine::Application::get_platform());
}

void PlatformList::Add(RuntimePlatform platform)
{
    // Saved duplicates are not merged here, so one Remove may leave an equal element behind.
    if (!platforms->Contains(platform))
        platforms->Add(platform);
}

bool PlatformList::Remove(RuntimePlatform platform)
{
    return platforms->Remove(platform);
}
} // namespace Ostrevan
