#pragma once
// The save conflict dialog's version view: the base of the two views that expose one copy of the save
// synchronisation's pending conflict (a fresh empty version without one), the synchronisation resolved at
// initialisation. Main thread.
#include "Libraries/FileSystem/Sync/CloudSyncedFileSystem.h"
#include "Libraries/FileSystem/Sync/SaveConflict.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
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
} // namespace Brenvik
