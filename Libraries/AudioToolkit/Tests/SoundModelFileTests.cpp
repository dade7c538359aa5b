// Scene data: a controller with two categories (one the other's child), entries and variants, written
// with the serialized-file writer and read back: every stored field as written, the run-time fields not
// stored, a stored repeat mode 3 read as 2, and an older single track list read as the first track list.
#include "Libraries/AudioToolkit/Tests/AudioModelFixture.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/TestFolders.h"
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace AudioToolkitTests
{
// Adds the file-reading managers to the audio fixture and a round trip through a real serialized
// file, so that tests compare a second, separately loaded controller with the one they built.
class SoundModelFileTest : public AudioModelTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first, then the read manager, then the persistent manager;
        // TearDown undoes them in the reverse order.
        AudioModelTest::SetUp();
        InitializeAsyncReadManager();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        // The loaded object goes before the managers it was loaded through. The pointer is null
        // when a test ended before reading anything.
        if (m_Read != nullptr)
            DestroySingleObject(m_Read);
        CleanupPersistentManager();
        CleanupAsyncReadManager();
        AudioModelTest::TearDown();
    }

    // The script and the controller in one file, the controller's own references kept; the controller read
    // from it.
    AudioController* WriteAndRead(const Ref<AudioController>& written)
    {
        // Serialization works on the native behaviour behind the script object, so the type trees,
        // ids and data below are taken from it.
        auto* native = static_cast<MonoBehaviour*>(written->GetCachedPtr());
        MonoScript* script = native->GetScript();
        // An EXPECT with an early return, because the ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_NE(script, nullptr);
        if (script == nullptr)
            return nullptr;
        // The file description keeps only pointers to the two trees, so they must stay alive until
        // WriteSerializedFile has run.
        TypeTree scriptTree(kMemTempAlloc);
        GenerateObjectTree(*script, scriptTree);
        TypeTree behaviourTree(kMemTempAlloc);
        GenerateObjectTree(*native, behaviourTree);
        // Maps the live instance ids to places in the file: the script becomes object 1 and the
        // controller object 2. Both objects are written with this table, so the controller's link
        // to its script and the categories' links to their controller become references within the
        // file.
        const ReferenceTable references = {{script->GetInstanceID(), {0, 1}}, {native->GetInstanceID(), {0, 2}}};
        SerializedFileDescription file;
        file.types.resize(2);
        file.types[0].classID = script->GetClassID();
        file.types[0].tree = &scriptTree;
        file.types[1].classID = native->GetClassID();
        file.types[1].tree = &behaviourTree;
        file.objects.resize(2);
        // The path ids have to agree with the reference table above and with the id looked up
        // after writing.
        file.objects[0].pathID = 1;
        // An index into file.types, so 0 selects the script's tree and 1 the controller's.
        file.objects[0].typeID = 0;
        file.objects[0].data = WriteObjectData(*script, references);
        file.objects[1].pathID = 2;
        file.objects[1].typeID = 1;
        file.objects[1].data = WriteObjectData(*native, references);
        const std::string path = m_Folder / "controller.assets";
        EXPECT_TRUE(WriteBytesToFile(path, WriteSerializedFile(file)));
        // The manager gives an instance id for object 2 of that path; dereferencing the PPtr then
        // yields the object, loading it from the file.
        PPtr<MonoBehaviour> loaded(GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), 2));
        m_Read = loaded.operator->();
        EXPECT_NE(m_Read, nullptr);
        // The written controller is still alive, so getting it back would make each later
        // comparison pass without the file having been read.
        EXPECT_NE(m_Read, native);
        return m_Read != nullptr ? static_cast<AudioController*>(m_Read->GetInstance()) : nullptr;
    }

    // Set by WriteAndRead and destroyed in TearDown. It holds one object, so a test should call
    // WriteAndRead once.
    MonoBehaviour* m_Read = nullptr;
    const ScopedTestFolder m_Folder{"sound-model"};
};

namespace
{
// The variant's float values all differ from each other, so two fields swapped on the way through
// the file would show up in the comparisons.
Ref<SoundEntry> FullEntry()
{
    Ref<AudioVariant> variant = ReferenceVariant("other", 2.5f);
    variant->solo = true;
    variant->volume = 0.9f;
    variant->pitchSemitones = -3.0f;
    variant->pan = 0.25f;
    variant->delay = 0.5f;
    variant->pitchJitter = 1.5f;
    variant->volumeJitter = 0.1f;
    variant->delayJitter = 0.2f;
    variant->endAt = 4.0f;
    variant->startAt = 1.0f;
    variant->fadeInLength = 0.3f;
    variant->fadeOutLength = 0.4f;
    variant->startAnywhere = true;
    Ref<SoundEntry> entry = Entry("chain", {variant, ReferenceVariant("second")});
    // Chosen for the conversion on reading: this 3 is expected back as 2.
    entry->repeatMode = 3;
    entry->chainCount = 4;
    entry->chainOverlap = 0.2f;
    entry->chainOverlapJitter = 0.05f;
    entry->pitchJitter = 2.0f;
    entry->volumeJitter = 0.3f;
    entry->endsWithScene = false;
    entry->volume = 0.7f;
    entry->pickRule = 6;
    entry->replayGuard = 0.25f;
    entry->instanceLimit = 3;
    entry->delay = 1.25f;
    entry->overrideSpatialSettings = true;
    entry->minDistance = 2.0f;
    entry->maxDistance = 40.0f;
    entry->spatialBlend = 0.5f;
    // Two run-time looking fields with different fates: this index must come back as -1, while the
    // play time of 8.0 must come back unchanged.
    entry->lastVariantIndex = 1;
    entry->lastPlayTime = 8.0;
    return entry;
}
} // namespace

TEST_F(SoundModelFileTest, AControllerWithItsCategoriesEntriesAndVariantsReadsBackWithEveryField)
{
    Ref<SoundEntry> full = FullEntry();
    // No default prefab is made, because the reference table in WriteAndRead lists only the script
    // and the controller and would have no entry for it.
    Ref<AudioController> written = Controller(
        "audio", {Category("effects", 0.6f), Category("clicks", 0.5f, {full, Entry("tap", {ReferenceVariant("x")})}, "effects")},
        {.withDefaultPrefab = false});
    // Registration gave the variant its place and share of the line, which are stored too.
    ASSERT_EQ((*full->variants)[0]->index, 0);
    // By weight alone the first variant's share would be 2.5 / (2.5 + 1), about 0.71; with solo
    // set it takes the whole line, 1.0.
    ASSERT_EQ((*full->variants)[0]->get_cumulativeWeight(), 1.0f);
    // Assigned after the controller was built, so nothing done during its setup can change these
    // values before they are written.
    written->keepBetweenScenes = false;
    written->releaseClipsOnDestroy = true;
    written->playWhenSilent = true;
    written->useSineFadeCurve = true;
    written->musicBlendTime = 1.5f;
    written->splitBlendTimes = true;
    written->ambientBlendOutTime = 2.5f;
    written->trackGap = 3.0f;
    written->shuffleTrackList = true;
    written->musicOn = false;
    written->controllerVolume = 0.8f;
    written->activeTrackListName = Str("calm");

    AudioController* read = WriteAndRead(written);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->releaseClipsOnDestroy);
    // Not set by this test, so it checks that a flag left off stays off.
    EXPECT_FALSE(read->poolObjects);
    EXPECT_TRUE(read->playWhenSilent);
    EXPECT_TRUE(read->useSineFadeCurve);
    // Exact comparison is right for these floats: they are stored and loaded without arithmetic,
    // so even 0.8f has to return with the same bits.
    EXPECT_EQ(read->musicBlendTime, 1.5f);
    EXPECT_TRUE(read->splitBlendTimes);
    EXPECT_EQ(read->ambientBlendOutTime, 2.5f);
    EXPECT_EQ(read->trackGap, 3.0f);
    EXPECT_TRUE(read->shuffleTrackList);
    EXPECT_FALSE(read->musicOn);
    EXPECT_EQ(read->controllerVolume, 0.8f);
    EXPECT_EQ(read->activeTrackListName->ToUtf8(), "calm");
    EXPECT_FALSE(read->get_entryMapReady()) << "run-time state is not stored";

    ASSERT_TRUE(read->soundCategories);
    ASSERT_EQ(read->soundCategories->Length(), 2);
    Ref<SoundCategory> parent = (*read->soundCategories)[0];
    Ref<SoundCategory> child = (*read->soundCategories)[1];
    EXPECT_EQ(parent->name->ToUtf8(), "effects");
    EXPECT_EQ(parent->volume, 0.6f);
    EXPECT_EQ(child->name->ToUtf8(), "clicks");
    EXPECT_EQ(child->parentName->ToUtf8(), "effects");
    EXPECT_EQ(child->volume, 0.5f);
    // Both pointers are cast to System::Object so that addresses of the same base are compared. A
    // link back to the written controller would fail here.
    EXPECT_EQ(static_cast<System::Object*>(child->get_controller().Get()), static_cast<System::Object*>(read))
        << "the owner reference points at the controller read";
    // The child was given only its parent's name, and the link must lead to the very object in
    // slot 0 of the controller read.
    EXPECT_EQ(child->get_Parent().Get(), parent.Get());
    ASSERT_TRUE(child->entries);
    ASSERT_EQ(child->entries->Length(), 2);

    Ref<SoundEntry> entry = (*child->entries)[0];
    EXPECT_EQ(entry->entryID->ToUtf8(), "chain");
    EXPECT_EQ(entry->repeatMode, 2) << "a stored 3 reads as 2";
    EXPECT_EQ(entry->chainCount, 4);
    EXPECT_EQ(entry->chainOverlap, 0.2f);
    EXPECT_EQ(entry->chainOverlapJitter, 0.05f);
    EXPECT_EQ(entry->pitchJitter, 2.0f);
    EXPECT_EQ(entry->volumeJitter, 0.3f);
    EXPECT_FALSE(entry->endsWithScene);
    EXPECT_EQ(entry->volume, 0.7f);
    EXPECT_EQ(entry->pickRule, 6);
    EXPECT_EQ(entry->replayGuard, 0.25f);
    EXPECT_EQ(entry->instanceLimit, 3);
    EXPECT_EQ(entry->delay, 1.25f);
    EXPECT_TRUE(entry->overrideSpatialSettings);
    EXPECT_EQ(entry->minDistance, 2.0f);
    EXPECT_EQ(entry->maxDistance, 40.0f);
    EXPECT_EQ(entry->spatialBlend, 0.5f);
    EXPECT_EQ(entry->lastVariantIndex, -1) << "the pick slot starts empty";
    EXPECT_EQ(entry->lastPlayTime, 8.0);
    EXPECT_FALSE(entry->get_category()) << "set at registration, not stored";

    ASSERT_TRUE(entry->variants);
    ASSERT_EQ(entry->variants->Length(), 2);
    Ref<AudioVariant> variant = (*entry->variants)[0];
    // 1 is the value of AudioVariantKind::EntryReference, which ReferenceVariant assigned.
    EXPECT_EQ(variant->get_kind(), 1);
    EXPECT_EQ(variant->weight, 2.5f);
    EXPECT_TRUE(variant->solo);
    EXPECT_EQ(variant->referencedEntryID->ToUtf8(), "other");
    EXPECT_FALSE(variant->clip);
    EXPECT_EQ(variant->volume, 0.9f);
    EXPECT_EQ(variant->pitchSemitones, -3.0f);
    EXPECT_EQ(variant->pan, 0.25f);
    EXPECT_EQ(variant->delay, 0.5f);
    EXPECT_EQ(variant->pitchJitter, 1.5f);
    EXPECT_EQ(variant->volumeJitter, 0.1f);
    EXPECT_EQ(variant->delayJitter, 0.2f);
    EXPECT_EQ(variant->endAt, 4.0f);
    EXPECT_EQ(variant->startAt, 1.0f);
    EXPECT_EQ(variant->fadeInLength, 0.3f);
    EXPECT_EQ(variant->fadeOutLength, 0.4f);
    EXPECT_TRUE(variant->startAnywhere);
    // Share and place come from the file, not from a new registration, since the category link
    // that registration sets is still empty on this entry.
    EXPECT_EQ(variant->get_cumulativeWeight(), 1.0f);
    EXPECT_EQ(variant->index, 0);
    EXPECT_EQ((*entry->variants)[1]->index, 1);
    EXPECT_FALSE(variant->get_entry()) << "the owner link is not stored";
    // The second entry's id shows that the array kept its order.
    EXPECT_EQ((*child->entries)[1]->entryID->ToUtf8(), "tap");
}

TEST_F(SoundModelFileTest, FormerTrackIdsReadBackAsTheFirstTrackListAndAreCleared)
{
    const auto ids = [](std::initializer_list<const char*> names) {
        Ref<System::Array<System::String>> made = System::Array<System::String>::New(static_cast<int32_t>(names.size()));
        int32_t i = 0;
        for (const char* name : names)
            (*made)[i++] = Str(name);
        return made;
    };
    // A missing id array gives an empty vector, so it shows as a mismatch in the comparison
    // instead of a null access.
    const auto namesOf = [](const Ref<OstrevanAudio::TrackList>& list) {
        std::vector<std::string> names;
        for (int32_t i = 0; list->entryIDs && i < list->entryIDs->Length(); ++i)
            names.push_back((*list->entryIDs)[i]->ToUtf8());
        return names;
    };
    Ref<AudioController> written = Controller("audio", {}, {.withDefaultPrefab = false});
    // Slot 0 is there to be replaced and slot 1 to be left alone, so the test can tell overwriting
    // the first list from inserting a new one or dropping the rest.
    written->trackLists = System::Array<OstrevanAudio::TrackList>::New(2);
    (*written->trackLists)[0] = ScriptRuntime::New<OstrevanAudio::TrackList>(Str("old"), ids({"x"}));
    (*written->trackLists)[1] = ScriptRuntime::New<OstrevanAudio::TrackList>(Str("boss"), ids({"b1", "b2"}));
    // On reading, these three ids take the place of the list "old" with its single "x", under the
    // name "Default".
    written->formerTrackIDs = ids({"a", "b", "c"});

    AudioController* read = WriteAndRead(written);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->trackLists);
    // Still two lists: the former ids overwrite slot 0 and do not add a third.
    ASSERT_EQ(read->trackLists->Length(), 2);
    EXPECT_EQ((*read->trackLists)[0]->name->ToUtf8(), "Default");
    EXPECT_EQ(namesOf((*read->trackLists)[0]), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ((*read->trackLists)[1]->name->ToUtf8(), "boss") << "the other slots stay";
    // Either a null or an empty array counts as cleared.
    EXPECT_TRUE(!read->formerTrackIDs || read->formerTrackIDs->Length() == 0) << "cleared";
    // The conversion belongs to reading, so the controller that was written keeps its three former
    // ids.
    EXPECT_EQ(written->formerTrackIDs->Length(), 3) << "saving changes nothing";

    // Without former ids the lists stay as they are.
    read->MigrateFormerTrackIDs();
    EXPECT_EQ((*read->trackLists)[0]->name->ToUtf8(), "Default");
    // An empty array is the second way to have no former ids. The written controller never went
    // through the conversion, so its first list must still hold just "x" after the call.
    written->formerTrackIDs = System::Array<System::String>::New(0);
    written->MigrateFormerTrackIDs();
    EXPECT_EQ(namesOf((*written->trackLists)[0]), std::vector<std::string>{"x"});
}
} // namespace AudioToolkitTests
