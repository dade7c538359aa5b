#pragma once
// The level scene of the first bridge run, made in code as live game objects with their script
// components and fields set, as a level file would bring them (what it holds: at Build). Units are the
// scene's (world) units; the bridge's model units are half of them, with the left edge at the model
// origin. The scene comes in two shares, as a level scene and its level file hold it: the level
// objects (ground blocks, anchors, the arrival zone and the vehicles, each made by MakeLevelObject
// where Placements puts it, or at the origin as a prefab) and the rest (BuildLevelScene). Build makes
// both. Needs the script runtime with the game's modules; main thread only.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Physics2D/PhysicsMaterial2D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brenvik
{
class ArrivalZone;
class BridgeController;
class FarseerWorld;
class PlayableEntry;
class SimulationStepper;
class StateBroadcaster;
class Vehicle;

struct LevelSceneLayout
{
    float gapWidth = 12.0f;     // between the ground blocks' inner edges
    // The ground blocks' top; the anchors and the road are at 0. A level whose ground carries the ground
    // tag (links may not cross it) keeps it a little lower, so that a link from an anchor clears it.
    float groundTop = 0.0f;
    float groundLength = 48.0f; // of each block: room to drive on after arriving
    int32_t vehicleCount = 1;
    float firstVehicleX = -3.0f; // the first vehicle's chassis centre; the others follow to the left
    float vehicleSpacing = 4.0f;
    float vehicleSpeed = 1.5f; // the wheels' motor speed at the rim (the vehicles start at rest)
    float chassisMass = 1.0f;
    float wheelMass = 0.25f;
    float wheelRadius = 0.3f;
    // The share of a wheel's weight the drivable links hold up through its BridgeContact; the deck takes the rest.
    float supportShare = 0.8f;
    // The breaking force of type 2 links: weak enough that a long road without a truss gives way under a
    // heavy vehicle, strong enough for light ones (the controller's own when 0 or less).
    float linkStrength = 180.0f;
    float zoneStart = 6.0f; // past the far edge
    float zoneWidth = 6.0f;
    // Friction of tyres, decks and ground; none (frictionless, the vehicles coast) when null.
    ScriptRuntime::Ref<QuarnEngine::PhysicsMaterial2D> surface;
    // A kill zone filling the gap below the ground blocks, destroying the vehicles that fall in and
    // breaking the links; the vehicles then carry a death sequence that fades and deactivates them.
    bool killZone = false;
    float killZoneDepth = 4.0f; // of the zone, from the ground blocks' bottom down
    float killZoneFade = 5.0f;  // seconds of a destroyed vehicle's fade
    // Where every object the builder makes goes first (none: it stays a scene root). A data tool makes
    // the objects below an inactive parent, so that nothing wakes before it writes them.
    ScriptRuntime::Ref<QuarnEngine::Transform> parent;
};

// The kinds of level object, each one prefab.
enum class LevelObjectKind
{
    GroundBlock,
    AnchoredJoint,
    ArrivalZone,
    Vehicle,
    KillZone,
};

// One level object of the layout: its kind, its name (the build script names anchors by it), where its
// root goes, and for a vehicle its arrival candidate's id (1 for the first).
struct LevelObjectPlacement
{
    LevelObjectKind kind;
    std::string name;
    QuarnEngine::Vector3 position;
    int32_t id = 0;
};

struct LevelScene
{
    ScriptRuntime::Ref<StateBroadcaster> broadcaster;
    ScriptRuntime::Ref<FarseerWorld> world;
    ScriptRuntime::Ref<SimulationStepper> stepper;
    ScriptRuntime::Ref<BridgeController> controller;
    ScriptRuntime::Ref<ArrivalZone> zone;
    std::vector<ScriptRuntime::Ref<Vehicle>> vehicles;
    // Every root object made, in order; destroying them ends the scene.
    std::vector<ScriptRuntime::Ref<QuarnEngine::GameObject>> roots;
};

class LevelSceneBuilder
{
public:
    // A vehicle's wheel centres beside and below its chassis centre.
    static constexpr float kWheelOffsetX = 0.6f;
    static constexpr float kWheelDrop = 0.3f;

    explicit LevelSceneBuilder(const LevelSceneLayout& layout) : m_Layout(layout) {}

    // The scene: the simulation (world owner and stepper), the state broadcaster, the bridge controller
    // with its companions and its pooled joint and link prefabs (drivable links carry a deck collider),
    // the statistics, two static ground blocks with a gap between them and an anchored bridge joint at
    // each edge, an arrival zone in goal mode on the far side, and vehicles waiting on the near side:
    // each a Vehicle root with an ArrivalCandidate and one body set (a box chassis and two circle wheels
    // on motorised wheel joints, a BridgeContact on each wheel).
    //
    // Makes the scene's objects. The bridge controller sets the level up in the player loop's next frames.
    LevelScene Build();
    // Everything but the level objects; the level being played goes to the level source and selection
    // (none: the level session sets it later).
    LevelScene BuildLevelScene(ScriptRuntime::Ref<PlayableEntry> level);
    // The level objects in order: the two ground blocks, the anchors at the gap's edges ("left-anchor",
    // "right-anchor"), the arrival zone, then the vehicles from the first (nearest the gap) on, and last
    // the kill zone ("kill-zone") when the layout has one.
    std::vector<LevelObjectPlacement> Placements() const;
    // One level object's root, active, under no parent and in no scene list; at the origin it is the
    // object's prefab.
    ScriptRuntime::Ref<QuarnEngine::GameObject> MakeLevelObject(const LevelObjectPlacement& placement);
    // One vehicle with its chassis centre at (x, y), under no parent; id for its arrival candidate.
    ScriptRuntime::Ref<Vehicle> MakeVehicle(float x, float y, int32_t id);
    // The chassis centre's height above the ground's top when the vehicle rests on its wheels (the
    // vehicles wait at the ground's top plus this).
    float RideHeight() const;

private:
    // A new object below the layout's parent, if any.
    ScriptRuntime::Ref<QuarnEngine::GameObject> NewObject(const char* name);
    ScriptRuntime::Ref<QuarnEngine::GameObject> Root(const char* name);
    ScriptRuntime::Ref<QuarnEngine::GameObject> Child(const char* name,
                                                      ScriptRuntime::Ref<QuarnEngine::GameObject> parent);
    // An element prefab (inactive with its parent): pooled, with a kinematic body.
    ScriptRuntime::Ref<QuarnEngine::GameObject> Prefab(const char* name,
                                                       ScriptRuntime::Ref<QuarnEngine::GameObject> parent);
    void MakeSimulation();
    void MakeBridgeController();
    ScriptRuntime::Ref<QuarnEngine::GameObject> MakeGround(const char* name, QuarnEngine::Vector3 centre);
    ScriptRuntime::Ref<QuarnEngine::GameObject> MakeAnchor(const char* name, QuarnEngine::Vector3 position);
    ScriptRuntime::Ref<QuarnEngine::GameObject> MakeArrivalZone(const char* name, QuarnEngine::Vector3 centre);
    ScriptRuntime::Ref<QuarnEngine::GameObject> MakeKillZone(const char* name, QuarnEngine::Vector3 centre);

    LevelSceneLayout m_Layout;
    LevelScene m_Scene;
};
} // namespace Brenvik
