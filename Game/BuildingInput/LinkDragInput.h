#pragma once
// LinkDragInput: building by hand with the pointer. A primary press on a joint (the link builder's pick
// under the pointer) begins a drag from it, every drag of the pointer moves the dragged link's end to the
// pointer, and the release places the link there (no chain links): the pointer input controller's
// press, drag and release reach the link builder, which keeps to its own rules (building states only,
// grid points, reach). While a drag lasts the building interaction is not idle, so the camera does not
// pan under the finger. Main thread.
#include "Game/Bridge/Editing/LinkRefusal.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class BridgeJoint;
class EditorInteractionState;
class LinkBuilder;
class PointerInputController;

class LinkDragInput final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LinkDragInput, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kPrimaryButton = 0;

    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;

    void OnPressed(int32_t button, QuarnEngine::Vector2 position);
    void OnDragged(QuarnEngine::Vector2 from, QuarnEngine::Vector2 position, QuarnEngine::Vector2 delta);
    void OnReleased(int32_t button, QuarnEngine::Vector2 position);
    // What the builder reported of a release that placed nothing (why the link was refused).
    void OnRefused(Ref<BridgeJoint> start, Ref<BridgeJoint> picked, LinkRefusal refusal);

    // The scene's pointer input and link builder; the lookups fill them when the scene leaves them empty.
    Ref<PointerInputController> pointer;
    Ref<LinkBuilder> builder;
    // Optional: held busy while a drag lasts.
    Ref<EditorInteractionState> interaction;
    // The last release's refusal (None before the first release and for a release that placed a link);
    // and the links placed.
    LinkRefusal lastRefusal = LinkRefusal::None;
    int32_t placedCount = 0;

private:
    void SetBusy(bool busy);
    void Subscribe(bool subscribe);
    bool m_Subscribed = false;
};
} // namespace Brenvik
