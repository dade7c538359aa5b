#pragma once
// ContactBroadPhase: the bodies of the vehicle contacts, gathered once before the bridge controller's pass
// over its links, so that a drivable link can pass over the contacts that lie clearly beyond its ends
// without building its frame and asking each contact through the script calls of the full test. Only a
// contact found clearly outside the link's span is passed over: the full test rounds differently (it goes
// through the general inverse of the link matrix), so every contact near either end still takes it and the
// links carry the vehicles as before. Main thread only.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/ScriptRuntime/List.h"

#include <vector>

namespace Brenvik
{
class SimulatedObject;

class ContactBroadPhase
{
public:
    // Keeps the physics body of every contact among the objects that has one; from now on until Clear the
    // links may ask.
    void Gather(System::Collections::Generic::List<SimulatedObject>& objects);
    // Drops the bodies: a link updated outside the pass takes the full test.
    void Clear();
    // Whether gathered (and not cleared since) from a list of as many objects as these.
    bool Covers(const System::Collections::Generic::List<SimulatedObject>& objects) const;
    // False only when every gathered contact body lies clearly before the start or past the end of the
    // segment (scene units) along its direction. Positions are read from the bodies when asked, so a
    // contact a link pushed is seen where it is now.
    bool MayLieAlong(QuarnEngine::Vector2 start, QuarnEngine::Vector2 end) const;

private:
    std::vector<ScriptRuntime::Ref<GamePhysics::Body>> m_Bodies;
    int32_t m_ObjectCount = 0;
    bool m_Gathered = false;
};
} // namespace Brenvik
