#pragma once
// A connection control shown while the switch target its source yields listens to the on-list. Main
// thread.
#include "Game/Highlights/SwitchTargetHighlight.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"

namespace Brenvik
{
using SwitchTargetSource = Ostrevan::ValueNode<SwitchTargetHighlight>;

class ListensToOnVisibility final : public TypedUiVisibilityController<SwitchTargetSource>
{
    SCRIPT_CLASS(ListensToOnVisibility, TypedUiVisibilityController<SwitchTargetSource>)

public:
    void OnRefresh() override;
};
} // namespace Brenvik
