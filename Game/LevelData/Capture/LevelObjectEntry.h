#pragma once
// One level object the walk found, with its prefab key. Main thread.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelObjectEntry final : public System::Object
{
    SCRIPT_CLASS(LevelObjectEntry, System::Object)

public:
    Ref<QuarnEngine::GameObject> gameObject;
    Ref<System::String> key;
};
} // namespace Brenvik

