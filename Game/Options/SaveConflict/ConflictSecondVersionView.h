#pragma once
// The save conflict dialog's view of the cloud copy. The version of the save synchronisation's pending conflict a
// version view exposes; a fresh empty version without a conflict. Main thread.
#include "Game/Options/SaveConflict/ConflictVersionView.h"
#include "Libraries/FileSystem/Sync/SaveConflict.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
using OstrevanFiles::SaveContainer;

class ConflictSecondVersionView final : public ConflictVersionView
{
    SCRIPT_CLASS(ConflictSecondVersionView, ConflictVersionView)

public:
    Ref<SaveContainer> VersionOf(Ref<OstrevanFiles::SaveConflict> conflict) override { return conflict->Cloud; }
};
} // namespace Brenvik
