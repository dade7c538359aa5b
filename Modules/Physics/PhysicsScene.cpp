#include "Modules/Physics/PhysicsScene.h"

#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>

namespace PhysicsSceneCpp
{
constexpr physx::PxU32 kUpAxis = 1;
constexpr int32_t kMultiBoxPruning = 1;
// Persistent contact manifolds (0x200) and the kit's bit 0x10000, then continuous collision detection.
constexpr physx::PxU32 kBaseSceneFlags = 0x10200u | physx::PxSceneFlag::eENABLE_CCD;
constexpr int32_t kKinematicPairsBit = 1 << 0;
constexpr int32_t kKinematicStaticPairsBit = 1 << 1;

// The settings a kit scene is made from; a scene made without a physics manager takes these.
struct SceneSettings
{
    Vector3f gravity{0.0f, -9.81f, 0.0f};
    bool adaptiveForce = false;
    int32_t contactPairsMode = 0;
    int32_t broadphaseType = 0;
    AABB worldBounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(250.0f, 250.0f, 250.0f)};
    int32_t worldSubdivisions = 1;
    int32_t frictionType = 0;
    bool enhancedDeterminism = false;
    bool unifiedHeightmaps = true;
    float bounceThreshold = 2.0f;
    int32_t solverIterations = 6;
    int32_t solverVelocityIterations = 1;
};

SceneSettings ReadSettings()
{
    SceneSettings settings;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return settings;
    settings.gravity = manager->GetGravity();
    settings.adaptiveForce = manager->GetEnableAdaptiveForce();
    settings.contactPairsMode = manager->GetContactPairsMode();
    settings.broadphaseType = manager->GetBroadphaseType();
    settings.worldBounds = manager->GetWorldBounds();
    settings.worldSubdivisions = manager->GetWorldSubdivisions();
    settings.frictionType = manager->GetFrictionType();
    settings.enhancedDeterminism = manager->GetEnableEnhancedDeterminism();
    settings.unifiedHeightmaps = manager->GetEnableUnifiedHeightmaps();
    settings.bounceThreshold = manager->GetBounceThreshold();
    settings.solverIterations = manager->GetDefaultSolverIterations();
    settings.solverVelocityIterations = manager->GetDefaultSolverVelocityIterations();
    return settings;
}
} // namespace PhysicsSceneCpp

physx::PxFilterFlags PhysicsFilterShader(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData,
                                         physx::PxFilterObjectAttributes attributes1, physx::PxFilterData,
                                         physx::PxPairFlags& pairFlags, const void*, physx::PxU32)
{
    using namespace physx;
    if (PxFilterObjectIsTrigger(attributes0) || PxFilterObjectIsTrigger(attributes1))
    {
        pairFlags = PxPairFlags(static_cast<PxU16>(PxPairFlag::eTRIGGER_DEFAULT));
        return PxFilterFlags();
    }
    pairFlags = PxPairFlags(static_cast<PxU16>(PxPairFlag::eCONTACT_DEFAULT | PxPairFlag::eNOTIFY_TOUCH_FOUND |
                                               PxPairFlag::eNOTIFY_TOUCH_LOST));
    return PxFilterFlags();
}

PhysicsScene::PhysicsScene(MemLabelId label, int32_t handle)
    : m_MemLabel(label), m_Handle(handle), m_TriggerStayPairs(label), m_TriggerStayPairsToRemove(kMemPhysics),
      m_TriggerEnterPairs(label), m_TriggerEnterPairsToRemove(kMemPhysics), m_BroadphaseRegions(kMemPhysics)
{
}

PhysicsScene::~PhysicsScene()
{
    if (m_Scene != nullptr)
        ReleaseKitScene();
    // The bodies own their nodes; they leave with the scene.
    for (List<Rigidbody>& list : m_BodiesByDepth)
        list.Clear();
}

void PhysicsScene::CreateKitScene()
{
    using namespace PhysicsSceneCpp;
    PhysXContext& context = GetPhysXContext();
    physx::PxPhysics* physics = context.m_Physics;
    if (physics == nullptr || m_Scene != nullptr)
        return;
    const SceneSettings settings = ReadSettings();
    if (settings.unifiedHeightmaps)
        physx::PxRegisterUnifiedHeightFields(*physics);
    else
        physx::PxRegisterHeightFields(*physics);

    physx::PxSceneDesc desc(physics->getTolerancesScale());
    desc.gravity = physx::PxVec3(settings.gravity.x, settings.gravity.y, settings.gravity.z);
    desc.filterShader = &PhysicsFilterShader;
    desc.cpuDispatcher = &context.m_JobDispatcher;
    desc.broadPhaseType =
        settings.broadphaseType == kMultiBoxPruning ? physx::PxBroadPhaseType::eMBP : physx::PxBroadPhaseType::eSAP;
    physx::PxU32 flags = kBaseSceneFlags;
    if (settings.adaptiveForce)
        flags |= physx::PxSceneFlag::eADAPTIVE_FORCE;
    if ((settings.contactPairsMode & kKinematicPairsBit) != 0)
        flags |= physx::PxSceneFlag::eENABLE_KINEMATIC_PAIRS;
    if ((settings.contactPairsMode & kKinematicStaticPairsBit) != 0)
        flags |= physx::PxSceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS;
    if (settings.enhancedDeterminism)
        flags |= physx::PxSceneFlag::eENABLE_ENHANCED_DETERMINISM;
    desc.flags = physx::PxSceneFlags(flags);
    desc.bounceThresholdVelocity = settings.bounceThreshold;
    desc.solverPositionIterations = static_cast<physx::PxU32>(std::max(settings.solverIterations, 1));
    desc.solverVelocityIterations = static_cast<physx::PxU32>(std::max(settings.solverVelocityIterations, 1));
    m_Scene = physics->createScene(desc);
    if (m_Scene == nullptr)
        return;

    if (settings.broadphaseType == kMultiBoxPruning && settings.worldSubdivisions > 0)
    {
        const physx::PxU32 subdivisions = static_cast<physx::PxU32>(settings.worldSubdivisions);
        const Vector3f lo = settings.worldBounds.GetMin();
        const Vector3f hi = settings.worldBounds.GetMax();
        dynamic_array<physx::PxBounds3> regions(kMemTempAlloc);
        regions.resize_initialized(subdivisions * subdivisions, physx::PxBounds3());
        const physx::PxU32 count = physx::PxBroadPhaseExt::createRegionsFromWorldBounds(
            regions.data(), physx::PxBounds3(physx::PxVec3(lo.x, lo.y, lo.z), physx::PxVec3(hi.x, hi.y, hi.z)),
            subdivisions, kUpAxis);
        for (physx::PxU32 i = 0; i < count; ++i)
        {
            physx::PxBroadPhaseRegion region;
            region.bounds = regions[i];
            m_BroadphaseRegions.push_back(m_Scene->addBroadPhaseRegion(region, false));
        }
    }
    m_Scene->setFrictionType(static_cast<physx::PxFrictionType::Enum>(settings.frictionType));
    m_CallbackReceiver = QUARN_NEW_ARGS(SimulationCallbackReceiver, kMemPhysics, *this);
    m_Scene->setSimulationEventCallback(m_CallbackReceiver, 0);
    m_SceneMaterial = physics->createMaterial(1.0f, 1.0f, 0.01f);
}

void PhysicsScene::ReleaseKitScene()
{
    if (m_SceneMaterial != nullptr)
        m_SceneMaterial->release();
    m_SceneMaterial = nullptr;
    if (m_Scene != nullptr)
        m_Scene->setSimulationEventCallback(nullptr, 0);
    if (m_CallbackReceiver != nullptr)
        QUARN_DELETE(m_CallbackReceiver, kMemPhysics);
    m_CallbackReceiver = nullptr;
    m_BroadphaseRegions.clear_dealloc();
    if (m_Scene != nullptr)
        m_Scene->release();
    m_Scene = nullptr;
    m_TriggerEnterPairs.clear();
    m_TriggerEnterPairsToRemove.clear();
    m_TriggerStayPairs.clear();
    m_TriggerStayPairsToRemove.clear();
    m_InterpolatedBodies.Clear();
}

bool PhysicsScene::IsEmpty() const
{
    if (m_Scene == nullptr)
        return false;
    return m_Scene->getNbActors(physx::PxActorTypeFlag::eRIGID_DYNAMIC) == 0 &&
           m_Scene->getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC) == 0;
}

int PhysicsScene::DepthListIndex(int32_t depth)
{
    return std::clamp(depth, 0, kDepthListCount - 1);
}

int32_t PhysicsScene::UpdateBodyDepth(ListNode<Rigidbody>& node, int32_t depth)
{
    node.RemoveFromList();
    m_BodiesByDepth[DepthListIndex(depth)].PushBack(node);
    return depth;
}

int32_t PhysicsScene::UpdateBodyDepth(ListNode<Rigidbody>& node, const Transform& transform)
{
    return UpdateBodyDepth(node, transform.GetDepth());
}

size_t PhysicsScene::GetTriggerPairCount() const
{
    return m_TriggerStayPairs.size() + m_TriggerStayPairsToRemove.size() + m_TriggerEnterPairs.size() +
           m_TriggerEnterPairsToRemove.size();
}

namespace PhysicsSceneCpp
{
bool Involves(const TriggerPairKey& key, int32_t collider)
{
    return key.trigger == collider || key.other == collider;
}

void RemovePairsOf(dynamic_array<TriggerPairKey>& pairs, int32_t collider)
{
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [collider](const TriggerPairKey& key) { return Involves(key, collider); }),
                pairs.end());
}

// The colliders of the body's actor's shapes.
template <class Visit> void ForEachColliderOf(const Rigidbody& body, Visit visit)
{
    physx::PxRigidDynamic* actor = body.GetActor();
    if (actor == nullptr)
        return;
    physx::PxShape* shapes[8];
    for (physx::PxU32 start = 0; start < actor->getNbShapes(); start += 8)
    {
        const physx::PxU32 count = actor->getShapes(shapes, 8, start);
        for (physx::PxU32 i = 0; i < count; ++i)
            if (shapes[i]->userData != nullptr)
                visit(*static_cast<const Collider*>(shapes[i]->userData));
    }
}
} // namespace PhysicsSceneCpp

void PhysicsScene::EndTriggerPairsOfCollider(const Collider& collider)
{
    const int32_t id = collider.GetInstanceID();
    PhysicsSceneCpp::RemovePairsOf(m_TriggerEnterPairs, id);
    PhysicsSceneCpp::RemovePairsOf(m_TriggerStayPairs, id);
}

void PhysicsScene::PromoteTriggerPairsOfCollider(const Collider& collider)
{
    const int32_t id = collider.GetInstanceID();
    for (const TriggerPairKey& entered : m_TriggerEnterPairs)
    {
        if (!PhysicsSceneCpp::Involves(entered, id))
            continue;
        const bool staying = std::any_of(m_TriggerStayPairs.begin(), m_TriggerStayPairs.end(), [&](const TriggerPairKey& key) {
            return key.trigger == entered.trigger && key.other == entered.other;
        });
        if (!staying)
            m_TriggerStayPairs.push_back(entered);
    }
}

void PhysicsScene::EndTriggerPairsOfRigidbody(const Rigidbody& body)
{
    PhysicsSceneCpp::ForEachColliderOf(body, [this](const Collider& collider) { EndTriggerPairsOfCollider(collider); });
}

void PhysicsScene::PromoteTriggerPairsOfRigidbody(const Rigidbody& body)
{
    PhysicsSceneCpp::ForEachColliderOf(body,
                                       [this](const Collider& collider) { PromoteTriggerPairsOfCollider(collider); });
}
