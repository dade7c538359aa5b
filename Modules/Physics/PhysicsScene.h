#pragma once
// PhysicsScene: the engine's side of one kit scene, known by its integer handle. It builds its kit scene
// from the physics manager's settings of the moment (gravity, adaptive force, contact pairs mode, broad
// phase with its regions, friction type, determinism, height fields) with the filter shader, the
// engine's job dispatcher and its own simulation event receiver, and a scene material; it keeps the
// rigid bodies in 64 lists by hierarchy depth (parents are written back before children) and the
// interpolation records of the bodies that take part. Released, it can be built again with the same
// handle. Main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/PhysicsKit/PxPhysicsAPI.h"

#include <cstdint>
#include <functional>
#include <map>

class Collider;
class PhysicsScene;
class Rigidbody;
class Transform;

// The scene's receiver of the kit's step events: called during the step's fetch on the main thread, it
// only records (broken joints, contact pairs with their points, trigger touches) for ProcessReports.
class SimulationCallbackReceiver final : public physx::PxSimulationEventCallback
{
public:
    explicit SimulationCallbackReceiver(PhysicsScene& scene) : m_Scene(scene) {}
    PhysicsScene& GetScene() const { return m_Scene; }

    void onConstraintBreak(physx::PxConstraintInfo* constraints, physx::PxU32 count) override;
    void onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs,
                   physx::PxU32 count) override;
    void onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count) override;

private:
    PhysicsScene& m_Scene;
};

// The pose of a body before the step, for blending between steps. Owned by its body.
struct RigidbodyInterpolation
{
    ListNode<RigidbodyInterpolation> m_Node{this};
    Vector3f m_PreviousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_PreviousRotation = Quaternionf::Identity();
    Rigidbody* m_Body = nullptr;
    uint8_t m_Reset = 0;
};

// A trigger pair by its two kit shapes, ordered by the trigger shape first.
struct TriggerPairKey
{
    const physx::PxShape* trigger = nullptr;
    const physx::PxShape* other = nullptr;
    bool operator<(const TriggerPairKey& o) const
    {
        return trigger != o.trigger ? std::less<const physx::PxShape*>()(trigger, o.trigger)
                                    : std::less<const physx::PxShape*>()(other, o.other);
    }
    bool operator==(const TriggerPairKey& o) const { return trigger == o.trigger && other == o.other; }
};

// A live or ended trigger overlap; ended entries are invisible to lookups and removed after processing.
struct TriggerPair
{
    bool m_Ended = false;
    Collider* m_Trigger = nullptr;
    Collider* m_Other = nullptr;
};

// One touch of a trigger shape reported by the kit (touch found 4 or touch lost 16).
struct TriggerReport
{
    uint32_t m_Status = 0;
    Collider* m_Trigger = nullptr;
    Collider* m_Other = nullptr;
};

// One contact point of a reported pair; the normal as the kit gives it (from the second shape towards
// the first).
struct ContactReportPoint
{
    Collider* m_FirstCollider = nullptr;
    Collider* m_SecondCollider = nullptr;
    Vector3f m_Point;
    Vector3f m_Normal;
    float m_Separation = 0.0f;
};

// One reported contact pair, the parameter of the collision messages; both sides' messages share it
// and the side flag says which side is being told (0 the first, 1 the second).
struct ContactReport
{
    static constexpr uint32_t kTouchFound = 4;
    static constexpr uint32_t kTouchPersists = 8;
    static constexpr uint32_t kTouchLost = 16;

    uint32_t m_Events = 0;
    uint8_t m_Side = 0;
    Rigidbody* m_FirstBody = nullptr;
    Rigidbody* m_SecondBody = nullptr;
    Collider* m_FirstCollider = nullptr;
    Collider* m_SecondCollider = nullptr;
    Vector3f m_Impulse = Vector3f(0.0f, 0.0f, 0.0f);
    // The first actor's linear velocity minus the second's (zero for an actor that is not dynamic).
    Vector3f m_RelativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // The points live in the scene's point array; the pointer is set when delivery starts.
    size_t m_FirstPoint = 0;
    size_t m_PointCount = 0;
    const ContactReportPoint* m_Points = nullptr;
};

// Decides each new kit pair from the shapes' filter words: no pair with a detection-off body or
// between two triangle meshes, none between layers or colliders that ignore each other; triggers
// report touches, other pairs collide; report requests from the colliders' words; continuous
// detection where both sides' modes ask for it.
physx::PxFilterFlags PhysicsFilterShader(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData filterData0,
                                         physx::PxFilterObjectAttributes attributes1, physx::PxFilterData filterData1,
                                         physx::PxPairFlags& pairFlags, const void* constantBlock,
                                         physx::PxU32 constantBlockSize);

class PhysicsScene
{
public:
    static constexpr int kDepthListCount = 64;

    PhysicsScene(MemLabelId label, int32_t handle);
    // Releases the kit scene when it still exists.
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // Without a kit physics object nothing is built and the scene stays without a kit scene.
    void CreateKitScene();
    // Everything CreateKitScene built goes, the trigger bookkeeping empties and the interpolation
    // records leave the scene; the depth lists keep their bodies.
    void ReleaseKitScene();
    // True when a kit scene exists and holds no actor.
    bool IsEmpty() const;

    int32_t GetHandle() const { return m_Handle; }
    physx::PxScene* GetKitScene() const { return m_Scene; }
    physx::PxMaterial* GetSceneMaterial() const { return m_SceneMaterial; }
    SimulationCallbackReceiver* GetCallbackReceiver() const { return m_CallbackReceiver; }
    const dynamic_array<uint32_t>& GetBroadphaseRegions() const { return m_BroadphaseRegions; }

    // The list of a depth: depth 63 and deeper share the last one.
    static int DepthListIndex(int32_t depth);
    List<Rigidbody>& GetBodiesAtDepth(int index) { return m_BodiesByDepth[index]; }
    // Moves the body's node into the list of the transform's hierarchy depth; returns that depth.
    int32_t UpdateBodyDepth(ListNode<Rigidbody>& node, const Transform& transform);
    int32_t UpdateBodyDepth(ListNode<Rigidbody>& node, int32_t depth);

    void AddInterpolation(RigidbodyInterpolation& record) { m_InterpolatedBodies.PushBack(record.m_Node); }
    const List<RigidbodyInterpolation>& GetInterpolatedBodies() const { return m_InterpolatedBodies; }

    using TriggerPairMap = std::map<TriggerPairKey, TriggerPair>;
    // Pairs whose objects listened for "OnTriggerStay" when they began (or since), and the others.
    TriggerPairMap& GetTriggerStayPairs() { return m_TriggerStayPairs; }
    TriggerPairMap& GetTriggerEnterPairs() { return m_TriggerEnterPairs; }
    // Live entries of both maps.
    size_t GetTriggerPairCount() const;
    // The collider's pairs end without a message (its later lost report finds only ended entries); a
    // collider or body whose game object handles "OnTriggerStay" from now on gets its entered pairs
    // kept as staying. The body forms do it for the collider of every shape of its actor.
    void EndTriggerPairsOfCollider(const Collider& collider);
    void PromoteTriggerPairsOfCollider(const Collider& collider);
    void EndTriggerPairsOfRigidbody(const Rigidbody& body);
    void PromoteTriggerPairsOfRigidbody(const Rigidbody& body);

    // What the receiver records during a fetch.
    dynamic_array<TriggerReport>& GetTriggerReports() { return m_TriggerReports; }
    dynamic_array<ContactReport>& GetContactReports() { return m_ContactReports; }
    dynamic_array<ContactReportPoint>& GetContactPoints() { return m_ContactPoints; }
    dynamic_array<int32_t>& GetBrokenJoints() { return m_BrokenJoints; }
    // A trigger touch whose shape went: the pair's live entry gives the colliders and ends; false when
    // neither map has one.
    bool ResolveRemovedTriggerPair(const TriggerPairKey& key, TriggerReport& report);

    // After the step's fetch and write-back, on the main thread: trigger enter and exit, trigger stay,
    // collision enter, exit and stay, broken joints, then ended pairs removed.
    void ProcessReports();

    double m_StepStartTime = 0.0;
    float m_StepTime = 0.0f;
    bool m_IsSimulating = false;

private:
    void ProcessTriggerReports();
    void SendTriggerStay();
    void ProcessContactReports();
    void ProcessJointBreaks();
    void RemoveEndedPairs();
    void InsertPair(TriggerPairMap& pairs, core::hash_map<const Collider*, dynamic_array<TriggerPairKey>>& byCollider,
                    const TriggerPairKey& key, Collider& trigger, Collider& other);
    void EndPairs(const Collider& collider, TriggerPairMap& pairs,
                  core::hash_map<const Collider*, dynamic_array<TriggerPairKey>>& byCollider,
                  dynamic_array<TriggerPairKey>& toRemove);
    // Marks the live entry ended and queues its key; false without one.
    static bool EndEntry(TriggerPairMap& pairs, const TriggerPairKey& key, dynamic_array<TriggerPairKey>& toRemove);

    MemLabelId m_MemLabel;
    int32_t m_Handle;
    physx::PxScene* m_Scene = nullptr;
    physx::PxMaterial* m_SceneMaterial = nullptr;
    SimulationCallbackReceiver* m_CallbackReceiver = nullptr;
    TriggerPairMap m_TriggerStayPairs;
    TriggerPairMap m_TriggerEnterPairs;
    dynamic_array<TriggerPairKey> m_TriggerStayPairsToRemove;
    dynamic_array<TriggerPairKey> m_TriggerEnterPairsToRemove;
    core::hash_map<const Collider*, dynamic_array<TriggerPairKey>> m_TriggerStayPairsByCollider;
    core::hash_map<const Collider*, dynamic_array<TriggerPairKey>> m_TriggerEnterPairsByCollider;
    dynamic_array<TriggerReport> m_TriggerReports;
    dynamic_array<ContactReport> m_ContactReports;
    dynamic_array<ContactReportPoint> m_ContactPoints;
    dynamic_array<int32_t> m_BrokenJoints;
    dynamic_array<uint32_t> m_BroadphaseRegions;
    List<Rigidbody> m_BodiesByDepth[kDepthListCount];
    List<RigidbodyInterpolation> m_InterpolatedBodies;
};
