#pragma once
// The markers the level object capture reads: an object with CaptureSkipMarker is left out together with
// everything below it; a folder with FolderSkipMarker is not descended. No data, no behaviour. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class CaptureSkipMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CaptureSkipMarker, QuarnEngine::MonoBehaviour)
};

class FolderSkipMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FolderSkipMarker, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
