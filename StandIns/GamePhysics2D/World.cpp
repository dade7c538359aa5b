#include "StandIns/GamePhysics2D/World.h"

#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Box2DConversions.h"
#include "StandIns/GamePhysics2D/FiniteValues.h"
#include "StandIns/GamePhysics2D/Joint.h"
#include "StandIns/GamePhysics2D/RaiseInWorld.h"
#include "StandIns/GamePhysics2D/ListSlots.h"
#include "StandIns/GamePhysics2D/StepSettings.h"
#include "StandIns/GamePhysics2D/WorldListener.h"

#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include <chrono>
#include <utility>
#include <vector>

namespace GamePhysics
{
using System::Collections::Generic::List;

void World::Ctor(Vector2 gravity)
{
    System::Object::Ctor();
    m_Bodies = ScriptRuntime::New<List<Body>>();
    m_Joints = ScriptRuntime::New<List<Joint>>();
    m_JointsToAdd = ScriptRuntime::New<List<Joint>>();
    if (RefuseNonFinite("World.World", {gravity.x, gravity.y}))
        gravity = Vector2{0.0f, 0.0f};
    m_Native = new b2World(ToLibrary(gravity));
    m_Listener = InstallWorldListener(*this, *m_Native);
    ApplyStepSettings(*m_Native);
}

World::~World()
{
    DropNative();
}

void World::RequireAlive() const
{
    if (m_Native == nullptr)
        ScriptRuntime::ThrowNullReference();
}

bool World::get_IsLocked() const
{
    return m_Native != nullptr && (m_CallbackDepth > 0 || m_Stepping || m_Native->IsLocked());
}

void World::RunOrQueue(std::function<void()> change)
{
    if (get_IsLocked())
        m_Queued.push_back(std::move(change));
    else
        change();
}

void World::LeaveCallback()
{
    --m_CallbackDepth;
    ++HandlerEpoch();
    if (!get_IsLocked())
        ApplyQueuedChanges();
}

void World::ApplyQueuedChanges()
{
    if (m_ApplyingQueue)
        return; // the outer pass runs what is queued meanwhile, in order
    m_ApplyingQueue = true;
    // By index: a change may queue further changes (through the callbacks it causes), which run after it.
    for (size_t index = 0; index < m_Queued.size(); ++index)
    {
        std::function<void()> change = std::move(m_Queued[index]);
        change();
    }
    m_Queued.clear();
    m_ApplyingQueue = false;
}

Ref<Body> World::CreateBody(Vector2 position, float angle, int32_t bodyType)
{
    RequireAlive();
    if (RefuseNonFinite("World.CreateBody", {position.x, position.y, angle}))
        return Ref<Body>();
    if (bodyType < StaticBody || bodyType > DynamicBody)
    {
        ReportRefusal("World.CreateBody", "the body type is not 0, 1 or 2");
        return Ref<Body>();
    }
    Ref<Body> body = ScriptRuntime::New<Body>();
    body->m_QueuedPosition = position;
    body->m_QueuedAngle = angle;
    body->m_QueuedType = bodyType;
    body->Attach(this, m_NextBodyId++, nullptr);
    ListSlots::Add(*m_Bodies, body);
    RunOrQueue([this, body]() {
        if (body->get_IsDisposed())
            return; // destroyed before its creation came due
        b2BodyDef definition;
        definition.position = ToLibrary(body->m_QueuedPosition);
        definition.angle = body->m_QueuedAngle;
        definition.type = static_cast<b2BodyType>(body->m_QueuedType);
        definition.userData.pointer = reinterpret_cast<uintptr_t>(body.Get());
        body->SetNative(m_Native->CreateBody(&definition));
    });
    return body;
}

void World::ForgetBody(Body& body)
{
    ListSlots::Remove(*m_Bodies, Ref<Body>(&body));
    // Box2D may hand the freed body's memory to a new body, which no broken joint ever joined.
    const b2Body* native = body.GetNative();
    std::erase_if(m_BrokenPairs, [native](const auto& pair) { return pair.first == native || pair.second == native; });
}

bool World::KeptApartByBrokenJoint(const b2Body* a, const b2Body* b) const
{
    for (const auto& [first, second] : m_BrokenPairs)
        if ((first == a && second == b) || (first == b && second == a))
            return true;
    return false;
}

void World::AddJoint(Ref<Joint> joint)
{
    RequireAlive();
    if (joint.IsNull())
        ScriptRuntime::ThrowArgumentNull("joint");
    if (joint->get_IsCreated() || m_JointsToAdd->Contains(joint))
        return;
    m_JointsToAdd->Add(joint);
}

void World::RemoveJoint(Ref<Joint> joint)
{
    RequireAlive();
    if (joint.IsNull())
        ScriptRuntime::ThrowArgumentNull("joint");
    m_JointsToAdd->Remove(joint);
    RunOrQueue([this, joint]() {
        b2Joint* native = joint->GetNative();
        if (native == nullptr || m_Native == nullptr)
            return;
        ForgetJoint(*joint);
        EnterCallback();
        m_Native->DestroyJoint(native);
        LeaveCallback();
    });
}

void World::ForgetJoint(Joint& joint)
{
    joint.Clear();
    m_Joints->Remove(Ref<Joint>(&joint));
}

void World::ProcessChanges()
{
    if (m_Native == nullptr)
        return;
    if (get_IsLocked())
    {
        ReportRefusal("World.ProcessChanges", "called inside a step or a callback of this world");
        return;
    }
    if (m_JointsToAdd->Count() == 0)
        return;
    // Taken out first: a joint whose creation fails is dropped, not retried at every step.
    Ref<List<Joint>> adding = m_JointsToAdd;
    m_JointsToAdd = ScriptRuntime::New<List<Joint>>();
    for (int32_t index = 0; index < adding->Count(); ++index)
        CreateNativeJoint((*adding)[index]);
}

void World::CreateNativeJoint(const Ref<Joint>& joint)
{
    if (joint->CreateNative(*this) != nullptr)
        m_Joints->Add(joint);
}

void World::Step(float dt)
{
    if (m_Native == nullptr)
        return;
    if (get_IsLocked())
    {
        ReportRefusal("World.Step", "called inside a step or a callback of this world");
        return;
    }
    if (RefuseNonFinite("World.Step", {dt}))
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    ProcessChanges();
    const Clock::time_point added = Clock::now();
    for (int32_t index = 0; index < m_Joints->Count(); ++index)
        (*m_Joints)[index]->UpdateSpring();
    m_Stepping = true;
    ++m_StepCount;
    ++HandlerEpoch();
    m_Native->Step(dt, kVelocityIterations, kPositionIterations);
    BreakJoints(dt > 0.0f ? 1.0f / dt : 0.0f);
    m_Stepping = false;
    const Clock::time_point stepped = Clock::now();
    ApplyQueuedChanges();
    const Clock::time_point end = Clock::now();
    RecordProfile(std::chrono::duration<float>(end - start).count(),
                  std::chrono::duration<float>((added - start) + (end - stepped)).count());
}

void World::RecordProfile(float seconds, float addRemoveSeconds)
{
    constexpr float kSecondsPerMillisecond = 0.001f;
    const b2Profile& profile = m_Native != nullptr ? m_Native->GetProfile() : b2Profile{};
    m_LastStepProfile.updateTime = seconds;
    m_LastStepProfile.continuousPhysicsTime = profile.solveTOI * kSecondsPerMillisecond;
    m_LastStepProfile.controllersUpdateTime = 0.0f;
    m_LastStepProfile.addRemoveTime = addRemoveSeconds;
    m_LastStepProfile.newContactsTime = profile.broadphase * kSecondsPerMillisecond;
    m_LastStepProfile.contactsUpdateTime = profile.collide * kSecondsPerMillisecond;
    m_LastStepProfile.solveUpdateTime = profile.solve * kSecondsPerMillisecond;
}

void World::BreakJoints(float invDt)
{
    if (m_Joints->Count() == 0)
        return;
    std::vector<std::pair<Ref<Joint>, float>> breaking;
    for (int32_t index = 0; index < m_Joints->Count(); ++index)
    {
        float force = 0.0f;
        if ((*m_Joints)[index]->ExceedsBreakForce(invDt, force))
            breaking.emplace_back((*m_Joints)[index], force);
    }
    for (const auto& [joint, force] : breaking)
    {
        b2Joint* native = joint->GetNative();
        joint->MarkBroken();
        if (!native->GetCollideConnected())
            m_BrokenPairs.emplace_back(native->GetBodyA(), native->GetBodyB());
        ForgetJoint(*joint);
        m_Native->DestroyJoint(native);
        RaiseInWorld(*this, joint->Broke, joint, force);
    }
}

Vector2 World::get_Gravity()
{
    RequireAlive();
    return ToVector2(m_Native->GetGravity());
}

void World::set_Gravity(Vector2 value)
{
    RequireAlive();
    if (!RefuseNonFinite("World.set_Gravity", {value.x, value.y}))
        m_Native->SetGravity(ToLibrary(value));
}

Ref<List<Body>> World::get_BodyList()
{
    RequireAlive();
    return m_Bodies;
}

Ref<List<Joint>> World::get_JointList()
{
    RequireAlive();
    return m_Joints;
}

void World::Dispose()
{
    if (m_Native == nullptr)
        return;
    if (get_IsLocked())
    {
        Ref<World> self(this);
        m_Queued.push_back([self]() { self->DropNative(); });
        return;
    }
    DropNative();
}

namespace WorldDetail
{
template <class T> void ClearWrappers(Ref<System::Collections::Generic::List<T>>& list)
{
    if (!list)
        return;
    for (int32_t index = 0; index < list->Count(); ++index)
        if (T* wrapper = (*list)[index].Get())
            wrapper->Clear();
    list->Clear();
}
} // namespace WorldDetail

void World::DropNative()
{
    if (m_Native == nullptr)
        return;
    // Box2D's world destructor frees everything without a callback; the wrappers are cleared here. A
    // world freed as part of a garbage cycle has had its lists (and their entries) cleared already.
    WorldDetail::ClearWrappers(m_Joints);
    WorldDetail::ClearWrappers(m_Bodies);
    if (m_JointsToAdd)
        m_JointsToAdd->Clear();
    m_Queued.clear();
    m_BrokenPairs.clear();
    delete m_Native;
    m_Native = nullptr;
    DeleteWorldListener(m_Listener);
    m_Listener = nullptr;
}
} // namespace GamePhysics
