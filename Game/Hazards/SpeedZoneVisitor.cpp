/*
 * A new visitor starts with its own empty fixture list, ready to be filled at once, while its
 * vehicle stays unset.
 */
#include "Game/Hazards/SpeedZoneVisitor.h"

#include "Game/Hazards/ZoneMarker.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace Brenvik
{
void SpeedZoneVisitor::Ctor()
{
    fixtures = ScriptRuntime::New<System::Collections::Generic::List<GamePhysics::Fixture>>();
    System::Object::Ctor();
}
} // namespace Brenvik
