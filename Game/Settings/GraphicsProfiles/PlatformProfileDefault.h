#pragma once
// A platform's rule for the graphics profile at start: the profile's name, and whether the rule is forced. Main
// thread.
#include "Game/Settings/CameraImageEffect.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) PlatformProfileDefault final : public System::Object
{
    SCRIPT_CLASS(PlatformProfileDefault, System::Object)

public:
    void Ctor();

    Ostrevan::Platform platform{};
    Ref<System::String> profileName;
    bool forced = false;
};
} // namespace Brenvik
