#pragma once
// One image-effect settings asset of a graphics profile under its short key. Main thread.
#include "Game/Settings/CameraImageEffect.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) ProfileAsset final : public System::Object
{
    SCRIPT_CLASS(ProfileAsset, System::Object)

public:
    Ref<System::String> key;
    Ref<QuarnEngine::Object> asset;
};
} // namespace Brenvik
