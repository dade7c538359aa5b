#pragma once
// A part of a level object that rebuilds its object's collider whenever the object's path reports a change, once the
// collider is attached to a body. Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"

namespace Brenvik
{
class FarseerCollider;
class PolylinePath;

class ColliderRebuildOnChange final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ColliderRebuildOnChange, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    // The collider builds its shape on its body again; nothing while it has none.
    void Rebuild();

    Ref<FarseerCollider> collider;
    Ref<PolylinePath> shape;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();

    Ref<System::Action<>> m_OnChanged;
};
} // namespace Brenvik
