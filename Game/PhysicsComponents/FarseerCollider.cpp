/*
 * Manages a fixture from registration to disposal and sorts its contacts into solid collisions and
 * trigger overlaps. Register hands the collider to the world, and CreateFixture builds the shape
 * and hooks up the callbacks. HandleCollision either raises CollisionEnter or disables the contact
 * and queues it; the two pre-solve phases then turn queued entries into entered or confirmed
 * overlaps and empty the queue. ProcessTriggerExits later ends those whose stamp is out of date.
 * activeOthers and m_ActiveStamps are parallel lists, so an entry must be added to or removed from
 * both at the same index.
 */
#include "Game/PhysicsComponents/FarseerCollider.h"

#include "Game/PhysicsComponents/CollisionFilters/FarseerCollisionFilter.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/PhysicsComponents/SimulationClock.h"
#include "Libraries/StandardScripts/Formats/ComponentPath.h"
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics2D/Physics2D.h"

namespace Brenvik
{
namespace FarseerColliderDetail
{
using Fixtures = System::Collections::Generic::List<Fixture>;
using Contacts = System::Collections::Generic::List<Contact>;
constexpr int32_t kListCapacity = 10; // overlaps per collider are few; the lists never grow in a step
} // namespace FarseerColliderDetail
using namespace FarseerColliderDetail;

void FarseerCollider::Ctor()
{
    pendingOthers = ScriptRuntime::New<Fixtures>(kListCapacity);
    pendingContacts = ScriptRuntime::New<Contacts>(kListCapacity);
    activeOthers = ScriptRuntime::New<Fixtures>(kListCapacity);
    exitedFixtures = ScriptRuntime::New<Fixtures>();
    m_ActiveStamps.reserve(kListCapacity);
}

Ref<FarseerWorld> FarseerCollider::WorldOwner()
{
    if (!s_WorldOwner)
        s_WorldOwner = FarseerWorld::get_Instance();
    return s_WorldOwner;
}

Ref<QuarnEngine::MonoBehaviour> FarseerCollider::Simulation()
{
    // Looked up without making one: a scene stepped by other means has none, and asking would log.
    if (!s_Simulation)
        s_Simulation = SimulationClock::Existing();
    return s_Simulation;
}

// Gives the number used to stamp overlaps, or 0 when no simulation stepper exists.
int32_t FarseerCollider::CurrentStep()
{
    Ref<QuarnEngine::MonoBehaviour> simulation = Simulation();
    return simulation ? SimulationClock::StepCount(simulation) : 0;
}

void FarseerCollider::Register()
{
    // A collider that already has its fixture is registered, so a repeated call neither lists it
    // nor subscribes its step handler a second time.
    if (m_Fixture)
        return;
    if (!rigidBody)
        rigidBody = get_gameObject()->GetComponentInParent<FarseerRigidbody>();
    if (!rigidBody)
    {
        // Named by path: a level holds many colliders, and the object alone is ambiguous in the log.
        QuarnEngine::Debug::LogError(
            System::String::Concat(System::String::FromUtf8("A collider has no rigid body on its object or above it: ").Get(),
                                   Ostrevan::ComponentPath::OfTransform(get_transform()).Get()),
            Ref<QuarnEngine::Object>(this));
        return;
    }
    WorldOwner()->AddCollider(Ref<FarseerCollider>(this));
    if (Ref<QuarnEngine::MonoBehaviour> simulation = Simulation())
        SimulationClock::AfterContacts(simulation) += StepHandler();
    if (m_Fixture)
        m_Fixture->set_CollidesWith(m_CollideWith);
}

void FarseerCollider::OnDisable()
{
    // An empty mask matches no category, so the fixture stops accepting new contacts even before
    // the world takes the collider out.
    if (m_Fixture && !m_Fixture->get_IsDisposed())
        m_Fixture->set_CollidesWith(0);
    // The cached statics are read directly here, not through WorldOwner() or Simulation(), so that
    // disabling does not look up an owner that was never used.
    if (s_WorldOwner)
        s_WorldOwner->RemoveCollider(Ref<FarseerCollider>(this));
    if (s_Simulation)
        SimulationClock::AfterContacts(s_Simulation) -= StepHandler();
}

// Binds the handler on first use and returns the same one afterwards, so Register and OnDisable
// add and remove the same delegate.
const Ref<System::Action<>>& FarseerCollider::StepHandler()
{
    if (!m_OnSimulationStep)
        m_OnSimulationStep = System::Action<>::Bind<&FarseerCollider::OnSimulationStep>(this);
    return m_OnSimulationStep;
}

void FarseerCollider::CreateFixture()
{
    if (!rigidBody || !rigidBody->get_body())
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("A collider cannot make its fixture without a rigid body."),
                                     Ref<QuarnEngine::Object>(this));
        return;
    }
    // Remembers the scale the shape is about to be built with; OnSimulationStep compares against
    // it to notice a change.
    m_CachedScale = get_transform()->get_lossyScale();
    Ref<GamePhysics::Shape> shape = UpdateShape(rigidBody, nullptr);
    if (!shape)
        return; // the shape logged why it cannot be built
    // The collider travels as the fixture's user data, which is how OfFixture and the contact
    // handlers get from a fixture back to its collider.
    m_Fixture = rigidBody->get_body()->CreateFixture(shape, Ref<System::Object>(this));
    if (!m_Fixture)
    {
        ReportUnbuildableShape();
        return;
    }
    // Without a material the fixture has neither friction nor bounce.
    m_Fixture->set_Friction(material ? material->get_friction() : 0.0f);
    m_Fixture->set_Restitution(material ? material->get_bounciness() : 0.0f);
    ApplyLayerFilter();
    SubscribeFixture(true);
    // The mass data is applied last, once the body carries the new fixture; DestroyFixture does
    // the same after a removal.
    rigidBody->ApplyMassData();
}

// Builds a 32-bit mask with one bit for each layer that the object's layer may touch. For an
// object on layer 8 that ignores only layer 3, the category is 1 << 8 = 256 and the mask is
// 0xFFFFFFF7, stored as -9. The sign carries no meaning; only the bits count. Needs an existing
// fixture.
void FarseerCollider::ApplyLayerFilter()
{
    const int32_t layer = get_gameObject()->get_layer();
    uint32_t mask = 0;
    for (int32_t i = 0; i < 32; ++i)
        if (!QuarnEngine::Physics2D::GetIgnoreLayerCollision(layer, i))
            mask |= 1u << i;
    m_CollideWith = static_cast<int32_t>(mask);
    m_Fixture->set_CollidesWith(m_CollideWith);
    m_Fixture->set_CollisionCategories(LayerToCategory(layer));
    // Trigger colliders get an ordinary fixture too: their overlaps come from contacts that
    // HandleCollision disables and the pre-solve handlers then examine, not from the engine's
    // sensor mode.
    m_Fixture->set_IsSensor(false);
}

// Adds or removes the whole set of handlers in one pass, so both directions stay symmetrical. It
// dereferences both the fixture and the rigid body, so it must run while both still exist.
void FarseerCollider::SubscribeFixture(bool subscribe)
{
    Fixture& fixture = *m_Fixture;
    FarseerRigidbody& body = *rigidBody;
    using Self = FarseerCollider;
    // Taking a handler out needs only an equal one: the ones made for the subscription serve again.
    if (!m_OnCollision)
    {
        m_OnCollision = CollisionEnterHandler::Bind<&Self::HandleCollision>(this);
        m_OnAfterCollision = CollisionResolvedHandler::Bind<&Self::HandleAfterCollision>(this);
        m_OnSeparation = SeparationHandler::Bind<&Self::HandleSeparation>(this);
    }
    // The relays are bound to one particular body and are made again only when the collider has
    // moved to another.
    if (m_RelayBody != &body)
    {
        m_RelayBody = &body;
        m_RelayCollisionEnter = CollisionEnterHandler::Bind<&FarseerRigidbody::RaiseCollisionEnter>(&body);
        m_RelayCollisionResolved = CollisionResolvedHandler::Bind<&FarseerRigidbody::RaiseCollisionResolved>(&body);
        m_RelayCollisionExit = SeparationHandler::Bind<&FarseerRigidbody::RaiseCollisionExit>(&body);
        m_RelayTriggerEnter = CollisionEnterHandler::Bind<&FarseerRigidbody::RaiseTriggerEnter>(&body);
        m_RelayTriggerExit = SeparationHandler::Bind<&FarseerRigidbody::RaiseTriggerExit>(&body);
    }
    auto change = [subscribe](auto& field, const auto& handler) {
        if (subscribe)
            field += handler;
        else
            field -= handler;
    };
    change(fixture.OnCollision, m_OnCollision);
    change(fixture.AfterCollision, m_OnAfterCollision);
    // After-collision runs for every touching contact at every step; while it would reach no handler the
    // world need not raise it.
    fixture.SetAfterCollisionIdleCheck(subscribe ? &Self::ResolvedReachesNobody : nullptr);
    change(fixture.OnSeparation, m_OnSeparation);
    // Only the removal is done here; the pre-solve handlers are added by HandleCollision when a
    // contact is first deferred.
    if (!subscribe)
        SubscribeTriggerSolving(false);
    // The relays keep overlaps tracked even when nothing listens on the rigid body.
    auto relay = [&](auto add, auto remove, const auto& handler) {
        if (subscribe)
            (this->*add)(handler);
        else
            (this->*remove)(handler);
    };
    relay(&Self::add_CollisionEnter, &Self::remove_CollisionEnter, m_RelayCollisionEnter);
    relay(&Self::add_CollisionResolved, &Self::remove_CollisionResolved, m_RelayCollisionResolved);
    relay(&Self::add_CollisionExit, &Self::remove_CollisionExit, m_RelayCollisionExit);
    relay(&Self::add_TriggerEnter, &Self::remove_TriggerEnter, m_RelayTriggerEnter);
    relay(&Self::add_TriggerExit, &Self::remove_TriggerExit, m_RelayTriggerExit);
}

void FarseerCollider::SubscribeTriggerSolving(bool subscribe)
{
    // Keeps the pair subscribed at most once, however many contacts are deferred; a second
    // subscription would process each pending entry twice.
    if (subscribe == m_TriggerSolvingSubscribed)
        return;
    m_TriggerSolvingSubscribed = subscribe;
    Fixture& fixture = *m_Fixture;
    auto process = System::Action<Ref<Contact>>::Bind<&FarseerCollider::ProcessPendingTriggers>(this);
    auto clear = System::Action<Ref<Contact>>::Bind<&FarseerCollider::ClearPendingTriggers>(this);
    if (subscribe)
    {
        // The order of the phases matters: a collider's entries must survive the first phase,
        // because the other side looks them up through HoldsPending, and are dropped in the
        // second.
        fixture.BeforeSolveFirst += process;
        fixture.BeforeSolveSecond += clear;
    }
    else
    {
        fixture.BeforeSolveFirst -= process;
        fixture.BeforeSolveSecond -= clear;
    }
}

// Decides what a new contact becomes. Two triggers ignore each other, and a filter can reject the
// contact. One trigger against one solid collider, or a filter verdict of kAsTrigger, queues it
// for the pre-solve phase. What remains is a solid collision. Setting enabled to false is what
// keeps the contact from producing a physical response.
void FarseerCollider::HandleCollision(Ref<Fixture> own, Ref<Fixture> other, Ref<Contact> contact, bool& enabled)
{
    FarseerCollider* otherCollider = ScriptRuntime::Cast<FarseerCollider>(other->get_UserData().Get()).Get();
    const bool otherIsTrigger = otherCollider != nullptr && otherCollider->isTrigger;
    if (isTrigger && otherIsTrigger)
    {
        enabled = false; // triggers never meet triggers
        return;
    }
    const int32_t verdict = AskFilter(own, other, contact);
    if (verdict == FarseerCollisionFilter::kIgnore)
    {
        enabled = false;
        return;
    }
    if (isTrigger != otherIsTrigger || verdict == FarseerCollisionFilter::kAsTrigger)
    {
        SubscribeTriggerSolving(true);
        pendingOthers->Add(other);
        pendingContacts->Add(contact);
        // True when the collider kinds are equal. Two triggers have already returned above, so
        // this marks two solid colliders whose contact was deferred by the filter alone.
        m_PendingFromFilter.push_back(isTrigger == otherIsTrigger);
        enabled = false;
        return;
    }
    // The flag is passed by reference, so a listener can still refuse the collision by clearing
    // it.
    if (CollisionEnter)
        CollisionEnter->Invoke(own, other, contact, enabled);
}

int32_t FarseerCollider::AskFilter(Ref<Fixture> own, Ref<Fixture> other, Ref<Contact> contact)
{
    if (!useCollisionFilter)
        return FarseerCollisionFilter::kPass;
    // The filter is looked up for each new contact, so adding, removing or disabling the component
    // takes effect at the next one. A disabled filter counts as none.
    Ref<FarseerCollisionFilter> filter = GetComponent<FarseerCollisionFilter>();
    if (!filter || !filter->get_enabled())
        return FarseerCollisionFilter::kPass;
    return filter->Filter(own, other, contact);
}

void FarseerCollider::HandleAfterCollision(Ref<Fixture> own, Ref<Fixture> other, Ref<Contact> contact,
                                           ContactImpulse impulse)
{
    if (CollisionResolved)
        CollisionResolved->Invoke(own, other, contact, impulse);
}

namespace
{
// The target of handlers when they are one delegate bound to the method Fn of a T, else null.
template <auto Fn, class T> T* SoleTargetOf(const System::Delegate& handlers)
{
    const ScriptRuntime::Method* method = ScriptRuntime::Detail::RegisteredMethodOf<Fn>();
    // The invocation count must be exactly one: with a second handler in the list, somebody else
    // could be listening and the target would not tell the whole story.
    if (method == nullptr || handlers.GetMethod() != method || handlers.GetInvocationCount() != 1 ||
        !ScriptRuntime::Is<T>(handlers.GetTarget()))
        return nullptr;
    return static_cast<T*>(handlers.GetTarget());
}
} // namespace

// Follows the chain from the fixture's handler to the collider's event and on to the rigid body's
// event, and returns true only if it ends without a listener. Any handler it does not recognise
// gives false, which keeps the callback running.
bool FarseerCollider::ResolvedReachesNobody(const System::Delegate& handlers, Fixture::IdleCheckInputs& inputs)
{
    FarseerCollider* collider = SoleTargetOf<&FarseerCollider::HandleAfterCollision, FarseerCollider>(handlers);
    if (collider == nullptr)
    {
        // Neither event has been read at this point, so the answer depends on the handler list
        // alone.
        inputs.FromHandlersAlone();
        return false;
    }
    // Each event is declared before it is read, so that a listener added later can make the
    // earlier answer out of date.
    inputs.Watch(*collider, collider->CollisionResolved);
    if (collider->CollisionResolved.IsNull())
        return true;
    FarseerRigidbody* body =
        SoleTargetOf<&FarseerRigidbody::RaiseCollisionResolved, FarseerRigidbody>(*collider->CollisionResolved.Get());
    if (body == nullptr)
        return false;
    inputs.Watch(*body, body->CollisionResolved);
    return body->CollisionResolved.IsNull();
}

void FarseerCollider::HandleSeparation(Ref<Fixture> own, Ref<Fixture> other)
{
    if (CollisionExit)
        CollisionExit->Invoke(own, other);
}

// Matches by identity, and needs the fixture and the contact at the same index: a pending entry
// for the same fixture through another contact does not count.
bool FarseerCollider::HoldsPending(const Fixture* other, const Contact* contact) const
{
    for (int32_t i = 0; i < pendingOthers->Count(); ++i)
        if ((*pendingOthers)[i].Get() == other && (*pendingContacts)[i].Get() == contact)
            return true;
    return false;
}

void FarseerCollider::ProcessPendingTriggers(Ref<Contact> current)
{
    // Handled only when both sides deferred the contact, which both have done once every first
    // callback ran (they all run before any second one).
    for (int32_t i = 0; i < pendingOthers->Count(); ++i)
    {
        // Take a trigger T touching a solid S through contact c. Both see unequal kinds, so T
        // holds (S, c) and S holds (T, c), and each confirms the other. If the filter of S ignored
        // the contact, S holds nothing and T skips its entry. An entry deferred by the filter
        // alone needs no such agreement.
        Ref<Fixture> other = (*pendingOthers)[i];
        FarseerCollider* otherCollider = ScriptRuntime::Cast<FarseerCollider>(other->get_UserData().Get()).Get();
        const bool fromFilter = static_cast<size_t>(i) < m_PendingFromFilter.size() && m_PendingFromFilter[static_cast<size_t>(i)];
        if (!fromFilter &&
            (otherCollider == nullptr || !otherCollider->HoldsPending(m_Fixture.Get(), (*pendingContacts)[i].Get())))
            continue;
        // A contact deferred when it began was handed over by that callback, which has ended; the pending
        // lists are emptied at the end of every pre-solve, so what they hold is the contact being solved
        // now, and its live form is the one the handlers can read.
        Ref<Contact> contact = (*pendingContacts)[i];
        if (contact->get_IsDisposed() && current && !current->get_IsDisposed())
            contact = current;
        EnterOrStayTrigger(other, contact);
    }
}

void FarseerCollider::ClearPendingTriggers(Ref<Contact>)
{
    pendingOthers->Clear();
    pendingContacts->Clear();
    m_PendingFromFilter.clear();
}

// Confirms a known overlap by renewing its stamp, or announces a new one. For example, an overlap
// confirmed at steps 40 and 41 carries stamp 41; if step 42 brings no confirmation,
// ProcessTriggerExits finds 41 against 42 and ends it.
void FarseerCollider::EnterOrStayTrigger(Ref<Fixture> other, Ref<Contact> contact)
{
    // Overlaps are tracked only while TriggerEnter has a handler, which the relay to the rigid
    // body normally provides.
    if (!TriggerEnter)
        return;
    const int32_t step = CurrentStep();
    const int32_t index = activeOthers->IndexOf(other);
    if (index >= 0)
    {
        m_ActiveStamps[static_cast<size_t>(index)] = step;
        return;
    }
    bool accept = true;
    if (Ref<GamePhysics::Body> body = rigidBody->get_body())
    {
        const bool wasAllowed = body->get_SleepingAllowed();
        body->set_SleepingAllowed(false); // a sleeping trigger body would stop confirming its overlaps
        // Each collider of the body without an overlap gives the setting back after the next step.
        if (rigidBody->sleepingAllowed)
        {
            // If the flag was on, it has just changed for the whole body, so the body's colliders
            // join the pass; otherwise this collider alone needs to.
            if (wasAllowed)
                WorldOwner()->JoinTriggerPassOf(*rigidBody);
            else
                WorldOwner()->JoinTriggerPass(*this);
        }
    }
    // A listener may clear accept. The overlap is then not recorded, so it gets no TriggerExit
    // from the pass, and TriggerEnter is raised again at the next confirmation.
    TriggerEnter->Invoke(m_Fixture, other, contact, accept);
    if (accept)
    {
        activeOthers->Add(other);
        m_ActiveStamps.push_back(step);
        WorldOwner()->JoinTriggerPass(*this);
    }
}

bool FarseerCollider::NeedsTriggerPass()
{
    // A non-empty exit list keeps the pass alive for one more step, since the next
    // ProcessTriggerExits is what empties it.
    if (activeOthers->Count() > 0 || exitedFixtures->Count() > 0)
        return true;
    GamePhysics::Body* body = rigidBody ? rigidBody->m_Body.Get() : nullptr;
    return body != nullptr && body->get_SleepingAllowed() != rigidBody->sleepingAllowed;
}

void FarseerCollider::ProcessTriggerExits()
{
    exitedFixtures->Clear();
    // The step count is fetched only if there is a stamp to compare it with.
    const int32_t step = activeOthers->Count() > 0 ? CurrentStep() : 0;
    for (int32_t i = 0; i < activeOthers->Count(); ++i)
    {
        Ref<Fixture> other = (*activeOthers)[i];
        // A disposed fixture can no longer confirm anything, so its overlap ends at once, without
        // asking for its body.
        if (!other->get_IsDisposed())
        {
            // Box2D reports static bodies as never awake: only a moving body that fell asleep keeps an
            // unconfirmed overlap.
            Ref<GamePhysics::Body> otherBody = other->get_Body();
            const bool asleep = otherBody->get_BodyType() != GamePhysics::BodyTypes::kStatic && !otherBody->get_Awake();
            if (m_ActiveStamps[static_cast<size_t>(i)] == step || asleep)
                continue;
        }
        // The overlap is still in activeOthers while the exit is raised; it is taken out only
        // after the loop.
        if (TriggerExit)
            TriggerExit->Invoke(m_Fixture, other);
        exitedFixtures->Add(other);
    }
    // Removal is a separate pass because taking entries out inside the loop above would shift the
    // later ones and skip some. The stamp goes at the same index as its fixture.
    for (int32_t i = 0; i < exitedFixtures->Count(); ++i)
    {
        const int32_t index = activeOthers->IndexOf((*exitedFixtures)[i]);
        activeOthers->RemoveAt(index);
        m_ActiveStamps.erase(m_ActiveStamps.begin() + index);
    }
    // The body returns to its configured sleeping setting only when this collider holds no
    // overlap, and is written to only if the value differs.
    if (rigidBody && activeOthers->Count() == 0)
        if (Ref<GamePhysics::Body> body = rigidBody->get_body())
            if (body->get_SleepingAllowed() != rigidBody->sleepingAllowed)
                body->set_SleepingAllowed(rigidBody->sleepingAllowed);
}

void FarseerCollider::OnSimulationStep()
{
    Ref<QuarnEngine::Transform> transform = get_transform();
    // The change flag is reset after each step whether or not this collider tracks its scale.
    if (transform->get_hasChanged())
        transform->set_hasChanged(false);
    if (!trackScale || !m_Fixture)
        return;
    const QuarnEngine::Vector3 scale = transform->get_lossyScale();
    if (scale == m_CachedScale)
        return;
    // Stored before the rebuild, so a scale that gives an unbuildable shape is reported once and
    // not again at every step while it stays the same.
    m_CachedScale = scale;
    RefreshShape();
}

void FarseerCollider::RefreshShape()
{
    if (!m_Fixture)
        return;
    // Passing the current shape makes UpdateShape rewrite it instead of making a new one. The
    // result is checked before the fixture is told to refresh from it.
    Ref<GamePhysics::Shape> shape = UpdateShape(rigidBody, m_Fixture->get_Shape());
    if (!shape->CheckBuildable("FarseerCollider.RefreshShape"))
    {
        ReportUnbuildableShape(); // the fixture keeps the shape it had
        return;
    }
    m_Fixture->RefreshShape();
}

void FarseerCollider::ReportUnbuildableShape()
{
    QuarnEngine::Debug::LogError(
        System::String::Concat(System::String::FromUtf8("A collider's shape cannot be built: ").Get(),
                               Ostrevan::ComponentPath::OfTransform(get_transform()).Get()),
        Ref<QuarnEngine::Object>(this));
}

// Ends the overlaps still held and then takes the fixture apart. The exits must come first: they
// pass m_Fixture as an argument, and they reach the rigid body through relays that
// SubscribeFixture(false) removes.
void FarseerCollider::DestroyFixture()
{
    for (int32_t i = 0; i < activeOthers->Count(); ++i)
        if (TriggerExit)
            TriggerExit->Invoke(m_Fixture, (*activeOthers)[i]);
    activeOthers->Clear();
    m_ActiveStamps.clear();
    pendingOthers->Clear();
    pendingContacts->Clear();
    if (!m_Fixture)
        return;
    // Handlers are removed while the fixture is still alive, then it is disposed, and the
    // reference is cleared last; with no fixture left, Register can run again.
    SubscribeFixture(false);
    m_Fixture->Dispose();
    m_Fixture = nullptr;
    // The body may already be gone when the world is torn down, and then there is no mass to
    // update.
    if (rigidBody && rigidBody->get_body())
        rigidBody->ApplyMassData();
}

// Reading or writing the categories without a fixture raises a null reference exception, as do
// TestPoint and RayCast; GetBounds returns empty bounds instead.
int32_t FarseerCollider::get_collisionCategories()
{
    if (!m_Fixture)
        ScriptRuntime::ThrowNullReference();
    return m_Fixture->get_CollisionCategories();
}

void FarseerCollider::set_collisionCategories(int32_t value)
{
    if (!m_Fixture)
        ScriptRuntime::ThrowNullReference();
    m_Fixture->set_CollisionCategories(value);
}

QuarnEngine::Bounds FarseerCollider::GetBounds()
{
    QuarnEngine::Bounds bounds{};
    if (!m_Fixture)
        return bounds;
    Vector2 lower{};
    Vector2 upper{};
    m_Fixture->GetAABB(ScriptRuntime::Out<Vector2>(lower), ScriptRuntime::Out<Vector2>(upper));
    // Converts corners to centre and half-size: a lower corner (1,2) and an upper corner (5,4)
    // give centre (3,3) and extents (2,1).
    bounds.m_Center = QuarnEngine::Vector3{(lower.x + upper.x) * 0.5f, (lower.y + upper.y) * 0.5f, 0.0f};
    bounds.m_Extents = QuarnEngine::Vector3{(upper.x - lower.x) * 0.5f, (upper.y - lower.y) * 0.5f, 0.0f};
    return bounds;
}

bool FarseerCollider::TestPoint(Vector2 worldPoint)
{
    if (!m_Fixture)
        ScriptRuntime::ThrowNullReference();
    return m_Fixture->TestPoint(worldPoint);
}

bool FarseerCollider::RayCast(ScriptRuntime::Out<Vector2> point, ScriptRuntime::Out<Vector2> normal, Vector2 start,
                              Vector2 end)
{
    if (!m_Fixture)
        ScriptRuntime::ThrowNullReference();
    Vector2 hitNormal{};
    float fraction = 0.0f;
    if (!m_Fixture->RayCast(start, end, ScriptRuntime::Out<Vector2>(hitNormal), ScriptRuntime::Out<float>(fraction)))
    {
        // Both outputs are written on a miss too, so the caller does not read stale values.
        point = Vector2{};
        normal = Vector2{};
        return false;
    }
    // The fraction runs along the segment from start to end: from (0,0) to (10,0), a fraction of
    // 0.25 puts the hit at (2.5,0).
    point = Vector2{start.x + (end.x - start.x) * fraction, start.y + (end.y - start.y) * fraction};
    normal = hitNormal;
    return true;
}

// Goes through world space, so the scale, rotation and position of the collider's own object are
// applied before the point is expressed relative to the body, which may sit on a parent object.
Vector2 FarseerCollider::BodyFramePoint(const Ref<FarseerRigidbody>& body, Vector2 localPoint)
{
    const QuarnEngine::Vector3 world = get_transform()->TransformPoint(QuarnEngine::Vector3{localPoint.x, localPoint.y, 0.0f});
    if (!body)
        return Vector2{world.x, world.y};
    return body->WorldToBodyFrame(world);
}
} // namespace Brenvik
