#pragma once
// DecorationEntry: maps a path-segment kind to a group name and a settings name and resolves both against the
// scene's DecorationCatalogue each time it is asked (so groups and settings are shared and changed in one
// place). No catalogue in the scene, or a record without a name, raises NullReferenceException. Main thread.
#include "Game/Decoration/Catalogue/DecorationSettings.h"
#include "Game/Decoration/Catalogue/DecorationGroup.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class SCRIPT_ATTR(Serializable) DecorationEntry final : public System::Object
{
    SCRIPT_CLASS(DecorationEntry, System::Object)

public:
    Ref<PrefabList> GetPrefabs();
    Ref<DecorationSettings> GetSettings();

    int32_t kind = 0;
    Ref<System::String> groupName;
    Ref<System::String> settingsName;
};
} // namespace Brenvik
