#pragma once
// The level editor's store of the level being edited into a level record: one node per object under the
// level content root (its prefab's name from its clone origin, its name and its placement), written into
// the record's layout. Main thread.
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class PlayableEntry;

class LevelRecordStore final : public System::Object
{
    SCRIPT_CLASS(LevelRecordStore, System::Object)

public:
    // The record's layout (a new one when it has none) takes the level objects under root
    // (LevelObjectCapture.Capture); false, the layout as it was, without a record or a root or when the
    // capture fails.
    static bool Store(Ref<PlayableEntry> record, Ref<QuarnEngine::GameObject> root);
};
} // namespace Brenvik
