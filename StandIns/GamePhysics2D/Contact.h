#pragma once
// GamePhysics.Contact: the Box2D contact a callback is handed. It is valid only while that callback runs
// (Box2D frees contacts on its own schedule); afterwards every member raises NullReferenceException.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

class b2Contact;

namespace GamePhysics
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class Fixture;

// The solver's record of a contact's points (up to two), as the after-collision callback gets it: the
// impulses, and the normal (from A to B) with each point's normal mass, 1 / (the bodies' inverse masses +
// inverse inertias x (r x n)^2), taken before the solver moved the bodies, as the solver itself uses it.
struct ContactImpulse
{
    SCRIPT_STRUCT(ContactImpulse)
    float normalImpulse0;
    float normalImpulse1;
    float tangentImpulse0;
    float tangentImpulse1;
    int32_t count;
    float normalX;
    float normalY;
    float normalMass0;
    float normalMass1;
};

class Contact final : public System::Object
{
    SCRIPT_CLASS(Contact, System::Object)

public:
    bool get_IsDisposed() const { return m_Native == nullptr; }
    Ref<Fixture> get_FixtureA();
    Ref<Fixture> get_FixtureB();
    bool get_IsTouching();
    // The world position of contact point index (0 or 1) of the current manifold; (0, 0) for an index the
    // manifold does not have.
    Vector2 GetWorldPoint(int32_t index);
    // The number of points of the current manifold (0 to 2).
    int32_t get_PointCount();
    // Disabling holds for the current step only.
    bool get_Enabled();
    void set_Enabled(bool value);

    SCRIPT_HIDDEN void SetNative(b2Contact* native) { m_Native = native; }

private:
    SCRIPT_HIDDEN b2Contact* RequireNative();

    SCRIPT_HIDDEN b2Contact* m_Native = nullptr;
};
} // namespace GamePhysics
