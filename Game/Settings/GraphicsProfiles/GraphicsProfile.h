#pragma once
// A graphics profile: a named list of image-effect settings assets under short keys. Main thread.
#include "Game/Settings/CameraImageEffect.h"
#include "Game/Settings/GraphicsProfiles/ProfileAsset.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) GraphicsProfile final : public System::Object
{
    SCRIPT_CLASS(GraphicsProfile, System::Object)

public:
    void Ctor();

    Ref<System::String> name;
    Ref<System::String> description;
    Ref<System::Collections::Generic::List<ProfileAsset>> assets;
};
} // namespace Brenvik
