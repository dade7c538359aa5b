// The physics manager's settings: defaults, the rules of stored values, the stored form and its older
// forms, the layer collision matrix, and the collider messages queue.
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace PhysicsTests
{
namespace
{
// Data of version 3 keeps a bool where the contacts generation is now: the int's first byte, then
// the padding the alignment after it skips.
void StoreContactsGenerationAsPCMFlag(TypeTree& tree)
{
    // Acts only on a tree in which a field has already been renamed to m_EnablePCM; other trees
    // pass through unchanged, so a caller may run it for every case.
    TypeTreeData& data = tree.GetData();
    for (TypeTreeNode& node : data.m_Nodes)
    {
        if (node.m_Level == 1 && std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), "m_EnablePCM") == 0)
        {
            // Only the description changes, not the data. A stored int of 1 is the bytes 01 00 00
            // 00 on a little-endian machine: the bool reads 01, and the alignment skips the three
            // zeros, so the next field still starts in the right place.
            node.m_TypeStrOffset = TypeTree_InternString(data, "bool");
            node.m_ByteSize = 1;
        }
    }
}

// Stored and read back through the streamed form.
void RoundTrip(PhysicsManager& source, PhysicsManager& read)
{
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    // Consuming exactly what was written shows that the reading and writing sides go through the
    // same fields with the same sizes.
    EXPECT_EQ(ReadObject(read, bytes), bytes.size());
}
} // namespace

TEST_F(PhysicsTest, ManagerHoldsTheDefaultsWhenReset)
{
    PhysicsManager& manager = MakeReset<PhysicsManager>();
    EXPECT_EQ(manager.GetGravity(), Vector3f(0.0f, -9.81f, 0.0f));
    EXPECT_FALSE(manager.GetDefaultMaterial().IsSet());
    EXPECT_FLOAT_EQ(manager.GetBounceThreshold(), 2.0f);
    EXPECT_FLOAT_EQ(manager.GetSleepThreshold(), 0.005f);
    EXPECT_FLOAT_EQ(manager.GetDefaultContactOffset(), 0.01f);
    EXPECT_EQ(manager.GetDefaultSolverIterations(), 6);
    EXPECT_EQ(manager.GetDefaultSolverVelocityIterations(), 1);
    EXPECT_TRUE(manager.GetQueriesHitTriggers());
    EXPECT_EQ(manager.GetContactsGeneration(), 1);
    EXPECT_TRUE(manager.GetAutoSimulation());
    EXPECT_FALSE(manager.GetAutoSyncTransforms());
    EXPECT_EQ(manager.GetWorldBounds(), AABB(Vector3f(0, 0, 0), Vector3f(250, 250, 250)));
    EXPECT_EQ(manager.GetWorldSubdivisions(), 8);
    EXPECT_TRUE(manager.GetEnableUnifiedHeightmaps());
    EXPECT_FLOAT_EQ(manager.GetDefaultMaxAngularSpeed(), 50.0f);
    EXPECT_TRUE(manager.IsInterpolationEnabled());
    // One row per layer, one bit per other layer. All bits set means that every pair of layers
    // collides.
    ASSERT_EQ(manager.GetLayerCollisionMatrix().size(), 32u);
    for (uint32_t row : manager.GetLayerCollisionMatrix())
        EXPECT_EQ(row, 0xFFFFFFFFu);
}

// With the kit present, iteration counts are limited to 1..255 on the way in. Without it the
// stored numbers are dropped and the reader keeps its defaults.
TEST_F(PhysicsTest, StoredSolverIterationsAreClampedWhenTheKitExistsAndIgnoredWithout)
{
    struct Case
    {
        int32_t stored;
        bool kit;
        int32_t expected;
    };
    // 0 and -5 rise to 1, 300 falls to 255, and 12 is kept. The case without the kit stands last
    // because StopKit is not undone inside the loop; a case placed after it would also run without
    // the kit.
    const Case cases[] = {{0, true, 1}, {300, true, 255}, {-5, true, 1}, {12, true, 12}, {300, false, 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored << (c.kit ? " with the kit" : " without the kit"));
        PhysicsManager& source = MakeReset<PhysicsManager>();
        source.SetStoredSolverIterations(c.stored, c.stored);
        source.SetStoredSleepThreshold(0.25f);
        PhysicsManager& read = MakeReset<PhysicsManager>();
        // The kit is stopped after both managers have been made and filled, so only the round trip
        // itself runs without it.
        if (!c.kit)
            StopKit();
        RoundTrip(source, read);
        EXPECT_EQ(read.GetDefaultSolverIterations(), c.expected);
        // Both counts are stored with the same number, but their defaults differ (6 and 1), so the
        // case without the kit needs its own expected value here.
        EXPECT_EQ(read.GetDefaultSolverVelocityIterations(), c.kit ? c.expected : 1);
        EXPECT_FLOAT_EQ(read.GetSleepThreshold(), c.kit ? 0.25f : 0.005f);
    }
}

TEST_F(PhysicsTest, StoredContactOffsetOfZeroLogsAndKeepsThePreviousValue)
{
    PhysicsManager& source = MakeReset<PhysicsManager>();
    source.SetStoredContactOffset(0.0f);
    PhysicsManager& read = MakeReset<PhysicsManager>();
    // 0.05 is neither the stored 0 nor the default 0.01, so finding it afterwards proves that the
    // previous value was kept and not reset.
    read.SetDefaultContactOffset(0.05f);
    RoundTrip(source, read);
    EXPECT_FLOAT_EQ(read.GetDefaultContactOffset(), 0.05f);
    // This has to be an ASSERT: the lines below read entry 0, which exists only if something was
    // logged.
    ASSERT_EQ(CountEntries("The default contact offset must be greater than zero"), 1) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(m_Log.GetEntries()[0].type, LogType::Error);
    EXPECT_STREQ(m_Log.GetEntries()[0].file.c_str(), kPhysicsManagerSourceFile);
}

// The settings whose defaults are checked in ManagerHoldsTheDefaultsWhenReset get other values
// here, so a field that is skipped on writing or reading shows up as a default.
TEST_F(PhysicsTest, ManagerReadsBackWhatItWroteWhenRoundTripped)
{
    PhysicsManager& source = MakeReset<PhysicsManager>();
    source.SetGravity(Vector3f(1, 2, 3));
    source.SetBounceThreshold(4.0f);
    source.SetStoredSolverIterations(9, 3);
    source.SetQueriesHitTriggers(false);
    source.SetContactsGeneration(0);
    // 0xFFFFFFDF has all bits set but bit 5, so layer 3 ignores layer 5.
    source.GetLayerCollisionMatrixForEditing()[3] = 0xFFFFFFDFu;
    source.SetAutoSyncTransforms(true);
    source.SetBroadphaseType(1);
    source.SetWorldBounds(AABB(Vector3f(1, 0, 0), Vector3f(10, 20, 30)));
    source.SetWorldSubdivisions(3);
    source.SetFrictionType(2);
    source.SetDefaultMaxAngularSpeed(12.0f);
    // The streamed reader takes the fields in order from the bytes alone, while the converting
    // reader finds them through the type tree. Both must give the same object.
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "converting reader" : "streamed reader");
        PhysicsManager& read = MakeReset<PhysicsManager>();
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        if (safe)
        {
            TypeTree tree(kMemTempAlloc);
            GenerateObjectTree(source, tree);
            EXPECT_EQ(SafeReadObject(read, tree, bytes), bytes.size());
        }
        else
        {
            EXPECT_EQ(ReadObject(read, bytes), bytes.size());
        }
        EXPECT_EQ(read.GetGravity(), Vector3f(1, 2, 3));
        EXPECT_FLOAT_EQ(read.GetBounceThreshold(), 4.0f);
        EXPECT_EQ(read.GetDefaultSolverIterations(), 9);
        EXPECT_EQ(read.GetDefaultSolverVelocityIterations(), 3);
        EXPECT_FALSE(read.GetQueriesHitTriggers());
        EXPECT_EQ(read.GetContactsGeneration(), 0);
        EXPECT_EQ(read.GetLayerCollisionMatrix()[3], 0xFFFFFFDFu);
        EXPECT_TRUE(read.GetAutoSyncTransforms());
        EXPECT_EQ(read.GetBroadphaseType(), 1);
        EXPECT_EQ(read.GetWorldBounds(), AABB(Vector3f(1, 0, 0), Vector3f(10, 20, 30)));
        EXPECT_EQ(read.GetWorldSubdivisions(), 3);
        EXPECT_EQ(read.GetFrictionType(), 2);
        EXPECT_FLOAT_EQ(read.GetDefaultMaxAngularSpeed(), 12.0f);
    }
}

// Every case writes the same source in its current form, then alters only the type tree to imitate
// older data: the version on the root node and the names of some fields. The bytes are never
// touched.
TEST_F(PhysicsTest, ManagerReadsOlderFormsWhenFieldsAreMissingRenamedOrVersioned)
{
    struct Case
    {
        const char* name;
        // Written to the root node of the tree, where the reader looks to decide which older rules
        // apply.
        int16_t storedVersion;
        std::vector<std::pair<const char*, const char*>> renames; // field, stored name
        // Runs on the reader before the read, for a case that needs a starting value of its own.
        std::function<void(PhysicsManager& read)> prepare;
        std::function<void(const PhysicsManager& read)> check;
    };
    const auto none = [](PhysicsManager&) {};
    // Renaming a field to m_Absent makes it missing for the reader. The angular speed has three
    // tellable outcomes: 33 is the stored value, 50 is the reader's untouched default, and 7 is
    // the value given to data of version 10. A missing synchronisation flag turns the setting on
    // at version 7, but leaves the reader's false alone at version 8.
    const Case cases[] = {
        {"version 3 with the PCM flag on", 3, {{"m_ContactsGeneration", "m_EnablePCM"}}, none,
         [](const PhysicsManager& r) { EXPECT_EQ(r.GetContactsGeneration(), 1); }},
        {"version 3 without the PCM flag", 3, {{"m_ContactsGeneration", "m_Absent"}}, none,
         [](const PhysicsManager& r) { EXPECT_EQ(r.GetContactsGeneration(), 0); }},
        {"version 10 holds no angular speed", 10, {}, none,
         [](const PhysicsManager& r) { EXPECT_FLOAT_EQ(r.GetDefaultMaxAngularSpeed(), 7.0f); }},
        {"version 12 spells the angular speed its old way", 12,
         {{"m_DefaultMaxAngularSpeed", "m_DefaultMaxAngluarSpeed"}}, none,
         [](const PhysicsManager& r) { EXPECT_FLOAT_EQ(r.GetDefaultMaxAngularSpeed(), 33.0f); }},
        {"version 12 ignores the new spelling", 12, {}, none,
         [](const PhysicsManager& r) { EXPECT_FLOAT_EQ(r.GetDefaultMaxAngularSpeed(), 50.0f); }},
        {"version 13 reads the new spelling", 13, {}, none,
         [](const PhysicsManager& r) { EXPECT_FLOAT_EQ(r.GetDefaultMaxAngularSpeed(), 33.0f); }},
        {"version 7 without the synchronisation flag", 7, {{"m_AutoSyncTransforms", "m_Absent"}}, none,
         [](const PhysicsManager& r) { EXPECT_TRUE(r.GetAutoSyncTransforms()); }},
        {"version 8 without the synchronisation flag keeps it", 8, {{"m_AutoSyncTransforms", "m_Absent"}}, none,
         [](const PhysicsManager& r) { EXPECT_FALSE(r.GetAutoSyncTransforms()); }},
        {"version 1 query flag", 1, {{"m_QueriesHitTriggers", "m_RaycastsHitTriggers"}}, none,
         [](const PhysicsManager& r) { EXPECT_FALSE(r.GetQueriesHitTriggers()); }},
        {"old threshold and iteration names", 13,
         {{"m_BounceThreshold", "m_BounceTreshold"}, {"m_DefaultSolverIterations", "m_SolverIterationCount"}},
         [](PhysicsManager& r) { r.SetBounceThreshold(0.5f); },
         [](const PhysicsManager& r)
         {
             EXPECT_FLOAT_EQ(r.GetBounceThreshold(), 4.0f);
             EXPECT_EQ(r.GetDefaultSolverIterations(), 9);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The source is built anew for each case, because the tree made from it is changed below.
        PhysicsManager& source = MakeReset<PhysicsManager>();
        source.SetQueriesHitTriggers(false);
        source.SetBounceThreshold(4.0f);
        source.SetStoredSolverIterations(9, 2);
        source.SetDefaultMaxAngularSpeed(33.0f);
        source.SetAutoSyncTransforms(false);
        source.SetContactsGeneration(1);
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        TypeTree stored(kMemTempAlloc);
        GenerateObjectTree(source, stored);
        stored.GetData().m_Nodes[0].m_Version = c.storedVersion;
        for (const auto& [field, storedName] : c.renames)
            ASSERT_TRUE(RenameStoredField(stored, 1, field, storedName));
        // Must follow the renames, since it searches for the renamed field. In this table it takes
        // effect only in the first case.
        StoreContactsGenerationAsPCMFlag(stored);

        PhysicsManager& read = MakeReset<PhysicsManager>();
        // 5 is neither result the version 3 cases expect, so a 1 or 0 afterwards was set by the
        // read and is not left over from before.
        read.SetContactsGeneration(5);
        // Comes after the common setup so that a case can override it.
        c.prepare(read);
        // Fields an older version does not hold are skipped, so the read may end before the data.
        EXPECT_LE(SafeReadObject(read, stored, bytes), bytes.size());
        c.check(read);
    }
}

// The getter reads a single bit of the matrix and does not look at the mirrored one, while the
// setter changes both.
TEST_F(PhysicsTest, IgnoreLayerCollisionFollowsTheMatrixAndRefusesLayersOutOfRange)
{
    PhysicsManager& manager = MakeReset<PhysicsManager>();
    // Edits row 3 alone and leaves row 5 full, which makes the matrix lopsided on purpose: bit 5
    // of row 3 is clear, but bit 3 of row 5 is still set.
    manager.GetLayerCollisionMatrixForEditing()[3] = 0xFFFFFFDFu;
    struct Case
    {
        int32_t a, b;
        bool expected;
        bool logs;
    };
    // (3, 5) reads the cleared bit and is ignored; (5, 3) reads row 5 and is not. A layer of 32 or
    // -1 on either side answers false and logs one message.
    const Case cases[] = {{3, 5, true, false}, {3, 4, false, false}, {5, 3, false, false},
                          {32, 0, false, true}, {-1, 3, false, true}, {0, 32, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.a << ", " << c.b << ")");
        // The log is emptied for each case so that the count below belongs to this one call.
        m_Log.Clear();
        EXPECT_EQ(manager.GetIgnoreLayerCollision(c.a, c.b), c.expected);
        EXPECT_EQ(CountEntries("layer numbers must be between 0 and 31"), c.logs ? 1 : 0);
    }
    // Both bits were set before, so the two checks show that one call clears the pair in both
    // directions.
    manager.SetIgnoreLayerCollision(7, 9, true);
    EXPECT_TRUE(manager.GetIgnoreLayerCollision(7, 9));
    EXPECT_TRUE(manager.GetIgnoreLayerCollision(9, 7));
}

TEST_F(PhysicsTest, QueuedColliderMessagesAreLoggedOnceAgainstTheirColliderWhenReported)
{
    PhysicsManager& manager = MakeReset<PhysicsManager>();
    // The last argument chooses the kind of entry: false is logged as an error, true as a warning.
    // The number is the instance ID that the entry carries.
    manager.QueueColliderMessage("refused mesh", 41, false);
    manager.QueueColliderMessage("odd scale", 42, true);
    EXPECT_EQ(manager.GetPendingColliderMessageCount(), 2u);
    manager.ReportPendingColliderMessages();
    // The second report must find the queue empty. If the first did not clear it, four entries
    // would be counted below.
    manager.ReportPendingColliderMessages();
    const dynamic_array<CapturedLogEntry> entries = m_Log.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, LogType::Error);
    EXPECT_EQ(entries[0].instanceID, 41);
    EXPECT_EQ(entries[1].type, LogType::Warning);
    EXPECT_EQ(entries[1].instanceID, 42);
    // A manager that goes with messages still queued frees them.
    manager.QueueColliderMessage("left over", 43, false);
}
} // namespace PhysicsTests
