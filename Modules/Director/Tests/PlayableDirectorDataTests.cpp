// The director's stored data: its fields through every transfer backend, the upgrades of older data
// (the wrap mode's former name, scene references turned into bindings for assets that have none), the
// exposed references kept sorted by id, and the generic bindings' unique keys.
#include "Modules/Director/PlayableDirector.h"
#include "Modules/Director/Tests/DirectorTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace PlayableDirectorDataTests
{
using DirectorTests::DirectorTest;

// The stored layout of older data: the wrap mode under its former name and the scene references.
struct OldDirectorForm
{
    // One asset with the scene objects once assigned to it. On upgrade the asset becomes a
    // binding's key and a scene object its value.
    struct SceneReferences
    {
        PPtr<Object> asset;
        dynamic_array<PPtr<GameObject>> sceneReferences{kMemTempAlloc};
        // The converting reader goes by the stored names, so this string and the field names below
        // are part of the data format and must not be tidied.
        static const char* GetTypeString() { return "DirectorSceneReferences"; }
        template <class T> void Transfer(T& transfer)
        {
            transfer.Transfer(asset, "asset");
            transfer.Transfer(sceneReferences, "sceneReferences");
        }
    };

    // Its exposed references as another writer may have left them: in any order.
    struct UnsortedReferences
    {
        // Carries the real table's type and field names but writes its entries as they stand, so a
        // reader takes it for the real table and has to do the sorting itself.
        dynamic_array<ExposedReferenceTable::Entry> m_References{kMemTempAlloc};
        static const char* GetTypeString() { return "ExposedReferenceTable"; }
        template <class T> void Transfer(T& transfer) { transfer.Transfer(m_References, "m_References"); }
    };

    int16_t version = 2;
    PPtr<GameObject> gameObject;
    uint8_t enabled = 1;
    PPtr<Object> playableAsset;
    int32_t initialState = 1;
    int32_t extrapolationMode = 1;
    int32_t updateMode = 1;
    double initialTime = 0.0;
    dynamic_array<DirectorGenericBinding> bindings{kMemTempAlloc};
    UnsortedReferences references;
    dynamic_array<SceneReferences> sceneReferences{kMemTempAlloc};

    static const char* GetTypeString() { return "PlayableDirector"; }
    template <class T> void Transfer(T& transfer)
    {
        // The version is a plain member, so one form can be written as version 1, 2 or 3 while its
        // fields stay the same.
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // The enabled flag takes one byte; aligning brings the next field back to a four-byte
        // boundary. Leaving it out would shift all that follows against what the reader expects.
        transfer.Align();
        transfer.Transfer(playableAsset, "m_PlayableAsset");
        transfer.Transfer(initialState, "m_InitialState");
        // The current layout has m_WrapMode in this very place. A reader that matches names sees a
        // different field, while one that goes by position reads the same int.
        transfer.Transfer(extrapolationMode, "m_ExtrapolationMode");
        transfer.Transfer(updateMode, "m_DirectorUpdateMode");
        transfer.Transfer(initialTime, "m_InitialTime");
        transfer.Transfer(bindings, "m_SceneBindings");
        transfer.Transfer(references, "m_ExposedReferences");
        transfer.Transfer(sceneReferences, "m_SceneReferences");
    }
};

// The tree and the bytes come from the same Transfer, so the tree describes the bytes exactly.
// CompleteWriting must come last, as it brings the writer's cached data out to the buffer.
void WriteForm(OldDirectorForm& form, ByteBuffer& bytes, TypeTree& tree)
{
    GenerateTypeTree generate(tree, 0, &form, sizeof form);
    generate.Transfer(form, "Base");
    StreamedBinaryWrite write(0);
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    write.Transfer(form, "Base");
    write.GetCachedWriter().CompleteWriting();
}

// Keeps the table's stored order, as the tests are about that order.
std::vector<int32_t> IdsOf(const ExposedReferenceTable& table)
{
    std::vector<int32_t> ids;
    for (const ExposedReferenceTable::Entry& entry : table.m_References)
        ids.push_back(entry.first.id);
    return ids;
}

// Records each id in the order it is visited and answers with the next number, so a reference that
// was rewritten can be told from one that was only looked at. Zero stays zero, since it means no
// reference.
struct ShiftingFunctor : GenerateIDFunctor
{
    std::vector<int32_t> seen;
    int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags) override
    {
        seen.push_back(oldInstanceID);
        return oldInstanceID == 0 ? 0 : oldInstanceID + 1;
    }
};

class PlayableDirectorDataTest : public DirectorTest
{
protected:
    // A director on no game object: what the readers fill.
    PlayableDirector& LooseDirector()
    {
        // Each call makes a new director and registers it for cleanup, so a loop can read into a
        // fresh one in every round.
        PlayableDirector* director = Object::Produce<PlayableDirector>();
        Keep(director);
        return *director;
    }
};

TEST_F(PlayableDirectorDataTest, KeepsEveryFieldThroughEachBackendAndRemapsEveryReference)
{
    GameObject& scene = MakeGameObject("Scene");
    GameObject& other = MakeGameObject("Other");
    PlayableDirector& source = LooseDirector();
    // The defaults are checked first because every value set below differs from them: state 1
    // becomes 0, wrap mode 2 becomes 1, update mode 1 becomes 3 and time 0 becomes 2.5. A field
    // lost on the way would come back as its default.
    EXPECT_EQ(source.GetInitialState(), 1);
    EXPECT_EQ(source.GetWrapMode(), 2);
    EXPECT_EQ(source.GetUpdateMode(), 1);
    EXPECT_EQ(source.GetInitialTime(), 0.0);
    source.SetPlayableAsset(&scene);
    source.SetInitialState(0);
    source.SetWrapMode(1);
    source.SetUpdateMode(3);
    source.SetInitialTime(2.5);
    source.SetGenericBinding(&scene, &other);
    // A binding to none is still an entry, so two bindings must come back.
    source.SetGenericBinding(&other, nullptr);
    source.GetExposedReferences().SetReference(70, &other);
    // Added second but with the smaller id, so it must be read back first.
    source.GetExposedReferences().SetReference(-5, &scene);

    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    EXPECT_EQ(tree.GetData().m_Nodes[0].m_Version, PlayableDirector::kStoredVersion);
    // Names, types and order together pin the stored layout; changing one of them changes the
    // format and calls for a look at the version and its upgrades.
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8",
                                                "m_PlayableAsset:PPtr<Object>", "m_InitialState:int",
                                                "m_WrapMode:int", "m_DirectorUpdateMode:int", "m_InitialTime:double",
                                                "m_SceneBindings:vector", "m_ExposedReferences:ExposedReferenceTable"}));
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "converting reader" : "streamed reader");
        PlayableDirector& read = LooseDirector();
        // Both readers return where they stopped. Ending short of the size, or past it, would mean
        // that a field was skipped or read with the wrong width.
        const size_t end = safe ? SafeReadObject(read, tree, bytes) : ReadObject(read, bytes);
        EXPECT_EQ(end, bytes.size());
        EXPECT_EQ(read.GetAssetObject(), &scene);
        EXPECT_EQ(read.GetInitialState(), 0);
        EXPECT_EQ(read.GetWrapMode(), 1);
        EXPECT_EQ(read.GetUpdateMode(), 3);
        EXPECT_EQ(read.GetInitialTime(), 2.5);
        ASSERT_EQ(read.GetGenericBindings().size(), 2u);
        EXPECT_EQ(read.GetGenericBinding(&scene), &other);
        // Checked by position, because GetGenericBinding returns null both for a binding to none
        // and for a missing key.
        EXPECT_EQ(read.GetGenericBindings()[1].value.GetInstanceID(), 0);
        EXPECT_EQ(IdsOf(read.GetExposedReferences()), (std::vector<int32_t>{-5, 70}));
        EXPECT_EQ(read.GetExposedReferences().GetReference(70), &other);
    }

    ShiftingFunctor functor;
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    source.TransferRemapPPtr(remap);
    const int32_t sceneID = scene.GetInstanceID();
    const int32_t otherID = other.GetInstanceID();
    // The (absent) game object first, then the asset, each binding's two, each exposed reference.
    EXPECT_EQ(std::vector<int32_t>(functor.seen.begin() + 1, functor.seen.end()),
              (std::vector<int32_t>{sceneID, sceneID, otherID, otherID, 0, sceneID, otherID}));
    // The functor's answer is written back into the director. The shifted id need not name an
    // object, so the number is compared and not the object.
    EXPECT_EQ(source.GetGenericBindings()[0].value.GetInstanceID(), otherID + 1);
}

TEST_F(PlayableDirectorDataTest, ReadsAnInitialTimeThatIsNotAFiniteNumberAsZero)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        double stored;
        double read;
    };
    // Both infinities and the not-a-number value must come back as zero, while 1.5 passes
    // unchanged, so the rule turns on being finite and not on size.
    const Case cases[] = {{"finite", 1.5, 1.5},
                          {"not a number", std::numeric_limits<double>::quiet_NaN(), 0.0},
                          {"+infinity", infinity, 0.0},
                          {"-infinity", -infinity, 0.0}};
    for (const Case& c : cases)
    {
        PlayableDirector& source = LooseDirector();
        source.SetInitialTime(c.stored);
        TypeTree tree(kMemTempAlloc);
        GenerateObjectTree(source, tree);
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        for (bool safe : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (safe ? ", converting reader" : ", streamed reader"));
            PlayableDirector& read = LooseDirector();
            if (safe)
                SafeReadObject(read, tree, bytes);
            else
                ReadObject(read, bytes);
            EXPECT_EQ(read.GetInitialTime(), c.read);
            // Stopping puts the clock back to the initial time, so this also shows that the
            // playback time starts from the cleaned value.
            read.StopDirector();
            EXPECT_EQ(read.GetTime(), c.read);
        }
    }
}

TEST_F(PlayableDirectorDataTest, UpgradesOlderDataAndKeepsABindingThatAlreadyExists)
{
    GameObject& trackA = MakeGameObject("TrackA");
    GameObject& trackB = MakeGameObject("TrackB");
    GameObject& bound = MakeGameObject("Bound");
    GameObject& fromScene = MakeGameObject("FromScene");
    struct Case
    {
        int16_t version;
        int32_t wrapMode;          // what the director reads the wrap mode as
        size_t bindings;           // after the reading
        Object* trackBValue;       // the binding of track B
    };
    // Version 1 takes the wrap mode from its former name and so reads the stored 0. Versions 2 and
    // 3 ignore that name and keep the default 2. Scene references are turned into bindings up to
    // version 2, which gives track B its binding and a count of 2; in version 3 the one stored
    // binding remains.
    const Case cases[] = {
        {1, 0, 2, &fromScene},
        {2, 2, 2, &fromScene},
        {3, 2, 1, nullptr}, // current data has no scene references to read
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        OldDirectorForm form;
        form.version = c.version;
        // Zero differs from the default of 2, so the result shows whether the former name was
        // read.
        form.extrapolationMode = 0;
        form.bindings.push_back(DirectorGenericBinding{PPtr<Object>(&trackA), PPtr<Object>(&bound)});
        // Its key already has a binding to another object, so the upgrade must leave that one in
        // place and add no second entry.
        OldDirectorForm::SceneReferences existing;
        existing.asset = &trackA;
        existing.sceneReferences.push_back(PPtr<GameObject>(&fromScene));
        OldDirectorForm::SceneReferences missing;
        missing.asset = &trackB;
        missing.sceneReferences.push_back(PPtr<GameObject>(&fromScene));
        // Has an asset but no scene objects, so there is no value from which to make a binding.
        OldDirectorForm::SceneReferences empty;
        empty.asset = &bound;
        form.sceneReferences.push_back(existing);
        form.sceneReferences.push_back(missing);
        form.sceneReferences.push_back(empty);
        TypeTree tree(kMemTempAlloc);
        ByteBuffer bytes(kMemTempAlloc);
        WriteForm(form, bytes, tree);

        PlayableDirector& read = LooseDirector();
        // Older data needs the reader that compares the stored tree with the current fields;
        // reading by position alone could not tell the versions apart.
        SafeReadObject(read, tree, bytes);
        EXPECT_EQ(read.GetWrapMode(), c.wrapMode);
        EXPECT_EQ(read.GetGenericBindings().size(), c.bindings);
        EXPECT_EQ(read.GetGenericBinding(&trackA), &bound) << "the existing binding stands";
        EXPECT_EQ(read.GetGenericBinding(&trackB), c.trackBValue);
        // Null alone would also fit an entry bound to none; the count checked above is what shows
        // that no entry was added.
        EXPECT_EQ(read.GetGenericBinding(&bound), nullptr) << "an entry without scene objects adds nothing";
    }
}

TEST_F(PlayableDirectorDataTest, SortsExposedReferencesReadInAnyOrder)
{
    GameObject& target = MakeGameObject("Target");
    OldDirectorForm form;
    // The current version, so no upgrade touches the data and the order seen is the work of the
    // read alone.
    form.version = 3;
    for (int32_t id : {40, -3, 12, 7})
        form.references.m_References.push_back({StoredPropertyName{id}, PPtr<Object>(&target)});
    TypeTree tree(kMemTempAlloc);
    ByteBuffer bytes(kMemTempAlloc);
    WriteForm(form, bytes, tree);
    // The streamed reader can take this form because its fields match the current layout by
    // position up to the exposed references; the older scene references come after them and are
    // left unread.
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "converting reader" : "streamed reader");
        PlayableDirector& read = LooseDirector();
        // An entry present before the read must be gone afterwards: reading replaces the table.
        // Had it been added to, 99 would appear at the end of the list.
        read.GetExposedReferences().m_References.push_back({StoredPropertyName{99}, PPtr<Object>()});
        safe ? SafeReadObject(read, tree, bytes) : ReadObject(read, bytes);
        EXPECT_EQ(IdsOf(read.GetExposedReferences()), (std::vector<int32_t>{-3, 7, 12, 40}));
    }
    // Written entries come out sorted too, whatever order they were put in.
    PlayableDirector& source = LooseDirector();
    // Pushed straight into the list, past SetReference, so the entries really are out of order
    // before the write.
    for (int32_t id : {40, -3, 12, 7})
        source.GetExposedReferences().m_References.push_back({StoredPropertyName{id}, PPtr<Object>(&target)});
    ByteBuffer written(kMemTempAlloc);
    WriteObject(source, written);
    // Looks at the source and not at the bytes: writing sorts the director's own table in place.
    EXPECT_EQ(IdsOf(source.GetExposedReferences()), (std::vector<int32_t>{-3, 7, 12, 40}));
}

TEST_F(PlayableDirectorDataTest, KeepsOneBindingPerKeyAndStoresABindingToNoneAsZero)
{
    GameObject& track = MakeGameObject("Track");
    GameObject& first = MakeGameObject("First");
    GameObject& second = MakeGameObject("Second");
    PlayableDirector& director = LooseDirector();
    director.SetGenericBinding(nullptr, &first);
    EXPECT_TRUE(director.GetGenericBindings().empty()) << "no key, no binding";
    director.SetGenericBinding(&track, &first);
    // The same key again replaces the value, so the count stays at one and the later object wins.
    director.SetGenericBinding(&track, &second);
    ASSERT_EQ(director.GetGenericBindings().size(), 1u);
    EXPECT_EQ(director.GetGenericBinding(&track), &second);
    // Binding to none keeps the key's entry and zeroes its value; it does not remove the entry.
    director.SetGenericBinding(&track, nullptr);
    ASSERT_EQ(director.GetGenericBindings().size(), 1u);
    EXPECT_EQ(director.GetGenericBindings()[0].value.GetInstanceID(), 0);
    EXPECT_EQ(director.GetGenericBinding(&track), nullptr);
    EXPECT_EQ(director.GetGenericBinding(&first), nullptr) << "a key without a binding";
}
} // namespace PlayableDirectorDataTests
