#pragma once
// PhysicsContacts2D: the contact reports of one physics scene. During a step the world's listener
// hands it every contact that begins, ends, is solved and was solved; it keeps one record per pair of
// touching colliders (ContactPairRecord2D) and after the step turns the records into the six callbacks.
// Contacts are read through PhysicsContact2D: Box2D's own, and the scene's pairs of two non-dynamic
// bodies. Fixtures without a collider (made straight on a body) are not reported. Main thread; with
// "useMultithreading" a full processing pass runs its records in ranges on job workers, each range into
// lists of its own, and the main thread then removes records and sends, range by range.
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Collider2D;
class MessageIdentifier;
class PhysicsContact2D;
class PhysicsScene2D;
class Rigidbody2D;
class WorldContact2D;
class b2Contact;
class b2Fixture;
struct b2ContactImpulse;
struct b2Manifold;
struct b2WorldManifold;

enum class ContactState2D : int32_t
{
    Enter = 1,
    Exit = 2,
    EnterExit = 3,
    Stay = 4,
};

// One Box2D contact of a pair, as collider A (the one with the lower instance ID) sees it.
struct ContactEntry2D
{
    const void* contact; // the contact's key; null once ended while the entry waits for its enter callback
    b2Fixture* shapeA;   // collider A's fixture
    b2Fixture* shapeB;
    int32_t childIndexA;
    int32_t childIndexB;
    int32_t stepStamp;  // the step counter when the points were last refreshed
    int32_t pointCount; // 0, 1 or 2
    Vector2f normal;    // from collider B towards collider A
    Vector2f points[2];
    Vector2f relativeVelocities[2]; // rigid body B's velocity minus rigid body A's, at each point
    float separations[2];
    float normalImpulses[2]; // summed over the step's solves
    float tangentImpulses[2];
    bool enabled; // the contact's enabled state when it began
};

// One pair of touching colliders, with up to 32 of the pair's Box2D contacts and their points. A record's
// block holds room for 2, 8 or 32 entries and moves to a larger one as the pair gains contacts, so that the
// many pairs of one contact each stay close together in memory. Collision messages carry a copy of it that
// holds only the used entries (they come last), with the receiving collider set before each send.
struct ContactPairRecord2D
{
    static constexpr int32_t kMaxEntries = 32;
    // The entry counts a record's block can hold, smallest first.
    static constexpr int32_t kCapacities[] = {2, 8, kMaxEntries};
    static constexpr size_t kCapacityCount = sizeof(kCapacities) / sizeof(kCapacities[0]);

    int32_t entryCount;
    ContactState2D state;
    int32_t liveCount;     // Box2D contacts of the pair that began and did not end
    Collider2D* colliderA; // the lower instance ID; with colliderB the record's key
    Collider2D* colliderB;
    Rigidbody2D* rigidbodyA; // the rigid body of each collider's shapes when the record was made
    Rigidbody2D* rigidbodyB;
    Collider2D* receivingCollider;
    bool enabled;
    bool trigger;                        // a shape of the pair's latest contact is a sensor
    bool carriedOver;                    // the shapes are being built again: no exit, no enter
    bool swapped;                        // collider A owns the Box2D contact's second fixture
    int32_t capacityClass;               // the record's block holds kCapacities[capacityClass] entries
    ContactEntry2D entries[kMaxEntries]; // only the block's capacity is there

    // Bytes of a record whose first count entries are used.
    static size_t SizeWithEntries(int32_t count);
    // The sum of the entries' point counts.
    int32_t GetContactCount() const;
};

class PhysicsContacts2D
{
public:
    // Records come from blocks of this many.
    static constexpr uint32_t kRecordsPerBlock = 255;
    // A parallel pass gives each job at least this many records.
    static constexpr size_t kRecordsPerJob = 100;

    PhysicsContacts2D(PhysicsScene2D& scene, MemLabelId label);
    virtual ~PhysicsContacts2D();
    PhysicsContacts2D(const PhysicsContacts2D&) = delete;
    PhysicsContacts2D& operator=(const PhysicsContacts2D&) = delete;

    void IncrementStepCount() { ++m_StepCount; }
    uint32_t GetStepCount() const { return m_StepCount; }

    // Box2D's four events, from the scene's listener inside the step; the first three also from the
    // scene's non-dynamic pairs after it (never a post-solve: they get no impulses). A contact that begins
    // does not wake a body with the start-asleep mark (Rigidbody2D.h).
    void BeginContact(PhysicsContact2D& contact);
    void EndContact(PhysicsContact2D& contact);
    void PreSolve(PhysicsContact2D& contact);
    void PreSolve(WorldContact2D& contact); // the same, with the contact's reads resolved at compile time
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse);

    // With null: every record (after each step); with a collider: its records alone. Callbacks only
    // when sendCallbacks; the records move on either way. The callbacks are "OnCollisionEnter2D", "Stay2D",
    // "Exit2D" and "OnTriggerEnter2D", "Stay2D", "Exit2D", sent to the colliders' game objects and to their
    // rigid bodies' game objects. A collision message is made (with its copy of the record) only when one
    // of those game objects' supported-messages masks says a component handles it.
    void ProcessContacts(Collider2D* collider, bool sendCallbacks);
    // The collider's records go without callbacks. The records of a collider whose shapes go are dropped
    // here or reported by ProcessContacts; CarryOverContacts keeps a pair's callbacks continuous while its
    // shapes are built again.
    void RemoveContacts(const Collider2D& collider);
    // The collider's records are carried over (state Stay) while its shapes are built again.
    void CarryOverContacts(const Collider2D& collider);

    size_t GetRecordCount() const { return m_Records.size(); }
    const ContactPairRecord2D& GetRecord(size_t index) const { return *m_Records[index]; }
    // Null when the pair has none; the order of the two does not matter.
    const ContactPairRecord2D* FindRecord(const Collider2D& a, const Collider2D& b) const;
    // Contacts the side table holds. A Box2D 2.4.1 contact carries no user data: the table, keyed by the
    // contact's key, holds its entry index, its record and the disabled-by-its-pair bit, made at
    // BeginContact and erased at EndContact (a world destroyed with its contacts sends no EndContact: the
    // table goes with this object).
    size_t GetContactLinkCount() const { return m_Links.size(); }
    // Whether the pair keeps the contact (by its key) disabled at every pre-solve.
    bool IsDisabledByPair(const void* contactKey) const;
    PhysicsScene2D& GetScene() const { return m_Scene; }

private:
    struct PairKey
    {
        const Collider2D* a;
        const Collider2D* b;
        friend bool operator==(const PairKey& x, const PairKey& y) { return x.a == y.a && x.b == y.b; }
    };
    struct PairKeyHash
    {
        uint32_t operator()(const PairKey& key) const;
    };
    // Box2D's contacts come from fixed-size blocks, so their addresses share their low bits: the hash
    // mixes the high ones in.
    struct ContactHash
    {
        uint32_t operator()(const void* contactKey) const;
    };
    struct ContactLink
    {
        ContactPairRecord2D* record;
        int32_t entryIndex; // -1 none, -2 not recorded: the pair already had 32 entries
        bool disabledByPair;
    };
    // A callback to send: the copy is null for a trigger message.
    struct Message
    {
        const MessageIdentifier* message;
        Collider2D* colliderA;
        Collider2D* colliderB;
        Rigidbody2D* rigidbodyA; // null when on collider A's own game object
        Rigidbody2D* rigidbodyB;
        ContactPairRecord2D* copy;
    };
    // Record copies for one pass's collision messages, in blocks kept from pass to pass.
    class CopyArena
    {
    public:
        explicit CopyArena(MemLabelId label) : m_Blocks(label), m_Label(label) {}
        ~CopyArena();
        CopyArena(const CopyArena&) = delete;
        CopyArena& operator=(const CopyArena&) = delete;
        ContactPairRecord2D* Copy(const ContactPairRecord2D& record, int32_t entryCount);
        void Reset();

    private:
        dynamic_array<uint8_t*> m_Blocks;
        size_t m_Block = 0;
        size_t m_Used = 0;
        MemLabelId m_Label;
    };
    // What one range of a pass produces; the main thread applies it afterwards.
    struct RangeWork
    {
        explicit RangeWork(MemLabelId label)
            : triggers(label), collisions(label), compact(label), remove(label), copies(label)
        {
        }
        void Clear();
        dynamic_array<Message> triggers;
        dynamic_array<Message> collisions;
        dynamic_array<ContactPairRecord2D*> compact;
        dynamic_array<ContactPairRecord2D*> remove;
        CopyArena copies;
    };
    struct Pass
    {
        PhysicsContacts2D* contacts;
        RangeWork* const* work; // one per range
        const BlockRange* ranges;
        const Collider2D* collider;
        bool sendCallbacks;
    };

    static void RunRangeJob(void* userData, uint32_t range);
    // Steps 1 to 4 of the processing for the records of one range (those of the collider, when
    // given), into its lists.
    void ProcessRange(const BlockRange& range, const Collider2D* collider, bool sendCallbacks, RangeWork& work);
    void AddMessage(RangeWork& work, const MessageIdentifier& message, const ContactPairRecord2D& record,
                    ContactPairRecord2D* copy) const;
    void Send(const Message& message) const;
    void SendAll(const RangeWork& work) const;

    ContactPairRecord2D* NewRecord(Collider2D& colliderA, Collider2D& colliderB, PhysicsContact2D& contact,
                                   bool swapped, bool trigger);
    // Key, slot and block go; the last record takes the slot. Live contacts of the record forget it.
    void RemoveRecord(ContactPairRecord2D& record);
    // The record itself, or its move into a larger block when its entries are all used (its links follow).
    ContactPairRecord2D& WithRoomForEntry(ContactPairRecord2D& record);
    // The links of the record's live contacts name the moved record, or none (then no entry either).
    void Relink(const ContactPairRecord2D& record, ContactPairRecord2D* moved);
    void AppendEntry(ContactPairRecord2D& record, PhysicsContact2D& contact, ContactLink& link);
    // The last entry moves into the hole; its contact's link follows.
    void RemoveEntry(ContactPairRecord2D& record, int32_t index);
    // Entries whose contact ended go.
    void CompactEntries(ContactPairRecord2D& record);
    template <class Contact> void PreSolveContact(Contact& contact);
    enum class PointRefresh
    {
        FirstOfStep, // points, normal, separations, relative velocities; the impulses start again
        Points,      // points, normal and separations (a later pre-solve of the step: time of impact)
    };
    void RefreshPoints(ContactEntry2D& entry, const ContactPairRecord2D& record, const b2WorldManifold& manifold,
                       int32_t pointCount, PointRefresh refresh);

    PhysicsScene2D& m_Scene;
    MemLabelId m_Label;
    core::hash_map<PairKey, int32_t, PairKeyHash> m_PairIndices;
    dynamic_array<ContactPairRecord2D*> m_Records;
    MemoryPool m_RecordPools[ContactPairRecord2D::kCapacityCount]; // one per capacity
    core::hash_map<const void*, ContactLink, ContactHash> m_Links;
    uint32_t m_StepCount = 0;

    // The outermost pass's work, kept for its capacity; a pass started from a callback it sends (a
    // handler disabling a collider) gets work of its own.
    RangeWork* m_Work[kMaxBlockRanges] = {};
    JobFence m_Fence;
    int32_t m_PassDepth = 0;
};
