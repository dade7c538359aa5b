#pragma once
// SelectionMode: the scene's one flag of whether a joint is being moved by hand. Link validation and the
// bridge model read it (a moving joint's links are counted once and saved where the move began); the
// joint movement sets and clears it. A change announces itself to the change listeners. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace Brenvik
{
class SelectionMode final : public Ostrevan::Singleton<SelectionMode>
{
    SCRIPT_CLASS(SelectionMode, Ostrevan::Singleton<SelectionMode>)

public:
    bool get_Active() { return active; }
    // Stores the value and tells the listeners; the same value again does nothing.
    void set_Active(bool value);

    bool active = false;
};
} // namespace Brenvik
