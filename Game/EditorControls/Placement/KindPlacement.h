#pragma once
// What the kind placement button and toggle share: placing their kind source's kind under the pointer, the kind hint,
// listening to the placement tool and the building tool source. Main thread.
#include "Game/EditorTools/KindPalette/EditorObjectKindHolder.h"

#include <cstdint>

namespace Brenvik
{
class EditorObjectRegistry;
class ObjectPlacementTool;

using ToolSource = Ostrevan::ValueNode<int32_t>;

// What the two placement components share.
namespace KindPlacement
{
// The name of the kind hint holder both find.
constexpr const char* kKindHintName = "Kind Hint";

void BeginPlacingKind(const Ref<KindSource>& kindSource, const Ref<EditorObjectRegistry>& registry,
                      const Ref<ObjectPlacementTool>& placementTool);
void ShowKindHint(const Ref<EditorObjectKindHolder>& holder, const Ref<KindSource>& kindSource);
// Only while the holder shows this source's kind.
void ClearKindHint(const Ref<EditorObjectKindHolder>& holder, const Ref<KindSource>& kindSource);
// Subscribes or unsubscribes the handler to the tool's placementChanged once, keeping listening.
void SetListening(const Ref<ObjectPlacementTool>& tool, const Ref<System::Action<>>& handler, bool& listening, bool on);
// Whether the tool source finished initialising.
bool IsToolKnown(const Ref<ToolSource>& toolSource);
// Resolved without becoming a dependency: only the controller's and the level's changes refresh.
Ostrevan::ExtendedBehaviour::ResolveOptions Untracked();
} // namespace KindPlacement
} // namespace Brenvik
