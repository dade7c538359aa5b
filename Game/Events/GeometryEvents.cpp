/*
 * Invokes the handlers through a local reference; without subscribers, nothing happens.
 */
#include "Game/Events/GeometryEvents.h"

namespace Brenvik
{
void GeometryEvents::RaiseGeometryRebuilt()
{
    if (Ref<System::Action<>> handlers = geometryRebuilt)
        handlers->Invoke();
}
} // namespace Brenvik
