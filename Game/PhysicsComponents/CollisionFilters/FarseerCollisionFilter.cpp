/*
 * Decides in stages what becomes of a contact, the first that applies giving the answer and the
 * subclass's Decide coming last.
 */
#include "Game/PhysicsComponents/CollisionFilters/FarseerCollisionFilter.h"

#include "Game/PhysicsComponents/FarseerCollider.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/Body.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

int32_t FarseerCollisionFilter::Filter(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                       Ref<GamePhysics::Contact> contact)
{
    // With a contact, first and second follow its own fixture order, while Decide still receives
    // own and other as passed in.
    Ref<FarseerCollider> first = FarseerCollider::OfFixture(contact ? contact->get_FixtureA() : own);
    Ref<FarseerCollider> second = FarseerCollider::OfFixture(contact ? contact->get_FixtureB() : other);
    const bool anyTrigger = (first && first->isTrigger) || (second && second->isTrigger);
    if (anyTrigger && !filterTriggers)
        return kPass;
    if (useLayerMask && second)
    {
        const int32_t layer = second->get_gameObject()->get_layer();
        // Masking with 31 keeps the shift within the integer's 32 bits; layer 3 tests the bit
        // worth 8.
        if ((ignoredLayers.m_Mask & (1 << (layer & 31))) != 0)
            return kIgnore;
    }
    return Decide(own, other, contact);
}
} // namespace Brenvik
