#pragma once
// The list of the selected object's issue texts. Main thread.
#include "Game/Selection/SelectionManager.h"
#include "Game/Validation/LevelValidator.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// One item of itemPrefab under itemContainer per issue of the selected object, in the list's order.
class ValidationIssueList final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ValidationIssueList, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void Rebuild();

    Ref<QuarnEngine::GameObject> itemPrefab;
    Ref<QuarnEngine::Transform> itemContainer;
    Ref<LevelValidator> validator;
    Ref<Session::SelectionManager> selection;
};
} // namespace Brenvik
