#include "Game/PhysicsComponents/FarseerWorld.h"

#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerJoint.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/TransformPositionComparer.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics2D/Physics2D.h"
#include "StandIns/GamePhysics2D/ListSlots.h"

#include <algorithm>
#include <cstddef>

namespace Brenvik
{
using Bodies = System::Collections::Generic::List<FarseerRigidbody>;

void FarseerWorld::Ctor()
{
    bodies = ScriptRuntime::New<Bodies>();
    colliders = ScriptRuntime::New<System::Collections::Generic::List<FarseerCollider>>();
    joints = ScriptRuntime::New<System::Collections::Generic::List<FarseerJoint>>();
    ignoredPairs = ScriptRuntime::New<FarseerIgnoredPairs>();
    Ostrevan::SingletonMonoBehaviour<FarseerWorld>::Ctor();
}

void FarseerWorld::CreateWorld(bool sortRegistrations)
{
    if (Ref<System::Action<>> creating = WorldCreating)
        creating->Invoke();
    Teardown();
    const QuarnEngine::Vector2 gravity = QuarnEngine::Physics2D::get_gravity();
    ++worldVersion;
    World = ScriptRuntime::New<GamePhysics::World>(gravity);
    if (sortRegistrations)
        SortBodies();
    for (int32_t i = 0; i < bodies->Count(); ++i)
        CreateBodyOf((*bodies)[i]);
    for (int32_t i = 0; i < colliders->Count(); ++i)
        (*colliders)[i]->CreateFixture();
    for (int32_t i = 0; i < joints->Count(); ++i)
        CreateJointOf((*joints)[i]);
}

void FarseerWorld::AddJoint(Ref<FarseerJoint> joint)
{
    if (joints->Contains(joint))
        return;
    joints->Add(joint);
    if (World && !joint->IsCreated())
        CreateJointOf(joint);
}

void FarseerWorld::CreateJointOf(const Ref<FarseerJoint>& joint)
{
    if (Ref<GamePhysics::Joint> made = joint->CreateJoint())
        World->AddJoint(made);
}

void FarseerWorld::RemoveJoint(Ref<FarseerJoint> joint)
{
    joints->Remove(joint);
    // The world's joint goes with the component: left in the world it would still hold the two bodies
    // together, and its user data would keep the component alive.
    if (Ref<GamePhysics::Joint> made = joint->get_Joint())
    {
        made->set_UserData(Ref<System::Object>());
        if (World)
            World->RemoveJoint(made);
    }
    joint->ClearJoint();
}

void FarseerWorld::AddCollider(Ref<FarseerCollider> collider)
{
    if (!GamePhysics::ListSlots::Add(*colliders, collider))
        return;
    // Listed again, it finishes what its last pass left (exits to forget, a body's setting to give back).
    if (collider->NeedsTriggerPass())
        JoinTriggerPass(*collider);
    if (World && !collider->get_hasFixture())
    {
        if (Ref<FarseerRigidbody> body = collider->get_rigidbody())
            body->EnsureBody();
        collider->CreateFixture();
    }
}

void FarseerWorld::RemoveCollider(Ref<FarseerCollider> collider)
{
    GamePhysics::ListSlots::Remove(*colliders, collider);
    LeaveTriggerPass(*collider);
    collider->DestroyFixture();
}

void FarseerWorld::JoinTriggerPass(FarseerCollider& collider)
{
    if (GamePhysics::ListSlots::Find(*colliders, collider) < 0)
        return;
    // Looked up rather than trusted to the mark: a mark left by another world's owner must not keep it out.
    const auto held = std::find_if(m_TriggerPass.begin(), m_TriggerPass.end(),
                                   [&](const Ref<FarseerCollider>& entry) { return entry.Get() == &collider; });
    collider.m_InTriggerPass = true;
    if (held != m_TriggerPass.end())
        return;
    m_TriggerPass.push_back(Ref<FarseerCollider>(&collider));
}

void FarseerWorld::JoinTriggerPassOf(const FarseerRigidbody& body)
{
    for (int32_t i = 0; i < colliders->Count(); ++i)
        if ((*colliders)[i]->rigidBody.Get() == &body)
            JoinTriggerPass(*(*colliders)[i]);
}

void FarseerWorld::LeaveTriggerPass(FarseerCollider& collider)
{
    if (!collider.m_InTriggerPass)
        return;
    collider.m_InTriggerPass = false;
    for (size_t i = 0; i < m_TriggerPass.size(); ++i)
    {
        if (m_TriggerPass[i].Get() == &collider)
        {
            m_TriggerPass.erase(m_TriggerPass.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

std::vector<FarseerCollider*> FarseerWorld::GetTriggerPass()
{
    std::vector<FarseerCollider*> pass;
    for (const Ref<FarseerCollider>& collider : m_TriggerPass)
        pass.push_back(collider.Get());
    std::sort(pass.begin(), pass.end(),
              [](const FarseerCollider* a, const FarseerCollider* b) { return a->m_ListedAt < b->m_ListedAt; });
    return pass;
}

void FarseerWorld::ProcessTriggerPass()
{
    if (m_TriggerPass.empty())
        return;
    // A TriggerExit handler may list or unlist colliders: the pass walks its own copy, and skips one
    // that left meanwhile.
    m_TriggerPassOrder = m_TriggerPass;
    std::sort(m_TriggerPassOrder.begin(), m_TriggerPassOrder.end(),
              [](const Ref<FarseerCollider>& a, const Ref<FarseerCollider>& b) { return a->m_ListedAt < b->m_ListedAt; });
    for (const Ref<FarseerCollider>& collider : m_TriggerPassOrder)
        if (collider->m_InTriggerPass)
            collider->ProcessTriggerExits();
    size_t kept = 0;
    for (size_t i = 0; i < m_TriggerPass.size(); ++i)
    {
        FarseerCollider& collider = *m_TriggerPass[i];
        if (!collider.NeedsTriggerPass())
        {
            collider.m_InTriggerPass = false;
            continue;
        }
        if (kept != i)
            m_TriggerPass[kept] = m_TriggerPass[i];
        ++kept;
    }
    m_TriggerPass.resize(kept);
    m_TriggerPassOrder.clear();
}

void FarseerWorld::ProcessChanges()
{
    if (World)
        World->ProcessChanges();
}

void FarseerWorld::CreateBodyOf(const Ref<FarseerRigidbody>& body)
{
    if (!World || body->get_hasBody())
        return;
    body->CreateBody(World);
}

void FarseerWorld::AddBody(Ref<FarseerRigidbody> body)
{
    if (!GamePhysics::ListSlots::Add(*bodies, body))
        return;
    CreateBodyOf(body);
}

void FarseerWorld::RemoveBody(Ref<FarseerRigidbody> body)
{
    GamePhysics::ListSlots::Remove(*bodies, body);
    // Its colliders' fixtures go first, so that their trigger overlaps end with exits.
    for (int32_t i = 0; i < colliders->Count(); ++i)
        if ((*colliders)[i]->rigidBody.Get() == body.Get())
            (*colliders)[i]->DestroyFixture();
    body->DestroyBody();
}

void FarseerWorld::DestroyWorld()
{
    Teardown();
    if (Ref<System::Action<>> destroyed = WorldDestroyed)
        destroyed->Invoke();
}

void FarseerWorld::Teardown()
{
    ignoredPairs->Clear();
    filterSubscribed = false;
    Ref<GamePhysics::World> old = World;
    World = nullptr;
    for (int32_t i = 0; i < joints->Count(); ++i)
        (*joints)[i]->ClearJoint();
    for (int32_t i = 0; i < colliders->Count(); ++i)
        (*colliders)[i]->DestroyFixture();
    for (int32_t i = 0; i < bodies->Count(); ++i)
        (*bodies)[i]->DestroyBody();
    if (old)
        old->Dispose();
}

int32_t FarseerWorld::CompareBodies(Ref<FarseerRigidbody> a, Ref<FarseerRigidbody> b)
{
    return TransformPositionComparer::Compare(a, b);
}

void FarseerWorld::SortBodies()
{
    // A stable bubble sort: each pass ends where the previous one made its last swap.
    for (int32_t end = bodies->Count(); end > 1;)
    {
        int32_t lastSwap = 0;
        for (int32_t i = 1; i < end; ++i)
        {
            if (CompareBodies((*bodies)[i - 1], (*bodies)[i]) > 0)
            {
                Ref<FarseerRigidbody> earlier = (*bodies)[i - 1];
                (*bodies)[i - 1] = (*bodies)[i];
                (*bodies)[i] = earlier;
                lastSwap = i;
            }
        }
        end = lastSwap;
    }
    GamePhysics::ListSlots::Renumber(*bodies, 0);
}

void FarseerWorld::Step(float dt)
{
    if (!World)
        return;
    World->Step(dt);
    ProcessTriggerPass();
    SyncTransforms();
}

void FarseerWorld::SyncTransforms()
{
    m_BodiesWrittenBack = 0;
    // A transform a write-back wrote may have been moved by something else since (a script, its holder):
    // then every body is written, which puts each such transform back on its body. Otherwise only the
    // bodies whose pose changed are: the others' transforms hold their poses already.
    if (worldVersion != m_SyncedWorldVersion ||
        QuarnEngine::Transform::GetWriteBackWatchedChanges() != m_WatchedChangesAfterSync)
    {
        for (int32_t i = 0; i < bodies->Count(); ++i)
            SyncComponent(*(*bodies)[i]);
    }
    else
    {
        for (GamePhysics::Body* body : World->MovedBodies())
        {
            if (body == nullptr)
                continue; // destroyed since the step
            // Through its owner, as the full pass writes it; a body no listed component owns is not written.
            FarseerRigidbody* owner = ScriptRuntime::As<FarseerRigidbody>(body->PeekUserData()).Get();
            if (owner != nullptr && GamePhysics::ListSlots::Find(*bodies, *owner) >= 0)
                WriteBack(*owner, *body);
        }
    }
    m_SyncedWorldVersion = worldVersion;
    m_WatchedChangesAfterSync = QuarnEngine::Transform::GetWriteBackWatchedChanges();
}

void FarseerWorld::SyncComponent(FarseerRigidbody& component)
{
    component.EnsureBody();
    GamePhysics::Body* body = component.m_Body.Get();
    if (body == nullptr)
    {
        // One component without a body must not leave the others at their old poses.
        QuarnEngine::Debug::LogError(System::String::FromUtf8("A rigid body has no body in the physics world; "
                                                              "its transform is not synced."),
                                     Ref<QuarnEngine::Object>(&component));
        return;
    }
    // The owner is the component itself unless a script gave the body other user data.
    System::Object* const userData = body->PeekUserData();
    FarseerRigidbody& owner = userData == static_cast<System::Object*>(&component)
                                  ? component
                                  : *ScriptRuntime::Cast<FarseerRigidbody>(body->get_UserData());
    WriteBack(owner, *body);
}

void FarseerWorld::WriteBack(FarseerRigidbody& owner, GamePhysics::Body& body)
{
    // A body at rest under a transform nothing else moved is not written again (its write would store
    // nothing); its angle is still applied, which changes nothing unless the applied angle did.
    owner.WriteBackPose(body.get_Position(), body.get_Rotation() * FarseerRigidbody::kRadiansToDegrees);
    ++m_BodiesWrittenBack;
}
} // namespace Brenvik
