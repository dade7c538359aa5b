#pragma once
// BuildOverlay: the overlay shown over the level while building. It has no look of its own: showing and
// hiding it do nothing, which is safe because nothing reads its state. Main thread only.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class BuildOverlay final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(BuildOverlay, Ostrevan::ExtendedBehaviour)

public:
    // One a scene: the bridge controller finds it by its type.
    bool IsSingletonObject() override { return true; }
    void SetVisible(bool) {}
};
} // namespace Brenvik
