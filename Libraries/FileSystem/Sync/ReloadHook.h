#pragma once
// ReloadHook: the game's part in a reload the file storage asks for (after a save was replaced under the
// running game): ShowOverlay covers the screen while the storage works, Teardown removes the cover and,
// for a restart, tears the game down; the storage yields the routine Teardown returns. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace OstrevanFiles
{
class ReloadHook : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ReloadHook, Ostrevan::ExtendedBehaviour)

public:
    // The mode the storage passes when the game restarts from its first scene.
    SCRIPT_HIDDEN static constexpr int32_t kRestartMode = 2;

    virtual void ShowOverlay() = 0;
    virtual ScriptRuntime::Ref<System::Collections::IEnumerator> Teardown(int32_t mode, bool restart) = 0;
};
} // namespace OstrevanFiles
