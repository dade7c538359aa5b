#pragma once
// The solver tunables of 2D physics: one record for the whole process, published only by the 2D
// physics settings when they wake or reset, read by the world step and by shape creation. Angles are
// radians here (the settings keep degrees).
//
// Box2D 2.4.1 takes two of these at run time: the skin radius (each polygon and edge shape's radius)
// and the velocity threshold (each fixture's restitution threshold). The rest are compiled into the
// library (b2_common.h); they are kept here for the later step code but do not reach a world. Main
// thread writes while no step runs; job workers read during a step.
#include "Modules/Physics2D/Public/PhysicsJobOptions2D.h"

struct Physics2DSolverTunables
{
    float skinRadius = 0.0f;
    float velocityThreshold = 0.0f;
    float maxLinearCorrection = 0.0f;
    float maxAngularCorrection = 0.0f; // radians
    float maxTranslation = 0.0f;
    float maxTranslationSquared = 0.0f;
    float maxRotation = 0.0f; // radians per step
    float maxRotationSquared = 0.0f;
    float baumgarte = 0.0f;
    float toiBaumgarte = 0.0f;
    float timeToSleep = 0.0f;
    float linearSleepTolerance = 0.0f;
    float angularSleepTolerance = 0.0f; // radians per second
    PhysicsJobOptions2D jobOptions;
};

// The last published record (zeros and default job options until the settings first publish).
const Physics2DSolverTunables& GetPhysics2DSolverTunables();
void PublishPhysics2DSolverTunables(const Physics2DSolverTunables& tunables);
