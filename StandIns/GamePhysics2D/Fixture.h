#pragma once
// GamePhysics.Fixture: one Box2D fixture on a Body, with its id (request order in its world). Collision
// categories and the collide-with mask are 32 bits wide (Box2D's are 16), so the world's contact filter
// reads them here: two fixtures meet when each one's categories share a bit with the other's mask. Its
// contact callbacks are raised inside the step (WorldListener.cpp; their order is at BeforeCollision).
// Once the fixture, its body or its world is gone, every member but get_IsDisposed, get_FixtureId and
// the user data raises NullReferenceException. Main thread only.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

class b2Body;
class b2Fixture;

namespace GamePhysics
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class Body;
class Shape;

class Fixture final : public System::Object
{
    SCRIPT_CLASS(Fixture, System::Object)

public:
    int32_t get_FixtureId() const { return m_FixtureId; }
    bool get_IsDisposed() const { return m_Body == nullptr; }
    Ref<Body> get_Body();
    Ref<Shape> get_Shape();
    Ref<System::Object> get_UserData() { return m_UserData; }
    // The user data in place, for native callers that look at it for every fixture a query reports.
    SCRIPT_HIDDEN System::Object* PeekUserData() const { return m_UserData.Get(); }
    void set_UserData(Ref<System::Object> value) { m_UserData = value; }

    float get_Friction();
    void set_Friction(float value);
    float get_Restitution();
    void set_Restitution(float value);
    float get_Density();
    // The body's mass follows at its next ResetMassData.
    void set_Density(float value);
    bool get_IsSensor();
    void set_IsSensor(bool value);
    int32_t get_CollisionCategories();
    void set_CollisionCategories(int32_t value);
    int32_t get_CollidesWith();
    void set_CollidesWith(int32_t value);
    // Whether the world point lies inside the fixture's shape.
    bool TestPoint(Vector2 worldPoint);
    // Whether the point lies on or inside the outline of the fixture's shape placed at the pose: a
    // circle's whole disc, a polygon's core outline (its skin radius not counted), an edge's segment; on
    // the Box2D shape the fixture already holds (none is built). False while the Box2D fixture is not made,
    // or for a value that is not finite.
    SCRIPT_HIDDEN bool OutlineHoldsPoint(Vector2 point, Vector2 position, float angle) const;
    // The box of the fixture's first child in the world (a chain's first edge).
    void GetAABB(ScriptRuntime::Out<Vector2> lower, ScriptRuntime::Out<Vector2> upper);
    // Whether the segment crosses the fixture's first child; then the normal there and the fraction along
    // the segment, else both zero.
    bool RayCast(Vector2 from, Vector2 to, ScriptRuntime::Out<Vector2> normal, ScriptRuntime::Out<float> fraction);
    // Builds the Box2D shape again from the shape's current values (in place for polygons and circles,
    // the vertex list included; a chain's fixture is made again), resets the body's mass from its
    // fixtures and moves the fixture's broad-phase box; a world change (World.h).
    void RefreshShape();

    // Destroys the fixture; nothing when already gone.
    void Dispose();

    // The contact callbacks, for a contact of fixtures A and B:
    // - BeforeCollision before the pair is brought into contact, after the world's ContactFilter: A's with
    //   (A, B, flag), then B's with (B, A, flag), one flag shared with the filter; false keeps them apart.
    // - OnCollision when the contact starts touching: A's with (A, B, contact, flag), then B's with (B, A,
    //   contact, flag), each flag preset to true and shared by that fixture's handlers. Unless both stay true
    //   (and the world's BeginContact leaves the contact enabled) the contact is vetoed: no collision
    //   response, and it is reported as starting again at each later step while the shapes touch, until
    //   accepted. A vetoed contact that stops touching reports no separation.
    // - OnSeparation when a touching (not vetoed) contact stops touching or one fixture goes: A's (A, B),
    //   then B's (B, A).
    // - BeforeSolveFirst then BeforeSolveSecond for every touching contact, after the above and before the
    //   solver: A's first, B's first, A's second, B's second.
    // - AfterCollision after the solver: A's (A, B, contact, impulses), then B's (B, A, contact, impulses).
    Ref<System::Action<Ref<Fixture>, Ref<Fixture>, bool&>> BeforeCollision;
    Ref<System::Action<Ref<Fixture>, Ref<Fixture>, Ref<Contact>, bool&>> OnCollision;
    Ref<System::Action<Ref<Fixture>, Ref<Fixture>>> OnSeparation;
    Ref<System::Action<Ref<Contact>>> BeforeSolveFirst;
    Ref<System::Action<Ref<Contact>>> BeforeSolveSecond;
    Ref<System::Action<Ref<Fixture>, Ref<Fixture>, Ref<Contact>, ContactImpulse>> AfterCollision;

    // What an idle check read to answer: handler fields of script objects, each with the delegate it held
    // then (a delegate does not change; a change of handlers puts another one in the field). The answer is
    // kept while the fixture's AfterCollision and every field named hold the same delegates, once the check
    // named them all (Watch, or FromHandlersAlone when it read none); else it is asked again whenever script
    // code may have run (World::HandlerEpoch). Each field's owner and delegate are held, so neither gives
    // its memory to another object while the answer is kept.
    class IdleCheckInputs
    {
    public:
        template <class D> void Watch(System::Object& owner, const Ref<D>& field)
        {
            if (m_Count == kCapacity)
            {
                m_Overflowed = true; // more than can be kept: asked again as a check naming none
                return;
            }
            m_Fields[m_Count++] = Field{Ref<System::Object>(&owner), &field, &ReadField<D>, field.GetObject()};
            m_Named = true;
        }
        void FromHandlersAlone() { m_Named = true; }
        // Whether the answer taken from these inputs still holds for the fixture's handlers.
        bool Hold(const System::Object* handlers) const;
        // Forgets the inputs, for an answer about to be taken from the handlers (null: none kept).
        void Reset(System::Object* handlers);

    private:
        static constexpr int32_t kCapacity = 3;
        template <class D> static System::Object* ReadField(const void* field)
        {
            return static_cast<const Ref<D>*>(field)->GetObject();
        }
        struct Field
        {
            Ref<System::Object> owner;
            const void* field = nullptr;
            System::Object* (*read)(const void* field) = nullptr;
            Ref<System::Object> seen;
        };
        Ref<System::Object> m_Handlers;
        Field m_Fields[kCapacity];
        int32_t m_Count = 0;
        bool m_Named = false;
        bool m_Overflowed = false;
    };

    // An owner whose AfterCollision handler only passes the call on may give a check that tells, from the
    // fixture's handlers, when raising them would reach nothing that listens, naming the fields it read.
    // The world then skips raising them (nothing would change); it still takes the solver record at
    // pre-solve, so a handler added meanwhile gets a whole one.
    using IdleHandlersCheck = bool (*)(const System::Delegate& handlers, IdleCheckInputs& inputs);
    SCRIPT_HIDDEN void SetAfterCollisionIdleCheck(IdleHandlersCheck check)
    {
        m_AfterCollisionIdle = check;
        m_IdleCheckEpoch = 0;
        m_IdleInputs.Reset(nullptr);
    }
    // Whether raising AfterCollision would reach a handler. Every contact of the fixture asks it at every
    // step: the check's answer is kept while its inputs hold (IdleCheckInputs), looked at again only once
    // script code may have run.
    SCRIPT_HIDDEN bool RaisesAfterCollision() const;

    SCRIPT_HIDDEN void Attach(Body* body, int32_t fixtureId, Ref<Shape> shape, Ref<System::Object> userData);
    // Creates the Box2D fixture from the shape and the settings made (nothing when the shape has
    // become unbuildable meanwhile, which it logs).
    SCRIPT_HIDDEN void CreateNative(b2Body& body);
    SCRIPT_HIDDEN b2Fixture* GetNative() const { return m_Native; }
    // The second Box2D fixture of a shape with a back face (Shapes.h), else null.
    SCRIPT_HIDDEN b2Fixture* GetNativeBack() const { return m_NativeBack; }
    // Destroys the Box2D fixtures (contact ends are raised) and forgets them.
    SCRIPT_HIDDEN void DestroyNatives(b2Body& body);
    // The Box2D fixture; raises NullReferenceException once it is gone; null while its creation is queued.
    SCRIPT_HIDDEN b2Fixture* RequireNative();
    SCRIPT_HIDDEN Body* GetBody() const { return m_Body; }
    // The wrapper a Box2D fixture of the layer carries as its user data.
    SCRIPT_HIDDEN static Fixture* FromNative(b2Fixture* native);
    SCRIPT_HIDDEN void Clear();
    // Whether the two fixtures' categories and masks let them meet.
    SCRIPT_HIDDEN static bool ShouldCollide(const Fixture& a, const Fixture& b);

private:
    Ref<Shape> m_Shape;
    Ref<System::Object> m_UserData;
    int32_t m_FixtureId = -1;
    float m_Friction = 0.2f;
    float m_Restitution = 0.0f;
    bool m_IsSensor = false;
    int32_t m_CollisionCategories = 1;
    int32_t m_CollidesWith = -1;
    SCRIPT_HIDDEN Body* m_Body = nullptr;
    SCRIPT_HIDDEN b2Fixture* m_Native = nullptr;
    SCRIPT_HIDDEN b2Fixture* m_NativeBack = nullptr;
    SCRIPT_HIDDEN IdleHandlersCheck m_AfterCollisionIdle = nullptr;
    SCRIPT_HIDDEN mutable uint64_t m_IdleCheckEpoch = 0; // the handler epoch the kept answer was last seen to hold at; 0 for none
    SCRIPT_HIDDEN mutable IdleCheckInputs m_IdleInputs;
    SCRIPT_HIDDEN mutable bool m_IdleCheckRaises = false;
};
} // namespace GamePhysics
