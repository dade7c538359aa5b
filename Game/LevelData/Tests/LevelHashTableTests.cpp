// The level hash table: the content hash ignores exactly what the level may change without a new
// recording (excluded members, components they emptied, the flag) and follows everything else; a golden
// hash of a small document; Check's three answers with their errors, the first entry deciding, names
// compared exactly.
#include "Game/LevelData/LevelHashEntry.h"
#include "Game/LevelData/LevelHashTable.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace GameTests
{
namespace LevelHashTableTests
{
using Brenvik::LevelHashEntry;
using Brenvik::LevelHashTable;
using namespace KolvaneProtocolBuffersModel;
using ScriptRuntime::Ref;

// Builds one saved field whose payload is a single byte, so a test can change it in place through
// (*field->Data)[0]. The excluded argument lands in Flag, the mark that decides whether the
// content hash leaves the field out.
Ref<ComponentFieldMessage> Field(int32_t id, uint8_t value, bool excluded)
{
    Ref<ComponentFieldMessage> field = ScriptRuntime::New<ComponentFieldMessage>();
    field->Id = id;
    field->Data = System::Array<uint8_t>::New(1);
    (*field->Data)[0] = value;
    field->Flag = excluded;
    return field;
}

// One crate with a saved component (turns kept, angle excluded) and an all-excluded component, and a
// lid below it.
Ref<LevelDocumentMessage> Level()
{
    Ref<LevelDocumentMessage> level = ScriptRuntime::New<LevelDocumentMessage>();
    level->Text = System::String::FromUtf8("crates");
    Ref<SceneNodeMessage> crate = ScriptRuntime::New<SceneNodeMessage>();
    crate->Path = System::String::FromUtf8("crate");
    crate->Name = System::String::FromUtf8("crate-1");
    crate->Position = Vector3Message::FromVector(1.0f, 2.0f, 0.0f);
    Ref<ComponentMessage> dial = ScriptRuntime::New<ComponentMessage>();
    dial->Name = System::String::FromUtf8("/GameTests.SavedDial");
    // The order matters: the tests reach the kept field (id 1, value 3) at index 0 and the
    // excluded one (id 2, value 9) at index 1.
    dial->Fields->Add(Field(1, 3, false));
    dial->Fields->Add(Field(2, 9, true));
    crate->Components->Add(dial);
    Ref<ComponentMessage> glow = ScriptRuntime::New<ComponentMessage>();
    glow->Name = System::String::FromUtf8("/GameTests.Glow");
    // The only field here is excluded, so cleaning leaves this component with nothing and it drops
    // out of the hash as a whole.
    glow->Fields->Add(Field(1, 1, true));
    crate->Components->Add(glow);
    Ref<SceneNodeMessage> lid = ScriptRuntime::New<SceneNodeMessage>();
    lid->Path = System::String::FromUtf8("lid");
    // Nested under the crate rather than added to Nodes, so that changing the lid's path shows
    // whether the hash descends into children.
    crate->Children->Add(lid);
    level->Nodes->Add(crate);
    return level;
}

// The hash of Level(), worked out once from the bytes the codec writes for its cleaned copy.
constexpr int32_t kGoldenHash = -58854283;

int32_t HashOf(const Ref<LevelDocumentMessage>& level)
{
    return LevelHashTable::ComputeContentHash(level, nullptr);
}

// Looks only at the first top-level node: index 0 is the dial, index 1 the glow. The result refers
// to the component inside the level, not to a copy, so edits made through it change what HashOf
// sees.
Ref<ComponentMessage> ComponentOf(const Ref<LevelDocumentMessage>& level, int32_t index)
{
    return (*(*level->Nodes)[0]->Components)[index];
}

// Each row makes one change to a fresh level and states whether the hash must survive it. Both
// directions are needed: a hash that ignored too much would pass the first rows and fail the later
// ones.
TEST(LevelHashTable, TheContentHashIgnoresOnlyExcludedMembersTheComponentsTheyEmptyAndTheFlag)
{
    const int32_t recorded = HashOf(Level());
    struct Change
    {
        const char* what;
        std::function<void(const Ref<LevelDocumentMessage>&)> apply;
        // True when the changed level must hash like the untouched one, false when the hash must
        // move.
        bool keepsHash;
    };
    // The rows that flip a field's Flag are the subtle ones. Excluding the dial's kept field
    // leaves the dial with no kept field at all, so the entire component goes; keeping its second
    // field brings the value 9 into the hash. The lid's path changes only in case, from lid to
    // Lid, and must still count.
    const Change changes[] = {
        {"the flag set", [](const Ref<LevelDocumentMessage>& l) { l->Flag = true; }, true},
        {"an excluded member's value", [](const Ref<LevelDocumentMessage>& l) { (*(*ComponentOf(l, 0)->Fields)[1]->Data)[0] = 4; }, true},
        {"an excluded member removed", [](const Ref<LevelDocumentMessage>& l) { ComponentOf(l, 0)->Fields->RemoveAt(1); }, true},
        {"another excluded member added", [](const Ref<LevelDocumentMessage>& l) { ComponentOf(l, 0)->Fields->Add(Field(7, 1, true)); }, true},
        {"the all-excluded component's value", [](const Ref<LevelDocumentMessage>& l) { (*(*ComponentOf(l, 1)->Fields)[0]->Data)[0] = 0; }, true},
        {"the all-excluded component removed", [](const Ref<LevelDocumentMessage>& l) { (*l->Nodes)[0]->Components->RemoveAt(1); }, true},
        {"an empty component added", [](const Ref<LevelDocumentMessage>& l) { (*l->Nodes)[0]->Components->Add(ScriptRuntime::New<ComponentMessage>()); }, true},
        {"a kept member's value", [](const Ref<LevelDocumentMessage>& l) { (*(*ComponentOf(l, 0)->Fields)[0]->Data)[0] = 4; }, false},
        {"a kept member's flag", [](const Ref<LevelDocumentMessage>& l) { (*ComponentOf(l, 0)->Fields)[0]->Flag = true; }, false},
        {"an excluded member kept", [](const Ref<LevelDocumentMessage>& l) { (*ComponentOf(l, 0)->Fields)[1]->Flag = false; }, false},
        {"a position", [](const Ref<LevelDocumentMessage>& l) { (*l->Nodes)[0]->Position = Vector3Message::FromVector(1.0f, 2.5f, 0.0f); }, false},
        {"a name", [](const Ref<LevelDocumentMessage>& l) { (*l->Nodes)[0]->Name = System::String::FromUtf8("crate-2"); }, false},
        {"a child's path", [](const Ref<LevelDocumentMessage>& l) { (*(*l->Nodes)[0]->Children)[0]->Path = System::String::FromUtf8("Lid"); }, false},
        {"the bundle name", [](const Ref<LevelDocumentMessage>& l) { l->Text = System::String::FromUtf8("boxes"); }, false},
        {"the first value", [](const Ref<LevelDocumentMessage>& l) { l->FirstValue = 1.0f; }, false},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        // Rebuilt for every row, since apply edits the level in place and changes would otherwise
        // pile up from row to row.
        Ref<LevelDocumentMessage> level = Level();
        change.apply(level);
        // Comparing the equality itself with keepsHash lets one expectation serve both kinds of
        // row.
        EXPECT_EQ(HashOf(level) == recorded, change.keepsHash);
    }
}

TEST(LevelHashTable, TheContentHashIsTheByteHashOfTheLevelFileOfTheCleanedCopy)
{
    // The copy made by hand: no flag, the kept member alone, no all-excluded component.
    Ref<LevelDocumentMessage> cleaned = Level();
    // Takes out the dial's field with id 2; the next line takes out the glow. What remains is the
    // crate with its dial holding field 1, and the lid.
    ComponentOf(cleaned, 0)->Fields->RemoveAt(1);
    (*cleaned->Nodes)[0]->Components->RemoveAt(1);
    Ref<System::Array<uint8_t>> bytes;
    // Fatal on failure, because the comparison below has no meaning without the serialized bytes.
    ASSERT_EQ(Brenvik::ModelFileCodec::Serialize(Ref<System::Object>(cleaned.Get()), nullptr, ScriptRuntime::Out(bytes)),
              Brenvik::ModelFileResult::Ok);
    Ref<LevelDocumentMessage> level = Level();
    // Set only on the level to be hashed, while the copy made by hand leaves it unset, so equal
    // hashes show that the flag is dropped too.
    level->Flag = true;
    EXPECT_EQ(HashOf(level), Ostrevan::Checksum::Hash32(bytes));
    // Pinned: a change of the codec's or the hash's bytes shows here (the recorded tables depend on them).
    EXPECT_EQ(HashOf(Level()), kGoldenHash);
}

class LevelHashTableCheckTest : public SimulationSceneFixture
{
protected:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        // The table is a ScriptableObject, so it is created through CreateInstance and cast, and
        // TearDown has to destroy it explicitly.
        m_Table = ScriptRuntime::Cast<LevelHashTable>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<LevelHashTable>()).Get());
        // A fatal failure in SetUp makes googletest skip the test body but still run TearDown,
        // which is why TearDown tests m_Table before destroying it.
        ASSERT_FALSE(m_Table.IsNull());
        m_Log.Clear();
    }
    void TearDown() override
    {
        if (m_Table)
            QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(m_Table.Get()));
        m_Table = nullptr;
        SimulationSceneFixture::TearDown();
    }
    // Appends without looking for an existing name, so a test can record the same level twice; the
    // order of calls is the order of the entries.
    void Add(const char* name, int32_t hash)
    {
        Ref<LevelHashEntry> entry = ScriptRuntime::New<LevelHashEntry>();
        entry->levelName = System::String::FromUtf8(name);
        entry->contentHash = hash;
        m_Table->entries->Add(entry);
    }

    Ref<LevelHashTable> m_Table;
};

TEST_F(LevelHashTableCheckTest, TheFirstEntryOfTheExactNameDecidesAndEachRefusalLogsOneError)
{
    EXPECT_EQ(m_Table->Check(System::String::FromUtf8("anything"), 1), LevelHashTable::kUnknownLevel) << "an empty table";
    m_Log.Clear();
    Add("bridge-1", 11);
    Add("bridge-2", 22);
    // A second entry for bridge-1, which the first one (11) must shadow.
    Add("bridge-1", 99);
    struct Case
    {
        const char* name;
        int32_t hash;
        int32_t result;
        // The text the single logged error must contain, or null when Check must log nothing.
        const char* error;
    };
    // The third row proves that the first entry decides: 99 is recorded for bridge-1, but only in
    // the later duplicate, so the answer is kDiffers and the message names 11. Bridge-1 differs
    // from a recorded name only in case and counts as unknown.
    const Case cases[] = {
        {"bridge-1", 11, LevelHashTable::kMatches, nullptr},
        {"bridge-2", 22, LevelHashTable::kMatches, nullptr},
        {"bridge-1", 99, LevelHashTable::kDiffers, "Level hash table: the content of the level bridge-1 hashes to 99, the table records 11"},
        {"bridge-2", -5, LevelHashTable::kDiffers, "Level hash table: the content of the level bridge-2 hashes to -5, the table records 22"},
        {"Bridge-1", 11, LevelHashTable::kUnknownLevel, "Level hash table: the level Bridge-1 has no entry in the table"},
        {"bridge-3", 11, LevelHashTable::kUnknownLevel, "Level hash table: the level bridge-3 has no entry in the table"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        // Judge runs before Check, while the log is still empty, so any entry found on the next
        // line could only come from Judge.
        EXPECT_EQ(m_Table->Judge(System::String::FromUtf8(c.name), c.hash), c.result);
        EXPECT_TRUE(m_Log.GetEntries().empty()) << "Judge answers as Check, without its error";
        EXPECT_EQ(m_Table->Check(System::String::FromUtf8(c.name), c.hash), c.result);
        if (c.error == nullptr)
        {
            EXPECT_TRUE(m_Log.GetEntries().empty());
            continue;
        }
        // Fatal, since the next line reads entry 0; it also holds Check to exactly one message per
        // refusal.
        ASSERT_EQ(m_Log.GetEntries().size(), 1u);
        EXPECT_EQ(m_Log.GetEntries()[0].type, LogType::Error);
        EXPECT_TRUE(m_Log.HasEntryContaining(c.error)) << m_Log.GetConsoleText().c_str();
    }
}
} // namespace LevelHashTableTests
} // namespace GameTests
