#pragma once
// The thumbnail of a level the player stored: an image of a scene object written to a path. Nothing is
// rendered on this host, so Render writes no file; the first call reports that once. Main thread.
#include "ScriptAPI/GameObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelThumbnail final : public System::Object
{
    SCRIPT_CLASS(LevelThumbnail, System::Object)

public:
    // Whether a file was written (never, on this host).
    static bool Render(Ref<QuarnEngine::GameObject> sceneObject, Ref<System::String> path);

    static inline bool reported = false;
};
} // namespace Brenvik
