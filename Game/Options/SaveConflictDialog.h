#pragma once
// The save conflict dialog. The two version views expose the local and the cloud copy of the save
// synchronisation's pending conflict (a fresh empty version without one); the labels show a version's
// device name and its save time in local time ("yyyy-MM-dd HH:mm"), "" for a version without a trailer.
// DeviceNameLabel shows this device's name. A choice button stays locked for two seconds of scaled game
// time after it starts (a paused game keeps it locked), then writes its choice into the pending
// conflict: 1 keeps the local copy, any other value takes the cloud's; a click without a pending
// conflict raises NullReferenceException. ReloadHandler covers the screen during a reload and, on a
// restart, destroys every object outside the "PersistentRoot" hierarchy before scene 0 loads. Main thread.
#include "Game/Menus/Texts/TextDisplay.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/BoundLabel.h"
#include "Libraries/FileSystem/Sync/CloudSyncedFileSystem.h"
#include "Libraries/FileSystem/Sync/ReloadHook.h"
#include "Libraries/FileSystem/Sync/SaveConflict.h"

#include <cstdint>

namespace Brenvik
{
using OstrevanFiles::SaveContainer;

class ConflictVersionView : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ConflictVersionView, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    Ref<SaveContainer> get_Value();
    virtual Ref<SaveContainer> VersionOf(Ref<OstrevanFiles::SaveConflict> conflict) = 0;

    Ref<OstrevanFiles::CloudSyncedFileSystem> sync;
};

class ConflictFirstVersionView final : public ConflictVersionView
{
    SCRIPT_CLASS(ConflictFirstVersionView, ConflictVersionView)

public:
    Ref<SaveContainer> VersionOf(Ref<OstrevanFiles::SaveConflict> conflict) override { return conflict->Local; }
};

class ConflictSecondVersionView final : public ConflictVersionView
{
    SCRIPT_CLASS(ConflictSecondVersionView, ConflictVersionView)

public:
    Ref<SaveContainer> VersionOf(Ref<OstrevanFiles::SaveConflict> conflict) override { return conflict->Cloud; }
};

class SaveDeviceLabel final : public BoundLabel<ConflictVersionView>
{
    SCRIPT_CLASS(SaveDeviceLabel, BoundLabel<ConflictVersionView>)

public:
    Ref<System::String> Format(Ref<ConflictVersionView> from) override;
};

class SaveTimeLabel final : public BoundLabel<ConflictVersionView>
{
    SCRIPT_CLASS(SaveTimeLabel, BoundLabel<ConflictVersionView>)

public:
    Ref<System::String> Format(Ref<ConflictVersionView> from) override;
    // The time's local form in the label's pattern.
    static Ref<System::String> FormatTime(System::DateTime savedAt);
};

class DeviceNameLabel final : public TextDisplay
{
    SCRIPT_CLASS(DeviceNameLabel, TextDisplay)

public:
    Ref<System::String> GetText() override;
};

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
