#pragma once
// GamePhysics.Contact: the Box2D contact a callback is handed. It is valid only while that callback runs
// (Box2D frees contacts on its own schedule); afterwards every member raises NullReferenceException.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

class b2Contact;

namespace GamePhysics
{
using ScriptRuntime::Ref;
class Fixture;

// The solver's impulses at a contact's points (up to two), as the after-collision callback gets them.
struct ContactImpulse
{
    SCRIPT_STRUCT(ContactImpulse)
    float normalImpulse0;
    float normalImpulse1;
    float tangentImpulse0;
    float tangentImpulse1;
    int32_t count;
};

class Contact final : public System::Object
{
    SCRIPT_CLASS(Contact, System::Object)

public:
    bool get_IsDisposed() const { return m_Native == nullptr; }
    Ref<Fixture> get_FixtureA();
    Ref<Fixture> get_FixtureB();
    bool get_IsTouching();
    // Disabling holds for the current step only.
    bool get_Enabled();
    void set_Enabled(bool value);

    SCRIPT_HIDDEN void SetNative(b2Contact* native) { m_Native = native; }

private:
    SCRIPT_HIDDEN b2Contact* RequireNative();

    SCRIPT_HIDDEN b2Contact* m_Native = nullptr;
};
} // namespace GamePhysics
