/*
 * Starts and ends PhysX, keeps the table of physics scenes and holds the global physics settings.
 * InitializeClass builds the kit objects and a default scene, then hooks up the change systems and
 * player loop steps; CleanupClass takes them down so that nothing outlives what it was made from.
 * In between, SyncTransforms carries gathered transform changes to bodies and then to colliders,
 * and queued collider messages wait for ReportPendingColliderMessages. Scenes and system handles
 * live in PhysicsStatics rather than in a manager instance, so the static functions reach them
 * without one.
 */
#include "Modules/Physics/Public/PhysicsManager.h"

#include "Modules/Physics/CollisionMeshData.h"
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysXRaycast.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/QuaternionRotation.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Scripting/GameObjectQueries.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(PhysicsManager, 55, "", TypeFlags::None)

namespace PhysicsManagerCpp
{
// Gravity's type-tree node is marked for the inspector's vector drawing.
constexpr FieldMetaFlags kGravityMetaFlags = 0x200000;
// The cloth toggle was added to the stored form later than the fields around it.
constexpr FieldMetaFlags kClothToggleMetaFlags = 0x800000;
constexpr Vector3f kDefaultGravity{0.0f, -9.81f, 0.0f};
constexpr float kDefaultFriction = 0.6f;
constexpr int32_t kIgnoreLayerCollisionLine = 120;
constexpr int32_t kContactOffsetLine = 121;
constexpr int32_t kStartupLine = 122;
constexpr physx::PxU32 kErrorLevelDropped = 0x82; // debug and performance warnings
constexpr int kVisualDebuggerPort = 5425;
constexpr unsigned kVisualDebuggerTimeoutMs = 10;
// Where the visual debugger would be reached; "file:" names a file transport instead.
constexpr const char* kVisualDebuggerHost = "127.0.0.1";

void LogManagerError(const char* message, int line)
{
    LogWithMode(kModeError, message, kPhysicsManagerSourceFile, line);
}

// The callback's argument is not needed: the scenes are checked for emptiness one by one,
// whichever was unloaded.
void RecreateEmptyScenesAfterUnload(int32_t)
{
    PhysicsManager::RecreateEmptyScenes();
}

// The cached collision and contacts objects belong to the script domain, so they are let go before
// it unloads and again when the class is cleaned up.
void ReleaseCachedScriptObjects()
{
    PhysicsStatics& statics = GetPhysicsStatics();
    statics.m_ReusedCollision.Release();
    statics.m_ReusedContacts.Release();
}

// The test the settings code uses before touching PhysX: m_Physics stays null when startup failed
// and becomes null again in CleanupClass.
bool KitExists()
{
    return GetPhysXContext().m_Physics != nullptr;
}

int32_t ClampIterations(int32_t value)
{
    return std::clamp(value, PhysicsManager::kMinSolverIterations, PhysicsManager::kMaxSolverIterations);
}

void DisconnectVisualDebugger()
{
    PhysXContext& context = GetPhysXContext();
    // Disconnected before the transport is released, because the connection runs over it.
    if (context.m_Pvd != nullptr)
        context.m_Pvd->disconnect();
    if (context.m_PvdTransport != nullptr)
    {
        context.m_PvdTransport->release();
        // A null transport is what allows ConnectVisualDebugger to try again.
        context.m_PvdTransport = nullptr;
    }
}

void ConnectVisualDebugger()
{
    PhysXContext& context = GetPhysXContext();
    PhysicsScene* scene = GetPhysicsStatics().m_SceneTable[GetPhysicsStatics().m_DefaultSceneHandle];
    // An existing transport means an attempt was already made, so a second call changes nothing.
    // The scene's client is needed below to set the flags.
    if (scene == nullptr || scene->GetKitScene() == nullptr || scene->GetKitScene()->getScenePvdClient() == nullptr ||
        context.m_PvdTransport != nullptr || !IsInteractiveSession())
        return;
    DisconnectVisualDebugger();
    const char* host = kVisualDebuggerHost;
    // "file:" has five characters, so the text from position 5 on is the path: "file:trace" would
    // open "trace". Other text is taken as a host name for the socket transport.
    context.m_PvdTransport = std::strncmp(host, "file:", 5) == 0
                                 ? physx::PxDefaultPvdFileTransportCreate(host + 5)
                                 : physx::PxDefaultPvdSocketTransportCreate(host, kVisualDebuggerPort,
                                                                            kVisualDebuggerTimeoutMs);
    // The scene flags are set only once a connection stands.
    if (context.m_PvdTransport != nullptr && context.m_Pvd != nullptr &&
        context.m_Pvd->connect(*context.m_PvdTransport, physx::PxPvdInstrumentationFlag::eALL))
        scene->GetKitScene()->getScenePvdClient()->setScenePvdFlags(physx::PxPvdSceneFlag::eALL);
}

PhysicsScene* MakeScene(int32_t handle)
{
    PhysicsScene* scene = QUARN_NEW_ARGS(PhysicsScene, kMemPhysics, kMemPhysics, handle);
    // The kit scene is made before the entry goes into the table, so code walking the table does
    // not meet a half-made scene.
    scene->CreateKitScene();
    GetPhysicsStatics().m_SceneTable.insert(std::make_pair(handle, scene));
    return scene;
}

void EndScene(int32_t handle)
{
    core::hash_map<int32_t, PhysicsScene*>& table = GetPhysicsStatics().m_SceneTable;
    auto it = table.find(handle);
    if (it == table.end())
        return;
    PhysicsScene* scene = it->second;
    // Removed from the table first, so that the handle no longer finds the scene while it is being
    // torn down.
    table.erase(it);
    scene->ReleaseKitScene();
    QUARN_DELETE(scene, kMemPhysics);
}

Transform* TransformAt(const TransformAccess& access)
{
    return access.hierarchy->slotTransform[access.index];
}

// Handle 3 gives 8. An unregistered handle, -1, gives 0 and so drops out of a combined mask;
// shifting by a negative count would be undefined.
uint64_t SystemBit(int32_t system)
{
    return system >= 0 ? (uint64_t(1) << system) : 0;
}

template <class T> void CollectComponents(GameObject& gameObject, dynamic_array<T*>& out)
{
    // Callers reuse one array for many objects, so components left from the previous object must
    // go.
    out.clear();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->Is<T>())
            out.push_back(static_cast<T*>(component));
    }
}

// Runs for transforms whose parent changed. A collider may now belong to another body, so each one
// on the object is asked to reattach.
void ColliderHierarchyChanged(const TransformAccess* transforms, size_t count)
{
    PhysicsStatics& statics = GetPhysicsStatics();
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        Transform* transform = TransformAt(transforms[i]);
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            continue;
        CollectComponents(transform->GetGameObject(), colliders);
        bool rebuilt = false;
        // The call stands left of the "or" on purpose: the other way round, short-circuiting would
        // skip the remaining colliders after the first rebuild.
        for (Collider* collider : colliders)
            rebuilt = collider->ReattachIfBodyChanged() || rebuilt;
        // A rebuilt shape was made from the current pose; its pending changes are spent.
        if (rebuilt && dispatch != nullptr)
        {
            // With these bits left set, the next SyncTransforms would apply the same move to the
            // new shape again.
            const uint64_t spent = SystemBit(statics.m_ColliderChangeHandleS) | SystemBit(statics.m_ColliderChangeHandleTR);
            SetTransformChanged(*transforms[i].hierarchy, static_cast<int32_t>(transforms[i].index), spent, false);
        }
    }
}

// Lets each body on a reparented object look for its parent body again. Unlike the collider
// callback it leaves the pending change bits alone, so SyncTransforms still carries the pose over.
void RigidbodyHierarchyChanged(const TransformAccess* transforms, size_t count)
{
    dynamic_array<Rigidbody*> bodies(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        Transform* transform = TransformAt(transforms[i]);
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            continue;
        CollectComponents(transform->GetGameObject(), bodies);
        for (Rigidbody* body : bodies)
            body->FindParentBody(nullptr);
    }
}

void RegisterChangeSystems()
{
    PhysicsStatics& statics = GetPhysicsStatics();
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        // The five systems are registered and unregistered together, so one handle speaks for all,
        // and a second call registers nothing twice.
        if (statics.m_ColliderChangeHandleS < 0)
        {
            statics.m_ColliderChangeHandleS =
                dispatch->RegisterSystem("gColliderChangeHandle_S", TransformChangeKind::kScaleChanged);
            // Colliders take position and rotation as one flag and share a system for them. Bodies
            // get one system each, which lets SyncTransforms write only the part that changed.
            statics.m_ColliderChangeHandleTR = dispatch->RegisterSystem(
                "gColliderChangeHandle_TR", TransformChangeKind::kPositionChanged | TransformChangeKind::kRotationChanged);
            statics.m_BodyChangeHandleT =
                dispatch->RegisterSystem("gBodyChangeHandleT", TransformChangeKind::kPositionChanged);
            statics.m_BodyChangeHandleR =
                dispatch->RegisterSystem("gBodyChangeHandleR", TransformChangeKind::kRotationChanged);
            statics.m_BodyAnimationHandle =
                dispatch->RegisterSystem("gBodyPhysisAnimationHandle", TransformChangeKind::kAnimatedChange);
        }
    }
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
    {
        // As above, the first handle stands for both hierarchy systems.
        if (statics.m_ColliderHierarchyHandle < 0)
        {
            statics.m_ColliderHierarchyHandle =
                hierarchy->RegisterSystem("gColliderHierarchyChangeHandle",
                                          TransformHierarchyChangeKind::kHierarchyParentChanged, &ColliderHierarchyChanged);
            statics.m_RigidbodyHierarchyHandle = hierarchy->RegisterSystem(
                "gRigidbodyHierarchyChangeHandle", TransformHierarchyChangeKind::kHierarchyParentChanged,
                &RigidbodyHierarchyChanged);
        }
    }
}

void UnregisterChangeSystems()
{
    PhysicsStatics& statics = GetPhysicsStatics();
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        for (int32_t* handle : {&statics.m_ColliderChangeHandleS, &statics.m_ColliderChangeHandleTR,
                                &statics.m_BodyChangeHandleT, &statics.m_BodyChangeHandleR, &statics.m_BodyAnimationHandle})
            dispatch->UnregisterSystem(*handle);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        for (int32_t* handle : {&statics.m_ColliderHierarchyHandle, &statics.m_RigidbodyHierarchyHandle})
            hierarchy->UnregisterSystem(*handle);
    // Done outside the dispatcher tests, so the handles turn invalid even when a dispatcher has
    // already gone. At -1, SystemBit yields 0, the interest setters return early and a later
    // registration may run.
    for (int32_t* handle : {&statics.m_ColliderChangeHandleS, &statics.m_ColliderChangeHandleTR,
                            &statics.m_BodyChangeHandleT, &statics.m_BodyChangeHandleR, &statics.m_BodyAnimationHandle,
                            &statics.m_ColliderHierarchyHandle, &statics.m_RigidbodyHierarchyHandle})
        *handle = -1;
}

// The transform's interest in a change system, changed only when it differs.
void SetInterest(Transform& transform, int32_t system, bool interested)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    // Interest is recorded per hierarchy and index, so a transform without a hierarchy has no
    // place for it.
    if (dispatch == nullptr || system < 0 || !transform.HasHierarchy())
        return;
    const TransformAccess access = transform.GetTransformAccess();
    if (dispatch->IsSystemInterested(*access.hierarchy, access.index, system) != interested)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, system, interested);
}

// The counterpart of SetInterest for parent changes, which go through a dispatcher of their own.
void SetHierarchyInterest(Transform& transform, int32_t system, bool interested)
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    if (dispatch == nullptr || system < 0 || !transform.HasHierarchy())
        return;
    const TransformAccess access = transform.GetTransformAccess();
    if (dispatch->IsSystemInterested(*access.hierarchy, access.index, system) != interested)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, system, interested);
}

// Material assets can outlive the kit. Releasing through each material also clears its pointer, so
// that its own later cleanup does not touch a kit object that has ended.
void ReleaseKitMaterials()
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    FindObjectsOfType(PhysicMaterial::GetTypeStatic(), materials);
    for (Object* object : materials)
        static_cast<PhysicMaterial*>(object)->ReleaseKitMaterial();
}
} // namespace PhysicsManagerCpp

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // The fields come first: the default material setup reads m_DefaultMaterial, and the cloth
    // gravity below copies m_Gravity.
    SetDefaults();
    FitLayerCollisionMatrix();
    m_FastCooker = QUARN_NEW_ARGS(FastCooker, kMemPhysics, GetPhysXContext().m_Foundation);
    if (PhysicsManagerCpp::KitExists())
    {
        m_InterpolationEnabled = true;
        m_ClothGravity = m_Gravity;
        SetupDefaultMaterial();
    }
}

PhysicsManager::~PhysicsManager()
{
    QUARN_DELETE(m_FastCooker, kMemPhysics);
}

// Leaves the layer matrix alone; the constructor and Reset both follow it with
// FitLayerCollisionMatrix.
void PhysicsManager::SetDefaults()
{
    m_Gravity = PhysicsManagerCpp::kDefaultGravity;
    m_DefaultMaterial = PPtr<PhysicMaterial>();
    m_BounceThreshold = 2.0f;
    m_SleepThreshold = 0.005f;
    m_DefaultContactOffset = 0.01f;
    m_DefaultSolverIterations = 6;
    m_DefaultSolverVelocityIterations = 1;
    m_QueriesHitBackfaces = false;
    m_QueriesHitTriggers = true;
    m_EnableAdaptiveForce = false;
    m_ClothInterCollisionDistance = 0.1f;
    m_ClothInterCollisionStiffness = 0.2f;
    m_ContactsGeneration = 1;
    m_AutoSimulation = true;
    m_AutoSyncTransforms = false;
    m_ReuseCollisionCallbacks = false;
    m_ClothInterCollisionSettingsToggle = false;
    m_ClothGravity = PhysicsManagerCpp::kDefaultGravity;
    m_ContactPairsMode = 0;
    m_BroadphaseType = 0;
    m_WorldBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(250.0f, 250.0f, 250.0f));
    m_WorldSubdivisions = 8;
    m_FrictionType = 0;
    m_EnableEnhancedDeterminism = false;
    m_EnableUnifiedHeightmaps = true;
}

void PhysicsManager::FitLayerCollisionMatrix()
{
    // Brings the matrix to exactly one row per layer, with added rows colliding with every layer.
    // Lookups index it by layer number without checking its size, so it must run after anything
    // that may alter the row count.
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers);
}

template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    using namespace PhysicsManagerCpp;
    Super::Transfer(transfer);
    transfer.SetVersion(13);
    // The default material is the only object reference among the settings, so remapping visits
    // nothing else.
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        return;
    }
    constexpr bool kReading = TransferFunction::IsReadingAny();
    const bool kit = KitExists();

    transfer.Transfer(m_Gravity, "m_Gravity", kGravityMetaFlags);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");

    // The next four values pass through locals. Writing sends the current settings, while reading
    // reaches the fields only through the checks below.
    float sleepThreshold = m_SleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    float contactOffset = m_DefaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    int32_t iterations = m_DefaultSolverIterations;
    transfer.Transfer(iterations, "m_DefaultSolverIterations");
    int32_t velocityIterations = m_DefaultSolverVelocityIterations;
    transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
    if constexpr (kReading)
    {
        if (kit)
        {
            m_SleepThreshold = sleepThreshold;
            // Stored counts outside the solver's limits are pulled to the nearest limit here, so
            // the fields hold usable numbers after a load.
            m_DefaultSolverIterations = ClampIterations(iterations);
            m_DefaultSolverVelocityIterations = ClampIterations(velocityIterations);
        }
        // Comparing first spares an unchanged value the trip through the setter, which logs an
        // error for anything not above zero and ignores the value without a kit.
        if (contactOffset != m_DefaultContactOffset)
            SetDefaultContactOffset(contactOffset);
    }

    transfer.Transfer(m_QueriesHitBackfaces, "m_QueriesHitBackfaces");
    // Only a safe-reading transfer can ask for the stored version. For the others this stays false
    // and the current field name is used.
    bool queriesVersionOne = false;
    if constexpr (TransferFunction::IsSafeReading())
        queriesVersionOne = transfer.IsVersion(1);
    transfer.Transfer(m_QueriesHitTriggers, queriesVersionOne ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    // The flags above are shorter than the float that follows, so the stored layout is padded
    // here.
    transfer.Align();

    float clothDistance = m_ClothInterCollisionDistance;
    transfer.Transfer(clothDistance, "m_ClothInterCollisionDistance");
    float clothStiffness = m_ClothInterCollisionStiffness;
    transfer.Transfer(clothStiffness, "m_ClothInterCollisionStiffness");
    if constexpr (kReading)
    {
        // The setters ignore the value when no kit exists, so the fields then keep what they had.
        SetClothInterCollisionDistance(clothDistance);
        SetClothInterCollisionStiffness(clothStiffness);
    }

    bool pcmVersion = false;
    if constexpr (TransferFunction::IsSafeReading())
        pcmVersion = transfer.IsVersion(3);
    // Version 3 stored a yes or no where the mode number stands now: true becomes 1 and false
    // becomes 0.
    if (pcmVersion)
    {
        bool enablePCM = false;
        transfer.Transfer(enablePCM, "m_EnablePCM");
        m_ContactsGeneration = enablePCM ? 1 : 0;
    }
    else
    {
        transfer.Transfer(m_ContactsGeneration, "m_ContactsGeneration");
    }
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    // The stored matrix may have another number of rows. One of 8 rows keeps those 8 and gains the
    // rest with all layers colliding.
    if constexpr (kReading)
        FitLayerCollisionMatrix();
    transfer.Align();

    transfer.Transfer(m_AutoSimulation, "m_AutoSimulation");
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Such data predates the flag; transforms were always synchronised then.
        if (transfer.IsVersionAtMost(7))
            m_AutoSyncTransforms = true;
    }
    // Runs after the assignment above, so data without this field leaves the value at true.
    transfer.Transfer(m_AutoSyncTransforms, "m_AutoSyncTransforms");
    transfer.Transfer(m_ReuseCollisionCallbacks, "m_ReuseCollisionCallbacks");
    transfer.Transfer(m_ClothInterCollisionSettingsToggle, "m_ClothInterCollisionSettingsToggle", kClothToggleMetaFlags);
    transfer.Align();
    transfer.Transfer(m_ClothGravity, "m_ClothGravity");
    transfer.Transfer(m_ContactPairsMode, "m_ContactPairsMode");
    transfer.Transfer(m_BroadphaseType, "m_BroadphaseType");
    StoredMeshAABB worldBounds{m_WorldBounds};
    transfer.Transfer(worldBounds, "m_WorldBounds");
    transfer.Transfer(m_WorldSubdivisions, "m_WorldSubdivisions");
    transfer.Transfer(m_FrictionType, "m_FrictionType");
    transfer.Transfer(m_EnableEnhancedDeterminism, "m_EnableEnhancedDeterminism");
    transfer.Transfer(m_EnableUnifiedHeightmaps, "m_EnableUnifiedHeightmaps");
    transfer.Align();

    const char* angularSpeedName = "m_DefaultMaxAngularSpeed";
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Data up to version 10 takes the legacy speed instead of a stored one. Returning early is
        // possible because this is the last field; a field added below would be skipped for such
        // data.
        if (transfer.IsVersionAtMost(10))
        {
            m_DefaultMaxAngularSpeed = kLegacyMaxAngularSpeed;
            return;
        }
        // Versions 11 and 12 hold the field under this misspelt name, so it has to be asked for
        // exactly like that.
        if (transfer.IsVersionAtMost(12))
            angularSpeedName = "m_DefaultMaxAngluarSpeed";
    }
    transfer.Transfer(m_DefaultMaxAngularSpeed, angularSpeedName);
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(PhysicsManager)

void PhysicsManager::InitializeClass()
{
    using namespace PhysicsManagerCpp;
    // Stored data may still use these older names. Velocity iterations have had two, and both lead
    // to the same current field.
    TransferNameConversions::Register("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    TransferNameConversions::Register("PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations");
    TransferNameConversions::Register("PhysicsManager", "m_SolverVelocityIterationCount",
                                      "m_DefaultSolverVelocityIterations");
    TransferNameConversions::Register("PhysicsManager", "m_SolverVelocityIterations",
                                      "m_DefaultSolverVelocityIterations");

    // Each kit object needs the one before it, so every step tests its predecessor. After a
    // failure the function still goes on; m_Physics then stays null and KitExists reports it.
    PhysXContext& context = GetPhysXContext();
    context.m_Foundation =
        physx::PxCreateFoundation(physx::PX_FOUNDATION_VERSION, context.m_Allocator, context.m_ErrorStream);
    if (context.m_Foundation == nullptr)
        LogManagerError("Couldn't load physics", kStartupLine);
    if (context.m_Foundation != nullptr)
    {
        // Made before the physics object, whose creation takes it as an argument. It may be null,
        // which simply leaves the debugger out.
        context.m_Pvd = physx::PxCreatePvd(*context.m_Foundation);
        if (context.m_Pvd != nullptr)
            LogWithMode(kLogMessage, "PVD is available in this build of Quarn.", kPhysicsManagerSourceFile,
                        kStartupLine);
        // The level is a mask of the codes to report. Inverting 0x82 clears just the bits 0x80 and
        // 0x02, so errors and the other messages still arrive.
        context.m_Foundation->setErrorLevel(static_cast<physx::PxErrorCode::Enum>(~kErrorLevelDropped));
        // PhysX derives default thresholds from these typical magnitudes, and the cooking
        // parameters below are built from the same scale, so the two stay consistent.
        physx::PxTolerancesScale scale;
        scale.length = 1.0f;
        scale.mass = 1000.0f;
        scale.speed = 10.0f;
        context.m_Physics =
            physx::PxCreatePhysics(physx::PX_PHYSICS_VERSION, *context.m_Foundation, scale, false, context.m_Pvd);
        if (context.m_Physics == nullptr)
            LogManagerError("Couldn't load physics", kStartupLine);
    }
    if (context.m_Physics != nullptr)
    {
        if (!physx::PxInitExtensions(*context.m_Physics, context.m_Pvd))
            LogManagerError("PxInitExtensions failed!", kStartupLine);
        // The fast cooker's record, but for the hint: simulation speed over cooking speed.
        physx::PxCookingParams params = FastCooker::MakeParams(context.m_Physics->getTolerancesScale());
        params.meshCookingHint = physx::PxMeshCookingHint::eSIM_PERFORMANCE;
        context.m_Cooking = physx::PxCreateCooking(physx::PX_PHYSICS_VERSION, *context.m_Foundation, params);
    }

    PhysicsStatics& statics = GetPhysicsStatics();
    statics.m_SceneTable.clear();
    // Handles come from a counter that moves up with every scene, so a handle kept after its scene
    // ended does not find a newer one.
    const int32_t handle = statics.m_NextSceneHandle++;
    MakeScene(handle);
    statics.m_DefaultSceneHandle = handle;
    // Finds its scene through m_DefaultSceneHandle, so it has to follow the assignment above.
    ConnectVisualDebugger();
    RegisterChangeSystems();
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    // The player loop calls physics through these entries. CleanupClass sets the same three to
    // null, so the two lists must be kept alike.
    table.callbacks[kEarlyUpdatePhysicsResetInterpolatedTransformPosition] = &PhysicsManager::ResetInterpolationStep;
    table.callbacks[kFixedUpdatePhysicsFixedUpdate] = &PhysicsManager::FixedUpdateStep;
    table.callbacks[kPreUpdatePhysicsUpdate] = &PhysicsManager::UpdateStep;

    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The test keeps a repeated initialisation from registering the callback a second time.
    if (!callbacks.sceneUnloaded.IsRegistered(&RecreateEmptyScenesAfterUnload))
        callbacks.sceneUnloaded.Register(&RecreateEmptyScenesAfterUnload);
    if (!callbacks.beforeDomainUnload.IsRegistered(&ReleaseCachedScriptObjects))
        callbacks.beforeDomainUnload.Register(&ReleaseCachedScriptObjects);
    RegisterPhysXRaycast();
    // Set last, so IsInitialized answers true only after all the steps above; CleanupClass clears
    // it first for the same reason.
    statics.m_Initialized = true;
}

void PhysicsManager::CleanupClass()
{
    using namespace PhysicsManagerCpp;
    // The teardown starts with everything that could call in, namely raycasts, callbacks, change
    // systems and loop steps, and ends the kit only after that.
    PhysicsStatics& statics = GetPhysicsStatics();
    statics.m_Initialized = false;
    UnregisterPhysXRaycast();
    ReleaseCachedScriptObjects();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.sceneUnloaded.Unregister(&RecreateEmptyScenesAfterUnload);
    callbacks.beforeDomainUnload.Unregister(&ReleaseCachedScriptObjects);
    UnregisterChangeSystems();
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.callbacks[kEarlyUpdatePhysicsResetInterpolatedTransformPosition] = nullptr;
    table.callbacks[kFixedUpdatePhysicsFixedUpdate] = nullptr;
    table.callbacks[kPreUpdatePhysicsUpdate] = nullptr;

    PhysXContext& context = GetPhysXContext();
    if (context.m_Physics != nullptr)
    {
        // Materials are reached through the object registry and must let go of their kit material
        // while the physics object still exists.
        ReleaseKitMaterials();
        DisconnectVisualDebugger();
    }
    // Every scene goes, also those scripts made and did not destroy: the kit cannot end under them.
    while (!statics.m_SceneTable.empty())
        EndScene(statics.m_SceneTable.begin()->first);
    // Names no scene, so lookups of the default scene find nothing until the class is initialised
    // again.
    statics.m_DefaultSceneHandle = -1;
    if (context.m_Cooking != nullptr)
        context.m_Cooking->release();
    context.m_Cooking = nullptr;
    // The extensions were initialised with the physics object, so they are closed before it is
    // released.
    physx::PxCloseExtensions();
    if (context.m_Physics != nullptr)
        context.m_Physics->release();
    context.m_Physics = nullptr;
    // The debugger was handed to the physics object and made from the foundation, so it goes after
    // the one and before the other. The foundation is last, as PhysX requires.
    if (context.m_Pvd != nullptr)
        context.m_Pvd->release();
    context.m_Pvd = nullptr;
    if (context.m_Foundation != nullptr)
        context.m_Foundation->release();
    context.m_Foundation = nullptr;
}

bool PhysicsManager::IsInitialized()
{
    return GetPhysicsStatics().m_Initialized;
}

void PhysicsManager::PreDestroyCleanup()
{
    while (!m_PendingColliderMessages.IsEmpty())
    {
        PendingColliderMessage* message = m_PendingColliderMessages.Front()->GetData();
        // Unlinking moves the loop on and must come before the delete, since the node is part of
        // the record.
        message->m_Node.RemoveFromList();
        // Only records allocated by QueueColliderMessage are freed; those embedded in a collider
        // are merely unlinked and stay with it.
        if (message->m_OwnedByManager)
            QUARN_DELETE(message, kMemPhysics);
    }
    WaitForPendingJobs();
    Super::PreDestroyCleanup();
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!PhysicsManagerCpp::KitExists())
        return;
    // The settings are global while gravity and bounce threshold are stored per kit scene, so each
    // scene gets its own copy.
    for (const auto& entry : GetPhysicsStatics().m_SceneTable)
    {
        physx::PxScene* scene = entry.second->GetKitScene();
        if (scene == nullptr)
            continue;
        scene->setGravity(physx::PxVec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
        scene->setBounceThresholdVelocity(m_BounceThreshold);
    }
    // Any other instance being loaded must not overwrite the kit's first material with its own
    // default.
    if (GetPhysicsManagerPtr() == this)
        SetupDefaultMaterial();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    // Without a kit the fields keep their values, apart from what the base class resets.
    if (!PhysicsManagerCpp::KitExists())
        return;
    SetDefaults();
    // Emptied first because fitting keeps the rows it finds; otherwise ignored layer pairs would
    // survive the reset.
    m_LayerCollisionMatrix.clear();
    FitLayerCollisionMatrix();
    SetupDefaultMaterial();
}

void PhysicsManager::SetupDefaultMaterial()
{
    // PhysicMaterial compares itself with this cached pointer when it wakes, so the cache must be
    // refreshed whenever m_DefaultMaterial changes.
    m_DefaultMaterialCache = m_DefaultMaterial;
    if (m_DefaultMaterialCache != nullptr)
    {
        m_DefaultMaterialCache->ApplyToKitDefault();
        return;
    }
    physx::PxPhysics* physics = GetPhysXContext().m_Physics;
    if (physics == nullptr)
        return;
    physx::PxMaterial* first = nullptr;
    if (physics->getMaterials(&first, 1, 0) == 1)
    {
        // Without a default material the kit's first material gets 0.6 for both frictions and no
        // bounce, the same values a reset PhysicMaterial falls back to.
        first->setDynamicFriction(PhysicsManagerCpp::kDefaultFriction);
        first->setStaticFriction(PhysicsManagerCpp::kDefaultFriction);
        first->setRestitution(0.0f);
    }
}

// The caller keeps the handle and ends the scene with DestroyPhysicsScene; scenes still open at
// shutdown are ended by CleanupClass.
int32_t PhysicsManager::CreatePhysicsScene()
{
    const int32_t handle = GetPhysicsStatics().m_NextSceneHandle++;
    PhysicsManagerCpp::MakeScene(handle);
    return handle;
}

void PhysicsManager::DestroyPhysicsScene(int32_t handle)
{
    // An unknown handle, including one already destroyed, is reported and changes nothing.
    QUARN_FAIL_RETURN_VOID_IF(GetPhysicsScene(handle) == nullptr,
                              Format("There is no physics scene with the handle %d to destroy", handle).c_str());
    PhysicsManagerCpp::EndScene(handle);
}

bool PhysicsManager::IsDefaultPhysicsScene(int32_t handle) const
{
    return handle == GetPhysicsStatics().m_DefaultSceneHandle;
}

int32_t PhysicsManager::GetDefaultPhysicsSceneHandle() const
{
    return GetPhysicsStatics().m_DefaultSceneHandle;
}

PhysicsScene* PhysicsManager::GetPhysicsScene(int32_t handle) const
{
    const core::hash_map<int32_t, PhysicsScene*>& table = GetPhysicsStatics().m_SceneTable;
    // Uses find and not the index operator, which would insert an empty entry for an unknown
    // handle.
    auto it = table.find(handle);
    return it != table.end() ? it->second : nullptr;
}

size_t PhysicsManager::GetPhysicsSceneCount() const
{
    return GetPhysicsStatics().m_SceneTable.size();
}

PhysicsScene* PhysicsManager::GetPhysicsSceneFromGameObject(GameObject& gameObject) const
{
    Transform* transform = gameObject.QueryTransform();
    // The scene is read from the root of the hierarchy, so a nested object gets the same answer as
    // its topmost parent.
    const QuarnScene* scene = transform != nullptr ? transform->GetRoot().GetScene() : nullptr;
    PhysicsScene* own = scene != nullptr ? GetPhysicsScene(scene->GetPhysicsScene3D()) : nullptr;
    // The default scene serves an object without a transform or a scene, and one whose scene holds
    // a handle that is not in the table.
    return own != nullptr ? own : GetDefaultPhysicsScene();
}

core::string PhysicsManager::MeshAssetPathText(const Mesh* mesh)
{
    return mesh != nullptr ? core::string("Mesh asset path \"\"") : core::string();
}

void PhysicsManager::RecreateEmptyScenes()
{
    if (!PhysicsManagerCpp::KitExists())
        return;
    for (const auto& entry : GetPhysicsStatics().m_SceneTable)
    {
        PhysicsScene& scene = *entry.second;
        // A scene still in use is left alone, because replacing its kit scene would take it away
        // from the objects in it.
        if (!scene.IsEmpty())
            continue;
        // Only the kit scene is replaced. The PhysicsScene and its handle stay, so the table does
        // not change during the loop and callers' handles remain valid.
        scene.ReleaseKitScene();
        scene.CreateKitScene();
    }
}

bool PhysicsManager::GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const
{
    // Shifting by a number outside the range would be undefined, so bad layers are reported here
    // and answered with false, meaning "not ignored".
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        PhysicsManagerCpp::LogManagerError(Format("layer numbers must be between 0 and %d", kLayerCount - 1).c_str(),
                                           PhysicsManagerCpp::kIgnoreLayerCollisionLine);
        return false;
    }
    // A set bit means the two layers collide, so "ignored" is the clear bit. With a row of 0x5,
    // layer 1 is ignored (0x5 & 0x2 is 0) and layer 2 is not (0x5 & 0x4 is 4).
    return (m_LayerCollisionMatrix[layerA] & (1u << layerB)) == 0;
}

void PhysicsManager::SetIgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore)
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        PhysicsManagerCpp::LogManagerError(Format("layer numbers must be between 0 and %d", kLayerCount - 1).c_str(),
                                           PhysicsManagerCpp::kIgnoreLayerCollisionLine);
        return;
    }
    // The matrix is symmetric: both rows change.
    const uint32_t bitB = 1u << layerB;
    const uint32_t bitA = 1u << layerA;
    // Ignoring layers 0 and 3 turns a row 0 of 0xFFFFFFFF into 0xFFFFFFF7 and a row 3 of
    // 0xFFFFFFFF into 0xFFFFFFFE. For a layer with itself, the second line repeats the first
    // without harm.
    m_LayerCollisionMatrix[layerA] = ignore ? (m_LayerCollisionMatrix[layerA] & ~bitB) : (m_LayerCollisionMatrix[layerA] | bitB);
    m_LayerCollisionMatrix[layerB] = ignore ? (m_LayerCollisionMatrix[layerB] & ~bitA) : (m_LayerCollisionMatrix[layerB] | bitA);
}

void PhysicsManager::QueueColliderMessage(const char* message, int32_t colliderInstanceID, bool isWarning)
{
    PendingColliderMessage* entry = QUARN_NEW(PendingColliderMessage, kMemPhysics);
    entry->m_Message = message;
    entry->m_ColliderInstanceID = colliderInstanceID;
    entry->m_IsWarning = isWarning;
    // Marks the record as allocated here, so that reporting or destroying the manager frees it.
    entry->m_OwnedByManager = true;
    m_PendingColliderMessages.PushBack(entry->m_Node);
}

void PhysicsManager::QueueColliderMessage(PendingColliderMessage& record)
{
    // A record still waiting moves to the end instead of being linked twice, so a collider refused
    // several times before a report is named once.
    record.m_Node.RemoveFromList();
    m_PendingColliderMessages.PushBack(record.m_Node);
}

void PhysicsManager::ReportPendingColliderMessages()
{
    while (!m_PendingColliderMessages.IsEmpty())
    {
        PendingColliderMessage* entry = m_PendingColliderMessages.Front()->GetData();
        // Unlinked before it is logged and perhaps deleted. A collider's own record is then free
        // to be queued again.
        entry->m_Node.RemoveFromList();
        // The collider is looked up by ID at this moment, because it may have been destroyed since
        // the message was queued.
        const core::string text =
            entry->m_Message + " " + GetHierarchyPathMessage(FindLiveObject(entry->m_ColliderInstanceID));
        LogWithMode(entry->m_IsWarning ? kModeWarning : kModeError, text.c_str(), kPhysicsManagerSourceFile,
                    PhysicsManagerCpp::kStartupLine, entry->m_ColliderInstanceID);
        // Comes last, since the log call above still reads the record's ID and warning flag.
        if (entry->m_OwnedByManager)
            QUARN_DELETE(entry, kMemPhysics);
    }
}

void PhysicsManager::SetDefaultContactOffset(float value)
{
    if (!PhysicsManagerCpp::KitExists())
        return;
    // Written as a negation so that NaN is refused too; "value <= 0" would let it through.
    if (!(value > 0.0f))
    {
        PhysicsManagerCpp::LogManagerError("The default contact offset must be greater than zero",
                                           PhysicsManagerCpp::kContactOffsetLine);
        return;
    }
    m_DefaultContactOffset = value;
}

void PhysicsManager::SetClothInterCollisionDistance(float value)
{
    if (PhysicsManagerCpp::KitExists())
        m_ClothInterCollisionDistance = value;
}

void PhysicsManager::SetClothInterCollisionStiffness(float value)
{
    if (PhysicsManagerCpp::KitExists())
        m_ClothInterCollisionStiffness = value;
}

void PhysicsManager::WaitForPendingJobs()
{
    // The fences are taken by reference, so clearing acts on the stored ones and not on copies.
    for (JobFence& fence : m_PendingJobFences)
    {
        if (!fence.HasJob())
            continue;
        // The jobs may still sit in the batch dispatcher unstarted, so they are kicked before
        // anything waits for them.
        if (JobBatchDispatcher* batch = GetJobBatchDispatcher())
            batch->KickJobs();
        // Asked again because the state may have changed during the kick; only a fence that still
        // has a job is waited for.
        if (fence.HasJob())
            SyncFence(fence);
        fence.Clear();
    }
    m_PendingJobFences.clear();
}

void PhysicsManager::AutoSyncTransforms()
{
    if (m_AutoSyncTransforms)
        SyncTransforms();
}

// Works in two passes, bodies first and colliders second, so the colliders are handled when their
// bodies already have the new pose. Fetching a change also clears it, so each is handled once.
void PhysicsManager::SyncTransforms()
{
    using namespace PhysicsManagerCpp;
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    const PhysicsStatics& statics = GetPhysicsStatics();
    if (dispatch == nullptr)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    const uint64_t bodyT = SystemBit(statics.m_BodyChangeHandleT);
    const uint64_t bodyR = SystemBit(statics.m_BodyChangeHandleR);
    const uint64_t bodyAnimation = SystemBit(statics.m_BodyAnimationHandle);
    // The mask is zero while no system is registered, and the query is then skipped.
    if ((bodyT | bodyR | bodyAnimation) != 0)
        dispatch->GetAndClearChangedTransformsAndMasks(bodyT | bodyR | bodyAnimation, changed, masks);
    for (size_t i = 0; i < changed.size(); ++i)
    {
        Transform* transform = TransformAt(changed[i]);
        Rigidbody* body = transform != nullptr && transform->GetGameObjectPtr() != nullptr
                              ? transform->GetGameObject().QueryComponent<Rigidbody>()
                              : nullptr;
        if (body == nullptr)
            continue;
        const uint64_t mask = masks[i];
        // The pose is withheld only for a kinematic body moved by animation. A dynamic body with
        // the animation bit, or a kinematic one moved in another way, still has it written.
        const bool writePose = !((mask & bodyAnimation) != 0 && body->GetIsKinematic());
        const bool moved = (mask & bodyT) != 0;
        const bool turned = (mask & bodyR) != 0;
        // A body that both moved and turned gets one combined update. A mask with only the
        // animation bit matches no branch and does nothing.
        if (moved && turned)
            body->TransformChanged(writePose);
        else if (moved)
            body->SetPosition(transform->GetPosition(), writePose, true);
        else if (turned)
            body->SetRotation(transform->GetRotation(), writePose, true);
    }

    const uint64_t colliderS = SystemBit(statics.m_ColliderChangeHandleS);
    const uint64_t colliderTR = SystemBit(statics.m_ColliderChangeHandleTR);
    // The query below may be skipped, and body entries left in the arrays would then be treated as
    // collider changes.
    changed.clear();
    masks.clear();
    if ((colliderS | colliderTR) != 0)
        dispatch->GetAndClearChangedTransformsAndMasks(colliderS | colliderTR, changed, masks);
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    for (size_t i = 0; i < changed.size(); ++i)
    {
        Transform* transform = TransformAt(changed[i]);
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            continue;
        CollectComponents(transform->GetGameObject(), colliders);
        // All colliders on the object receive the change, with pose and scale as separate flags
        // because scale affects the geometry and not just the placement.
        for (Collider* collider : colliders)
            collider->TransformChanged((masks[i] & colliderTR) != 0, (masks[i] & colliderS) != 0, 0);
    }
}

void PhysicsManager::SetColliderTransformInterest(GameObject& gameObject, bool interested)
{
    using namespace PhysicsManagerCpp;
    PhysicsStatics& statics = GetPhysicsStatics();
    // Counts colliders per object, because several of them share one transform and therefore one
    // interest record.
    core::hash_map<int32_t, int32_t>& counts = statics.m_ColliderInterestCounts;
    const int32_t id = gameObject.GetInstanceID();
    auto it = counts.find(id);
    if (interested)
    {
        // With two colliders, the first sets the interest and the second only raises the count to
        // 2. Removing one lowers it to 1 and changes nothing else; removing the last erases the
        // entry and ends the interest.
        if (it != counts.end())
        {
            ++it->second;
            return;
        }
        counts.insert(std::make_pair(id, 1));
    }
    else
    {
        // A removal without a matching registration is ignored, so the count cannot fall below
        // zero.
        if (it == counts.end())
            return;
        if (--it->second > 0)
            return;
        counts.erase(it);
    }
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return;
    SetInterest(*transform, statics.m_ColliderChangeHandleS, interested);
    SetInterest(*transform, statics.m_ColliderChangeHandleTR, interested);
    SetHierarchyInterest(*transform, statics.m_ColliderHierarchyHandle, interested);
}

// Sets the interest directly, without the counting colliders need: SyncTransforms asks an object
// for a single Rigidbody.
void PhysicsManager::SetBodyTransformInterest(GameObject& gameObject, bool interested)
{
    using namespace PhysicsManagerCpp;
    const PhysicsStatics& statics = GetPhysicsStatics();
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return;
    SetInterest(*transform, statics.m_BodyChangeHandleT, interested);
    SetInterest(*transform, statics.m_BodyChangeHandleR, interested);
    SetInterest(*transform, statics.m_BodyAnimationHandle, interested);
    SetHierarchyInterest(*transform, statics.m_RigidbodyHierarchyHandle, interested);
}

// Gives null while the context's slot holds no manager, so callers test the result.
PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(kPhysicsManagerSlot));
}

PhysicsManager& GetPhysicsManager()
{
    // Dereferences without a test; use it only where the manager is known to exist, and
    // GetPhysicsManagerPtr elsewhere.
    return *GetPhysicsManagerPtr();
}
