#pragma once
// BridgeJoint: a joint of the bridge, the point where links meet. It knows its model position, the links
// attached to it (with the end of each link it is) and its mass: its own plus half the weight of every
// attached link. While the bridge simulates it runs a damping step on top of the physics: each link pulls
// the joint's velocity towards the other joint's along the link, and speeds are dragged down. Model units
// (half world units) throughout. Main thread only.
#include "Game/Bridge/BridgeElement.h"
#include "Game/Bridge/JointAttachment.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
class BridgeLink;
class FarseerCollider;

class BridgeJoint final : public BridgeElement
{
    SCRIPT_CLASS(BridgeJoint, BridgeElement)

public:
    void Ctor();
    // Engine message: an anchored joint initialises itself.
    void Start();

    // Once: the base initialisation, the collider, the model position and own mass, registration; a
    // preview joint stays kinematic.
    void Initialize();
    void Deinitialize();
    void ElementDeinitialize() override { Deinitialize(); }
    bool IsRegistered();

    int32_t GetElementKind() override { return kJointKind; }
    float GetMass() override { return mass; }
    float GetLinkMass() { return linkMass; }
    void SetLinkMass(float value);
    void UpdateMass();

    void AttachLink(Ref<BridgeLink> link, int32_t endIndex);
    // A link not attached logs a warning; the last link leaving a joint that is not anchored destroys it.
    void DetachLink(Ref<BridgeLink> link);
    Ref<System::Collections::Generic::List<BridgeLink>> GetLinks();
    int32_t get_AttachmentCount();

    static Vector2 ModelPosition(Ref<QuarnEngine::Component> component);
    Vector2 CurrentModelPosition();
    // CurrentModelPosition, read once per simulation step (nothing moves a joint between the world's step
    // and the next): each of its links asks for it twice a step. Outside a simulation it reads afresh.
    SCRIPT_HIDDEN Vector2 StepModelPosition();
    Vector2 GetPosition() { return position; }
    void SetPositionRaw(Vector2 p) { position = p; }
    void SetPosition(Vector2 p);
    // A preview joint whose one link is being moved starts again at the point without leaving its
    // object, as one taken from its pool there would: no links, no link mass, its transform and body at
    // the point. Its fixtures are the caller's (they go before and come back after the move).
    SCRIPT_HIDDEN void RestartAsPreview(Vector2 point);

    Vector2 GetVelocity();
    void SetVelocity(Vector2 v);
    void AddForceWorld(Vector2 force);
    void AddForceModel(Vector2 force);
    void AddImpulse(QuarnEngine::Vector3 impulse);
    // The force of this step (model units) and the damped velocity.
    Vector2 ComputeStep(ScriptRuntime::Out<Vector2> velocity);
    void FixedStep();
    int32_t GetCost();
    static void RemoveOutwardComponent(Vector2& v, Vector2 direction);
    void FlattenLocalPosition();

    Ref<System::Collections::Generic::List<JointAttachment>> attachments;
    float mass = 0.0f;
    float ownMass = 0.0f;
    float linkMass = 0.0f;
    Vector2 position{};
    Vector2 pendingVelocity{};
    Ref<FarseerCollider> collider;
    Vector2 m_StepPosition{};
    int32_t m_StepPositionStep = 0;
};
} // namespace Brenvik
