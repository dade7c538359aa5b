#pragma once
// Box2D's destruction listener of one physics scene. When a body goes, Box2D frees its joints and
// fixtures with it and tells this listener first: a joint's owner and a fixture's collider (their user
// data) forget them, so no component keeps a pointer into freed memory. Installed by the scene in its
// world. Main thread.
#include <box2d/b2_world_callbacks.h>

class WorldDestructionListener2D final : public b2DestructionListener
{
public:
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;
};
