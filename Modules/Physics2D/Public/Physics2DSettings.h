#pragma once
// Physics2DSettings (class ID 19): the project-wide settings of 2D physics, a global game manager in
// slot 14 of the manager table. Gravity, the default material, the solver's iterations and
// tolerances (published as the solver tunables when the settings wake or reset), the shape skin, the
// query, callback, synchronisation and simulation flags, the options of the multithreaded step, and
// the 32 x 32 layer collision matrix. Other code reads the fields through the accessors; gravity
// changes go through SetGravity so that the 2D physics manager hears them. Main thread; the tunables
// and the matrix are only written while no step runs.
#include "Modules/Physics2D/Public/PhysicsJobOptions2D.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Physics2DSettings final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(Physics2DSettings, GlobalGameManager)
    // Version 4, in stored order: "m_Gravity", "m_DefaultMaterial", the two iteration counts, the
    // thresholds, corrections, speeds, Baumgarte scales and sleep values, "m_DefaultContactOffset",
    // "m_JobOptions" (its own version 2), padding, "m_AutoSimulation" then the query, callback and
    // synchronisation flags, padding, "m_LayerCollisionMatrix". Data of version 3 or older has no
    // "m_AutoSyncTransforms" and reads it as true; any other missing field keeps its value. A stored
    // matrix of other than 32 words is padded with all-bits words or cut. The remapping transfer
    // visits the default material only.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kLayerCount = 32;
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr float kMinimumTolerance = 0.0001f;
    static constexpr float kMaximumTolerance = 1000000.0f;
    static constexpr float kMaximumContactOffset = 1.0f;
    static constexpr int32_t kMaximumIterations = 1000000;

    // The defaults of Reset, but no matrix words and nothing published.
    Physics2DSettings(MemLabelId label, ObjectCreationMode mode);

    // Starts and stops the 2D physics manager (through its hooks; nothing without one).
    static void InitializeClass();
    static void CleanupClass();

    // Checks the fields, hands the manager the gravity, publishes the solver tunables.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Iterations at least 1, tolerances into [0.0001, 1000000], the contact offset into
    // [0.0001, 1], job-option counts into [1, 1000000]. A NaN takes its field's default, and so does
    // a gravity with a NaN or infinite component (it would make every body non-finite).
    void CheckConsistency() override;
    // The defaults (gravity (0, -9.81), 8 and 3 iterations, every layer colliding with every layer...),
    // publishing the solver tunables before the matrix is filled.
    void Reset() override;

    // Copies the solver's values into the process's solver tunables (degrees become radians).
    void UpdateSolverTunables() const;

    Vector2f GetGravity() const { return m_Gravity; }
    // A gravity with a NaN or infinite component is refused with a warning and the old one kept;
    // otherwise it is stored and handed to the 2D physics manager when there is one.
    void SetGravity(const Vector2f& gravity);
    void SetAutoSyncTransforms(bool value) { m_AutoSyncTransforms = value; }

    // True when the two layers ignore each other (bit layer2 of word layer1 clear). A layer outside
    // 0..31 logs an error and answers false (they collide).
    bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) const;

    PPtr<PhysicsMaterial2D> GetDefaultMaterial() const { return m_DefaultMaterial; }
    int32_t GetVelocityIterations() const { return m_VelocityIterations; }
    int32_t GetPositionIterations() const { return m_PositionIterations; }
    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    float GetMaxLinearCorrection() const { return m_MaxLinearCorrection; }
    float GetMaxAngularCorrection() const { return m_MaxAngularCorrection; }
    float GetMaxTranslationSpeed() const { return m_MaxTranslationSpeed; }
    float GetMaxRotationSpeed() const { return m_MaxRotationSpeed; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    float GetBaumgarteScale() const { return m_BaumgarteScale; }
    float GetBaumgarteTimeOfImpactScale() const { return m_BaumgarteTimeOfImpactScale; }
    float GetTimeToSleep() const { return m_TimeToSleep; }
    float GetLinearSleepTolerance() const { return m_LinearSleepTolerance; }
    float GetAngularSleepTolerance() const { return m_AngularSleepTolerance; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetQueriesStartInColliders() const { return m_QueriesStartInColliders; }
    bool GetCallbacksOnDisable() const { return m_CallbacksOnDisable; }
    bool GetReuseCollisionCallbacks() const { return m_ReuseCollisionCallbacks; }
    bool GetAutoSyncTransforms() const { return m_AutoSyncTransforms; }
    bool GetAutoSimulation() const { return m_AutoSimulation; }
    const PhysicsJobOptions2D& GetJobOptions() const { return m_JobOptions; }
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // For tools and tests that build settings by hand.
    PhysicsJobOptions2D& GetJobOptionsForEditing() { return m_JobOptions; }
    dynamic_array<uint32_t>& GetLayerCollisionMatrixForEditing() { return m_LayerCollisionMatrix; }
    void SetVelocityIterations(int32_t count) { m_VelocityIterations = count; }
    void SetMaxAngularCorrection(float degrees) { m_MaxAngularCorrection = degrees; }
    void SetMaxTranslationSpeed(float speed) { m_MaxTranslationSpeed = speed; }
    void SetMaxRotationSpeed(float degrees) { m_MaxRotationSpeed = degrees; }
    void SetDefaultContactOffset(float offset) { m_DefaultContactOffset = offset; }
    void SetAngularSleepTolerance(float degreesPerSecond) { m_AngularSleepTolerance = degreesPerSecond; }
    void SetQueriesHitTriggers(bool value) { m_QueriesHitTriggers = value; }
    void SetQueriesStartInColliders(bool value) { m_QueriesStartInColliders = value; }
    void SetAutoSimulation(bool value) { m_AutoSimulation = value; }
    void SetCallbacksOnDisable(bool value) { m_CallbacksOnDisable = value; }
    void SetReuseCollisionCallbacks(bool value) { m_ReuseCollisionCallbacks = value; }
    void SetDefaultMaterial(PPtr<PhysicsMaterial2D> material) { m_DefaultMaterial = material; }
    void SetVelocityThreshold(float threshold) { m_VelocityThreshold = threshold; }

protected:
    ~Physics2DSettings() override = default;

private:
    // Every field but the matrix to its default.
    void SetDefaults();
    // The matrix as lookups expect it: exactly 32 words.
    void FitLayerCollisionMatrix();

    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    Vector2f m_Gravity;
    int32_t m_VelocityIterations;
    int32_t m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection; // degrees
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed; // degrees per step
    float m_DefaultContactOffset;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance; // degrees per second
    bool m_QueriesHitTriggers;
    bool m_QueriesStartInColliders;
    bool m_CallbacksOnDisable;
    bool m_ReuseCollisionCallbacks;
    bool m_AutoSyncTransforms;
    bool m_AutoSimulation;
    PhysicsJobOptions2D m_JobOptions;
    dynamic_array<uint32_t> m_LayerCollisionMatrix{kMemPhysics2D};
};

// The settings in slot 14 of the manager table; null when none has loaded.
Physics2DSettings* GetPhysics2DSettingsIfExists();
