#pragma once
// BridgeLink: a beam, plank or rope of the bridge between two BridgeJoints. No physics joint holds its
// ends: each simulation step the link computes its own spring force from its length change (cached for the
// step, so both joints read one value), hands it to its joints, smooths its stress and breaks when the
// smoothed stress passes 1; a broken link is a free dynamic body that falls. Model units (half world
// units); angles in degrees. Main thread only.
#include "Game/Bridge/BridgeElement.h"
#include "Game/BridgeData/LinkTypes.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/GamePhysics2D/Contact.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
class PackedSegment;
}

namespace Brenvik
{
using QuarnEngine::Vector2;
class BridgeJoint;
class FarseerCollider;
class VehicleSurfaceSettings;

class BridgeLink final : public BridgeElement
{
    SCRIPT_CLASS(BridgeLink, BridgeElement)

public:
    void Ctor();
    // Engine message: the base enable, the surface settings, then the element initialisation.
    void OnEnable();

    // Set-up by the controller: type 1 becomes type 2 (with a message); joints stored and attached; the
    // link registered in the controller's list of its kind.
    void Initialize(Brenvik::LinkType type, Ref<BridgeJoint> joint0, Ref<BridgeJoint> joint1,
                    KolvaneProtocolBuffersModel::SegmentMode mode, bool isPreview, bool startsInvalid);
    void ElementInitialize() override;
    void ElementDeinitialize() override;
    int32_t GetElementKind() override { return kLinkKind; }
    float GetMass() override { return weight; }

    // Moves the link between two model points, skipped below the minimum move unless forced.
    void PlaceBetween(bool force, Vector2 start, Vector2 end);
    // PlaceBetween; whether it moved the link.
    SCRIPT_HIDDEN bool Place(bool force, Vector2 start, Vector2 end);
    // A preview link that left its joints and its list starts again between the model points without
    // leaving its object, as one taken from its pool would: its runtime fields cleared, placed from the
    // start at the depth through its transform, its body moved there. Initialize joins it again; its
    // fixtures are the caller's (they go before and come back after the move).
    SCRIPT_HIDDEN void RestartPreview(Vector2 start, Vector2 end, float depth);
    void Realign();
    // The per-step update: falling when broken; else stress, then break or realign.
    void UpdateLink();
    void Break();
    void RequestBreak() { breakRequested = true; }
    void ApplyPendingBreak();
    void DetachFromJoints();

    Ref<BridgeJoint> GetJoint(int32_t index);
    Vector2 GetJointPosition(int32_t index);
    Vector2 GetDelta();
    float GetCurrentLength();
    float GetSlack();
    QuarnEngine::Matrix4x4 LinkMatrix();
    QuarnEngine::Matrix4x4 LinkMatrix2D();
    Vector2 ToLinkSpace(Vector2 point);
    bool ContainsPoint(Vector2 point, float tolerance);
    bool CrossesLink(Vector2 start, Vector2 end);
    bool CrossesAtSharedEnd(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2);
    static bool EndTooClose(Vector2 x, Vector2 s1, Vector2 s2, float crossingDistance);
    bool MatchesSegment(Ref<KolvaneProtocolBuffersModel::PackedSegment> segment);
    Ref<KolvaneProtocolBuffersModel::PackedSegment> ToSegment();

    Vector2 ComputeSpringForce();
    Vector2 GetJointForce(Ref<BridgeJoint> joint);
    int32_t IndexOfJoint(Ref<BridgeJoint> joint);
    void ComputeStress();
    void UpdateStress();
    int32_t GetCost();
    void SetLayer(bool isBroken);
    bool IsActive();

    // Vehicles on drivable links (BridgeLinkVehicles.cpp): the link frame's values, then SupportVehicles.
    void CarryVehicles();
    // Pushes sunken vehicle bodies out, holds them up and damps them along the normal, and loads the two
    // joints with the reaction by the square of where the vehicle stands.
    void SupportVehicles(QuarnEngine::Matrix4x4 linkMatrix, QuarnEngine::Matrix4x4 inverseLinkMatrix,
                         Vector2 unitNormal, Vector2 linkVelocity, float squaredLength);
    // The mean of the joints' velocities (model units); a joint counts only while dynamic and not anchored.
    Vector2 LinkVelocity();
    // The body's solved contact impulses, spread onto the joints' pending velocities.
    void OnCollisionResolved(Ref<GamePhysics::Fixture> ownFixture, Ref<GamePhysics::Fixture> otherFixture,
                             Ref<GamePhysics::Contact> contact, GamePhysics::ContactImpulse impulses);
    // One contact point's impulse along the normal: the velocity change normalImpulse / normalMass taken to
    // the power 1 / impactFactor, times the normal mass (with factor 1, the impulse itself).
    static Vector2 ImpactImpulse(Vector2 normal, float normalImpulse, float normalMass, float impactFactor);

    bool get_IsValid() { return isValid; }
    void set_IsValid(bool value);
    float get_SmoothedStress() { return smoothedStress; }
    float get_Weight() { return weight; }
    float get_RestLength() { return restLength; }

    static inline int32_t linkCounter = 0;

    Ref<GameEvent> ValidityChanged;
    int32_t id = 0;
    Ref<VehicleSurfaceSettings> surfaceSettings;
    bool IsBroken = false;
    bool IsDrivable = false;
    Brenvik::LinkType LinkType = Brenvik::LinkType::None;
    float xScale = 1.0f;
    float quantisedLength = 0.0f;
    Ref<System::Array<BridgeJoint>> joints;
    float restLength = 0.0f;
    float weight = 0.0f;
    int32_t lengthDivisor = 1;
    float lengthUnit = 1.0f;
    Vector2 lastStart{};
    Vector2 lastEnd{};
    Vector2 cachedJointForce{};
    Vector2 cachedDelta{}; // the joint distance the cached force was computed from
    float smoothedStress = 0.0f;
    int32_t forceStep = 0;
    float maxForceSquared = 0.0f;
    float stress = 0.0f;
    bool isValid = false;
    Ref<FarseerCollider> collider;
    bool breakRequested = false;

private:
    // The stepper's step count, 0 without a stepper.
    SCRIPT_HIDDEN static int32_t CurrentStep();
    SCRIPT_HIDDEN static bool PointsEqual(Vector2 a, Vector2 b);
    // The model grid position of a joint (its stored position).
    SCRIPT_HIDDEN Vector2 GridPosition(int32_t index);
    SCRIPT_HIDDEN void ClearRuntimeFields();
    // Place's two parts: the transform moved to the start and turned along the link (without a body),
    // then the length taken and shown as the x scale.
    SCRIPT_HIDDEN void MoveTransform(QuarnEngine::Transform& transform, Vector2 start, Vector2 end);
    SCRIPT_HIDDEN void Stretch(QuarnEngine::Transform& transform, Vector2 start, Vector2 end);
    // The scene's vehicle surface settings when the link has none.
    SCRIPT_HIDDEN void FindSurfaceSettings();
    // Adds OnCollisionResolved to the body's after-collision event, or takes it away.
    SCRIPT_HIDDEN void SubscribeCollisionResolved(bool subscribe);

public:
    // The force on a joint of this link (zero for any other), computed once per step. Without reference
    // counting: the joints' damping step asks every link twice per step.
    SCRIPT_HIDDEN Vector2 JointForceOn(const BridgeJoint* joint);
    SCRIPT_HIDDEN BridgeJoint* JointAt(int32_t index);
    // The joint distance of the force last computed (the step's, right after JointForceOn).
    SCRIPT_HIDDEN Vector2 get_StepDelta() const { return cachedDelta; }

private:
    Ref<System::Action<>> m_ApplyPendingBreak;
    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>,
                       GamePhysics::ContactImpulse>>
        m_OnCollisionResolved;
};
} // namespace Brenvik
