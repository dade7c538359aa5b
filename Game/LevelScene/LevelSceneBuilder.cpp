/*
 * Assembles a playable level in code from the numbers in m_Layout: two ground blocks with a gap
 * between them, an anchor at each edge, an arrival zone, a row of vehicles and an optional kill
 * zone. Build first has BuildLevelScene reset m_Scene and make the shared objects (level state,
 * physics, statistics, bridge controller), then turns each entry of Placements into an object
 * through MakeLevelObject. Most objects are put together while inactive and switched on last, so
 * their components wake with their fields set. What callers need later is collected in m_Scene.
 */
#include "Game/LevelScene/LevelSceneBuilder.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/Simulation/BridgeContact.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/BridgeData/BuildOverlay.h"
#include "Game/Hazards/DeathSequence.h"
#include "Game/Hazards/KillZone.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelData/LevelData.h"
#include "Game/LevelData/LevelNames.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/LevelState/LevelStateScene.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerCircleCollider.h"
#include "Game/PhysicsComponents/FarseerJointKinds.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Saves/ArrivalStatistics.h"
#include "Game/Saves/LossStatistics.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Vehicles/ArrivalCandidate.h"
#include "Game/Vehicles/ArrivalRequirement.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/Body.h"

namespace Brenvik
{
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace LevelSceneBuilderDetail
{
// Full height of a ground block. Placements also measures the kill zone's position from it, so
// both move together.
constexpr float kGroundDepth = 4.0f;
constexpr float kDeckThickness = 0.1f;
// Width and height of the chassis box; their product is also the area from which its density is
// worked out.
constexpr Vector2 kChassisSize{1.6f, 0.4f};
constexpr float kSuspensionFrequency = 4.0f;
constexpr float kSuspensionDamping = 0.7f;
// Motor torque per unit of the vehicle's mass and wheel radius: enough to climb out of a sagging bridge.
constexpr float kTorquePerMass = 4.0f;
// The zone's centre is placed at half this height, so the zone reaches from y 0 to y 6 whatever
// the ground's top is.
constexpr float kZoneHeight = 6.0f;
constexpr float kPi = 3.14159265f;
// Bridge elements a pool keeps: a long bridge's worth.
constexpr int32_t kPoolCapacity = 256;
// Link prefab slots of a set that hold drivable links (plain and beam).
constexpr int32_t kDrivableSlots[2] = {5, 6};

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

void Place(const Ref<GameObject>& gameObject, float x, float y)
{
    gameObject->get_transform()->set_position(Vector3{x, y, 0.0f});
}

void Place(const Ref<GameObject>& gameObject, Vector3 position)
{
    gameObject->get_transform()->set_position(position);
}

// Masses come from the colliders' densities: the world computes them with the shapes.
Ref<FarseerRigidbody> AddBody(const Ref<GameObject>& gameObject, int32_t type)
{
    Ref<FarseerRigidbody> body = gameObject->AddComponent<FarseerRigidbody>();
    // Set after the component is added, which is why callers add bodies to objects that are still
    // inactive.
    body->bodyType = type;
    return body;
}

// The offset and size are in the object's own space. The box is returned so that callers can go on
// to set its density or make it a trigger; triggers pass a null surface.
Ref<FarseerBoxCollider> AddBox(const Ref<GameObject>& gameObject, Vector2 offset, Vector2 size,
                               const Ref<QuarnEngine::PhysicsMaterial2D>& surface)
{
    Ref<FarseerBoxCollider> box = gameObject->AddComponent<FarseerBoxCollider>();
    box->offset = offset;
    box->size = size;
    box->material = surface;
    return box;
}
} // namespace LevelSceneBuilderDetail
using namespace LevelSceneBuilderDetail;

// Hangs the object under the layout's parent when there is one. It is not recorded in
// m_Scene.roots: Root does that for shared objects and Build for placed ones.
Ref<GameObject> LevelSceneBuilder::NewObject(const char* name)
{
    Ref<GameObject> gameObject = ScriptRuntime::New<GameObject>(Text(name));
    if (m_Layout.parent)
        gameObject->get_transform()->SetParent(m_Layout.parent);
    return gameObject;
}

Ref<GameObject> LevelSceneBuilder::Root(const char* name)
{
    Ref<GameObject> gameObject = NewObject(name);
    m_Scene.roots.push_back(gameObject);
    return gameObject;
}

Ref<GameObject> LevelSceneBuilder::Child(const char* name, Ref<GameObject> parent)
{
    Ref<GameObject> gameObject = ScriptRuntime::New<GameObject>(Text(name));
    gameObject->get_transform()->SetParent(parent->get_transform());
    return gameObject;
}

// Height of the chassis centre above the ground at which the tyres just touch it: the wheel
// centres lie kWheelDrop below the chassis, and the ground one radius below them.
float LevelSceneBuilder::RideHeight() const
{
    return m_Layout.wheelRadius + kWheelDrop;
}

LevelScene LevelSceneBuilder::Build()
{
    // The level being played: one of the game's own levels (kind 0), its layout loaded.
    Ref<LevelEntry> level = ScriptRuntime::New<LevelEntry>(
        Text("bridge run"), Ref<System::Object>(), Ref<System::Object>(),
        ScriptRuntime::New<System::Collections::Generic::List<CatalogEntry>>(), 1, 1, 0);
    level->layout = ScriptRuntime::New<KolvaneProtocolBuffersModel::LevelDocumentMessage>();
    // Must come before the loop, because it clears m_Scene and would drop any zone or vehicle
    // already stored.
    BuildLevelScene(level);
    for (const LevelObjectPlacement& placement : Placements())
    {
        Ref<GameObject> object = MakeLevelObject(placement);
        m_Scene.roots.push_back(object);
        if (placement.kind == LevelObjectKind::ArrivalZone)
            m_Scene.zone = object->GetComponent<ArrivalZone>();
        if (placement.kind == LevelObjectKind::Vehicle)
            m_Scene.vehicles.push_back(object->GetComponent<Vehicle>());
    }
    return m_Scene;
}

// Leaves the zone unset and the vehicle list empty in the scene it returns; Build fills them from
// the placements afterwards.
LevelScene LevelSceneBuilder::BuildLevelScene(Ref<PlayableEntry> level)
{
    m_Scene = LevelScene{};
    m_Scene.broadcaster = MakeLevelState(Root("Level State"), level).broadcaster;
    MakeSimulation();
    Ref<GameObject> statistics = Root("Level Statistics");
    statistics->AddComponent<LossStatistics>();
    statistics->AddComponent<ArrivalStatistics>();
    Ref<ArrivalRequirement> requirement = statistics->AddComponent<ArrivalRequirement>();
    requirement->entryCount = 1;
    // As many arrivals are required as there are vehicles, so losing one leaves the count short.
    requirement->requiredCount = m_Layout.vehicleCount;
    MakeBridgeController();
    return m_Scene;
}

std::vector<LevelObjectPlacement> LevelSceneBuilder::Placements() const
{
    // Centre of the ground blocks, half their depth below the surface: a top at 0 gives -2.
    const float groundY = m_Layout.groundTop - 0.5f * kGroundDepth;
    // The blocks' inner edges meet the anchors at x 0 and x gapWidth. With a gap of 10 and a
    // ground length of 20, the left centre is -10 (from -20 to 0) and the right centre 20 (from 10
    // to 30). The arrival zone's left edge lies zoneStart beyond the gap.
    std::vector<LevelObjectPlacement> placements = {
        {LevelObjectKind::GroundBlock, "left-ground", Vector3{-0.5f * m_Layout.groundLength, groundY, 0.0f}},
        {LevelObjectKind::GroundBlock, "right-ground",
         Vector3{m_Layout.gapWidth + 0.5f * m_Layout.groundLength, groundY, 0.0f}},
        {LevelObjectKind::AnchoredJoint, "left-anchor", Vector3{0.0f, 0.0f, 0.0f}},
        {LevelObjectKind::AnchoredJoint, "right-anchor", Vector3{m_Layout.gapWidth, 0.0f, 0.0f}},
        {LevelObjectKind::ArrivalZone, "arrival-zone",
         Vector3{m_Layout.gapWidth + m_Layout.zoneStart + 0.5f * m_Layout.zoneWidth, 0.5f * kZoneHeight, 0.0f}},
    };
    // Vehicles line up leftwards from the first: with firstVehicleX -3 and a spacing of 4 they
    // stand at -3, -7 and -11. Names and ids count from 1.
    for (int32_t i = 0; i < m_Layout.vehicleCount; ++i)
        placements.push_back({LevelObjectKind::Vehicle, "vehicle-" + std::to_string(i + 1),
                              Vector3{m_Layout.firstVehicleX - static_cast<float>(i) * m_Layout.vehicleSpacing,
                                      m_Layout.groundTop + RideHeight(), 0.0f},
                              i + 1});
    // The kill zone's top meets the bottom of the ground. With groundY -2 and a zone depth of 2
    // its centre is -2 - 0.5 * (4 + 2) = -5, so it spans -4 to -6.
    if (m_Layout.killZone)
        placements.push_back(
            {LevelObjectKind::KillZone, "kill-zone",
             Vector3{0.5f * m_Layout.gapWidth, groundY - 0.5f * (kGroundDepth + m_Layout.killZoneDepth), 0.0f}});
    return placements;
}

Ref<GameObject> LevelSceneBuilder::MakeLevelObject(const LevelObjectPlacement& placement)
{
    // Points into the placement's own string, so it is good only while the placement lives.
    const char* name = placement.name.c_str();
    switch (placement.kind)
    {
    case LevelObjectKind::GroundBlock:
        return MakeGround(name, placement.position);
    case LevelObjectKind::AnchoredJoint:
        return MakeAnchor(name, placement.position);
    case LevelObjectKind::ArrivalZone:
        return MakeArrivalZone(name, placement.position);
    case LevelObjectKind::KillZone:
        return MakeKillZone(name, placement.position);
    case LevelObjectKind::Vehicle:
        // Vehicles are handled after the switch, since MakeVehicle returns the component and gives
        // its object a fixed name that is replaced here.
        break;
    }
    Ref<GameObject> vehicle = MakeVehicle(placement.position.x, placement.position.y, placement.id)->get_gameObject();
    vehicle->set_name(Text(name));
    return vehicle;
}

// Expects a parent that is already inactive, as the prefab itself is never switched off. The
// kinematic body is moved by code and not by forces.
Ref<GameObject> LevelSceneBuilder::Prefab(const char* name, Ref<GameObject> parent)
{
    Ref<GameObject> prefab = Child(name, parent);
    prefab->AddComponent<Ostrevan::PoolableObject>()->capacity = kPoolCapacity;
    AddBody(prefab, GamePhysics::BodyTypes::kKinematic);
    return prefab;
}

void LevelSceneBuilder::MakeSimulation()
{
    // The stepper wakes after the world owner, so it finds it.
    m_Scene.world = Root("Physics World")->AddComponent<FarseerWorld>();
    m_Scene.stepper = Root("Simulation")->AddComponent<SimulationStepper>();
}

void LevelSceneBuilder::MakeBridgeController()
{
    Root("Undo History")->AddComponent<UndoHistory>();
    Root("Build Overlay")->AddComponent<BuildOverlay>();
    Root("Level")->AddComponent<LevelData>();

    Ref<GameObject> prefabs = Root("Bridge Prefabs");
    prefabs->SetActive(false); // prefabs never take part themselves
    Ref<GameObject> jointPrefab = Prefab("Joint", prefabs);
    jointPrefab->AddComponent<BridgeJoint>();
    Ref<GameObject> linkPrefab = Prefab("Link", prefabs);
    linkPrefab->AddComponent<BridgeLink>();
    // A drivable link's deck: its x scale is twice its length, from its first joint.
    Ref<GameObject> roadPrefab = Prefab("Road Link", prefabs);
    // Offset 0.5 with width 1 makes the box run from x 0 to 1, so it starts at the object's origin
    // and stretching along x keeps that end in place. Of the prefabs made here, only this one gets
    // a collider.
    AddBox(roadPrefab, Vector2{0.5f, 0.0f}, Vector2{1.0f, kDeckThickness}, m_Layout.surface);
    roadPrefab->AddComponent<BridgeLink>();

    Ref<GameObject> host = Root("Bridge");
    host->SetActive(false); // its fields are set before it wakes
    host->AddComponent<OstrevanAudio::CameraProjectionController>();
    Ref<BridgeController> controller = host->AddComponent<BridgeController>();
    controller->jointPrefab = jointPrefab;
    // A strength of zero or less keeps the controller's own maximum force.
    if (m_Layout.linkStrength > 0.0f)
        controller->type2Settings->maxForce = m_Layout.linkStrength;
    // The table holds several sets in a row, so the remainder gives the slot within a set; the
    // second set's drivable slots are kLinkPrefabsPerSet + 5 and + 6. Every entry gets a prefab,
    // so none stays null.
    for (int32_t i = 0; i < controller->linkPrefabs->Length(); ++i)
    {
        const int32_t slot = i % BridgeController::kLinkPrefabsPerSet;
        const bool drivable = slot == kDrivableSlots[0] || slot == kDrivableSlots[1];
        controller->linkPrefabs->Data()[i] = drivable ? roadPrefab : linkPrefab;
    }
    host->SetActive(true);
    m_Scene.controller = controller;
}

// The position is the block's centre and not its surface; Placements has already taken off half
// the depth.
Ref<GameObject> LevelSceneBuilder::MakeGround(const char* name, Vector3 centre)
{
    Ref<GameObject> ground = NewObject(name);
    ground->SetActive(false);
    Place(ground, centre);
    AddBody(ground, GamePhysics::BodyTypes::kStatic);
    AddBox(ground, Vector2{}, Vector2{m_Layout.groundLength, kGroundDepth}, m_Layout.surface);
    ground->SetActive(true);
    return ground;
}

Ref<GameObject> LevelSceneBuilder::MakeAnchor(const char* name, Vector3 position)
{
    Ref<GameObject> anchor = NewObject(name);
    anchor->SetActive(false);
    Place(anchor, position);
    // Kinematic, so the load of the bridge cannot push the anchor away.
    AddBody(anchor, GamePhysics::BodyTypes::kKinematic);
    anchor->AddComponent<BridgeJoint>()->anchored = true;
    anchor->SetActive(true);
    return anchor;
}

Ref<GameObject> LevelSceneBuilder::MakeArrivalZone(const char* name, Vector3 centre)
{
    Ref<GameObject> zoneObject = NewObject(name);
    zoneObject->SetActive(false);
    Place(zoneObject, centre);
    AddBody(zoneObject, GamePhysics::BodyTypes::kStatic);
    Ref<FarseerBoxCollider> trigger =
        AddBox(zoneObject, Vector2{}, Vector2{m_Layout.zoneWidth, kZoneHeight}, Ref<QuarnEngine::PhysicsMaterial2D>());
    // A trigger reports overlaps without blocking, so vehicles can drive into the zone.
    trigger->isTrigger = true;
    Ref<ArrivalZone> zone = zoneObject->AddComponent<ArrivalZone>();
    zone->mode = ArrivalZoneMode::Goal;
    zoneObject->SetActive(true);
    return zoneObject;
}

Ref<GameObject> LevelSceneBuilder::MakeKillZone(const char* name, Vector3 centre)
{
    Ref<GameObject> zoneObject = NewObject(name);
    zoneObject->SetActive(false);
    Place(zoneObject, centre);
    AddBody(zoneObject, GamePhysics::BodyTypes::kStatic);
    // As wide as the gap, so it does not reach under the ground blocks.
    Ref<FarseerBoxCollider> trigger = AddBox(zoneObject, Vector2{}, Vector2{m_Layout.gapWidth, m_Layout.killZoneDepth},
                                             Ref<QuarnEngine::PhysicsMaterial2D>());
    trigger->isTrigger = true;
    Ref<KillZone> zone = zoneObject->AddComponent<KillZone>();
    zone->reason = KillZone::kFallReason;
    zone->fadeDuration = m_Layout.killZoneFade;
    zone->vehicleKinds->Add(0);
    zoneObject->SetActive(true);
    return zoneObject;
}

// Builds the tree root, body set, then chassis and two wheels; x and y give the chassis centre.
// The axle joints sit on the chassis, while the vehicle logic sits on the root.
Ref<Vehicle> LevelSceneBuilder::MakeVehicle(float x, float y, int32_t id)
{
    Ref<GameObject> root = NewObject("Vehicle");
    root->SetActive(false); // every part is in place before anything wakes
    Place(root, x, y);
    Ref<GameObject> setObject = Child("Bodies", root);
    Ref<VehicleBodySet> set = setObject->AddComponent<VehicleBodySet>();

    Ref<GameObject> chassis = Child("Chassis", setObject);
    Place(chassis, x, y);
    Ref<FarseerRigidbody> chassisBody = AddBody(chassis, GamePhysics::BodyTypes::kDynamic);
    // Density is mass over area, so that the computed mass comes out as chassisMass: the area is
    // 1.6 * 0.4 = 0.64, and a mass of 3.2 gives a density of 5.
    AddBox(chassis, Vector2{}, kChassisSize, m_Layout.surface)->density =
        m_Layout.chassisMass / (kChassisSize.x * kChassisSize.y);
    // The chassis must be added before the wheels, because a vehicle's main body is the first body
    // of its active set.
    set->rigidbodies->Add(chassisBody);

    const float totalMass = m_Layout.chassisMass + 2.0f * m_Layout.wheelMass;
    // Side -1 is the rear and 1 the front, as the vehicle drives to the right.
    for (const float side : {-1.0f, 1.0f})
    {
        Ref<GameObject> wheel = Child(side < 0.0f ? "Rear Wheel" : "Front Wheel", setObject);
        Place(wheel, x + side * kWheelOffsetX, y - kWheelDrop);
        Ref<FarseerRigidbody> wheelBody = AddBody(wheel, GamePhysics::BodyTypes::kDynamic);
        Ref<FarseerCircleCollider> tyre = wheel->AddComponent<FarseerCircleCollider>();
        tyre->radius = m_Layout.wheelRadius;
        // The same for a disc, with area pi * r * r. The wheel radius must be above zero, as it
        // divides here and in the motor speed.
        tyre->density = m_Layout.wheelMass / (kPi * m_Layout.wheelRadius * m_Layout.wheelRadius);
        tyre->material = m_Layout.surface;
        set->rigidbodies->Add(wheelBody);

        // Each wheel carries half the vehicle's weight (its mass under the world's gravity of twice the
        // controller's 1); at full support a link pushes with twice the maximum force times the force scale,
        // so the links hold up the given share of that half.
        Ref<BridgeContact> contact = wheel->AddComponent<BridgeContact>();
        // The contact measures in model units while the tyre collider keeps scene units, so the
        // radius is converted for this one only.
        contact->contactRadius = ModelUnits::ToModel(m_Layout.wheelRadius);
        contact->forceScale = totalMass;
        // With a total mass of 5 and a share of 0.8, half the weight is 5 * 2 / 2 = 5, and the
        // full push is 2 * 0.4 * 5 = 4, which is 0.8 of it.
        contact->maxSupportForce = 0.5f * m_Layout.supportShare;

        Ref<FarseerWheelJoint> axle = chassis->AddComponent<FarseerWheelJoint>();
        axle->connectedBody = wheelBody;
        // The same offsets as the wheel was placed with, so the joint starts at rest; with others
        // the suspension would pull the wheel across on the first step. The vertical axis lets it
        // spring up and down.
        axle->anchor = Vector2{side * kWheelOffsetX, -kWheelDrop};
        axle->axis = Vector2{0.0f, 1.0f};
        axle->frequency = kSuspensionFrequency;
        axle->dampingRatio = kSuspensionDamping;
        axle->enableMotor = true;
        // Angular speed is road speed over radius: 3 over 0.5 gives -6.
        axle->motorSpeed = -m_Layout.vehicleSpeed / m_Layout.wheelRadius; // clockwise rolls to the right
        // Applies to each wheel, as both are driven: a total mass of 5 and a radius of 0.5 give 4
        // * 5 * 0.5 = 10.
        axle->maxMotorTorque = kTorquePerMass * totalMass * m_Layout.wheelRadius;
    }

    Ref<Vehicle> vehicle = root->AddComponent<Vehicle>();
    Ref<ArrivalCandidate> candidate = root->AddComponent<ArrivalCandidate>();
    candidate->id = id;
    candidate->state = vehicle;
    // Set and vehicle are tied together by hand here, before either wakes.
    set->vehicle = vehicle;
    // Only levels with a kill zone give their vehicles a death sequence.
    if (m_Layout.killZone)
        root->AddComponent<DeathSequence>()->vehicle = vehicle;
    // Wakes the whole tree at once. The set must hold its bodies by now, since a vehicle that
    // wakes without any stays out of the run.
    root->SetActive(true);
    return vehicle;
}
} // namespace Brenvik
