#pragma once
// The save conflict dialog's choice button: locked for two seconds of scaled game time after it starts (a paused
// game keeps it locked), then writes its choice into the pending conflict: 1 keeps the local copy, any other
// value takes the cloud's; a click without a pending conflict raises NullReferenceException. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Libraries/FileSystem/Sync/CloudSyncedFileSystem.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class VersionChoiceButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(VersionChoiceButton, ButtonClickHandler)

public:
    SCRIPT_HIDDEN static constexpr float kLockSeconds = 2.0f;

    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<OstrevanFiles::CloudSyncedFileSystem> sync;
    int32_t choice = 0;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    Ref<System::Collections::IEnumerable> Unlock();
};
} // namespace Brenvik
