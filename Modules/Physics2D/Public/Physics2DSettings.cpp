/*
 * Holds the 2D physics settings, keeps them in usable ranges and hands them to the simulation.
 * After a load, AwakeFromLoad repairs the values and then sends out the gravity and the solver
 * tunables. The tunables are a converted copy with angles in radians, so a changed field reaches
 * the solver only when UpdateSolverTunables runs again. The layer matrix is not part of that copy;
 * GetIgnoreLayerCollision reads it directly.
 */
#include "Modules/Physics2D/Public/Physics2DSettings.h"

#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/Physics2DRanges.h"
#include "Modules/Physics2D/Public/Physics2DSolverTunables.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

#include <cmath>

QUARN_IMPLEMENT_OBJECT(Physics2DSettings, 19, "", TypeFlags::None)

namespace Physics2DSettingsCpp
{
// The settings' source as their log entries name it.
constexpr const char* kSourceFile = "./Modules/Physics2D/Public/Physics2DSettings";
constexpr int kIgnoreLayerCollisionLine = 463;
// The job options were added to the stored form later than the fields around them.
constexpr FieldMetaFlags kJobOptionsMetaFlags = 0x800000;
// Pi / 180: the settings store angles in degrees and the tunables take radians, so 360 becomes
// about 6.2832.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr Vector2f kDefaultGravity{0.0f, -9.81f};
constexpr float kDefaultVelocityThreshold = 1.0f;
constexpr float kDefaultMaxLinearCorrection = 0.2f;
constexpr float kDefaultMaxAngularCorrection = 8.0f;
constexpr float kDefaultMaxTranslationSpeed = 100.0f;
constexpr float kDefaultMaxRotationSpeed = 360.0f;
constexpr float kDefaultContactOffset = 0.01f;
constexpr float kDefaultBaumgarteScale = 0.2f;
constexpr float kDefaultBaumgarteTimeOfImpactScale = 0.75f;
constexpr float kDefaultTimeToSleep = 0.5f;
constexpr float kDefaultLinearSleepTolerance = 0.01f;
constexpr float kDefaultAngularSleepTolerance = 2.0f;

// The default is used for NaN alone. A negative value becomes kMinimumTolerance and positive
// infinity becomes kMaximumTolerance.
float RepairedTolerance(float value, float whenNaN)
{
    return RepairedInRange(value, Physics2DSettings::kMinimumTolerance, Physics2DSettings::kMaximumTolerance, whenNaN);
}
} // namespace Physics2DSettingsCpp

Physics2DSettings::Physics2DSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // Leaves the layer matrix empty; Reset or a read fills it.
    SetDefaults();
}

void Physics2DSettings::InitializeClass()
{
    // The former field names are among the built-in renames already.
    InitializePhysics2DManager();
}

void Physics2DSettings::CleanupClass()
{
    CleanupPhysics2DManager();
}

template <class TransferFunction> void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // A remapping pass deals with object references, and the material is the only one transferred
    // here. A new reference field must be added to both branches.
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    }
    else
    {
        // The order of these calls is the order of the stored fields, so moving one changes the
        // stored form.
        transfer.Transfer(m_Gravity, "m_Gravity");
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
        transfer.Transfer(m_PositionIterations, "m_PositionIterations");
        transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
        transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
        transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
        transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
        transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
        transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
        transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
        transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
        transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
        transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
        transfer.Transfer(m_DefaultContactOffset, "m_DefaultContactOffset");
        transfer.Transfer(m_JobOptions, "m_JobOptions", Physics2DSettingsCpp::kJobOptionsMetaFlags);
        transfer.Align();
        transfer.Transfer(m_AutoSimulation, "m_AutoSimulation");
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
        transfer.Transfer(m_QueriesStartInColliders, "m_QueriesStartInColliders");
        transfer.Transfer(m_CallbacksOnDisable, "m_CallbacksOnDisable");
        transfer.Transfer(m_ReuseCollisionCallbacks, "m_ReuseCollisionCallbacks");
        // Has to stand before the flag's own transfer: older data has no such field to overwrite
        // the value, so true remains in place of the false from SetDefaults.
        if constexpr (TransferFunction::IsSafeReading())
        {
            // Such data predates the flag; synchronising was always on then.
            if (transfer.IsVersionAtMost(3))
                m_AutoSyncTransforms = true;
        }
        transfer.Transfer(m_AutoSyncTransforms, "m_AutoSyncTransforms");
        transfer.Align();
        transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kMetaHidden);
        // Stored data may hold another number of words than kLayerCount. Fitting it right after
        // the read lets every valid layer index the matrix.
        if constexpr (TransferFunction::IsReadingAny())
            FitLayerCollisionMatrix();
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Physics2DSettings)

void Physics2DSettings::FitLayerCollisionMatrix()
{
    // Words already present are kept, missing ones are added as kAllLayers and surplus ones are
    // cut. With 3 words stored, layers 0 to 2 keep their masks and each later layer collides with
    // all.
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers);
}

void Physics2DSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The repair must come before the two calls below, which pass the fields on without checking
    // them; otherwise a NaN from the data would reach the manager and the solver.
    CheckConsistency();
    SetPhysics2DManagerGravity(m_Gravity);
    UpdateSolverTunables();
}

void Physics2DSettings::CheckConsistency()
{
    using namespace Physics2DSettingsCpp;
    Super::CheckConsistency();
    // One bad component replaces the whole vector: (NaN, -20) becomes (0, -9.81), not (0, -20).
    if (!AllFinite(m_Gravity))
        m_Gravity = kDefaultGravity;
    // Integers have no NaN, so no default is needed: 0 or -5 becomes 1, and a count that is too
    // large becomes kMaximumIterations.
    m_VelocityIterations = RepairedCount(m_VelocityIterations, kMaximumIterations);
    m_PositionIterations = RepairedCount(m_PositionIterations, kMaximumIterations);
    m_VelocityThreshold = RepairedTolerance(m_VelocityThreshold, kDefaultVelocityThreshold);
    m_MaxLinearCorrection = RepairedTolerance(m_MaxLinearCorrection, kDefaultMaxLinearCorrection);
    m_MaxAngularCorrection = RepairedTolerance(m_MaxAngularCorrection, kDefaultMaxAngularCorrection);
    m_MaxTranslationSpeed = RepairedTolerance(m_MaxTranslationSpeed, kDefaultMaxTranslationSpeed);
    m_MaxRotationSpeed = RepairedTolerance(m_MaxRotationSpeed, kDefaultMaxRotationSpeed);
    // Shares the lower limit of the tolerances but has an upper limit of its own.
    m_DefaultContactOffset =
        RepairedInRange(m_DefaultContactOffset, kMinimumTolerance, kMaximumContactOffset, kDefaultContactOffset);
    m_BaumgarteScale = RepairedTolerance(m_BaumgarteScale, kDefaultBaumgarteScale);
    m_BaumgarteTimeOfImpactScale = RepairedTolerance(m_BaumgarteTimeOfImpactScale, kDefaultBaumgarteTimeOfImpactScale);
    m_TimeToSleep = RepairedTolerance(m_TimeToSleep, kDefaultTimeToSleep);
    m_LinearSleepTolerance = RepairedTolerance(m_LinearSleepTolerance, kDefaultLinearSleepTolerance);
    m_AngularSleepTolerance = RepairedTolerance(m_AngularSleepTolerance, kDefaultAngularSleepTolerance);
    m_JobOptions.CheckConsistency();
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    SetDefaults();
    UpdateSolverTunables();
    // Fitting keeps the words it finds, so without the clear the layer pairs ignored before the
    // reset would stay ignored.
    m_LayerCollisionMatrix.clear();
    FitLayerCollisionMatrix();
}

// Only assigns members: nothing is published and the layer matrix is left alone. The constructor
// and Reset share it, and Reset does those steps itself.
void Physics2DSettings::SetDefaults()
{
    using namespace Physics2DSettingsCpp;
    m_Gravity = kDefaultGravity;
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = kDefaultVelocityThreshold;
    m_MaxLinearCorrection = kDefaultMaxLinearCorrection;
    m_MaxAngularCorrection = kDefaultMaxAngularCorrection;
    m_MaxTranslationSpeed = kDefaultMaxTranslationSpeed;
    m_MaxRotationSpeed = kDefaultMaxRotationSpeed;
    m_DefaultContactOffset = kDefaultContactOffset;
    m_BaumgarteScale = kDefaultBaumgarteScale;
    m_BaumgarteTimeOfImpactScale = kDefaultBaumgarteTimeOfImpactScale;
    m_TimeToSleep = kDefaultTimeToSleep;
    m_LinearSleepTolerance = kDefaultLinearSleepTolerance;
    m_AngularSleepTolerance = kDefaultAngularSleepTolerance;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_CallbacksOnDisable = true;
    m_ReuseCollisionCallbacks = false;
    // New settings start with synchronising off, whereas data of version 3 or lower turns it on in
    // Transfer.
    m_AutoSyncTransforms = false;
    m_AutoSimulation = true;
    m_JobOptions = PhysicsJobOptions2D();
}

void Physics2DSettings::UpdateSolverTunables() const
{
    using Physics2DSettingsCpp::kDegreesToRadians;
    Physics2DSolverTunables tunables;
    tunables.skinRadius = m_DefaultContactOffset;
    tunables.velocityThreshold = m_VelocityThreshold;
    tunables.maxLinearCorrection = m_MaxLinearCorrection;
    // The default of 8 degrees becomes about 0.1396 radians.
    tunables.maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians;
    tunables.maxTranslation = m_MaxTranslationSpeed;
    tunables.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    tunables.maxRotation = m_MaxRotationSpeed * kDegreesToRadians;
    // Squares the value already in radians: 360 degrees gives 6.2832 and then about 39.48.
    // Squaring the degrees and converting once would give about 2262.
    tunables.maxRotationSquared = tunables.maxRotation * tunables.maxRotation;
    tunables.baumgarte = m_BaumgarteScale;
    tunables.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    tunables.timeToSleep = m_TimeToSleep;
    tunables.linearSleepTolerance = m_LinearSleepTolerance;
    tunables.angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians;
    tunables.jobOptions = m_JobOptions;
    // Published before the manager is told, so a manager that looks up the published tunables
    // during its call finds the new ones.
    PublishPhysics2DSolverTunables(tunables);
    PublishPhysics2DManagerSolverTunables(tunables);
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    // Unlike CheckConsistency, which falls back to the default, a bad vector here leaves the
    // current gravity in place and the manager is not called.
    QUARN_WARN_RETURN_VOID_IF(!AllFinite(gravity),
                              Format("Physics2D gravity (%g, %g) is not finite; the gravity stays (%g, %g)", gravity.x,
                                     gravity.y, m_Gravity.x, m_Gravity.y)
                                  .c_str(),
                              GetInstanceID());
    m_Gravity = gravity;
    SetPhysics2DManagerGravity(m_Gravity);
}

bool Physics2DSettings::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) const
{
    // The range test guards both the index and the shift below, since shifting by a negative count
    // is undefined. An invalid layer is reported as not ignored.
    QUARN_LOG_RETURN_IF(
        layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount, false, kModeError,
        Format("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1).c_str(),
        Physics2DSettingsCpp::kSourceFile, Physics2DSettingsCpp::kIgnoreLayerCollisionLine);
    // Settings made without Reset have no words; every layer collides then.
    if (static_cast<size_t>(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    // A set bit means the pair collides, so a clear bit means it is ignored. With the word 1011 in
    // binary for layer1, layer2 = 2 gives true and layer2 = 1 gives false. Only layer1's word is
    // read, so swapping the layers gives the same answer only while the matrix is symmetric.
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

Physics2DSettings* GetPhysics2DSettingsIfExists()
{
    // The cast is unchecked and relies on this slot holding nothing but Physics2DSettings. A null
    // pointer stays null, so callers must test the result.
    return static_cast<Physics2DSettings*>(GetManagerPtrFromContext(kPhysics2DSettingsSlot));
}
