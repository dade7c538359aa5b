#pragma once
// NamedStateListener: the base of level-state listeners that carry a label of the scene's choosing
// (empty by default): animation timelines and their movers. It adds only the label. Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"

namespace Brenvik
{
class NamedStateListener : public StateListenerBehaviour
{
    SCRIPT_CLASS(NamedStateListener, StateListenerBehaviour)

public:
    Ref<System::String> label;
};
} // namespace Brenvik
