#include "StandIns/GamePhysics2D/WorldListener.h"

#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Fixture.h"
#include "StandIns/GamePhysics2D/Joint.h"
#include "StandIns/GamePhysics2D/RaiseInWorld.h"
#include "StandIns/GamePhysics2D/World.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace GamePhysics
{
// The file's helpers, in a namespace named after it rather than an unnamed one: WorldListener, a class
// World.h names, holds one of them.
namespace WorldListenerCpp
{
// The contact wrapper of one Box2D callback: made when a handler needs it, cleared when the callback
// ends (Box2D frees contacts on its own schedule).
class ContactScope
{
public:
    explicit ContactScope(b2Contact* native) : m_Native(native) {}
    ~ContactScope()
    {
        if (!m_Contact.IsNull())
            m_Contact->SetNative(nullptr);
    }
    ContactScope(const ContactScope&) = delete;
    ContactScope& operator=(const ContactScope&) = delete;

    const Ref<Contact>& Get()
    {
        if (m_Contact.IsNull())
        {
            m_Contact = ScriptRuntime::New<Contact>();
            m_Contact->SetNative(m_Native);
        }
        return m_Contact;
    }

private:
    b2Contact* m_Native;
    Ref<Contact> m_Contact;
};

Ref<Fixture> FixtureA(b2Contact* contact)
{
    return Ref<Fixture>(Fixture::FromNative(contact->GetFixtureA()));
}

Ref<Fixture> FixtureB(b2Contact* contact)
{
    return Ref<Fixture>(Fixture::FromNative(contact->GetFixtureB()));
}

// Values by contact in an open-addressing table (linear probing, erase by backward shift): every touching
// contact looks its record up twice a step, where a node-based map's division and scattered nodes cost
// more than the record's use. Never walked, so its order reaches nothing.
template <class Value> class ContactTable
{
public:
    bool IsEmpty() const { return m_Count == 0; }

    Value* Find(const b2Contact* key)
    {
        if (m_Count == 0)
            return nullptr;
        for (size_t slot = Home(key);; slot = Next(slot))
        {
            if (m_Slots[slot].key == key)
                return &m_Slots[slot].value;
            if (m_Slots[slot].key == nullptr)
                return nullptr;
        }
    }

    // The key's value, made (value-initialised) when the key is new.
    Value& FindOrAdd(b2Contact* key)
    {
        if ((m_Count + 1) * 2 > m_Slots.size())
            Grow();
        size_t slot = Home(key);
        for (; m_Slots[slot].key != nullptr; slot = Next(slot))
            if (m_Slots[slot].key == key)
                return m_Slots[slot].value;
        ++m_Count;
        m_Slots[slot] = Slot{key, Value{}};
        return m_Slots[slot].value;
    }

    void Erase(const b2Contact* key)
    {
        if (m_Count == 0)
            return;
        size_t hole = Home(key);
        for (; m_Slots[hole].key != key; hole = Next(hole))
            if (m_Slots[hole].key == nullptr)
                return;
        --m_Count;
        // Later entries of the run move back into the hole unless their home lies after it, so that
        // every entry stays reachable from its home without a gap.
        for (size_t slot = Next(hole); m_Slots[slot].key != nullptr; slot = Next(slot))
        {
            const size_t home = Home(m_Slots[slot].key);
            const bool homeAfterHole = hole <= slot ? (home > hole && home <= slot) : (home > hole || home <= slot);
            if (homeAfterHole)
                continue;
            m_Slots[hole] = m_Slots[slot];
            hole = slot;
        }
        m_Slots[hole] = Slot{};
    }

private:
    struct Slot
    {
        const b2Contact* key = nullptr;
        Value value{};
    };

    size_t Home(const b2Contact* key) const
    {
        // Fibonacci hashing of the address; its low bits are the allocator's alignment.
        const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> (64 - m_Bits));
    }
    size_t Next(size_t slot) const { return (slot + 1) & (m_Slots.size() - 1); }

    void Grow()
    {
        std::vector<Slot> old = std::move(m_Slots);
        m_Bits = old.empty() ? 6 : m_Bits + 1;
        m_Slots.assign(size_t{1} << m_Bits, Slot{});
        m_Count = 0;
        for (const Slot& entry : old)
            if (entry.key != nullptr)
                FindOrAdd(const_cast<b2Contact*>(entry.key)) = entry.value;
    }

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
    int m_Bits = 0;
};
} // namespace WorldListenerCpp

class WorldListener final : public b2DestructionListener, public b2ContactFilter, public b2ContactListener
{
public:
    explicit WorldListener(World& world) : m_World(world) {}

    void SayGoodbye(b2Joint* joint) override
    {
        // Destroyed with one of its bodies: Box2D wakes both.
        m_World.NoteMayMove(joint->GetBodyA());
        m_World.NoteMayMove(joint->GetBodyB());
        if (Joint* wrapper = reinterpret_cast<Joint*>(joint->GetUserData().pointer))
            m_World.ForgetJoint(*wrapper);
    }
    void SayGoodbye(b2Fixture* fixture) override
    {
        Fixture* wrapper = Fixture::FromNative(fixture);
        if (wrapper != nullptr && wrapper->GetBody() != nullptr)
            wrapper->GetBody()->ForgetFixture(*wrapper);
    }

    void NoteBodies(b2Contact* contact)
    {
        m_World.NoteMayMove(contact->GetFixtureA()->GetBody());
        m_World.NoteMayMove(contact->GetFixtureB()->GetBody());
    }

    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override
    {
        Fixture* a = Fixture::FromNative(fixtureA);
        Fixture* b = Fixture::FromNative(fixtureB);
        if (a == nullptr || b == nullptr || !Fixture::ShouldCollide(*a, *b))
            return false;
        if (m_World.KeptApartByBrokenJoint(fixtureA->GetBody(), fixtureB->GetBody()))
            return false;
        if (m_World.ContactFilter.IsNull() && a->BeforeCollision.IsNull() && b->BeforeCollision.IsNull())
            return true;
        bool collide = true;
        const Ref<Fixture> refA(a);
        const Ref<Fixture> refB(b);
        RaiseInWorld(m_World, m_World.ContactFilter, refA, refB, collide);
        RaiseInWorld(m_World, a->BeforeCollision, refA, refB, collide);
        RaiseInWorld(m_World, b->BeforeCollision, refB, refA, collide);
        return collide;
    }

    void BeginContact(b2Contact* contact) override
    {
        NoteBodies(contact); // Box2D woke both
        WorldListenerCpp::ContactScope scope(contact);
        if (!Accepts(contact, scope))
            Veto(contact);
    }

    void EndContact(b2Contact* contact) override
    {
        NoteBodies(contact);
        m_Records.Erase(contact);
        if (m_Vetoed.erase(contact) > 0)
            return; // it never counted as touching
        WorldListenerCpp::ContactScope scope(contact);
        Ref<Fixture> a = WorldListenerCpp::FixtureA(contact);
        Ref<Fixture> b = WorldListenerCpp::FixtureB(contact);
        RaiseInWorld(m_World, a->OnSeparation, a, b);
        RaiseInWorld(m_World, b->OnSeparation, b, a);
        if (!m_World.EndContact.IsNull())
            RaiseInWorld(m_World, m_World.EndContact, scope.Get());
    }

    // Runs for every touching contact at every step: it reads the fixtures' handler fields before it
    // makes any reference or wrapper.
    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        WorldListenerCpp::ContactScope scope(contact);
        if (!m_Vetoed.empty())
        {
            auto vetoed = m_Vetoed.find(contact);
            // Reported as starting again at each later step, until accepted.
            if (vetoed != m_Vetoed.end() && vetoed->second != m_World.get_StepCount())
            {
                if (Accepts(contact, scope))
                    m_Vetoed.erase(contact);
                else
                    Veto(contact);
            }
        }
        const Fixture& a = *Fixture::FromNative(contact->GetFixtureA());
        const Fixture& b = *Fixture::FromNative(contact->GetFixtureB());
        RaiseWithContact(a.BeforeSolveFirst, scope);
        RaiseWithContact(b.BeforeSolveFirst, scope);
        RaiseWithContact(a.BeforeSolveSecond, scope);
        RaiseWithContact(b.BeforeSolveSecond, scope);
        RaiseWithContact(m_World.PreSolve, scope);
        // What the record is computed from, kept for the post-solve: a handler that comes to listen during
        // the step still gets the record the solver used, and a post-solve that reaches no handler (a
        // collider's relay to a body nobody listens to) costs no record.
        if (HasAfterCollision(contact) && contact->IsEnabled())
            m_Records.FindOrAdd(contact) = PendingRecord{SolverPoses(*contact), true};
    }

    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override
    {
        if (!HasAfterCollision(contact))
            return;
        Fixture& fixtureA = *Fixture::FromNative(contact->GetFixtureA());
        Fixture& fixtureB = *Fixture::FromNative(contact->GetFixtureB());
        const bool raiseA = fixtureA.RaisesAfterCollision();
        if (!raiseA && !fixtureB.RaisesAfterCollision() && m_World.PostSolve.IsNull())
        {
            // Used up all the same: a later post-solve must not take this step's poses.
            if (PendingRecord* record = m_Records.Find(contact))
                record->pending = false;
            return;
        }
        ContactImpulse impulses = TakeRecord(contact);
        Ref<Fixture> a(&fixtureA);
        Ref<Fixture> b(&fixtureB);
        WorldListenerCpp::ContactScope scope(contact);
        impulses.normalImpulse0 = impulse->normalImpulses[0];
        impulses.normalImpulse1 = impulse->normalImpulses[1];
        impulses.tangentImpulse0 = impulse->tangentImpulses[0];
        impulses.tangentImpulse1 = impulse->tangentImpulses[1];
        impulses.count = impulse->count;
        if (raiseA)
            RaiseInWorld(m_World, a->AfterCollision, a, b, scope.Get(), impulses);
        if (fixtureB.RaisesAfterCollision()) // A's handlers may have changed B's
            RaiseInWorld(m_World, b->AfterCollision, b, a, scope.Get(), impulses);
        if (!m_World.PostSolve.IsNull())
            RaiseInWorld(m_World, m_World.PostSolve, scope.Get(), impulses);
    }

private:
    // The poses of pre-solve, from which the solver's record is computed: positions move after the
    // solver's velocity constraints took their normal masses, so the post-solve cannot read them again.
    struct SolverPoseRecord
    {
        b2Transform transformA;
        b2Transform transformB;
        b2Vec2 centerA;
        b2Vec2 centerB;
    };
    // A pose record waits from pre-solve until the contact's next post-solve, which uses it once.
    struct PendingRecord
    {
        SolverPoseRecord poses;
        bool pending;
    };

    bool HasAfterCollision(b2Contact* contact) const
    {
        return !Fixture::FromNative(contact->GetFixtureA())->AfterCollision.IsNull() ||
               !Fixture::FromNative(contact->GetFixtureB())->AfterCollision.IsNull() || !m_World.PostSolve.IsNull();
    }

    // The record of the poses pre-solve kept for this post-solve, else zeros. The entry stays (marked used)
    // until the contact ends, so a contact resting step after step reuses it instead of allocating one each
    // step.
    ContactImpulse TakeRecord(b2Contact* contact)
    {
        PendingRecord* record = m_Records.Find(contact);
        if (record == nullptr || !record->pending)
            return ContactImpulse{};
        record->pending = false;
        return SolverRecord(*contact, record->poses);
    }

    static SolverPoseRecord SolverPoses(const b2Contact& contact)
    {
        const b2Body& bodyA = *contact.GetFixtureA()->GetBody();
        const b2Body& bodyB = *contact.GetFixtureB()->GetBody();
        return SolverPoseRecord{bodyA.GetTransform(), bodyB.GetTransform(), bodyA.GetWorldCenter(),
                                bodyB.GetWorldCenter()};
    }

    // Box2D's b2ContactImpulse has no normal mass; the solver computes it from the poses at pre-solve
    // (positions do not move between there and its velocity constraints), so it is computed the same way
    // from those poses: the manifold, the shapes and the masses stay as they were until the post-solve.
    static ContactImpulse SolverRecord(b2Contact& contact, const SolverPoseRecord& poses)
    {
        b2WorldManifold manifold;
        manifold.Initialize(contact.GetManifold(), poses.transformA, contact.GetFixtureA()->GetShape()->m_radius,
                            poses.transformB, contact.GetFixtureB()->GetShape()->m_radius);
        const b2Body& bodyA = *contact.GetFixtureA()->GetBody();
        const b2Body& bodyB = *contact.GetFixtureB()->GetBody();
        ContactImpulse record{};
        record.normalX = manifold.normal.x;
        record.normalY = manifold.normal.y;
        const float invMassA = InverseMass(bodyA);
        const float invMassB = InverseMass(bodyB);
        const float invInertiaA = InverseCentralInertia(bodyA);
        const float invInertiaB = InverseCentralInertia(bodyB);
        float* masses[] = {&record.normalMass0, &record.normalMass1};
        for (int32_t i = 0; i < contact.GetManifold()->pointCount && i < 2; ++i)
        {
            const float rnA = b2Cross(manifold.points[i] - poses.centerA, manifold.normal);
            const float rnB = b2Cross(manifold.points[i] - poses.centerB, manifold.normal);
            const float k = invMassA + invMassB + invInertiaA * rnA * rnA + invInertiaB * rnB * rnB;
            *masses[i] = k > 0.0f ? 1.0f / k : 0.0f;
        }
        return record;
    }
    static float InverseMass(const b2Body& body)
    {
        return body.GetType() == b2_dynamicBody && body.GetMass() > 0.0f ? 1.0f / body.GetMass() : 0.0f;
    }
    // b2Body::GetInertia is about the origin; the solver uses the inertia about the centre of mass.
    static float InverseCentralInertia(const b2Body& body)
    {
        if (body.GetType() != b2_dynamicBody || body.IsFixedRotation())
            return 0.0f;
        const float central = body.GetInertia() - body.GetMass() * b2Dot(body.GetLocalCenter(), body.GetLocalCenter());
        return central > 0.0f ? 1.0f / central : 0.0f;
    }

    // Both fixtures' OnCollision, each with its own flag, then the world's BeginContact when both agreed.
    bool Accepts(b2Contact* contact, WorldListenerCpp::ContactScope& scope)
    {
        Ref<Fixture> a = WorldListenerCpp::FixtureA(contact);
        Ref<Fixture> b = WorldListenerCpp::FixtureB(contact);
        bool acceptedByA = true;
        if (!a->OnCollision.IsNull())
            RaiseInWorld(m_World, a->OnCollision, a, b, scope.Get(), acceptedByA);
        bool acceptedByB = true;
        if (!b->OnCollision.IsNull())
            RaiseInWorld(m_World, b->OnCollision, b, a, scope.Get(), acceptedByB);
        if (!acceptedByA || !acceptedByB)
            return false;
        if (!m_World.BeginContact.IsNull())
            RaiseInWorld(m_World, m_World.BeginContact, scope.Get());
        return contact->IsEnabled();
    }

    void Veto(b2Contact* contact)
    {
        m_Vetoed[contact] = m_World.get_StepCount();
        contact->SetEnabled(false); // for this step; Box2D enables every contact again at the next
    }

    void RaiseWithContact(const Ref<System::Action<Ref<Contact>>>& event, WorldListenerCpp::ContactScope& scope)
    {
        if (!event.IsNull())
            RaiseInWorld(m_World, event, scope.Get());
    }

    World& m_World;
    // The vetoed contacts with the step of their last report; only looked up, never walked, so its order
    // reaches nothing. Box2D ends every touching contact through EndContact, which removes it.
    std::unordered_map<b2Contact*, int32_t> m_Vetoed;
    // Pre-solve's solver records until their post-solve; an ended contact's is dropped.
    WorldListenerCpp::ContactTable<PendingRecord> m_Records;
};

WorldListener* InstallWorldListener(World& world, b2World& native)
{
    WorldListener* listener = new WorldListener(world);
    native.SetDestructionListener(listener);
    native.SetContactFilter(listener);
    native.SetContactListener(listener);
    return listener;
}

void DeleteWorldListener(WorldListener* listener)
{
    delete listener;
}
} // namespace GamePhysics
