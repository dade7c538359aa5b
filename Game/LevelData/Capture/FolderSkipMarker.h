#pragma once
// A marker the level object capture reads: a folder with it is not descended. No data, no behaviour. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class FolderSkipMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FolderSkipMarker, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
