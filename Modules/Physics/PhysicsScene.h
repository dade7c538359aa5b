#pragma once
// PhysicsScene: the engine's side of one kit scene, known by its integer handle. It builds its kit scene
// from the physics manager's settings of the moment (gravity, adaptive force, contact pairs mode, broad
// phase with its regions, friction type, determinism, height fields) with the filter shader, the
// engine's job dispatcher and its own simulation event receiver, and a scene material; it keeps the
// rigid bodies in 64 lists by hierarchy depth (parents are written back before children) and the
// interpolation records of the bodies that take part. Released, it can be built again with the same
// handle. Main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/PhysicsKit/PxPhysicsAPI.h"

#include <cstdint>

class Collider;
class PhysicsScene;
class Rigidbody;
class Transform;

// The scene's receiver of the kit's step events; the reports come with contact and trigger delivery.
class SimulationCallbackReceiver final : public physx::PxSimulationEventCallback
{
public:
    explicit SimulationCallbackReceiver(PhysicsScene& scene) : m_Scene(scene) {}
    PhysicsScene& GetScene() const { return m_Scene; }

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

// Which trigger and which other collider, by instance ID.
struct TriggerPairKey
{
    int32_t trigger;
    int32_t other;
};

// Decides each kit pair: triggers report touches and never collide, other pairs collide with their
// contacts reported.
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

    // The trigger pairs touching now and those entered this step (filled by the reports).
    dynamic_array<TriggerPairKey>& GetTriggerStayPairs() { return m_TriggerStayPairs; }
    dynamic_array<TriggerPairKey>& GetTriggerEnterPairs() { return m_TriggerEnterPairs; }
    size_t GetTriggerPairCount() const;
    // The collider's pairs end without a message (its later lost report finds nothing); a collider
    // or body whose game object handles "OnTriggerStay" from now on gets its entered pairs kept as
    // staying. The body forms do it for the collider of every shape of its actor.
    void EndTriggerPairsOfCollider(const Collider& collider);
    void PromoteTriggerPairsOfCollider(const Collider& collider);
    void EndTriggerPairsOfRigidbody(const Rigidbody& body);
    void PromoteTriggerPairsOfRigidbody(const Rigidbody& body);

    double m_StepStartTime = 0.0;
    float m_StepTime = 0.0f;
    bool m_IsSimulating = false;

private:
    MemLabelId m_MemLabel;
    int32_t m_Handle;
    physx::PxScene* m_Scene = nullptr;
    physx::PxMaterial* m_SceneMaterial = nullptr;
    SimulationCallbackReceiver* m_CallbackReceiver = nullptr;
    dynamic_array<TriggerPairKey> m_TriggerStayPairs;
    dynamic_array<TriggerPairKey> m_TriggerStayPairsToRemove;
    dynamic_array<TriggerPairKey> m_TriggerEnterPairs;
    dynamic_array<TriggerPairKey> m_TriggerEnterPairsToRemove;
    dynamic_array<uint32_t> m_BroadphaseRegions;
    List<Rigidbody> m_BodiesByDepth[kDepthListCount];
    List<RigidbodyInterpolation> m_InterpolatedBodies;
};
