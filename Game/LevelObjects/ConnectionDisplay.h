#pragma once
// ConnectionDisplay: the display that shows which switches drive an entity: Show takes the
// entity and, unless its own mode is 2 (where it only logs), shows the owners of the channels its
// switch-driven object listens to (kept in shownSwitches until the display draws them). Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class Switch;
class Vehicle;

class ConnectionDisplay final : public Ostrevan::Singleton<ConnectionDisplay>
{
    SCRIPT_CLASS(ConnectionDisplay, Ostrevan::Singleton<ConnectionDisplay>)

public:
    // The mode in which showing only logs.
    static constexpr int32_t kLogOnlyMode = 2;

    void Ctor();
    void Show(Ref<Vehicle> entity);

    int32_t mode = 0;
    Ref<System::Collections::Generic::List<Switch>> shownSwitches;
};
} // namespace Brenvik
