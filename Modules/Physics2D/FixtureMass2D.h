#pragma once
// Box2D 2.4.1 recomputes a body's mass from its fixtures' densities after SetType, SetFixedRotation
// and DestroyFixture, and asserts when the result has no positive inertia in floats (a small heavy
// shape far from the body's origin). The rigid bodies give the mass themselves afterwards
// (Rigidbody2D::RecalculateMassData), so these calls run with every density at 0, where Box2D
// computes nothing. Main thread.
class b2Body;

// Runs call(body, context) with every fixture of the body at density 0, then gives the fixtures
// still on the body their densities back (in list order; fixtures the call destroyed are skipped).
void RunWithoutFixtureDensities(b2Body& body, void (*call)(b2Body& body, void* context), void* context);
