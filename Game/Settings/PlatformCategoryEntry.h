#pragma once
// An item that applies on some platforms only (scene data).
#include "Game/Settings/GameSettings.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"

namespace Brenvik
{
class PlatformCategoryEntry final : public System::Object
{
    SCRIPT_CLASS(PlatformCategoryEntry, System::Object)

public:
    void Ctor();

    Ref<QuarnEngine::Object> item;
    Ref<System::Collections::Generic::List<Ostrevan::Platform>> platforms;
};
} // namespace Brenvik
