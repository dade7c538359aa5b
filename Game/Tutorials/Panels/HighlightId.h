#pragma once
// HighlightId: the id of the screen element its object stands for, as the tutorial table's Highlight rows name
// it (exact text). Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
// The id of the screen element its object stands for, as the tutorial table's Highlight rows name it.
class HighlightId final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(HighlightId, QuarnEngine::MonoBehaviour)

public:
    Ref<System::String> Id;
};
} // namespace Brenvik
