#pragma once
// The save synchronisation's reload hook: covers the screen during a reload and, on a restart, destroys every
// object outside the "PersistentRoot" hierarchy before scene 0 loads. Main thread.
#include "Libraries/FileSystem/Sync/ReloadHook.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class ReloadHandler final : public OstrevanFiles::ReloadHook
{
    SCRIPT_CLASS(ReloadHandler, OstrevanFiles::ReloadHook)

public:
    SCRIPT_HIDDEN static constexpr const char* kPersistentRootName = "PersistentRoot";

    void ShowOverlay() override;
    Ref<System::Collections::IEnumerator> Teardown(int32_t mode, bool restart) override;

    Ref<QuarnEngine::GameObject> overlayPrefab;
    Ref<QuarnEngine::GameObject> overlay;
};
} // namespace Brenvik
