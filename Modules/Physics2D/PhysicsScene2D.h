#pragma once
// PhysicsScene2D: one independent 2D simulation. It owns one Box2D world with its static ground body
// (where shapes without a rigid body go), the objects that connect that world back to the engine
// (contact listener, contact filter, destruction listener, the scene's contact reports and the pairs
// of non-dynamic bodies Box2D does not make, NonDynamicContacts2D.h), and what
// the manager's step needs: rigid bodies ordered by hierarchy depth, the list of interpolated bodies,
// joints to test for breaking, members called after each step, and pairs of colliders that ignore
// each other. The manager creates, finds and destroys scenes by handle (PhysicsManager2D.h). Main
// thread; the pose-record jobs of the manager read the pose list while the world steps.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class b2Body;
class b2Joint;
class b2World;
class NonDynamicContacts2D;
class Object;
class PhysicsContacts2D;
class Rigidbody2D;
class WorldContactFilter2D;
class WorldContactListener2D;
class WorldDestructionListener2D;
struct RigidbodyPoseRecord2D;
namespace Quarn
{
class Component;
}

// A member of a scene's step-update list: called after every step of the scene while active.
class PhysicsStepMember2D
{
public:
    virtual bool IsStepActive() const = 0;
    virtual void StepUpdate(double timeStep) = 0;

    ListNode<PhysicsStepMember2D> m_StepNode{this};

protected:
    ~PhysicsStepMember2D() = default;
};

// What a scene needs of a joint component: its break limits, its Box2D joint (whose user data points
// back here) and the component itself. The owner keeps the Box2D joint; the scene and the bodies
// tell it when Box2D freed it or when it must be made again.
class PhysicsJoint2D
{
public:
    virtual float GetBreakForce() const = 0;
    virtual float GetBreakTorque() const = 0;
    // Null while there is none.
    virtual b2Joint* GetBox2DJoint() const = 0;
    virtual Quarn::Component& GetJointComponent() = 0;
    // Box2D freed the joint with a body or a world: the pointer must not be used again.
    virtual void ForgetBox2DJoint() = 0;
    // A body of the joint was placed anew (a pose reset, a transform edit): the joint is made again.
    virtual void RecreateBox2DJoint() {}
    // A body of the joint is being destroyed; deactivating is true when its component or game object
    // is going away rather than becoming inactive.
    virtual void BodyDestroyed(bool deactivating) {}

    ListNode<PhysicsJoint2D> m_JointNode{this};

protected:
    ~PhysicsJoint2D() = default;
};

// The joint interface behind a Box2D joint's user data, or null.
PhysicsJoint2D* GetJointOwner(const b2Joint& joint);

class PhysicsScene2D
{
public:
    static constexpr int32_t kDepthListCount = 64;

    // Without a world; the pose list starts dirty.
    PhysicsScene2D(MemLabelId label, int32_t handle);
    // Destroys the world when there still is one.
    ~PhysicsScene2D();
    PhysicsScene2D(const PhysicsScene2D&) = delete;
    PhysicsScene2D& operator=(const PhysicsScene2D&) = delete;

    // A world with the settings' gravity (zero without settings), its listeners and filter, and the
    // ground body.
    void CreateWorld();
    // Components still in the world are detached first (they lose their Box2D objects, with one
    // warning), then everything the world owns goes; the ignored pairs are forgotten.
    void DestroyWorld();
    // No world, or only the ground body with nothing on it and no joint.
    bool IsWorldEmpty() const;
    // Counts the step in the contact reports, steps the world, then updates the non-dynamic pairs. The
    // start-asleep marks of the world's rigid bodies last for this one step: an awake body's goes before
    // it (it keeps a sleeping body asleep), every other after it.
    void Step(float timeStep, int32_t velocityIterations, int32_t positionIterations);

    // Depth 0 to 63 (others clamp).
    List<Rigidbody2D>& GetDepthList(int32_t depth);
    // The body's transform depth (63 for anything deeper) names its list; the body joins it as its
    // newest member, leaving any list it was in, and the pose list becomes dirty.
    void SetRigidbodyDepth(Rigidbody2D& body);

    // Order of the arguments never matters; a collider never ignores itself.
    bool IsIgnoredPair(const Object* colliderA, const Object* colliderB) const;
    void SetIgnoredPair(const Object* colliderA, const Object* colliderB, bool ignore);
    void RemoveIgnoredPairs(const Object* collider);
    size_t GetIgnoredPairCount() const { return m_IgnoredPairs.size(); }

    void AddStepMember(PhysicsStepMember2D& member) { m_StepMembers.PushBack(member.m_StepNode); }
    void AddJoint(PhysicsJoint2D& joint) { m_Joints.PushBack(joint.m_JointNode); }
    // Active members, in list order.
    void UpdateStepMembers(double timeStep);
    // Sends "OnJointBreak2D" to every joint over its limits (immediate destroys refused meanwhile),
    // then destroys it unless its handler did.
    void CheckJointBreaks(float timeStep);

    int32_t GetHandle() const { return m_Handle; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    b2World* GetWorld() const { return m_World; }
    b2Body* GetGroundBody() const { return m_GroundBody; }
    PhysicsContacts2D* GetContacts() const { return m_Contacts; }
    NonDynamicContacts2D* GetNonDynamicContacts() const { return m_NonDynamicContacts; }
    WorldContactFilter2D* GetContactFilter() const { return m_ContactFilter; }

    // The interpolated bodies' pose records (entries may be null), rebuilt by the step when dirty.
    dynamic_array<RigidbodyPoseRecord2D*>& GetPoseList() { return m_PoseList; }
    bool IsPoseListDirty() const { return m_PoseListDirty; }
    void SetPoseListDirty(bool dirty) { m_PoseListDirty = dirty; }

    double GetLastSimulationTime() const { return m_LastSimulationTime; }
    float GetLastSimulationStep() const { return m_LastSimulationStep; }
    void SetLastSimulation(double time, float step)
    {
        m_LastSimulationTime = time;
        m_LastSimulationStep = step;
    }
    bool IsInSimulation() const { return m_InSimulation; }
    void SetInSimulation(bool inSimulation) { m_InSimulation = inSimulation; }

private:
    struct IgnoredPair
    {
        const Object* smaller; // the collider with the smaller instance ID
        const Object* larger;
        friend bool operator==(const IgnoredPair& a, const IgnoredPair& b)
        {
            return a.smaller == b.smaller && a.larger == b.larger;
        }
    };
    struct IgnoredPairHash
    {
        uint32_t operator()(const IgnoredPair& pair) const;
    };
    static IgnoredPair MakePair(const Object* a, const Object* b);
    // The world's rigid bodies and the listed joints lose their Box2D objects.
    void DetachComponents();
    // The marks of the rigid bodies that are awake (all of them when awakeOnly is false) go.
    void ClearStartAsleepMarks(bool awakeOnly);

    MemLabelId m_Label;
    int32_t m_Handle;
    b2World* m_World = nullptr;
    b2Body* m_GroundBody = nullptr;
    WorldContactFilter2D* m_ContactFilter = nullptr;
    WorldContactListener2D* m_ContactListener = nullptr;
    WorldDestructionListener2D* m_DestructionListener = nullptr;
    PhysicsContacts2D* m_Contacts = nullptr;
    NonDynamicContacts2D* m_NonDynamicContacts = nullptr;
    List<PhysicsStepMember2D> m_StepMembers;
    List<PhysicsJoint2D> m_Joints;
    core::hash_set<IgnoredPair, IgnoredPairHash> m_IgnoredPairs;
    dynamic_array<RigidbodyPoseRecord2D*> m_PoseList;
    List<Rigidbody2D> m_DepthLists[kDepthListCount];
    double m_LastSimulationTime = 0.0;
    float m_LastSimulationStep = 0.0f;
    bool m_InSimulation = false;
    bool m_PoseListDirty = true;
};
