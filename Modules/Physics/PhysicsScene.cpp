/*
 * Builds and tears down a PhysX scene and turns what a simulation step reports into messages to
 * components. The kit's callbacks only append to the scene's report arrays; ProcessReports later
 * drains them in a fixed order, so handlers run after the callbacks have returned. Trigger pairs
 * in contact are kept in two maps keyed by the two shapes, one for pairs that get stay messages
 * and one for the rest, with an index from collider to keys beside each. Ending a pair only marks
 * its entry and queues the key, and RemoveEndedPairs erases it at the end, so no entry disappears
 * while messages are going out. The filter shader decides beforehand which shape pairs reach the
 * simulation and which events they raise.
 */
#include "Modules/Physics/PhysicsScene.h"

#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/Joint.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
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
// Pair flags: touch found, touch lost and discrete detection for triggers; solved contacts with
// discrete detection for the rest; solved contacts with continuous detection where both modes ask.
constexpr physx::PxU32 kTriggerPairFlags = 0x414;
constexpr physx::PxU32 kContactPairFlags = 0x401;
constexpr physx::PxU32 kContinuousPairFlags = 0x801;
constexpr physx::PxU32 kContinuousTestMask = 0x3FF3;
// A bit that is OR-ed into the disallowed call flags while handlers run; the previous flags are
// put back afterwards.
constexpr int32_t kDisallowImmediateDestroy = 1;

// The settings a kit scene is made from; a scene made without a physics manager takes these.
struct SceneSettings
{
    Vector3f gravity{0.0f, -9.81f, 0.0f};
    bool adaptiveForce = false;
    // A bit set: 1 adds kinematic against kinematic pairs, 2 adds kinematic against static pairs,
    // 3 adds both and 0 neither.
    int32_t contactPairsMode = 0;
    // Only the value 1 selects multi box pruning; every other value falls back to sweep and prune.
    int32_t broadphaseType = 0;
    AABB worldBounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(250.0f, 250.0f, 250.0f)};
    // Cells along each side of the broadphase grid, so 4 asks for 16 regions. Read only with multi
    // box pruning, and zero or less adds no regions.
    int32_t worldSubdivisions = 1;
    int32_t frictionType = 0;
    bool enhancedDeterminism = false;
    bool unifiedHeightmaps = true;
    float bounceThreshold = 2.0f;
    int32_t solverIterations = 6;
    int32_t solverVelocityIterations = 1;
};

// Copies the manager's values once, so the scene is built from one consistent set. Without a
// manager the member defaults above are returned unchanged.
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

// Runs for each pair of shapes whose bounds begin to overlap. The tests that reject a pair come
// first, and a pair that passes them gets its flags in pairFlags. Suppressed pairs, unlike killed
// ones, are filtered again when the filter data of either shape changes.
physx::PxFilterFlags PhysicsFilterShader(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData filterData0,
                                         physx::PxFilterObjectAttributes attributes1, physx::PxFilterData filterData1,
                                         physx::PxPairFlags& pairFlags, const void*, physx::PxU32)
{
    using namespace physx;
    using namespace PhysicsSceneCpp;
    const PxU32 word2A = filterData0.word2;
    const PxU32 word2B = filterData1.word2;
    // One shape with detection off is enough to drop the pair, hence the two separate tests, while
    // the mesh bit has to be set on both sides, hence the AND of the two words. A mesh against a
    // box therefore passes.
    if ((word2A & Collider::kDetectCollisionsOffBit) != 0 || (word2B & Collider::kDetectCollisionsOffBit) != 0 ||
        ((word2A & word2B) & Collider::kMeshGeometryBit) != 0)
        return PxFilterFlags(PxFilterFlag::eSUPPRESS);
    // With no manager there is no layer matrix to ask, and layers reject nothing.
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        if (manager->GetIgnoreLayerCollision(static_cast<int32_t>(filterData0.word0 & Collider::kLayerMask),
                                             static_cast<int32_t>(filterData1.word0 & Collider::kLayerMask)))
            return PxFilterFlags(PxFilterFlag::eSUPPRESS);
    }
    // Words 1 and 3 of the filter data together lead back to the collider. When either side yields
    // none, the ignore test is skipped and the pair goes on.
    const Collider* colliderA = HitWordsToCollider(filterData0.word1, filterData0.word3);
    const Collider* colliderB = HitWordsToCollider(filterData1.word1, filterData1.word3);
    if (colliderA != nullptr && colliderB != nullptr && colliderA->IsIgnoring(*colliderB))
        return PxFilterFlags(PxFilterFlag::eSUPPRESS);

    const bool trigger = PxFilterObjectIsTrigger(attributes0) || PxFilterObjectIsTrigger(attributes1);
    // The bits of word0 above the low eight hold extra pair flags, and a flag asked for by either
    // shape applies to the pair. For example, a word0 of 0x400 shifts down to 0x4 (touch found),
    // which turns a contact pair's 0x401 into 0x405.
    PxU32 flags = ((filterData0.word0 | filterData1.word0) >> 8) | (trigger ? kTriggerPairFlags : kContactPairFlags);
    // Bit n of one word is matched with bit n + 2 of the other, both ways round, and the mask then
    // drops bits 2, 3 and everything from 14 up. So 0x1 against 0x4 gives 0x1 and passes, while
    // 0x1 against 0x1 gives 0. A contact pair that passes ends with 0x401 | 0x801 = 0xC01, so
    // discrete detection stays on beside the continuous one.
    if ((((word2A & (word2B >> 2)) | (word2B & (word2A >> 2))) & kContinuousTestMask) != 0)
        flags |= kContinuousPairFlags;
    pairFlags = PxPairFlags(static_cast<PxU16>(flags));
    return PxFilterFlags();
}

// Sets up the containers only. m_Scene stays null until CreateKitScene succeeds, which is why the
// methods that use it test for null.
PhysicsScene::PhysicsScene(MemLabelId label, int32_t handle)
    : m_MemLabel(label), m_Handle(handle), m_TriggerStayPairsToRemove(kMemPhysics),
      m_TriggerEnterPairsToRemove(kMemPhysics), m_TriggerStayPairsByCollider(label),
      m_TriggerEnterPairsByCollider(label), m_TriggerReports(label), m_ContactReports(label),
      m_ContactPoints(label), m_BrokenJoints(label), m_BroadphaseRegions(kMemPhysics)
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

// Does nothing when the kit has no physics object or the scene already exists, so a repeated call
// is harmless. If createScene fails, m_Scene stays null and no receiver, material or region is
// made.
void PhysicsScene::CreateKitScene()
{
    using namespace PhysicsSceneCpp;
    PhysXContext& context = GetPhysXContext();
    physx::PxPhysics* physics = context.m_Physics;
    if (physics == nullptr || m_Scene != nullptr)
        return;
    const SceneSettings settings = ReadSettings();
    // Heightfield collision code is registered with the physics object and not with one scene, and
    // this happens before the scene is created.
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
    // The floor of 1 is applied before the cast to unsigned: a setting of 0 becomes 1, and -1 also
    // becomes 1 where a bare cast would give 4294967295.
    desc.solverPositionIterations = static_cast<physx::PxU32>(std::max(settings.solverIterations, 1));
    desc.solverVelocityIterations = static_cast<physx::PxU32>(std::max(settings.solverVelocityIterations, 1));
    m_Scene = physics->createScene(desc);
    if (m_Scene == nullptr)
        return;

    // Multi box pruning finds overlaps only inside regions it has been given, so the world bounds
    // are cut into a grid here. Sweep and prune needs none.
    if (settings.broadphaseType == kMultiBoxPruning && settings.worldSubdivisions > 0)
    {
        const physx::PxU32 subdivisions = static_cast<physx::PxU32>(settings.worldSubdivisions);
        const Vector3f lo = settings.worldBounds.GetMin();
        const Vector3f hi = settings.worldBounds.GetMax();
        dynamic_array<physx::PxBounds3> regions(kMemTempAlloc);
        // The kit writes up to subdivisions squared boxes into this buffer, so it has to be that
        // large beforehand. Axis 1 is Y, so the grid divides X and Z and each cell keeps the full
        // height.
        regions.resize_initialized(subdivisions * subdivisions, physx::PxBounds3());
        const physx::PxU32 count = physx::PxBroadPhaseExt::createRegionsFromWorldBounds(
            regions.data(), physx::PxBounds3(physx::PxVec3(lo.x, lo.y, lo.z), physx::PxVec3(hi.x, hi.y, hi.z)),
            subdivisions, kUpAxis);
        for (physx::PxU32 i = 0; i < count; ++i)
        {
            physx::PxBroadPhaseRegion region;
            region.bounds = regions[i];
            // The false leaves out a search for objects already inside the region; the scene was
            // created just above and holds none yet. The handles are kept until ReleaseKitScene.
            m_BroadphaseRegions.push_back(m_Scene->addBroadPhaseRegion(region, false));
        }
    }
    m_Scene->setFrictionType(static_cast<physx::PxFrictionType::Enum>(settings.frictionType));
    // The scene owns the receiver, and the kit only holds a pointer to it. ReleaseKitScene
    // therefore has to detach it before deleting it.
    m_CallbackReceiver = QUARN_NEW_ARGS(SimulationCallbackReceiver, kMemPhysics, *this);
    m_Scene->setSimulationEventCallback(m_CallbackReceiver, 0);
    // Static friction, dynamic friction and restitution, in that order.
    m_SceneMaterial = physics->createMaterial(1.0f, 1.0f, 0.01f);
}

// Each step tests for null, so this also works on a scene that was never created or has been
// released already. The callback is detached first, then the receiver is deleted, and the kit
// scene goes after that, so the kit never holds a pointer to a deleted receiver.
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
    // The pair keys are shape pointers and the reports hold collider pointers. Nothing recorded
    // for the old scene may be carried into a new one, where the same addresses could stand for
    // other objects. The depth lists are left as they are here; only the destructor empties them.
    m_TriggerEnterPairs.clear();
    m_TriggerEnterPairsToRemove.clear();
    m_TriggerStayPairs.clear();
    m_TriggerStayPairsToRemove.clear();
    m_TriggerEnterPairsByCollider.clear();
    m_TriggerStayPairsByCollider.clear();
    m_TriggerReports.clear();
    m_ContactReports.clear();
    m_ContactPoints.clear();
    m_BrokenJoints.clear();
    m_InterpolatedBodies.Clear();
}

// A scene that has not been created answers false, so "empty" means an existing scene without
// dynamic or static actors.
bool PhysicsScene::IsEmpty() const
{
    if (m_Scene == nullptr)
        return false;
    return m_Scene->getNbActors(physx::PxActorTypeFlag::eRIGID_DYNAMIC) == 0 &&
           m_Scene->getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC) == 0;
}

// A negative depth goes to the first list and anything too deep shares the last one, so the result
// is always a valid index.
int PhysicsScene::DepthListIndex(int32_t depth)
{
    return std::clamp(depth, 0, kDepthListCount - 1);
}

// The node is taken out of its present list before it joins another, since it can be linked into
// only one at a time. The depth is returned as given, not clamped: a body deeper than the last
// list is filed there, yet the caller gets its true depth.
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


// Ended entries stay in the maps until RemoveEndedPairs, so they are left out of the count. A
// promoted pair is live in both maps and counts twice.
size_t PhysicsScene::GetTriggerPairCount() const
{
    size_t count = 0;
    for (const TriggerPairMap* pairs : {&m_TriggerStayPairs, &m_TriggerEnterPairs})
        for (const auto& entry : *pairs)
            count += entry.second.m_Ended ? 0 : 1;
    return count;
}

namespace PhysicsSceneCpp
{
// The colliders of the body's actor's shapes: on the stack below 250 shapes, else on the heap.
template <class Visit> void ForEachColliderOf(const Rigidbody& body, Visit visit)
{
    physx::PxRigidDynamic* actor = body.GetActor();
    if (actor == nullptr)
        return;
    constexpr physx::PxU32 kStackShapes = 250;
    const physx::PxU32 count = actor->getNbShapes();
    physx::PxShape* stackShapes[kStackShapes];
    dynamic_array<physx::PxShape*> heapShapes(kMemTempAlloc);
    physx::PxShape** shapes = stackShapes;
    if (count >= kStackShapes)
    {
        heapShapes.resize_uninitialized(count);
        shapes = heapShapes.data();
    }
    const physx::PxU32 read = actor->getShapes(shapes, count);
    for (physx::PxU32 i = 0; i < read; ++i)
        if (shapes[i]->userData != nullptr)
            visit(*static_cast<const Collider*>(shapes[i]->userData));
}

Collider* ColliderOfShape(const physx::PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

Vector3f ToVector(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Statics and null count as standing still, so for a body hitting a static floor the relative
// velocity is simply the body's own.
physx::PxVec3 DynamicVelocity(const physx::PxRigidActor* actor)
{
    if (actor == nullptr || actor->getType() != physx::PxActorType::eRIGID_DYNAMIC)
        return physx::PxVec3(0.0f, 0.0f, 0.0f);
    return static_cast<const physx::PxRigidDynamic*>(actor)->getLinearVelocity();
}

bool Supports(const Quarn::Component& component, const MessageIdentifier& message)
{
    const GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && MessageSupported(gameObject->GetSupportedMessages(), message);
}

// The component that speaks for a collider: its attached body, or itself.
Quarn::Component& BodyOrSelf(Collider& collider)
{
    Rigidbody* body = collider.GetAttachedRigidbody();
    return body != nullptr ? static_cast<Quarn::Component&>(*body) : static_cast<Quarn::Component&>(collider);
}

void Send(Quarn::Component& receiver, const MessageIdentifier& message, Object* argument)
{
    MessageData data;
    data.SetData(argument, message.parameterType);
    receiver.SendMessageAny(message, data);
}

// The trigger's object, the other collider's body (or itself), the other's own object when it is a
// trigger on another object than its body, and the trigger's body's object when it is elsewhere.
void SendTriggerMessage(Collider& trigger, Collider& other, const MessageIdentifier& message)
{
    Send(trigger, message, &other);
    // A handler of the first message can destroy the other collider, in which case the remaining
    // messages are dropped.
    if (FindLiveObject(other.GetInstanceID()) == nullptr)
        return;
    Rigidbody* otherBody = other.GetAttachedRigidbody();
    Send(otherBody != nullptr ? static_cast<Quarn::Component&>(*otherBody) : other, message, &trigger);
    if (otherBody != nullptr && otherBody->GetGameObjectPtr() != other.GetGameObjectPtr() && other.GetIsTrigger())
        Send(other, message, &trigger);
    Rigidbody* triggerBody = trigger.GetAttachedRigidbody();
    if (triggerBody != nullptr && triggerBody->GetGameObjectPtr() != trigger.GetGameObjectPtr())
        Send(*triggerBody, message, &other);
}

// Asks all four possible receivers, because the pair has to be tracked for stay messages as soon
// as one of them handles them. The answer holds for the moment of entry; a later change is taken
// in through the Promote methods.
bool StayTracked(Collider& trigger, Collider& other)
{
    return Supports(trigger, kOnTriggerStay) || Supports(other, kOnTriggerStay) ||
           Supports(BodyOrSelf(other), kOnTriggerStay) || Supports(BodyOrSelf(trigger), kOnTriggerStay);
}
} // namespace PhysicsSceneCpp

// Marks the entry and leaves it in the map, so iterators and lookups elsewhere stay valid. Returns
// false for a missing or already ended pair, which keeps the same ending from being queued twice
// here.
bool PhysicsScene::EndEntry(TriggerPairMap& pairs, const TriggerPairKey& key, dynamic_array<TriggerPairKey>& toRemove)
{
    auto it = pairs.find(key);
    if (it == pairs.end() || it->second.m_Ended)
        return false;
    it->second.m_Ended = true;
    toRemove.push_back(key);
    return true;
}

void PhysicsScene::InsertPair(TriggerPairMap& pairs,
                              core::hash_map<const Collider*, dynamic_array<TriggerPairKey>>& byCollider,
                              const TriggerPairKey& key, Collider& trigger, Collider& other)
{
    // Reuses the entry if there is one. A pair that ended and began again before the clean-up is
    // live once more; its key is still queued, but RemoveEndedPairs skips entries that are not
    // ended.
    TriggerPair& entry = pairs[key];
    entry.m_Ended = false;
    entry.m_Trigger = &trigger;
    entry.m_Other = &other;
    // The key is listed under both colliders so that either one can end the pair. Repeated inserts
    // list it again, which EndPairs and RemoveEndedPairs tolerate.
    for (const Collider* collider : {static_cast<const Collider*>(&trigger), static_cast<const Collider*>(&other)})
    {
        auto found = byCollider.find(collider);
        if (found == byCollider.end())
            found = byCollider.insert(collider, dynamic_array<TriggerPairKey>(kMemPhysics)).first;
        found->second.push_back(key);
    }
}

void PhysicsScene::EndPairs(const Collider& collider, TriggerPairMap& pairs,
                            core::hash_map<const Collider*, dynamic_array<TriggerPairKey>>& byCollider,
                            dynamic_array<TriggerPairKey>& toRemove)
{
    auto listed = byCollider.find(&collider);
    if (listed == byCollider.end())
        return;
    for (const TriggerPairKey& key : listed->second)
    {
        // EndEntry does not touch the collider lists, so a key here may belong to a pair that has
        // been erased. The lookup then makes a blank entry, which is ended and queued at once: the
        // loops skip it and RemoveEndedPairs erases it.
        TriggerPair& entry = pairs[key];
        entry.m_Ended = true;
        toRemove.push_back(key);
    }
    // The collider's list goes with it: a destroyed collider would otherwise leave an empty one behind.
    byCollider.erase(listed);
}

void PhysicsScene::EndTriggerPairsOfCollider(const Collider& collider)
{
    EndPairs(collider, m_TriggerEnterPairs, m_TriggerEnterPairsByCollider, m_TriggerEnterPairsToRemove);
    EndPairs(collider, m_TriggerStayPairs, m_TriggerStayPairsByCollider, m_TriggerStayPairsToRemove);
}

// Copies the collider's live pairs from the enter map into the stay map, so that they get stay
// messages from then on. The enter entry is not ended, so the pair is live in both maps and a lost
// touch has to end both.
void PhysicsScene::PromoteTriggerPairsOfCollider(const Collider& collider)
{
    dynamic_array<std::pair<Collider*, Collider*>> promoted(kMemTempAlloc);
    for (const auto& entry : m_TriggerEnterPairs)
    {
        const TriggerPair& pair = entry.second;
        if (pair.m_Ended || pair.m_Trigger == nullptr || pair.m_Other == nullptr)
            continue;
        if (pair.m_Trigger == &collider || pair.m_Other == &collider)
            promoted.push_back(std::make_pair(pair.m_Trigger, pair.m_Other));
    }
    for (const auto& [trigger, other] : promoted)
        InsertPair(m_TriggerStayPairs, m_TriggerStayPairsByCollider, TriggerPairKey{trigger->GetShape(), other->GetShape()},
                   *trigger, *other);
}

void PhysicsScene::EndTriggerPairsOfRigidbody(const Rigidbody& body)
{
    PhysicsSceneCpp::ForEachColliderOf(body, [this](const Collider& collider) { EndTriggerPairsOfCollider(collider); });
}

void PhysicsScene::PromoteTriggerPairsOfRigidbody(const Rigidbody& body)
{
    dynamic_array<const Collider*> involved(kMemTempAlloc);
    for (const auto& entry : m_TriggerEnterPairs)
    {
        const TriggerPair& pair = entry.second;
        if (pair.m_Ended || pair.m_Trigger == nullptr || pair.m_Other == nullptr)
            continue;
        // One side is enough, because promoting a collider takes in every live pair it belongs to.
        // A collider in several pairs is listed several times, and the repeats only write the same
        // entries again.
        if (pair.m_Trigger->GetAttachedRigidbody() == &body)
            involved.push_back(pair.m_Trigger);
        else if (pair.m_Other->GetAttachedRigidbody() == &body)
            involved.push_back(pair.m_Other);
    }
    for (const Collider* collider : involved)
        PromoteTriggerPairsOfCollider(*collider);
}

// Serves reports whose shapes no longer lead to their colliders. The shape pointers act only as a
// key here, and the colliders come from the live entry, with the stay map asked first. The pair is
// ended in both maps, since a promoted one is in each. False means no live entry exists, and
// onTrigger then drops the report.
bool PhysicsScene::ResolveRemovedTriggerPair(const TriggerPairKey& key, TriggerReport& report)
{
    bool found = false;
    for (auto [pairs, toRemove] : {std::make_pair(&m_TriggerStayPairs, &m_TriggerStayPairsToRemove),
                                   std::make_pair(&m_TriggerEnterPairs, &m_TriggerEnterPairsToRemove)})
    {
        auto it = pairs->find(key);
        if (it == pairs->end() || it->second.m_Ended)
            continue;
        if (!found)
        {
            report.m_Trigger = it->second.m_Trigger;
            report.m_Other = it->second.m_Other;
        }
        found = true;
        it->second.m_Ended = true;
        toRemove->push_back(key);
    }
    return found;
}

// Stores instance ids and not pointers, because a joint may be destroyed before ProcessJointBreaks
// reads the list; an id can be looked up again. Joints that are already gone are left out.
void SimulationCallbackReceiver::onConstraintBreak(physx::PxConstraintInfo* constraints, physx::PxU32 count)
{
    for (physx::PxU32 i = 0; i < count; ++i)
    {
        const physx::PxJoint* kitJoint = static_cast<const physx::PxJoint*>(constraints[i].externalReference);
        const Quarn::Joint* joint = kitJoint != nullptr ? static_cast<const Quarn::Joint*>(kitJoint->userData) : nullptr;
        const int32_t id = joint != nullptr ? joint->GetInstanceID() : 0;
        if (id != 0 && FindLiveObject(id) != nullptr)
            m_Scene.GetBrokenJoints().push_back(id);
    }
}

// Copies all that the handlers will need, since the kit's pair data is valid only during the
// callback. Each pair becomes one report, and its points go into an array shared by all reports.
void SimulationCallbackReceiver::onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs,
                                           physx::PxU32 count)
{
    using namespace physx;
    using namespace PhysicsSceneCpp;
    constexpr PxU16 kRemovedActors = PxContactPairHeaderFlag::eREMOVED_ACTOR_0 | PxContactPairHeaderFlag::eREMOVED_ACTOR_1;
    constexpr PxU16 kRemovedShapes = PxContactPairFlag::eREMOVED_SHAPE_0 | PxContactPairFlag::eREMOVED_SHAPE_1;
    // Pointers to removed actors may no longer be valid, so the whole header is skipped before
    // anything is read from it. A removed shape drops only its own pair, below.
    if ((header.flags & kRemovedActors) != 0)
        return;
    dynamic_array<ContactReport>& reports = m_Scene.GetContactReports();
    dynamic_array<ContactReportPoint>& points = m_Scene.GetContactPoints();
    dynamic_array<PxContactPairPoint> extracted(kMemTempAlloc);
    for (PxU32 i = 0; i < count; ++i)
    {
        const PxContactPair& pair = pairs[i];
        if ((pair.flags & kRemovedShapes) != 0)
            continue;
        ContactReport& report = reports.emplace_back();
        // The impulse is summed up below and not assigned, so it has to start from a fresh report.
        report = ContactReport();
        report.m_Events = pair.events.bits();
        report.m_FirstBody = header.actors[0] != nullptr ? static_cast<Rigidbody*>(header.actors[0]->userData) : nullptr;
        report.m_SecondBody = header.actors[1] != nullptr ? static_cast<Rigidbody*>(header.actors[1]->userData) : nullptr;
        report.m_FirstCollider = ColliderOfShape(pair.shapes[0]);
        report.m_SecondCollider = ColliderOfShape(pair.shapes[1]);
        // Stored as an index because the shared array may move as it grows. With 5 points already
        // present and 3 written for this pair, the report gets first point 5 and count 3;
        // ProcessContactReports turns the index into a pointer once the recording is over.
        report.m_FirstPoint = points.size();
        if (pair.contactCount > 0)
        {
            extracted.resize_uninitialized(pair.contactCount);
            // Fewer points than announced may come back, so the loop runs to the number written.
            const PxU32 written = pair.extractContacts(extracted.data(), pair.contactCount);
            const bool impulses = (pair.flags & PxContactPairFlag::eINTERNAL_HAS_IMPULSES) != 0;
            for (PxU32 p = 0; p < written; ++p)
            {
                ContactReportPoint& point = points.emplace_back();
                point.m_FirstCollider = report.m_FirstCollider;
                point.m_SecondCollider = report.m_SecondCollider;
                point.m_Point = ToVector(extracted[p].position);
                point.m_Normal = ToVector(extracted[p].normal);
                point.m_Separation = extracted[p].separation;
                if (impulses)
                    report.m_Impulse += ToVector(extracted[p].impulse);
            }
        }
        report.m_PointCount = points.size() - report.m_FirstPoint;
        // Always the first actor's velocity minus the second's, so the sign depends on the order
        // in the header.
        report.m_RelativeVelocity = ToVector(DynamicVelocity(header.actors[0]) - DynamicVelocity(header.actors[1]));
    }
}

void SimulationCallbackReceiver::onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count)
{
    using namespace PhysicsSceneCpp;
    for (physx::PxU32 i = 0; i < count; ++i)
    {
        const physx::PxTriggerPair& pair = pairs[i];
        TriggerReport report;
        report.m_Status = static_cast<uint32_t>(pair.status);
        report.m_Trigger = ColliderOfShape(pair.triggerShape);
        report.m_Other = ColliderOfShape(pair.otherShape);
        // A shape that no longer leads to a collider: the pair's live entry names them.
        if ((report.m_Trigger == nullptr || report.m_Other == nullptr) &&
            !m_Scene.ResolveRemovedTriggerPair(TriggerPairKey{pair.triggerShape, pair.otherShape}, report))
            continue;
        m_Scene.GetTriggerReports().push_back(report);
    }
}

// Trigger reports go first, so a pair that has just entered also gets its first stay message in
// this pass and one that has just left gets none. Immediate destruction is disallowed while these
// messages are sent. The old flags return before ProcessJointBreaks, which destroys joints itself
// and sets the bit only around each message. RemoveEndedPairs has to be last, when nothing walks
// the maps any more.
void PhysicsScene::ProcessReports()
{
    const int32_t flags = GetDisallowedCallFlags();
    SetDisallowedCallFlags(flags | PhysicsSceneCpp::kDisallowImmediateDestroy);
    ProcessTriggerReports();
    SendTriggerStay();
    ProcessContactReports();
    SetDisallowedCallFlags(flags);
    ProcessJointBreaks();
    RemoveEndedPairs();
}

void PhysicsScene::ProcessTriggerReports()
{
    using namespace PhysicsSceneCpp;
    // A handler may add reports of its own (a nested step is refused, but keep to what was recorded).
    dynamic_array<TriggerReport> reports(kMemTempAlloc);
    reports.swap(m_TriggerReports);
    for (const TriggerReport& report : reports)
    {
        if (FindLiveObject(report.m_Trigger->GetInstanceID()) == nullptr ||
            FindLiveObject(report.m_Other->GetInstanceID()) == nullptr)
            continue;
        Collider& trigger = *report.m_Trigger;
        Collider& other = *report.m_Other;
        if (trigger.GetShape() == nullptr || other.GetShape() == nullptr)
            continue;
        const TriggerPairKey key{trigger.GetShape(), other.GetShape()};
        if (report.m_Status == ContactReport::kTouchLost)
        {
            // The pair may be in either map or, after a promotion, in both. The exit message is
            // sent even if neither has a live entry.
            EndEntry(m_TriggerStayPairs, key, m_TriggerStayPairsToRemove);
            EndEntry(m_TriggerEnterPairs, key, m_TriggerEnterPairsToRemove);
            SendTriggerMessage(trigger, other, kOnTriggerExit);
        }
        else if (report.m_Status == ContactReport::kTouchFound)
        {
            // The pair is stored before the enter message goes out, so a handler that ends the
            // collider's pairs finds this one as well.
            if (StayTracked(trigger, other))
                InsertPair(m_TriggerStayPairs, m_TriggerStayPairsByCollider, key, trigger, other);
            else
                InsertPair(m_TriggerEnterPairs, m_TriggerEnterPairsByCollider, key, trigger, other);
            SendTriggerMessage(trigger, other, kOnTriggerEnter);
        }
    }
    // After the swap, reports that handlers added meanwhile are in the local array and are
    // discarded with it.
    reports.clear();
    // The capacity stays with the scene.
    reports.swap(m_TriggerReports);
    m_TriggerReports.clear();
}

void PhysicsScene::SendTriggerStay()
{
    // Works on a copy because handlers may add pairs to the map while messages are sent. Each pair
    // is looked up again before its turn, so one that an earlier handler ended gets no message.
    dynamic_array<std::pair<TriggerPairKey, TriggerPair>> live(kMemTempAlloc);
    for (const auto& entry : m_TriggerStayPairs)
        if (!entry.second.m_Ended)
            live.push_back(entry);
    for (const auto& [key, pair] : live)
    {
        auto it = m_TriggerStayPairs.find(key);
        if (it == m_TriggerStayPairs.end() || it->second.m_Ended)
            continue;
        // The shapes are compared as well as the colliders: a collider that has been given another
        // shape no longer matches the key, and its old pair is ended without an exit message.
        const bool present = FindLiveObject(pair.m_Trigger->GetInstanceID()) != nullptr &&
                             FindLiveObject(pair.m_Other->GetInstanceID()) != nullptr &&
                             pair.m_Trigger->GetShape() == key.trigger && pair.m_Other->GetShape() == key.other;
        if (present)
            PhysicsSceneCpp::SendTriggerMessage(*pair.m_Trigger, *pair.m_Other, kOnTriggerStay);
        else
            EndEntry(m_TriggerStayPairs, key, m_TriggerStayPairsToRemove);
    }
}

void PhysicsScene::ProcessContactReports()
{
    // The points array no longer grows at this stage, so pointers into it can be handed out. They
    // hold only until the arrays are cleared at the end, and handlers must not keep them.
    for (ContactReport& report : m_ContactReports)
        report.m_Points = report.m_PointCount > 0 ? m_ContactPoints.data() + report.m_FirstPoint : nullptr;
    for (size_t i = 0; i < m_ContactReports.size(); ++i)
    {
        ContactReport& report = m_ContactReports[i];
        for (const auto& [event, message] : {std::make_pair(ContactReport::kTouchFound, &kOnCollisionEnter),
                                             std::make_pair(ContactReport::kTouchLost, &kOnCollisionExit),
                                             std::make_pair(ContactReport::kTouchPersists, &kOnCollisionStay)})
        {
            // The events are bits, so one report can give several messages, in the order enter,
            // exit, stay.
            if ((report.m_Events & event) == 0)
                continue;
            for (uint8_t side = 0; side < 2; ++side)
            {
                Rigidbody* body = side == 0 ? report.m_FirstBody : report.m_SecondBody;
                Collider* collider = side == 0 ? report.m_FirstCollider : report.m_SecondCollider;
                // For a box with a body on a floor without one, the first side's message goes to
                // the body and the second side's to the floor's collider.
                Quarn::Component* receiver = body != nullptr ? static_cast<Quarn::Component*>(body) : collider;
                // A handler of the first side may have destroyed the second.
                if (receiver == nullptr || FindLiveObject(receiver->GetInstanceID()) == nullptr)
                    continue;
                // Both receivers get the same report, and the side tells each which half is its
                // own. It has to be set before every send.
                report.m_Side = side;
                MessageData data;
                data.SetData(&report, message->parameterType);
                receiver->SendMessageAny(*message, data);
            }
        }
    }
    m_ContactReports.clear();
    m_ContactPoints.clear();
}

void PhysicsScene::ProcessJointBreaks()
{
    if (m_BrokenJoints.empty())
        return;
    // Looks the joint up afresh on each call, since a handler may have destroyed it or deactivated
    // its object in the meantime. Joints on inactive objects count as absent here.
    auto liveJoint = [](int32_t id) -> Quarn::Joint* {
        Object* object = FindLiveObject(id);
        Quarn::Joint* joint = object != nullptr && object->Is<Quarn::Joint>() ? static_cast<Quarn::Joint*>(object) : nullptr;
        return joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->GetGameObject().IsActive() ? joint
                                                                                                             : nullptr;
    };
    dynamic_array<float> forces(kMemTempAlloc);
    // All forces are read before the first message, because handlers and the destruction below may
    // change or remove joints still waiting. A missing joint adds 0, which keeps forces[i] in step
    // with broken[i].
    for (int32_t id : m_BrokenJoints)
    {
        float force = 0.0f;
        if (Quarn::Joint* joint = liveJoint(id))
        {
            Vector3f linear;
            Vector3f angular;
            joint->GetConstraintForce(linear, angular);
            force = Magnitude(linear);
        }
        forces.push_back(force);
    }
    dynamic_array<int32_t> broken(kMemTempAlloc);
    broken.swap(m_BrokenJoints);
    for (size_t i = 0; i < broken.size(); ++i)
    {
        if (Quarn::Joint* joint = liveJoint(broken[i]))
        {
            const int32_t flags = GetDisallowedCallFlags();
            SetDisallowedCallFlags(flags | PhysicsSceneCpp::kDisallowImmediateDestroy);
            MessageData data;
            data.SetData(forces[i], kOnJointBreak.parameterType);
            joint->GetGameObject().SendMessageAny(kOnJointBreak, data);
            SetDisallowedCallFlags(flags);
        }
        // The handler may have destroyed the joint itself.
        Object* object = FindLiveObject(broken[i]);
        // Does not ask whether the object is active, so a broken joint on an inactive object is
        // destroyed too, though without a message. The flags have been restored by now.
        if (object != nullptr && object->Is<Quarn::Joint>() && static_cast<Quarn::Joint*>(object)->GetGameObjectPtr() != nullptr)
            DestroyObjectHighLevel(object, true);
    }
    broken.clear();
    broken.swap(m_BrokenJoints);
}

// A key may be queued twice, or its pair may have begun again since. The lookup covers the first
// case and the test of m_Ended the second, so only entries that are still ended are erased.
void PhysicsScene::RemoveEndedPairs()
{
    for (auto [pairs, toRemove] : {std::make_pair(&m_TriggerStayPairs, &m_TriggerStayPairsToRemove),
                                   std::make_pair(&m_TriggerEnterPairs, &m_TriggerEnterPairsToRemove)})
    {
        for (const TriggerPairKey& key : *toRemove)
        {
            auto it = pairs->find(key);
            if (it != pairs->end() && it->second.m_Ended)
                pairs->erase(it);
        }
        toRemove->clear();
    }
}
