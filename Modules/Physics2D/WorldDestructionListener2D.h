#pragma once
// Box2D's destruction listener of one physics scene. When a body goes, Box2D frees its joints and
// fixtures with it and tells this listener first: a joint's owner and a fixture's collider (their user
// data) forget them, and the scene's non-dynamic pairs of the fixture end, so nothing keeps a pointer
// into freed memory. Installed by the scene in its world. Main thread.
#include <box2d/b2_world_callbacks.h>

class NonDynamicContacts2D;

class WorldDestructionListener2D final : public b2DestructionListener
{
public:
    explicit WorldDestructionListener2D(NonDynamicContacts2D& pairs) : m_Pairs(pairs) {}

    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

private:
    NonDynamicContacts2D& m_Pairs;
};
