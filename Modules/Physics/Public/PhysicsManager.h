#pragma once
// PhysicsManager (class ID 55): the project's 3D physics settings, a global game manager in slot 9,
// and the owner of the physics kit's life: its class initialiser starts the kit with the engine's
// allocator, error stream and job dispatcher and makes the default scene; its class cleanup ends them.
// Gravity and the bounce threshold reach live scenes when the manager wakes; the other settings reach
// new scenes, bodies and colliders. It keeps the scene table (handles never reused), the layer matrix,
// the default material (also the kit's first material) and collider messages for the next step.
// Without a kit the settings that need one are ignored. Main thread.
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Public/PhysicMaterial.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class FastCooker;
class GameObject;
class Mesh;
class PhysicsScene;
struct RigidbodyInterpolation;

// The physics manager's source file as its log entries and allocations name it.
inline constexpr const char* kPhysicsManagerSourceFile = "Modules/Physics/Public/PhysicsManager.cpp";

// A collider's message for the next step: an error (or a warning) about the collider object. A
// record a collider owns (m_OwnedByManager false) is unlinked, never freed, by the manager.
struct PendingColliderMessage
{
    ListNode<PendingColliderMessage> m_Node{this};
    core::string m_Message;
    int32_t m_ColliderInstanceID = 0;
    bool m_IsWarning = false;
    bool m_OwnedByManager = false;
};

class PhysicsManager final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(PhysicsManager, GlobalGameManager)
    // Version 13, in stored order: "m_Gravity", "m_DefaultMaterial", "m_BounceThreshold",
    // "m_SleepThreshold", "m_DefaultContactOffset", the two solver iteration counts, the query and
    // adaptive-force flags, the cloth distance and stiffness, "m_ContactsGeneration", the layer matrix,
    // the simulation, synchronisation and callback flags, the cloth toggle and gravity, the contact
    // pairs mode, broad-phase type, world bounds and subdivisions, friction type, the determinism and
    // height-field flags, "m_DefaultMaxAngularSpeed". Older data: version 1 names the query flag
    // "m_RaycastsHitTriggers", version 3 holds "m_EnablePCM" in place of the contacts generation,
    // version 7 or lower synchronises transforms unless it says otherwise, version 10 or lower has no
    // maximum angular speed (7), versions 11 and 12 spell it "m_DefaultMaxAngluarSpeed". The remapping
    // transfer visits the default material only.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kLayerCount = 32;
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr int32_t kMinSolverIterations = 1;
    static constexpr int32_t kMaxSolverIterations = 255;
    static constexpr float kLegacyMaxAngularSpeed = 7.0f;

    PhysicsManager(MemLabelId label, ObjectCreationMode mode);

    // Start-up and shutdown of the kit and the default scene (the type system calls them).
    static void InitializeClass();
    static void CleanupClass();
    static bool IsInitialized();

    void PreDestroyCleanup() override;
    // With the kit: gravity and the bounce threshold into every scene, and the default material
    // into the kit's first material when this is the registered manager.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // With the kit: every default (the maximum angular speed aside), then the default material.
    void Reset() override;

    // The scene queries (stateless).
    const PhysicsQuery& GetPhysicsQuery() const { return m_PhysicsQuery; }

    // The scene table.
    int32_t CreatePhysicsScene();
    void DestroyPhysicsScene(int32_t handle);
    bool IsDefaultPhysicsScene(int32_t handle) const;
    int32_t GetDefaultPhysicsSceneHandle() const;
    PhysicsScene* GetPhysicsScene(int32_t handle) const;
    PhysicsScene* GetDefaultPhysicsScene() const { return GetPhysicsScene(GetDefaultPhysicsSceneHandle()); }
    size_t GetPhysicsSceneCount() const;
    // The scene the game object's root's engine scene names, else the default one.
    PhysicsScene* GetPhysicsSceneFromGameObject(GameObject& gameObject) const;
    // "Mesh asset path " and the mesh's asset path in double quotation marks (the player keeps no
    // asset paths, so it is ""); empty for no mesh.
    static core::string MeshAssetPathText(const Mesh* mesh);
    // After a scene unload: every scene without actors is built again with the settings of now.
    static void RecreateEmptyScenes();

    // True when the two layers ignore each other; a layer outside 0..31 logs an error and answers false.
    bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const;
    void SetIgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore);
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    dynamic_array<uint32_t>& GetLayerCollisionMatrixForEditing() { return m_LayerCollisionMatrix; }

    // Resolves the default material and writes it (or 0.6, 0.6, 0) into the kit's first material.
    void SetupDefaultMaterial();
    PPtr<PhysicMaterial> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material) { m_DefaultMaterial = material; }
    PhysicMaterial* GetDefaultMaterialCache() const { return m_DefaultMaterialCache; }

    // Queued by colliders, reported (and freed) by the next step.
    void QueueColliderMessage(const char* message, int32_t colliderInstanceID, bool isWarning);
    // A record the collider owns, unlinked from wherever it is first.
    void QueueColliderMessage(PendingColliderMessage& record);
    // Logs each queued message against its collider, its scene hierarchy path after a blank, and
    // empties the queue.
    void ReportPendingColliderMessages();

    // One step of the scene: refused with a warning (nothing changed) for an unknown handle, a step
    // not greater than 0 and a call from inside the scene's own reports; a scene without static and
    // dynamic bodies is not stepped. Pushes moved transforms, steps the kit while this thread runs
    // queued jobs, writes poses back by depth, then delivers the scene's messages.
    void Simulate(int32_t handle, float step);
    // "FixedUpdate/PhysicsFixedUpdate" while playing: the default scene's step when auto-simulation is on.
    void FixedUpdate();
    // "PreUpdate/PhysicsUpdate": interpolating bodies of the default scene show in-between poses.
    void InterpolateBodies();
    void InterpolateBody(RigidbodyInterpolation& record, float factor, float elapsed);
    // "EarlyUpdate/PhysicsResetInterpolatedTransformPosition": the simulated poses back on the
    // transforms of interpolating bodies.
    void ResetInterpolatedTransformPosition();
    // The player-loop callbacks of the three steps, filled at the class's start and cleared at its end.
    static void FixedUpdateStep();
    static void UpdateStep();
    static void ResetInterpolationStep();

    // Completes the physics jobs started beside the main thread; every kit write waits for it.
    void WaitForPendingJobs();
    void AddPendingJobFence(const JobFence& fence) { m_PendingJobFences.push_back(fence); }
    // Pushes the moved transforms of bodies and colliders into the kit.
    void SyncTransforms();
    // SyncTransforms when "m_AutoSyncTransforms" is on.
    void AutoSyncTransforms();
    // Reference-counted per game object: the first collider turns the transform's interest on, the
    // last one off.
    void SetColliderTransformInterest(GameObject& gameObject, bool interested);
    void SetBodyTransformInterest(GameObject& gameObject, bool interested);
    size_t GetPendingColliderMessageCount() const { return m_PendingColliderMessages.Count(); }

    // Without the kit nothing; a value not greater than zero logs an error and is not taken.
    void SetDefaultContactOffset(float value);
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    void SetClothInterCollisionDistance(float value);
    void SetClothInterCollisionStiffness(float value);

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity) { m_Gravity = gravity; }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    void SetBounceThreshold(float value) { m_BounceThreshold = value; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    int32_t GetDefaultSolverIterations() const { return m_DefaultSolverIterations; }
    int32_t GetDefaultSolverVelocityIterations() const { return m_DefaultSolverVelocityIterations; }
    bool GetQueriesHitBackfaces() const { return m_QueriesHitBackfaces; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool value) { m_QueriesHitTriggers = value; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    void SetEnableAdaptiveForce(bool value) { m_EnableAdaptiveForce = value; }
    float GetClothInterCollisionDistance() const { return m_ClothInterCollisionDistance; }
    float GetClothInterCollisionStiffness() const { return m_ClothInterCollisionStiffness; }
    int32_t GetContactsGeneration() const { return m_ContactsGeneration; }
    void SetContactsGeneration(int32_t value) { m_ContactsGeneration = value; }
    bool GetAutoSimulation() const { return m_AutoSimulation; }
    void SetAutoSimulation(bool value) { m_AutoSimulation = value; }
    bool GetAutoSyncTransforms() const { return m_AutoSyncTransforms; }
    void SetAutoSyncTransforms(bool value) { m_AutoSyncTransforms = value; }
    bool GetReuseCollisionCallbacks() const { return m_ReuseCollisionCallbacks; }
    void SetReuseCollisionCallbacks(bool value) { m_ReuseCollisionCallbacks = value; }
    bool GetClothInterCollisionSettingsToggle() const { return m_ClothInterCollisionSettingsToggle; }
    const Vector3f& GetClothGravity() const { return m_ClothGravity; }
    int32_t GetContactPairsMode() const { return m_ContactPairsMode; }
    void SetContactPairsMode(int32_t value) { m_ContactPairsMode = value; }
    int32_t GetBroadphaseType() const { return m_BroadphaseType; }
    void SetBroadphaseType(int32_t value) { m_BroadphaseType = value; }
    const AABB& GetWorldBounds() const { return m_WorldBounds; }
    void SetWorldBounds(const AABB& bounds) { m_WorldBounds = bounds; }
    int32_t GetWorldSubdivisions() const { return m_WorldSubdivisions; }
    void SetWorldSubdivisions(int32_t value) { m_WorldSubdivisions = value; }
    int32_t GetFrictionType() const { return m_FrictionType; }
    void SetFrictionType(int32_t value) { m_FrictionType = value; }
    bool GetEnableEnhancedDeterminism() const { return m_EnableEnhancedDeterminism; }
    void SetEnableEnhancedDeterminism(bool value) { m_EnableEnhancedDeterminism = value; }
    bool GetEnableUnifiedHeightmaps() const { return m_EnableUnifiedHeightmaps; }
    void SetEnableUnifiedHeightmaps(bool value) { m_EnableUnifiedHeightmaps = value; }
    float GetDefaultMaxAngularSpeed() const { return m_DefaultMaxAngularSpeed; }
    void SetDefaultMaxAngularSpeed(float value) { m_DefaultMaxAngularSpeed = value; }
    bool IsInterpolationEnabled() const { return m_InterpolationEnabled; }

    // For tools and tests that build stored settings by hand: stored as given, no rule applied.
    void SetStoredSolverIterations(int32_t position, int32_t velocity)
    {
        m_DefaultSolverIterations = position;
        m_DefaultSolverVelocityIterations = velocity;
    }
    void SetStoredContactOffset(float value) { m_DefaultContactOffset = value; }
    void SetStoredSleepThreshold(float value) { m_SleepThreshold = value; }

protected:
    ~PhysicsManager() override;

private:
    // Every setting but the layer matrix and the maximum angular speed to its default.
    void SetDefaults();
    void FitLayerCollisionMatrix();

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    float m_BounceThreshold;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    int32_t m_DefaultSolverIterations;
    int32_t m_DefaultSolverVelocityIterations;
    bool m_QueriesHitBackfaces;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    float m_ClothInterCollisionDistance;
    float m_ClothInterCollisionStiffness;
    int32_t m_ContactsGeneration;
    dynamic_array<uint32_t> m_LayerCollisionMatrix{kMemPhysics};
    bool m_AutoSimulation;
    bool m_AutoSyncTransforms;
    bool m_ReuseCollisionCallbacks;
    bool m_ClothInterCollisionSettingsToggle;
    Vector3f m_ClothGravity;
    int32_t m_ContactPairsMode;
    int32_t m_BroadphaseType;
    AABB m_WorldBounds;
    int32_t m_WorldSubdivisions;
    int32_t m_FrictionType;
    bool m_EnableEnhancedDeterminism;
    bool m_EnableUnifiedHeightmaps;
    float m_DefaultMaxAngularSpeed = 50.0f;

    PhysicMaterial* m_DefaultMaterialCache = nullptr;
    List<PendingColliderMessage> m_PendingColliderMessages;
    dynamic_array<JobFence> m_PendingJobFences{kMemPhysics};
    bool m_InterpolationEnabled = false;
    // A second kit cooking object of the engine's fixed parameters, for the manager's lifetime.
    FastCooker* m_FastCooker = nullptr;
    PhysicsQuery m_PhysicsQuery;
};

// The manager in slot 9 of the manager table, or null.
PhysicsManager* GetPhysicsManagerPtr();
// The manager in slot 9 (there must be one).
PhysicsManager& GetPhysicsManager();
