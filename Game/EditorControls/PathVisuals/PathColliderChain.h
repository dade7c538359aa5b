#pragma once
// The level editor's path collider chain, which gives a path one box collider per segment, so that it collides along
// its whole length. Main thread.
#include "Game/UiState/TypedUiVisibilityController.h"

namespace Brenvik
{
class LevelEditorObject;
class PolylineShape;

class PathColliderChain final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PathColliderChain, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kSegmentName = "Path Segment";

    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    // One box per segment under this object, made afresh; then the owner's physics.
    void Build();

    float thickness = 2.0f;
    float extraLength = 0.5f;
    Ref<PolylineShape> pathShape;
    Ref<LevelEditorObject> owner;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void Subscribe(bool subscribe);

    Ref<System::Action<>> m_OnChanged;
    bool m_Subscribed = false;
};
} // namespace Brenvik
