#pragma once
// LevelFolderMarker: marks a folder object among the level objects (one the loader made for a record's
// path, or one the level editor made); no data, no behaviour. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class LevelFolderMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(LevelFolderMarker, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
