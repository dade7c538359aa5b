#pragma once
// ConnectionDisplay: the display that shows which switches drive an entity: Show takes the
// entity and, unless its own mode is log-only, shows the owners of the channels its
// switch-driven object listens to (kept in shownSwitches until the display draws them). Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class Switch;
class Vehicle;

// The display's mode as scene data stores it: showing, or (2) only logging.
enum class ConnectionDisplayMode : int32_t
{
    Show = 0,
    LogOnly = 2,
};

class ConnectionDisplay final : public Ostrevan::Singleton<ConnectionDisplay>
{
    SCRIPT_CLASS(ConnectionDisplay, Ostrevan::Singleton<ConnectionDisplay>)

public:
    void Ctor();
    void Show(Ref<Vehicle> entity);

    ConnectionDisplayMode mode = ConnectionDisplayMode::Show;
    Ref<System::Collections::Generic::List<Switch>> shownSwitches;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::ConnectionDisplayMode)
