#pragma once
// Our stand-in for the 3D physics kit the engine was written against (PhysX 3.4), over Bullet 3.24:
// its object model as the engine calls it. A scene is a btDiscreteDynamicsWorld stepped once per
// `simulate` with the given time, as kit tasks on the scene's CPU dispatcher (Bullet's task scheduler
// off); broad-phase pairs pass through the scene's filter shader; a trigger is an object without
// contact response whose overlaps each step tracks; convex and triangle meshes are cooked here and
// stored in a byte form of ours; height fields are Bullet terrains. Left out: moving character
// controllers (the engine makes none; their hit records exist), cloth, joints other than the fixed one,
// cooked height-field bytes, query caches, the visual debugger's wire. README.md gives the whole mapping.
#include "StandIns/PhysicsKit/PxController.h"
#include "StandIns/PhysicsKit/PxFoundation.h"
#include "StandIns/PhysicsKit/PxJoint.h"
#include "StandIns/PhysicsKit/PxMeshes.h"
#include "StandIns/PhysicsKit/PxPhysics.h"
#include "StandIns/PhysicsKit/PxQueries.h"
#include "StandIns/PhysicsKit/PxScene.h"
#include "StandIns/PhysicsKit/PxTask.h"
