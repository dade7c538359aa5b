/*
 * Turns the events of single 2D contacts into one record per pair of colliders, and the records
 * into enter, stay and exit messages. The event handlers find a contact's record and entry through
 * a side table of links keyed by the contact, while an index keyed by the ordered pair finds the
 * record itself; list, index and links have to change together whenever a record moves or goes.
 * ProcessContacts walks the records, in jobs if it may, and only gathers messages and work lists
 * there. It then compacts and removes records on the calling thread and sends the messages last,
 * from copies, so that callbacks do not depend on the live records.
 */
#include "Modules/Physics2D/PhysicsContacts2D.h"

#include "Modules/Physics2D/PhysicsContact2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Jobs/Jobs.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace PhysicsContacts2DCpp
{
// Every bit of the key reaches the low bits the table indexes with (the finaliser of MurmurHash3):
// instance IDs are even and contacts' addresses share their low bits.
uint32_t Mix(uint64_t key)
{
    // The shifts with xor and the multiplications by odd numbers can each be undone, so two
    // different keys can only meet in the final cut to 32 bits.
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ull;
    key ^= key >> 33;
    return static_cast<uint32_t>(key);
}

// Set while the callbacks run: components may not be destroyed immediately from them.
constexpr int32_t kDisallowImmediateDestroy = 1;
// Copy does not test whether a single record fits a block, so the size of a record with
// kMaxEntries entries, rounded up, must stay within this.
constexpr size_t kCopyBlockSize = 64 * 1024;
constexpr size_t kCopyAlignment = 16;

Collider2D* ColliderOf(const b2Fixture& fixture)
{
    // The user data must be a Collider2D pointer or zero. The const_cast is there because Box2D's
    // GetUserData is not a const method; nothing is written through it.
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
}

Rigidbody2D* RigidbodyOf(const b2Fixture& fixture)
{
    // A zero in the body's user data gives null, which the record keeps; the code that reads the
    // record's rigid bodies tests for it.
    return reinterpret_cast<Rigidbody2D*>(const_cast<b2Fixture&>(fixture).GetBody()->GetUserData().pointer);
}

Vector2f ToVector(const b2Vec2& v)
{
    return Vector2f(v.x, v.y);
}

b2Vec2 VelocityAt(const b2Body& body, const b2Vec2& point)
{
    // Linear velocity plus the turning part, which grows with the distance from the centre of
    // mass: at 2 radians per second, a point 1 to the right of the centre gains (0, 2).
    return body.GetLinearVelocity() + b2Cross(body.GetAngularVelocity(), point - body.GetWorldCenter());
}

// Box2D wakes both bodies of a contact just before it reports the contact's beginning; a body that was
// made asleep goes back to sleep when that happens in its first step (the scene's step keeps its mark
// only while it sleeps, and for that step). A contact a time-of-impact solve of that step finds is
// handled alike, though that solve may still wake the body as it moves the contact's bodies on.
void KeepMarkedBodyAsleep(b2Body& body)
{
    const Rigidbody2D* rigidbody = reinterpret_cast<Rigidbody2D*>(body.GetUserData().pointer);
    if (rigidbody != nullptr && rigidbody->HasStartAsleepMark() && body.IsAwake())
        body.SetAwake(false);
}

// Box2D's normal points from its fixture A to its fixture B; the entry's from collider B to A.
void SetNormal(ContactEntry2D& entry, const ContactPairRecord2D& record, const b2Vec2& normal, int32_t pointCount)
{
    // Unswapped, a Box2D normal of (0, 1) is stored as (0, -1). Swapped, the collider order is
    // already the reverse of the fixture order, so the normal is kept as it is.
    entry.normal = ToVector(record.swapped ? normal : -normal);
    entry.pointCount = std::min(pointCount, 2);
}

// The world manifold's normal alone, as b2WorldManifold::Initialize finds it: a face's normal needs no
// points (every polygon pair), so the points are worked out only for a pair of circles.
b2Vec2 WorldNormalOf(b2Contact& contact)
{
    const b2Manifold& manifold = *contact.GetManifold();
    if (manifold.type == b2Manifold::e_faceA)
        return b2Mul(contact.GetFixtureA()->GetBody()->GetTransform().q, manifold.localNormal);
    // This normal points out of fixture B's face, so it is turned round to run from A to B like
    // the other cases.
    if (manifold.type == b2Manifold::e_faceB)
        return -b2Mul(contact.GetFixtureB()->GetBody()->GetTransform().q, manifold.localNormal);
    b2WorldManifold world;
    contact.GetWorldManifold(&world);
    return world.normal;
}

// A rigid body on its collider's own game object hears the collider's message already.
Rigidbody2D* KeptRigidbody(Rigidbody2D* rigidbody, const Collider2D* collider)
{
    if (rigidbody == nullptr || collider == nullptr || rigidbody->GetGameObjectPtr() == collider->GetGameObjectPtr())
        return nullptr;
    return rigidbody;
}

bool Qualifies(const Rigidbody2D* rigidbody)
{
    // Used for stay messages: a missing rigid body counts like a sleeping one.
    return rigidbody != nullptr && !rigidbody->IsSleeping();
}

uint32_t SupportedMessagesOf(const Component* component)
{
    // A missing component, or one without a game object, adds no bits, so the caller can combine
    // the four masks without tests of its own.
    return component != nullptr && component->GetGameObjectPtr() != nullptr
               ? component->GetGameObject().GetSupportedMessages()
               : 0u;
}

// Whether a game object the record's message goes to has a component that handles it: none when no
// class handles the message at all (the message handler's first test of every send); else a collision
// message, one of the early messages, needs its bit in one of the game objects' masks (a message
// without a bit goes out).
bool AnyReceiver(const MessageIdentifier& message, const ContactPairRecord2D& record)
{
    if (!GetMessageHandler().HasAnyMessageCallback(message.messageID))
        return false;
    // The mask has one bit for each ID from 0 to 31, so message 5 tests 0x20. A shift by 32 or
    // more would be undefined, which is why larger IDs leave here.
    if (message.messageID >= 32)
        return true;
    const uint32_t mask = SupportedMessagesOf(record.colliderA) | SupportedMessagesOf(record.rigidbodyA) |
                          SupportedMessagesOf(record.colliderB) | SupportedMessagesOf(record.rigidbodyB);
    return (mask & (1u << static_cast<uint32_t>(message.messageID))) != 0;
}

const MessageIdentifier& MessageFor(ContactState2D state, bool trigger)
{
    // EnterExit gives the enter message here; ProcessRange adds the exit message for it
    // separately.
    switch (state)
    {
    case ContactState2D::Enter:
    case ContactState2D::EnterExit:
        return trigger ? kOnTriggerEnter2D : kOnCollisionEnter2D;
    case ContactState2D::Exit:
        return trigger ? kOnTriggerExit2D : kOnCollisionExit2D;
    case ContactState2D::Stay:
        break;
    }
    return trigger ? kOnTriggerStay2D : kOnCollisionStay2D;
}

void SendTo(Object* receiver, const MessageIdentifier& message, MessageData& data)
{
    // The cast is unchecked, so the receiver must be a Component or null. Null, as for a rigid
    // body that KeptRigidbody dropped, gets no message.
    if (Component* component = static_cast<Component*>(receiver))
        component->SendMessageAny(message, data);
}
} // namespace PhysicsContacts2DCpp

// --- records ---

size_t ContactPairRecord2D::SizeWithEntries(int32_t count)
{
    // The entries are the record's tail, so its size is the header plus the entries in use. A
    // count of 0, as in the exit copy of a pair that entered and left at once, gives the header
    // alone.
    return offsetof(ContactPairRecord2D, entries) + static_cast<size_t>(std::max(count, 0)) * sizeof(ContactEntry2D);
}

int32_t ContactPairRecord2D::GetContactCount() const
{
    // Counts points, not entries: entries with 2 and 1 points give 3.
    int32_t count = 0;
    for (int32_t i = 0; i < entryCount; ++i)
        count += entries[i].pointCount;
    return count;
}

uint32_t PhysicsContacts2D::PairKeyHash::operator()(const PairKey& key) const
{
    // The order of the pair matters: IDs 2 and 4 give 0x0000000200000004, IDs 4 and 2 give
    // 0x0000000400000002, so callers put the lower ID first. The casts to uint32_t keep a negative
    // ID from spreading its sign over the other half. The IDs are read through the pointers, so
    // both colliders must still exist whenever their key is looked up or erased.
    const uint64_t ids = (static_cast<uint64_t>(static_cast<uint32_t>(key.a->GetInstanceID())) << 32) |
                         static_cast<uint32_t>(key.b->GetInstanceID());
    return PhysicsContacts2DCpp::Mix(ids);
}

uint32_t PhysicsContacts2D::ContactHash::operator()(const void* contactKey) const
{
    return PhysicsContacts2DCpp::Mix(reinterpret_cast<uintptr_t>(contactKey));
}

PhysicsContacts2D::CopyArena::~CopyArena()
{
    for (uint8_t* block : m_Blocks)
        FreeWithLabel(block, m_Label);
}

ContactPairRecord2D* PhysicsContacts2D::CopyArena::Copy(const ContactPairRecord2D& record, int32_t entryCount)
{
    using namespace PhysicsContacts2DCpp;
    // Rounded up to a multiple of 16 so that the next copy starts aligned too: 100 bytes take 112.
    const size_t size = (ContactPairRecord2D::SizeWithEntries(entryCount) + kCopyAlignment - 1) & ~(kCopyAlignment - 1);
    // A copy does not span two blocks. When the rest of the block is too small it stays unused,
    // and the next block is taken, one kept from an earlier pass if there is one.
    if (m_Block < m_Blocks.size() && m_Used + size > kCopyBlockSize)
    {
        ++m_Block;
        m_Used = 0;
    }
    // Growing m_Blocks moves only the pointers to the blocks, so copies handed out earlier stay
    // where they are.
    if (m_Block == m_Blocks.size())
        m_Blocks.push_back(
            static_cast<uint8_t*>(AllocateWithLabel(kCopyBlockSize, m_Label, kCopyAlignment, __FILE__, __LINE__)));
    auto* copy = reinterpret_cast<ContactPairRecord2D*>(m_Blocks[m_Block] + m_Used);
    m_Used += size;
    // The count must not exceed the entries the record holds. It may be smaller, so the copy's own
    // entryCount is set afterwards to match what was really copied.
    std::memcpy(static_cast<void*>(copy), &record, ContactPairRecord2D::SizeWithEntries(entryCount));
    copy->entryCount = entryCount;
    return copy;
}

void PhysicsContacts2D::CopyArena::Reset()
{
    // The blocks stay allocated and are written over by the next copies, so every copy made before
    // this call is invalid from here on.
    m_Block = 0;
    m_Used = 0;
}

void PhysicsContacts2D::RangeWork::Clear()
{
    // The collision messages point into the copies, so the lists and the arena have to be emptied
    // together, and only once those messages have been sent.
    triggers.clear();
    collisions.clear();
    compact.clear();
    remove.clear();
    copies.Reset();
}

namespace PhysicsContacts2DCpp
{
MemoryPool MakeRecordPool(MemLabelId label, size_t capacityClass)
{
    // Pool items have one fixed size, the header plus all the entries of the class, so a record
    // that outgrows its class has to move to another pool.
    const size_t size = ContactPairRecord2D::SizeWithEntries(ContactPairRecord2D::kCapacities[capacityClass]);
    return MemoryPool(label, "PhysicsContacts2D records", static_cast<uint32_t>(size),
                      static_cast<uint32_t>(PhysicsContacts2D::kRecordsPerBlock * size));
}
} // namespace PhysicsContacts2DCpp

PhysicsContacts2D::PhysicsContacts2D(PhysicsScene2D& scene, MemLabelId label)
    : m_Scene(scene), m_Label(label), m_PairIndices(label),
      m_Records(label), m_RecordPools{PhysicsContacts2DCpp::MakeRecordPool(label, 0),
                                      PhysicsContacts2DCpp::MakeRecordPool(label, 1),
                                      PhysicsContacts2DCpp::MakeRecordPool(label, 2)},
      m_Links(label)
{
    // The constructor lists the pools by hand, so their number is checked here. The largest class
    // must hold kMaxEntries, because that is the only limit BeginContact tests before it appends
    // an entry.
    static_assert(ContactPairRecord2D::kCapacityCount == 3, "one pool per capacity");
    static_assert(ContactPairRecord2D::kCapacities[ContactPairRecord2D::kCapacityCount - 1] ==
                  ContactPairRecord2D::kMaxEntries);
}

PhysicsContacts2D::~PhysicsContacts2D()
{
    // A job may still be using the work lists, so it has to finish before they are deleted.
    if (m_Fence.HasJob())
        SyncFence(m_Fence);
    for (RangeWork*& work : m_Work)
    {
        if (work != nullptr)
            QUARN_DELETE(work, m_Label);
        work = nullptr;
    }
    // The records' blocks go with the pool.
}

const ContactPairRecord2D* PhysicsContacts2D::FindRecord(const Collider2D& a, const Collider2D& b) const
{
    // Lower ID first, as BeginContact orders the pair, so the two colliders may be passed either
    // way round. A pair without a record gives null.
    const PairKey key = a.GetInstanceID() < b.GetInstanceID() ? PairKey{&a, &b} : PairKey{&b, &a};
    const int32_t* index = m_PairIndices.find_value(key);
    return index != nullptr ? m_Records[static_cast<size_t>(*index)] : nullptr;
}

bool PhysicsContacts2D::IsDisabledByPair(const void* contactKey) const
{
    // A contact without a link counts as not disabled.
    const ContactLink* link = m_Links.find_value(contactKey);
    return link != nullptr && link->disabledByPair;
}

ContactPairRecord2D* PhysicsContacts2D::NewRecord(Collider2D& colliderA, Collider2D& colliderB,
                                                  PhysicsContact2D& contact, bool swapped, bool trigger)
{
    using namespace PhysicsContacts2DCpp;
    auto* record = static_cast<ContactPairRecord2D*>(m_RecordPools[0].Allocate());
    // Only the header is cleared; AppendEntry clears each entry as it comes into use.
    std::memset(static_cast<void*>(record), 0, offsetof(ContactPairRecord2D, entries));
    record->capacityClass = 0;
    // Sorts the fixtures into collider order, so that each rigid body lands on the side of its own
    // collider.
    b2Fixture& fixtureA = swapped ? *contact.GetFixtureB() : *contact.GetFixtureA();
    b2Fixture& fixtureB = swapped ? *contact.GetFixtureA() : *contact.GetFixtureB();
    record->colliderA = &colliderA;
    record->colliderB = &colliderB;
    record->rigidbodyA = RigidbodyOf(fixtureA);
    record->rigidbodyB = RigidbodyOf(fixtureB);
    record->trigger = trigger;
    record->swapped = swapped;
    record->enabled = contact.IsEnabled();
    record->carriedOver = false;
    record->entryCount = 0;
    record->state = ContactState2D::Enter;
    // The contact that made the record is counted here already, so BeginContact does not add it
    // again.
    record->liveCount = 1;
    // The size before the push is the new record's position in the list, 0 for the first.
    // FindRecord goes straight from this number to the list, so the two must agree at all times.
    m_PairIndices.insert(PairKey{&colliderA, &colliderB}, static_cast<int32_t>(m_Records.size()));
    m_Records.push_back(record);
    return record;
}

void PhysicsContacts2D::RemoveRecord(ContactPairRecord2D& record)
{
    const PairKey key{record.colliderA, record.colliderB};
    const int32_t* found = m_PairIndices.find_value(key);
    if (found == nullptr)
        return;
    // Read out before the erase, which ends the life of the value that found points to.
    const size_t index = static_cast<size_t>(*found);
    m_PairIndices.erase(key);
    // The last record fills the gap, so no other one shifts: of five records, removing the one at
    // 1 brings the one at 4 there, and its index entry changes from 4 to 1. If the record is
    // itself the last, its key is gone already and there is nothing to correct.
    ContactPairRecord2D* last = m_Records.back();
    m_Records.pop_back();
    if (last != &record)
    {
        m_Records[index] = last;
        *m_PairIndices.find_value(PairKey{last->colliderA, last->colliderB}) = static_cast<int32_t>(index);
    }
    // Records leave with live contacts only when their collider goes first; those contacts then
    // report nothing more.
    Relink(record, nullptr);
    // Comes after Relink, which still reads the record's entries, and goes to the pool of the
    // record's present class, which need not be the one it started in.
    m_RecordPools[record.capacityClass].Deallocate(&record);
}

void PhysicsContacts2D::Relink(const ContactPairRecord2D& record, ContactPairRecord2D* moved)
{
    // A solid pair's live contacts are its entries; a trigger pair's are found in the side table.
    int32_t found = 0;
    // With moved null the link stays in the table but names no record and no entry, so later
    // events of its contact change nothing in the records.
    const auto follow = [&](ContactLink& link)
    {
        link.record = moved;
        if (moved == nullptr)
            link.entryIndex = -1;
    };
    for (int32_t i = 0; i < record.entryCount; ++i)
    {
        if (record.entries[i].contact == nullptr)
            continue;
        if (ContactLink* link = m_Links.find_value(record.entries[i].contact);
            link != nullptr && link->record == &record)
        {
            follow(*link);
            ++found;
        }
    }
    // The entries have accounted for every live contact, so the walk over the whole side table is
    // spared. A record with no live contacts, the usual case at removal, stops here with 0 found.
    if (found >= record.liveCount)
        return;
    for (auto& [contact, link] : m_Links)
        if (link.record == &record)
            follow(link);
}

ContactPairRecord2D& PhysicsContacts2D::WithRoomForEntry(ContactPairRecord2D& record)
{
    const int32_t capacityClass = record.capacityClass;
    // A record already in the largest class comes back as it is, even when full; the caller has to
    // compare its count with kMaxEntries.
    if (record.entryCount < ContactPairRecord2D::kCapacities[capacityClass] ||
        static_cast<size_t>(capacityClass) + 1 >= ContactPairRecord2D::kCapacityCount)
        return record;
    auto* moved = static_cast<ContactPairRecord2D*>(m_RecordPools[capacityClass + 1].Allocate());
    std::memcpy(static_cast<void*>(moved), &record, ContactPairRecord2D::SizeWithEntries(record.entryCount));
    moved->capacityClass = capacityClass + 1;
    int32_t* index = m_PairIndices.find_value(PairKey{record.colliderA, record.colliderB});
    // The record keeps its place in the list, so its index entry stays right and only the pointer
    // changes.
    m_Records[static_cast<size_t>(*index)] = moved;
    Relink(record, moved);
    // The old record is given back last, because Relink reads its entries and recognises the links
    // by its address. Any other pointer to it is dead after this, so none may be kept across a
    // contact's beginning.
    m_RecordPools[capacityClass].Deallocate(&record);
    return *moved;
}

void PhysicsContacts2D::AppendEntry(ContactPairRecord2D& record, PhysicsContact2D& contact, ContactLink& link)
{
    // The caller must have made room with WithRoomForEntry and tested the limit; nothing is
    // checked here.
    const int32_t index = record.entryCount++;
    ContactEntry2D& entry = record.entries[index];
    std::memset(static_cast<void*>(&entry), 0, sizeof(entry));
    entry.enabled = contact.IsEnabled();
    entry.contact = contact.GetKey();
    entry.shapeA = record.swapped ? contact.GetFixtureB() : contact.GetFixtureA();
    entry.shapeB = record.swapped ? contact.GetFixtureA() : contact.GetFixtureB();
    entry.childIndexA = record.swapped ? contact.GetChildIndexB() : contact.GetChildIndexA();
    entry.childIndexB = record.swapped ? contact.GetChildIndexA() : contact.GetChildIndexB();
    entry.stepStamp = 0;
    link.entryIndex = index;
}

void PhysicsContacts2D::RemoveEntry(ContactPairRecord2D& record, int32_t index)
{
    const int32_t last = --record.entryCount;
    if (index == last)
        return;
    // The last entry fills the gap, so the order of the entries is not kept: of four, removing 1
    // brings entry 3 there. Its link must learn the new index, or PostSolve would add impulses to
    // the wrong entry. An entry whose contact has ended has no link to correct.
    record.entries[index] = record.entries[last];
    if (const void* moved = record.entries[index].contact)
        if (ContactLink* link = m_Links.find_value(moved))
            link->entryIndex = index;
}

void PhysicsContacts2D::CompactEntries(ContactPairRecord2D& record)
{
    for (int32_t i = 0; i < record.entryCount;)
    {
        // The index stays put after a removal, because the entry that came into its place may
        // belong to an ended contact too.
        if (record.entries[i].contact == nullptr)
            RemoveEntry(record, i);
        else
            ++i;
    }
}

// --- Box2D's events ---

void PhysicsContacts2D::BeginContact(PhysicsContact2D& contact)
{
    using namespace PhysicsContacts2DCpp;
    KeepMarkedBodyAsleep(*contact.GetFixtureA()->GetBody());
    KeepMarkedBodyAsleep(*contact.GetFixtureB()->GetBody());
    Collider2D* first = ColliderOf(*contact.GetFixtureA());
    Collider2D* second = ColliderOf(*contact.GetFixtureB());
    // Such a contact gets no link, so its later events find nothing and are ignored.
    if (first == nullptr || second == nullptr)
        return;
    // The lower instance ID becomes collider A whichever way round Box2D reports the pair, so all
    // contacts between two colliders meet in one record: IDs 10 and 4 give 4 as A.
    const bool swapped = second->GetInstanceID() < first->GetInstanceID();
    Collider2D& colliderA = swapped ? *second : *first;
    Collider2D& colliderB = swapped ? *first : *second;
    const bool trigger = contact.GetFixtureA()->IsSensor() || contact.GetFixtureB()->IsSensor();
    ContactLink& link = m_Links[contact.GetKey()];
    // Starts without a record. An entry index of -1 means that the contact has no entry, as for
    // triggers, and -2 that it is ignored because its pair is full.
    link = ContactLink{nullptr, -1, false};

    const int32_t* index = m_PairIndices.find_value(PairKey{&colliderA, &colliderB});
    if (index == nullptr)
    {
        ContactPairRecord2D* record = NewRecord(colliderA, colliderB, contact, swapped, trigger);
        link.record = record;
        if (!trigger)
            AppendEntry(*record, contact, link);
        return;
    }
    ContactPairRecord2D& found = *m_Records[static_cast<size_t>(*index)];
    // The record may have moved to a larger pool, so found must not be used after this line. The
    // link is still good: moving a record changes values in the side table but adds or removes
    // none.
    ContactPairRecord2D& record = trigger ? found : WithRoomForEntry(found);
    if (trigger)
    {
        record.trigger = true;
        ++record.liveCount;
    }
    else
    {
        if (record.entryCount >= ContactPairRecord2D::kMaxEntries)
        {
            // Ignored from here on, at its end too.
            link.entryIndex = -2;
            return;
        }
        record.trigger = false;
        // Raised only past the limit test, because EndContact does not lower the count for an
        // ignored contact.
        ++record.liveCount;
        AppendEntry(record, contact, link);
    }
    link.record = &record;
    // The pair was touching before its contacts were made anew, so it sends no second enter. The
    // new contact takes over the pair's enabled flag instead of setting it, and the link remembers
    // a disabled pair so that PreSolve can disable the contact again at each update.
    if (record.carriedOver)
    {
        contact.SetEnabled(record.enabled);
        link.disabledByPair = !record.enabled;
        return;
    }
    record.enabled = contact.IsEnabled();
    // A pair that parted and touches again before the next pass takes back its pending exit:
    // EnterExit becomes Enter again and Exit becomes Stay, so no exit or second enter is sent.
    if (record.state == ContactState2D::EnterExit)
        record.state = ContactState2D::Enter;
    else if (record.state == ContactState2D::Exit)
        record.state = ContactState2D::Stay;
}

void PhysicsContacts2D::EndContact(PhysicsContact2D& contact)
{
    auto found = m_Links.find(contact.GetKey());
    if (found == m_Links.end())
        return;
    // Copied, because the erase destroys the link in the table.
    const ContactLink link = found->second;
    m_Links.erase(found);
    contact.SetEnabled(true);
    // An ignored contact was never counted, and one whose record is gone has nothing left to
    // change.
    if (link.entryIndex == -2 || link.record == nullptr)
        return;
    ContactPairRecord2D& record = *link.record;
    --record.liveCount;
    if (!record.trigger && link.entryIndex >= 0 && link.entryIndex < record.entryCount)
    {
        // In the enter states the entry is only marked by clearing its contact. entryCount is then
        // larger than liveCount, which is how ProcessRange picks the record for compaction after
        // the enter message has its copy.
        if (record.state == ContactState2D::Enter || record.state == ContactState2D::EnterExit)
            record.entries[link.entryIndex].contact = nullptr; // its points stay for the enter callback
        else
            RemoveEntry(record, link.entryIndex);
    }
    // Only the loss of the last contact changes the state: a pair that goes from 2 contacts to 1
    // is still touching. A carried-over pair is left alone, because new contacts may follow;
    // ProcessRange decides about it.
    if (record.liveCount <= 0 && !record.carriedOver)
    {
        if (record.state == ContactState2D::Enter)
            record.state = ContactState2D::EnterExit;
        else if (record.state == ContactState2D::Stay)
            record.state = ContactState2D::Exit;
    }
}

void PhysicsContacts2D::RefreshPoints(ContactEntry2D& entry, const ContactPairRecord2D& record,
                                      const b2WorldManifold& manifold, int32_t pointCount, PointRefresh refresh)
{
    using namespace PhysicsContacts2DCpp;
    SetNormal(entry, record, manifold.normal, pointCount);
    const int32_t count = entry.pointCount;
    for (int32_t i = 0; i < count; ++i)
    {
        entry.points[i] = ToVector(manifold.points[i]);
        entry.separations[i] = manifold.separations[i];
    }
    // Later updates in the same step refresh the normal, points and separations only. The
    // velocities thus stay those from before the solver ran, and the impulses that PostSolve has
    // added so far are not lost.
    if (refresh != PointRefresh::FirstOfStep)
        return;
    const b2Body& bodyA = *entry.shapeA->GetBody();
    const b2Body& bodyB = *entry.shapeB->GetBody();
    for (int32_t i = 0; i < count; ++i)
    {
        // The velocity of B as seen from A: with A at rest and B falling at (0, -3), the entry
        // gets (0, -3).
        entry.relativeVelocities[i] =
            ToVector(VelocityAt(bodyB, manifold.points[i]) - VelocityAt(bodyA, manifold.points[i]));
        entry.normalImpulses[i] = 0.0f;
        entry.tangentImpulses[i] = 0.0f;
    }
}

void PhysicsContacts2D::PreSolve(PhysicsContact2D& contact)
{
    PreSolveContact(contact);
}

void PhysicsContacts2D::PreSolve(WorldContact2D& contact)
{
    // WorldContact2D is final, so this instance of the template can call the contact's methods
    // without virtual dispatch.
    PreSolveContact(contact);
}

template <class Contact> void PhysicsContacts2D::PreSolveContact(Contact& contact)
{
    ContactLink* link = m_Links.find_value(contact.GetKey());
    if (link == nullptr || link->entryIndex == -2 || link->record == nullptr)
        return;
    // Box2D enables every contact again at each update.
    if (link->disabledByPair)
        contact.SetEnabled(false);
    ContactPairRecord2D& record = *link->record;
    // Read back after the line above, so it holds what is really in force. BeginContact hands this
    // flag to the new contacts of a carried-over pair.
    record.enabled = contact.IsEnabled();
    if (link->entryIndex < 0 || link->entryIndex >= record.entryCount)
        return;
    ContactEntry2D& entry = record.entries[link->entryIndex];
    // Tells the first update of a step from later ones: at step count 7 an entry stamped 6 also
    // gets velocities and cleared impulses, while one stamped 7 gets new points alone.
    const int32_t stamp = static_cast<int32_t>(m_StepCount);
    b2WorldManifold manifold;
    contact.GetWorldManifold(manifold);
    RefreshPoints(entry, record, manifold, contact.GetPointCount(),
                  entry.stepStamp != stamp ? PointRefresh::FirstOfStep : PointRefresh::Points);
    entry.stepStamp = stamp;
}

void PhysicsContacts2D::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    // A link's entry index always names a used entry of its record: removals update or clear it.
    ContactLink* link = m_Links.find_value(contact);
    if (link == nullptr || link->record == nullptr || link->entryIndex < 0)
        return;
    ContactPairRecord2D& record = *link->record;
    ContactEntry2D& entry = record.entries[link->entryIndex];
    // Box2D has moved the bodies since PreSolve, so the normal is worked out again; the stored
    // points stay as they were.
    PhysicsContacts2DCpp::SetNormal(entry, record, PhysicsContacts2DCpp::WorldNormalOf(*contact),
                                    contact->GetManifold()->pointCount);
    const int32_t count = std::min(entry.pointCount, std::min(impulse->count, 2));
    for (int32_t i = 0; i < count; ++i)
    {
        // Added rather than set, because a time-of-impact solve can report the same contact again
        // in one step: 2 and then 0.5 make 2.5. The step's first PreSolve sets the sums back to
        // zero.
        entry.normalImpulses[i] += impulse->normalImpulses[i];
        entry.tangentImpulses[i] += impulse->tangentImpulses[i];
    }
}

// --- removal and carrying over ---

void PhysicsContacts2D::RemoveContacts(const Collider2D& collider)
{
    // These pairs end without an exit message. Links of contacts that are still alive lose their
    // record, so the end events that follow change nothing.
    for (size_t i = 0; i < m_Records.size();)
    {
        ContactPairRecord2D& record = *m_Records[i];
        if (record.colliderA == &collider || record.colliderB == &collider)
            RemoveRecord(record); // the last record comes to i
        else
            ++i;
    }
}

void PhysicsContacts2D::CarryOverContacts(const Collider2D& collider)
{
    for (ContactPairRecord2D* record : m_Records)
    {
        if (record->colliderA != &collider && record->colliderB != &collider)
            continue;
        // While this mark is set, EndContact does not turn the loss of the last contact into an
        // exit, and BeginContact does not start the pair afresh. Contacts can therefore be
        // destroyed and made again unnoticed by the receivers. The next pass that reaches the
        // record clears the mark.
        record->carriedOver = true;
        record->state = ContactState2D::Stay;
    }
}

// --- processing ---

void PhysicsContacts2D::AddMessage(RangeWork& work, const MessageIdentifier& message, const ContactPairRecord2D& record,
                                   ContactPairRecord2D* copy) const
{
    using namespace PhysicsContacts2DCpp;
    // The receivers are noted now, because the record may be removed before the message is sent. A
    // null copy marks a trigger message, which passes on just the other collider.
    const Message entry{&message,
                        record.colliderA,
                        record.colliderB,
                        KeptRigidbody(record.rigidbodyA, record.colliderA),
                        KeptRigidbody(record.rigidbodyB, record.colliderB),
                        copy};
    (copy == nullptr ? work.triggers : work.collisions).push_back(entry);
}

void PhysicsContacts2D::ProcessRange(const BlockRange& range, const Collider2D* collider, bool sendCallbacks,
                                     RangeWork& work)
{
    using namespace PhysicsContacts2DCpp;
    // This may run in a job beside other ranges, so it writes only to its own records and its own
    // work. Whatever changes the list, the index or the links is put on a list for ProcessContacts
    // to do later.
    for (size_t i = range.m_StartIndex, end = range.m_StartIndex + range.m_RangeSize; i < end; ++i)
    {
        ContactPairRecord2D& record = *m_Records[i];
        if (collider != nullptr && record.colliderA != collider && record.colliderB != collider)
            continue;
        if (record.carriedOver)
        {
            record.carriedOver = false;
            // No new contact came for the carried-over pair, so its exit is due now; otherwise it
            // goes on as Stay.
            if (record.liveCount <= 0)
                record.state = ContactState2D::Exit;
        }
        // Kept apart because the switch below changes the record's state. The copy is taken before
        // that, so a receiver of an enter message sees Enter and not the Stay of the next pass.
        const ContactState2D state = record.state;
        ContactPairRecord2D* enterCopy = nullptr;
        // A message nobody would hear is not made (a collision message would need a copy of the record).
        const MessageIdentifier& message = MessageFor(state, record.trigger);
        // Enter and exit go out even when both bodies sleep; a stay message needs at least one
        // that is awake.
        if (sendCallbacks && AnyReceiver(message, record) &&
            (state != ContactState2D::Stay || Qualifies(record.rigidbodyA) || Qualifies(record.rigidbodyB)))
            AddMessage(work, message, record,
                       record.trigger ? nullptr : (enterCopy = work.copies.Copy(record, record.entryCount)));
        // Some entries belong to ended contacts. They have to stay until the copy above is made,
        // since the enter message reports their points.
        if (!record.trigger && record.entryCount != record.liveCount)
            work.compact.push_back(&record);
        switch (state)
        {
        case ContactState2D::EnterExit:
            if (sendCallbacks)
            {
                if (record.trigger)
                {
                    if (AnyReceiver(kOnTriggerExit2D, record))
                        AddMessage(work, kOnTriggerExit2D, record, nullptr);
                }
                else
                {
                    // The copy was taken in state EnterExit, but its receivers are to see a plain
                    // enter; the exit follows as a message of its own, later in the same list.
                    if (enterCopy != nullptr)
                        enterCopy->state = ContactState2D::Enter;
                    if (AnyReceiver(kOnCollisionExit2D, record))
                    {
                        // The exit message carries no entries, since nothing touches any more; its
                        // live count is cleared to match.
                        ContactPairRecord2D* exitCopy = work.copies.Copy(record, 0);
                        exitCopy->state = ContactState2D::Exit;
                        exitCopy->liveCount = 0;
                        AddMessage(work, kOnCollisionExit2D, record, exitCopy);
                    }
                }
            }
            work.remove.push_back(&record);
            break;
        case ContactState2D::Exit:
            // The exit message itself was already added above, by the path shared with enter and
            // stay.
            work.remove.push_back(&record);
            break;
        case ContactState2D::Enter:
            record.state = ContactState2D::Stay;
            break;
        case ContactState2D::Stay:
            break;
        }
    }
}

void PhysicsContacts2D::RunRangeJob(void* userData, uint32_t range)
{
    // Each range number has its own block of records and its own work lists, so the jobs need no
    // lock between them.
    const Pass& pass = *static_cast<const Pass*>(userData);
    pass.contacts->ProcessRange(pass.ranges[range], pass.collider, pass.sendCallbacks, *pass.work[range]);
}

void PhysicsContacts2D::ProcessContacts(Collider2D* collider, bool sendCallbacks)
{
    if (m_Records.empty())
        return;
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    // Only an outermost pass over all records is split into jobs. A pass for one collider, or one
    // begun by a callback, runs on the calling thread as a single range.
    const bool parallel =
        collider == nullptr && m_PassDepth == 0 && settings != nullptr && settings->GetJobOptions().useMultithreading;
    BlockRange ranges[kMaxBlockRanges];
    size_t rangeCount = 1;
    if (parallel)
        rangeCount = SplitIntoBlockRangesForWorkers(ranges, m_Records.size(), kRecordsPerJob);
    else
        ranges[0] = BlockRange{0, m_Records.size(), 1};

    // A pass started by a callback of this one keeps its own lists: the outer one is still sending.
    RangeWork* nested = nullptr;
    RangeWork* work[kMaxBlockRanges] = {};
    if (m_PassDepth == 0)
    {
        // The lists of each range are made once and used again by later passes; they hold the
        // previous pass's messages until this Clear.
        for (size_t r = 0; r < rangeCount; ++r)
        {
            if (m_Work[r] == nullptr)
                m_Work[r] = QUARN_NEW_ARGS(RangeWork, m_Label, m_Label);
            work[r] = m_Work[r];
            work[r]->Clear();
            const size_t reserve = ranges[r].m_RangeSize;
            work[r]->compact.reserve(reserve);
            work[r]->remove.reserve(reserve);
            if (sendCallbacks)
            {
                // A record gives at most two messages, enter and exit for a pair that came and
                // went between passes, so twice the range is enough: 100 records reserve 200.
                work[r]->triggers.reserve(reserve * 2);
                work[r]->collisions.reserve(reserve * 2);
            }
        }
    }
    else
    {
        nested = QUARN_NEW_ARGS(RangeWork, kMemTempAlloc, kMemTempAlloc);
        work[0] = nested;
    }
    // Raised before any callback can run, so a ProcessContacts called from one takes lists of its
    // own instead of clearing those being sent.
    ++m_PassDepth;

    if (parallel && rangeCount > 1)
    {
        // The pass lives on this frame: the fence is waited for before it returns.
        const Pass pass{this, work, ranges, nullptr, sendCallbacks};
        // The pass carries a null collider because only a pass over all records comes here.
        ScheduleJobForEach(m_Fence, &RunRangeJob, const_cast<Pass*>(&pass), static_cast<uint32_t>(rangeCount));
        SyncFence(m_Fence);
    }
    else
    {
        for (size_t r = 0; r < rangeCount; ++r)
            ProcessRange(ranges[r], collider, sendCallbacks, *work[r]);
    }

    // Compaction and removal in range order, then the callbacks, range by range.
    for (size_t r = 0; r < rangeCount; ++r)
    {
        // All ranges are finished, so the shared tables may change now. Compaction has to come
        // before removal: a pair that entered and left stands in both lists, and after its removal
        // the pointer would lead to freed memory.
        for (ContactPairRecord2D* record : work[r]->compact)
            CompactEntries(*record);
        for (ContactPairRecord2D* record : work[r]->remove)
            RemoveRecord(*record);
    }
    if (sendCallbacks)
    {
        // The flags found here are put back afterwards, not cleared, so a nested pass does not
        // lift the ban while the outer one is still sending.
        const int32_t flags = GetDisallowedCallFlags();
        SetDisallowedCallFlags(flags | PhysicsContacts2DCpp::kDisallowImmediateDestroy);
        // By now the tables agree with each other again, and the messages point to colliders and
        // copies instead of records, so a callback may start another pass.
        for (size_t r = 0; r < rangeCount; ++r)
            SendAll(*work[r]);
        SetDisallowedCallFlags(flags);
    }
    --m_PassDepth;
    if (nested != nullptr)
        QUARN_DELETE(nested, kMemTempAlloc);
}

void PhysicsContacts2D::SendAll(const RangeWork& work) const
{
    // Triggers go before collisions within a range, not over the whole pass: with two ranges, the
    // collisions of the first are sent before the triggers of the second.
    for (const Message& message : work.triggers)
        Send(message);
    for (const Message& message : work.collisions)
        Send(message);
}

void PhysicsContacts2D::Send(const Message& message) const
{
    using namespace PhysicsContacts2DCpp;
    const MessageIdentifier& identifier = *message.message;
    MessageData data;
    if (message.copy == nullptr)
    {
        // Each side is told of the other's collider: A and its rigid body receive B, then B and
        // its rigid body receive A.
        data.SetData(static_cast<Object*>(message.colliderB), identifier.parameterType);
        SendTo(message.colliderA, identifier, data);
        SendTo(message.rigidbodyA, identifier, data);
        data.SetData(static_cast<Object*>(message.colliderA), identifier.parameterType);
        SendTo(message.colliderB, identifier, data);
        SendTo(message.rigidbodyB, identifier, data);
        return;
    }
    ContactPairRecord2D* copy = message.copy;
    data.SetData(copy, identifier.parameterType);
    // Both sides share one copy, and this field tells the receiver which side it is on. It changes
    // between the two halves, so its value holds only during the send.
    copy->receivingCollider = copy->colliderA;
    SendTo(message.colliderA, identifier, data);
    SendTo(message.rigidbodyA, identifier, data);
    copy->receivingCollider = copy->colliderB;
    SendTo(message.colliderB, identifier, data);
    SendTo(message.rigidbodyB, identifier, data);
}
