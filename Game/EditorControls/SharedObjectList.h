#pragma once
// The shared object list of the editor scene, which the object list contributors fill. Main thread.
#include "Game/UiState/TypedUiVisibilityController.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
// The shared list the contributors fill; its change listeners hear of every contribution and removal.
class SharedObjectList final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SharedObjectList, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> objects;
};
} // namespace Brenvik
