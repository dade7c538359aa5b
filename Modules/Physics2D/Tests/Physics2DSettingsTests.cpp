// The 2D physics settings: defaults, the repairs of stored values, the stored form and its older
// forms, the layer collision lookup, the published solver tunables and what reaches the manager.
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Physics2DSolverTunables.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Physics2DTests
{
namespace
{
// The two kinds of non-finite input are treated differently. For the limited settings tested
// below, an infinity ends at the nearer limit while a NaN, which compares false with every bound,
// gives the default. Gravity has no such limits: when loaded, either kind gives the default, and
// when set, either kind is refused.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Settings whose every stored value differs from the defaults.
void MakeUnusual(Physics2DSettings& settings)
{
    // The values lie within the accepted ranges, so no repair alters them. Several are repeated as
    // expected numbers further down, such as the offset 0.05 in the older forms and the angles 9,
    // 90 and 4 in the solver tunables, and have to change together with those.
    settings.SetGravity(Vector2f(1.5f, -2.0f));
    settings.SetVelocityIterations(5);
    settings.SetMaxAngularCorrection(9.0f);
    settings.SetMaxTranslationSpeed(3.0f);
    settings.SetMaxRotationSpeed(90.0f);
    settings.SetDefaultContactOffset(0.05f);
    settings.SetAngularSleepTolerance(4.0f);
    settings.SetQueriesHitTriggers(false);
    settings.SetAutoSyncTransforms(true);
    settings.GetJobOptionsForEditing().useMultithreading = true;
    settings.GetJobOptionsForEditing().m_IslandSolverContactsPerJob = 7;
    // Word 3 keeps bits 0 to 3, so layer 3 collides with layers 0 to 3 and ignores 4 to 31. The
    // other words stay all ones.
    settings.GetLayerCollisionMatrixForEditing()[3] = 0x0Fu;
}

// Uses EXPECT throughout, so one run reports each field that differs. Floats are compared exactly,
// because storing and reading must not change a bit. A new stored setting is covered by the round
// trip once it has a line here and an unusual value in MakeUnusual.
void ExpectSameStoredValues(const Physics2DSettings& a, const Physics2DSettings& b)
{
    EXPECT_EQ(a.GetGravity(), b.GetGravity());
    EXPECT_EQ(a.GetVelocityIterations(), b.GetVelocityIterations());
    EXPECT_EQ(a.GetPositionIterations(), b.GetPositionIterations());
    EXPECT_EQ(a.GetMaxAngularCorrection(), b.GetMaxAngularCorrection());
    EXPECT_EQ(a.GetMaxTranslationSpeed(), b.GetMaxTranslationSpeed());
    EXPECT_EQ(a.GetMaxRotationSpeed(), b.GetMaxRotationSpeed());
    EXPECT_EQ(a.GetDefaultContactOffset(), b.GetDefaultContactOffset());
    EXPECT_EQ(a.GetAngularSleepTolerance(), b.GetAngularSleepTolerance());
    EXPECT_EQ(a.GetQueriesHitTriggers(), b.GetQueriesHitTriggers());
    EXPECT_EQ(a.GetAutoSyncTransforms(), b.GetAutoSyncTransforms());
    EXPECT_EQ(a.GetAutoSimulation(), b.GetAutoSimulation());
    EXPECT_EQ(a.GetJobOptions().useMultithreading, b.GetJobOptions().useMultithreading);
    EXPECT_EQ(a.GetJobOptions().m_IslandSolverContactsPerJob, b.GetJobOptions().m_IslandSolverContactsPerJob);
    // Copied into vectors so that the lengths are compared along with the words.
    EXPECT_EQ(std::vector<uint32_t>(a.GetLayerCollisionMatrix().begin(), a.GetLayerCollisionMatrix().end()),
              std::vector<uint32_t>(b.GetLayerCollisionMatrix().begin(), b.GetLayerCollisionMatrix().end()));
}
} // namespace

TEST_F(Physics2DTest, SettingsHoldTheDefaultsWhenReset)
{
    Physics2DSettings& settings = MakeReset<Physics2DSettings>();
    EXPECT_EQ(settings.GetGravity(), Vector2f(0.0f, -9.81f));
    EXPECT_FALSE(settings.GetDefaultMaterial().IsSet());
    EXPECT_EQ(settings.GetVelocityIterations(), 8);
    EXPECT_EQ(settings.GetPositionIterations(), 3);
    EXPECT_FLOAT_EQ(settings.GetVelocityThreshold(), 1.0f);
    EXPECT_FLOAT_EQ(settings.GetMaxLinearCorrection(), 0.2f);
    // The settings hold angles in degrees; they become radians only when published to the solver
    // tunables.
    EXPECT_FLOAT_EQ(settings.GetMaxAngularCorrection(), 8.0f);
    EXPECT_FLOAT_EQ(settings.GetMaxTranslationSpeed(), 100.0f);
    EXPECT_FLOAT_EQ(settings.GetMaxRotationSpeed(), 360.0f);
    EXPECT_FLOAT_EQ(settings.GetDefaultContactOffset(), 0.01f);
    EXPECT_FLOAT_EQ(settings.GetBaumgarteScale(), 0.2f);
    EXPECT_FLOAT_EQ(settings.GetBaumgarteTimeOfImpactScale(), 0.75f);
    EXPECT_FLOAT_EQ(settings.GetTimeToSleep(), 0.5f);
    EXPECT_FLOAT_EQ(settings.GetLinearSleepTolerance(), 0.01f);
    EXPECT_FLOAT_EQ(settings.GetAngularSleepTolerance(), 2.0f);
    EXPECT_TRUE(settings.GetQueriesHitTriggers());
    EXPECT_TRUE(settings.GetQueriesStartInColliders());
    EXPECT_TRUE(settings.GetCallbacksOnDisable());
    EXPECT_FALSE(settings.GetReuseCollisionCallbacks());
    EXPECT_FALSE(settings.GetAutoSyncTransforms());
    EXPECT_TRUE(settings.GetAutoSimulation());
    const PhysicsJobOptions2D& jobs = settings.GetJobOptions();
    EXPECT_FALSE(jobs.useMultithreading);
    EXPECT_FALSE(jobs.useConsistencySorting);
    EXPECT_EQ(jobs.m_InterpolationPosesPerJob, 100);
    EXPECT_EQ(jobs.m_NewContactsPerJob, 30);
    EXPECT_EQ(jobs.m_ClearFlagsPerJob, 200);
    EXPECT_EQ(jobs.m_IslandSolverBodyCostScale, 1);
    EXPECT_EQ(jobs.m_IslandSolverJointCostScale, 10);
    EXPECT_EQ(jobs.m_IslandSolverContactsPerJob, 50);
    // One word per layer with one bit per other layer. All ones means that each pair of layers
    // collides.
    ASSERT_EQ(settings.GetLayerCollisionMatrix().size(), 32u);
    for (uint32_t word : settings.GetLayerCollisionMatrix())
        EXPECT_EQ(word, 0xFFFFFFFFu);
}

TEST_F(Physics2DTest, SettingsRepairEachValueWhenItIsOutOfRangeOrNotANumber)
{
    using Settings = Physics2DSettings;
    // One row puts a value in, lets the settings repair themselves and reads it back. The getters
    // turn counts into floats so that one expected type serves for both kinds; the counts go up to
    // 1000000, which a float holds exactly.
    struct Case
    {
        const char* name;
        std::function<void(Settings&)> set;
        std::function<float(const Settings&)> get;
        float expected;
    };
    const auto velocityIterations = [](const Settings& s) { return float(s.GetVelocityIterations()); };
    const auto contactOffset = [](const Settings& s) { return s.GetDefaultContactOffset(); };
    const auto jobCount = [](const Settings& s) { return float(s.GetJobOptions().m_NewContactsPerJob); };
    // The rows pin down the limits: counts are held from 1 to 1000000, the contact offset from
    // 0.0001 to 1, and the speeds at no more than 1000000. An offset of 3 becomes 1 and an offset
    // of 0 becomes 0.0001, while 12 iterations pass unchanged. The NaN rows expect the defaults
    // 0.01 and 8, not a limit.
    const Case cases[] = {
        {"0 velocity iterations", [](Settings& s) { s.SetVelocityIterations(0); }, velocityIterations, 1},
        {"-5 velocity iterations", [](Settings& s) { s.SetVelocityIterations(-5); }, velocityIterations, 1},
        {"12 velocity iterations", [](Settings& s) { s.SetVelocityIterations(12); }, velocityIterations, 12},
        {"contact offset 0", [](Settings& s) { s.SetDefaultContactOffset(0); }, contactOffset, 0.0001f},
        {"contact offset 3", [](Settings& s) { s.SetDefaultContactOffset(3); }, contactOffset, 1},
        {"contact offset NaN", [](Settings& s) { s.SetDefaultContactOffset(kNaN); }, contactOffset, 0.01f},
        {"contact offset +inf", [](Settings& s) { s.SetDefaultContactOffset(kInf); }, contactOffset, 1},
        {"rotation speed 2000000", [](Settings& s) { s.SetMaxRotationSpeed(2000000); },
         [](const Settings& s) { return s.GetMaxRotationSpeed(); }, 1000000},
        {"translation speed +inf", [](Settings& s) { s.SetMaxTranslationSpeed(kInf); },
         [](const Settings& s) { return s.GetMaxTranslationSpeed(); }, 1000000},
        {"angular correction NaN", [](Settings& s) { s.SetMaxAngularCorrection(kNaN); },
         [](const Settings& s) { return s.GetMaxAngularCorrection(); }, 8},
        {"angular sleep tolerance -inf", [](Settings& s) { s.SetAngularSleepTolerance(-kInf); },
         [](const Settings& s) { return s.GetAngularSleepTolerance(); }, 0.0001f},
        {"job count 0", [](Settings& s) { s.GetJobOptionsForEditing().m_NewContactsPerJob = 0; }, jobCount, 1},
        {"job count 5000000", [](Settings& s) { s.GetJobOptionsForEditing().m_NewContactsPerJob = 5000000; },
         jobCount, 1000000},
        {"last job count -3", [](Settings& s) { s.GetJobOptionsForEditing().m_IslandSolverContactsPerJob = -3; },
         [](const Settings& s) { return float(s.GetJobOptions().m_IslandSolverContactsPerJob); }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Fresh settings for each row, so a value from one case cannot affect the next.
        Settings& settings = MakeReset<Settings>();
        c.set(settings);
        // The job options are written directly through a reference, with no setter to stop a bad
        // value, so the repair has to happen here at the latest.
        settings.CheckConsistency();
        EXPECT_EQ(c.get(settings), c.expected);
    }
}

TEST_F(Physics2DTest, SettingsTakeTheDefaultGravityWhenTheStoredOneIsNotFinite)
{
    struct Case
    {
        float x, y;
        Vector2f expected;
    };
    // One bad component discards both: (2, NaN) gives (0, -9.81) and not (2, -9.81). The last row
    // shows that a finite gravity passes unchanged.
    const Case cases[] = {
        {kNaN, -3.0f, Vector2f(0.0f, -9.81f)},
        {2.0f, kNaN, Vector2f(0.0f, -9.81f)},
        {kInf, 1.0f, Vector2f(0.0f, -9.81f)},
        {0.0f, -kInf, Vector2f(0.0f, -9.81f)},
        {3.0f, -20.0f, Vector2f(3.0f, -20.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Physics2DSettings& source = MakeReset<Physics2DSettings>();
        ByteBuffer bytes(kMemTempAlloc);
        // SetGravity refuses values that are not finite, so they are planted in the written bytes
        // instead, as a damaged store would hold them.
        WriteObject(source, bytes);
        // The gravity is the first stored field.
        std::memcpy(bytes.data(), &c.x, sizeof(float));
        // The y component follows the four bytes of x. Should another field be stored ahead of the
        // gravity, both copies would land in the wrong place.
        std::memcpy(bytes.data() + 4, &c.y, sizeof(float));
        Physics2DSettings& loaded = MakeLoose<Physics2DSettings>();
        // Reading must use up exactly what was written; a different count means that reader and
        // writer disagree about the layout.
        EXPECT_EQ(ReadObject(loaded, bytes), bytes.size());
        loaded.CheckConsistency();
        EXPECT_EQ(loaded.GetGravity(), c.expected);
    }
}

// The same bytes are read in two ways. The plain read relies on the fields coming in the order
// they were written, while the converting read finds them by name through a type tree. Both must
// give the source's values.
TEST_F(Physics2DTest, SettingsReadBackWhatTheyWroteWhenRoundTripped)
{
    Physics2DSettings& source = MakeReset<Physics2DSettings>();
    MakeUnusual(source);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);

    Physics2DSettings& streamed = MakeLoose<Physics2DSettings>();
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    ExpectSameStoredValues(source, streamed);

    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    // Starts from the defaults, so a field that the conversion skips keeps its default and differs
    // from the unusual source.
    Physics2DSettings& converted = MakeReset<Physics2DSettings>();
    EXPECT_EQ(SafeReadObject(converted, tree, bytes), bytes.size());
    ExpectSameStoredValues(source, converted);
}

TEST_F(Physics2DTest, SettingsDescribeTheirFieldsInStoredOrderWithTheirMarks)
{
    Physics2DSettings& settings = MakeReset<Physics2DSettings>();
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(settings, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "Physics2DSettings");
    // The number that the older forms are measured against: stored data marked 3 takes a different
    // rule for an absent synchronisation flag than data marked 4.
    EXPECT_EQ(root.GetNode().m_Version, 4);
    std::vector<std::string> fields;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
    {
        // Name and type are joined into one string, so a single list comparison covers the names,
        // the types and the order.
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
        const uint32_t flags = child.GetNode().m_MetaFlag;
        const std::string name = child.Name();
        if (name == "m_JobOptions")
        {
            EXPECT_NE(flags & 0x800000u, 0u);
            EXPECT_NE(flags & kMetaAlignAfter, 0u);
            EXPECT_EQ(child.GetNode().m_Version, 2);
            std::vector<std::string> options;
            for (TypeTreeIterator option = child.Children(); !option.IsNull(); option = option.Next())
                options.push_back(std::string(option.Name()) + ":" + option.Type());
            // Stops the test on a wrong count, since the last option is read at index 16 below.
            ASSERT_EQ(options.size(), 17u);
            EXPECT_EQ(options[0], "useMultithreading:bool");
            EXPECT_EQ(options[1], "useConsistencySorting:bool");
            EXPECT_EQ(options[2], "m_InterpolationPosesPerJob:int");
            EXPECT_EQ(options[16], "m_IslandSolverContactsPerJob:int");
        }
        // The last of six bools in a row. The alignment after it lets the matrix that follows
        // start on an aligned position.
        if (name == "m_AutoSyncTransforms")
            EXPECT_NE(flags & kMetaAlignAfter, 0u);
        if (name == "m_LayerCollisionMatrix")
        {
            EXPECT_NE(flags & kMetaHidden, 0u);
            // The vector node wraps an Array node, and the element description is the second child
            // of that, hence the Next() before "data" is looked at.
            const TypeTreeIterator array = child.Children();
            ASSERT_FALSE(array.IsNull());
            EXPECT_STREQ(array.Type(), "Array");
            EXPECT_STREQ(array.Children().Next().Name(), "data");
            EXPECT_STREQ(array.Children().Next().Type(), "unsigned int");
        }
    }
    // This order is the stored layout itself. A plain read has no names to go by, so moving,
    // adding or removing a field changes how existing bytes are understood. The gravity test above
    // also depends on m_Gravity being first.
    const std::vector<std::string> expected = {
        "m_Gravity:Vector2f",
        "m_DefaultMaterial:PPtr<PhysicsMaterial2D>",
        "m_VelocityIterations:int",
        "m_PositionIterations:int",
        "m_VelocityThreshold:float",
        "m_MaxLinearCorrection:float",
        "m_MaxAngularCorrection:float",
        "m_MaxTranslationSpeed:float",
        "m_MaxRotationSpeed:float",
        "m_BaumgarteScale:float",
        "m_BaumgarteTimeOfImpactScale:float",
        "m_TimeToSleep:float",
        "m_LinearSleepTolerance:float",
        "m_AngularSleepTolerance:float",
        "m_DefaultContactOffset:float",
        "m_JobOptions:PhysicsJobOptions2D",
        "m_AutoSimulation:bool",
        "m_QueriesHitTriggers:bool",
        "m_QueriesStartInColliders:bool",
        "m_CallbacksOnDisable:bool",
        "m_ReuseCollisionCallbacks:bool",
        "m_AutoSyncTransforms:bool",
        "m_LayerCollisionMatrix:vector",
    };
    EXPECT_EQ(fields, expected);
}

TEST_F(Physics2DTest, SettingsReadOlderFormsWhenFieldsAreMissingOrRenamed)
{
    // An older form is imitated by editing the description of the stored data, while the bytes
    // stay as they are written today. Renaming a field to a name nobody knows makes it absent for
    // the reader; renaming it to its former name tests that the reader still accepts that name.
    struct Case
    {
        const char* name;
        int16_t storedVersion;
        std::vector<std::pair<const char*, const char*>> renames; // field, stored name
        // The reader's own flag before the read. It separates a flag that the read left alone from
        // one that a version rule set.
        bool priorAutoSync;
        std::function<void(const Physics2DSettings& source, const Physics2DSettings& read)> check;
    };
    // An absent synchronisation flag turns on for version 3, even though the reader had it off.
    // For version 4 the reader's value stays, which takes two rows to show, one off and one on. A
    // flag that is present wins whatever the version. The former names must deliver the unusual
    // 0.05 and false, which differ from the defaults 0.01 and true.
    const Case cases[] = {
        {"version 3 without the synchronisation flag", 3, {{"m_AutoSyncTransforms", "m_Absent"}}, false,
         [](const Physics2DSettings&, const Physics2DSettings& read) { EXPECT_TRUE(read.GetAutoSyncTransforms()); }},
        {"version 4 without the flag, off before", 4, {{"m_AutoSyncTransforms", "m_Absent"}}, false,
         [](const Physics2DSettings&, const Physics2DSettings& read) { EXPECT_FALSE(read.GetAutoSyncTransforms()); }},
        {"version 4 without the flag, on before", 4, {{"m_AutoSyncTransforms", "m_Absent"}}, true,
         [](const Physics2DSettings&, const Physics2DSettings& read) { EXPECT_TRUE(read.GetAutoSyncTransforms()); }},
        {"version 3 with the flag", 3, {}, false,
         [](const Physics2DSettings& source, const Physics2DSettings& read)
         { EXPECT_EQ(read.GetAutoSyncTransforms(), source.GetAutoSyncTransforms()); }},
        {"the contact offset's former name", 4, {{"m_DefaultContactOffset", "m_MinPenetrationForPenalty"}}, false,
         [](const Physics2DSettings&, const Physics2DSettings& read)
         { EXPECT_FLOAT_EQ(read.GetDefaultContactOffset(), 0.05f); }},
        {"the query flag's former name", 4, {{"m_QueriesHitTriggers", "m_RaycastsHitTriggers"}}, false,
         [](const Physics2DSettings&, const Physics2DSettings& read) { EXPECT_FALSE(read.GetQueriesHitTriggers()); }},
        {"missing gravity and iterations", 4, {{"m_Gravity", "m_Absent1"}, {"m_VelocityIterations", "m_Absent2"}},
         false,
         [](const Physics2DSettings& source, const Physics2DSettings& read)
         {
             // The source stored (1.5, -2) and 5 iterations, so these defaults can only be what
             // the reader already held.
             EXPECT_EQ(read.GetGravity(), Vector2f(0.0f, -9.81f));
             EXPECT_EQ(read.GetVelocityIterations(), 8);
             // Shows that the bytes of the two unknown fields were stepped over: had they not
             // been, the later fields would be read from the wrong place.
             EXPECT_EQ(read.GetMaxRotationSpeed(), source.GetMaxRotationSpeed()); // the fields after them
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Physics2DSettings& source = MakeReset<Physics2DSettings>();
        MakeUnusual(source);
        // The source's own flag is off, so a flag that reads as on came from the rule or the prior value.
        source.SetAutoSyncTransforms(c.name == std::string("version 3 with the flag"));
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        TypeTree stored(kMemTempAlloc);
        GenerateObjectTree(source, stored);
        // The root node carries the version of the whole object, so changing it alone makes
        // current bytes pass as older ones.
        stored.GetData().m_Nodes[0].m_Version = c.storedVersion;
        // Asserted, because a misspelled field name would otherwise leave the tree as it was and
        // the row would test nothing.
        for (const auto& [field, storedName] : c.renames)
            ASSERT_TRUE(RenameStoredField(stored, 1, field, storedName));

        Physics2DSettings& read = MakeReset<Physics2DSettings>();
        read.SetAutoSyncTransforms(c.priorAutoSync);
        // The whole buffer must be used up even when the reader has no place for some of the
        // fields.
        EXPECT_EQ(SafeReadObject(read, stored, bytes), bytes.size());
        c.check(source, read);
    }
}

TEST_F(Physics2DTest, SettingsHoldThirtyTwoMatrixWordsWhenAnotherCountWasStored)
{
    // Nothing stored, one word too few and eight too many. Words that are present are kept, absent
    // ones are filled with all ones so that those layers collide, and words past the 32nd are
    // dropped.
    for (size_t words : {size_t(0), size_t(31), size_t(40)})
    {
        SCOPED_TRACE(words);
        Physics2DSettings& source = MakeReset<Physics2DSettings>();
        dynamic_array<uint32_t>& matrix = source.GetLayerCollisionMatrixForEditing();
        // The editing accessor hands out the array itself, which lets the test give it a wrong
        // length.
        matrix.clear();
        for (size_t i = 0; i < words; ++i)
            matrix.push_back(static_cast<uint32_t>(i));
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        TypeTree tree(kMemTempAlloc);
        GenerateObjectTree(source, tree);

        Physics2DSettings& streamed = MakeLoose<Physics2DSettings>();
        // With 40 words the surplus must still be read past, or the count would fall short of the
        // buffer.
        EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
        Physics2DSettings& converted = MakeLoose<Physics2DSettings>();
        EXPECT_EQ(SafeReadObject(converted, tree, bytes), bytes.size());
        // The test calls neither CheckConsistency nor AwakeFromLoad on these two, so the length
        // has to be right after the read alone.
        for (const Physics2DSettings* read : {&streamed, &converted})
        {
            ASSERT_EQ(read->GetLayerCollisionMatrix().size(), 32u);
            for (size_t i = 0; i < 32; ++i)
                EXPECT_EQ(read->GetLayerCollisionMatrix()[i], i < words ? uint32_t(i) : 0xFFFFFFFFu) << i;
        }
    }
}

TEST_F(Physics2DTest, IgnoreLayerCollisionFollowsTheMatrixWhenTheLayersAreInRange)
{
    Physics2DSettings& settings = MakeReset<Physics2DSettings>();
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(0, 31));
    // The first layer picks the word and the second the bit, so clearing bit 31 of word 0 makes
    // the pair (0, 31) ignored. The constant is unsigned because the shift reaches the top bit.
    settings.GetLayerCollisionMatrixForEditing()[0] &= ~(1u << 31);
    EXPECT_TRUE(settings.GetIgnoreLayerCollision(0, 31));
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(31, 0)); // the matrix is read as stored, not mirrored
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(31, 31));
    // Layer 31 is the last valid number and must not be reported as out of range.
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(Physics2DTest, IgnoreLayerCollisionLogsAndAnswersCollideWhenALayerIsOutOfRange)
{
    Physics2DSettings& settings = MakeReset<Physics2DSettings>();
    // With the matrix cleared, a lookup that went through would answer true. An answer of false
    // can then come only from the range check.
    for (uint32_t& word : settings.GetLayerCollisionMatrixForEditing())
        word = 0; // every pair in range ignores each other
    // Each argument is tried just past the top and just below zero, with the other one valid, so
    // both need a check of their own.
    const std::pair<int32_t, int32_t> cases[] = {{32, 0}, {0, 32}, {-1, 0}, {0, -1}};
    for (const auto& [layer1, layer2] : cases)
    {
        SCOPED_TRACE(testing::Message() << layer1 << ", " << layer2);
        // Cleared for each pair, so that the single entry expected below belongs to this call.
        m_Log.Clear();
        EXPECT_FALSE(settings.GetIgnoreLayerCollision(layer1, layer2));
        const dynamic_array<CapturedLogEntry> entries = m_Log.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].message.c_str(), "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31");
        EXPECT_STREQ(entries[0].file.c_str(), "./Modules/Physics2D/Public/Physics2DSettings");
        EXPECT_EQ(entries[0].line, 463);
        EXPECT_EQ(entries[0].type, LogType::Error);
    }
}

TEST_F(Physics2DTest, SolverTunablesCarryTheSettingsInRadiansWhenTheSettingsWake)
{
    Physics2DSettings& settings = MakeReset<Physics2DSettings>();
    MakeUnusual(settings);
    // Setting values does not by itself have to reach the solver; waking is the step this test
    // relies on to publish them.
    settings.AwakeFromLoad(AwakeFromLoadMode::Default);
    const Physics2DSolverTunables& tunables = GetPhysics2DSolverTunables();
    // Pi / 180. It turns the unusual angles 9, 90 and 4 into about 0.1571, 1.5708 and 0.0698.
    constexpr float kDegreesToRadians = 0.017453292f;
    // The default contact offset is what the solver receives as its skin radius.
    EXPECT_FLOAT_EQ(tunables.skinRadius, 0.05f);
    // MakeUnusual does not touch this one, so the default is expected, as it is for the other
    // tunables below that equal their defaults.
    EXPECT_FLOAT_EQ(tunables.velocityThreshold, 1.0f);
    EXPECT_FLOAT_EQ(tunables.maxLinearCorrection, 0.2f);
    EXPECT_FLOAT_EQ(tunables.maxAngularCorrection, 9.0f * kDegreesToRadians);
    EXPECT_FLOAT_EQ(tunables.maxTranslation, 3.0f);
    EXPECT_FLOAT_EQ(tunables.maxTranslationSquared, 9.0f);
    EXPECT_FLOAT_EQ(tunables.maxRotation, 90.0f * kDegreesToRadians);
    // The square is taken after the conversion: about 1.5708 * 1.5708 = 2.4674, and not 90 * 90
    // converted afterwards.
    EXPECT_FLOAT_EQ(tunables.maxRotationSquared, (90.0f * kDegreesToRadians) * (90.0f * kDegreesToRadians));
    EXPECT_FLOAT_EQ(tunables.baumgarte, 0.2f);
    EXPECT_FLOAT_EQ(tunables.toiBaumgarte, 0.75f);
    EXPECT_FLOAT_EQ(tunables.timeToSleep, 0.5f);
    EXPECT_FLOAT_EQ(tunables.linearSleepTolerance, 0.01f);
    EXPECT_FLOAT_EQ(tunables.angularSleepTolerance, 4.0f * kDegreesToRadians);
    EXPECT_TRUE(tunables.jobOptions.useMultithreading);
    EXPECT_EQ(tunables.jobOptions.m_IslandSolverContactsPerJob, 7);

    // Waking repairs first: the published values are the repaired ones.
    settings.SetMaxRotationSpeed(-4.0f);
    settings.AwakeFromLoad(AwakeFromLoadMode::Default);
    // The speed -4 is raised to the lower limit of 0.0001 degrees and only then converted.
    // Converting first and limiting afterwards would give 0.0001 radians, a far larger value.
    EXPECT_FLOAT_EQ(GetPhysics2DSolverTunables().maxRotation, 0.0001f * kDegreesToRadians);
}

// A gravity that is set while bad is refused and the former one kept, unlike a bad gravity found
// in stored data, which is replaced by the default. Here the manager is absent at first, then a
// recording one is installed that notes each gravity it is given.
TEST_F(Physics2DTest, GravityReachesTheManagerWhenSetOrWokenAndIsKeptWhenNotFinite)
{
    Physics2DSettings& settings = MakeReset<Physics2DSettings>();
    settings.SetGravity(Vector2f(1.0f, 2.0f)); // no manager: only stored
    EXPECT_EQ(settings.GetGravity(), Vector2f(1.0f, 2.0f));

    InstallRecordingManager();
    // Setting and waking each pass the gravity on once, even though the value is the same, so two
    // records are expected.
    settings.SetGravity(Vector2f(0.0f, -3.0f));
    settings.AwakeFromLoad(AwakeFromLoadMode::Default);
    ASSERT_EQ(m_Manager.gravities.size(), 2u);
    EXPECT_EQ(m_Manager.gravities[0], Vector2f(0.0f, -3.0f));
    EXPECT_EQ(m_Manager.gravities[1], Vector2f(0.0f, -3.0f));

    m_Log.Clear();
    // A bad x, a bad y and both at once, so that testing only one component would not be enough.
    for (const Vector2f& refused : {Vector2f(kNaN, 0.0f), Vector2f(0.0f, kInf), Vector2f(-kInf, -kInf)})
    {
        settings.SetGravity(refused);
        EXPECT_EQ(settings.GetGravity(), Vector2f(0.0f, -3.0f));
    }
    // Still the two records from before: a refused gravity must not reach the manager either.
    EXPECT_EQ(m_Manager.gravities.size(), 2u);
    const dynamic_array<CapturedLogEntry> entries = m_Log.GetEntries();
    // One entry for each refusal. The size is asserted because the first entry is read next.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].type, LogType::Warning);
    // The warning names the settings object, so the message can be traced to it.
    EXPECT_EQ(entries[0].instanceID, settings.GetInstanceID());
}

TEST_F(Physics2DTest, ClassHooksStartAndStopTheManagerWhenItIsInstalled)
{
    // Must simply return. The count of 1 below also shows that this call is not remembered and
    // carried out once a manager appears.
    Physics2DSettings::InitializeClass(); // no manager: nothing to start
    InstallRecordingManager();
    Physics2DSettings::InitializeClass();
    EXPECT_EQ(m_Manager.initializeCalls, 1);
    // Checked before CleanupClass runs, so a start that also cleans up would be noticed.
    EXPECT_EQ(m_Manager.cleanupCalls, 0);
    Physics2DSettings::CleanupClass();
    EXPECT_EQ(m_Manager.cleanupCalls, 1);
}
} // namespace Physics2DTests
