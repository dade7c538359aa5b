// The level list builder over a catalogue and prefabs made in code: headers and tabs only for groups with
// a level, items in group order and headers in first-level order, a level of two groups built once under
// the first, toggles (inactive ones too) put into their header's group, nothing built twice by a second
// run, every binding set before any clone initialises, and a header without its container failing with
// the batch closed and what was made before kept.
#include "Game/LevelCatalog/CatalogEntry.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/LevelGroup.h"
#include "Game/LevelCatalog/LevelGroupView.h"
#include "Game/LevelList/LevelListBuilder.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/Menus/PlacedObjects/ObjectPairList.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/MenuTestScripts.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/ToggleGroup.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace GameTests
{
namespace LevelListBuilderTests
{
using Brenvik::CatalogEntry;
using Brenvik::LevelGroup;
using QuarnEngine::GameObject;
using QuarnEngine::Transform;
using QuarnEngine::UI::Toggle;
using QuarnEngine::UI::ToggleGroup;
using Names = std::vector<std::string>;

// Drives a level list builder by hand over a catalogue assembled in memory. SetUp wires the
// builder, its parents and its prefabs on inactive objects; a test then fills groups through
// AddGroup, and Build runs the collecting step followed by the item routine. Results are read back
// as child names below the header and tab parents, so a comparison covers both which objects exist
// and their order. The recorded bind and init events sit in a static list that outlives a test, so
// the fixture empties it at both ends. The last test leaves this path: it switches on a second
// builder next to a sequencer and lets frames do the work.
class LevelListBuilderTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        // The list is compared as a whole in the binding test, so an event left over from an
        // earlier test would make that comparison fail.
        RecordingEntryView::Events().clear();
        // Prefabs below an inactive holder: their components never wake, their clones do.
        m_Prefabs = Make("prefabs");
        // Has to exist and be switched off before the prefabs are made, because MakeHeaderPrefab
        // and the tab and item prefabs hang below it.
        m_Prefabs->SetActive(false);
        Ref<GameObject> catalogueObject = Make("catalogue");
        catalogueObject->SetActive(false);
        m_Catalogue = catalogueObject->AddComponent<Brenvik::LevelCatalog>();
        m_Catalogue->groups = ScriptRuntime::New<System::Collections::Generic::List<LevelGroup>>();
        Ref<GameObject> builderObject = Make("builder");
        // Switched off before the component is added, so the builder does not start on its own and
        // a test decides when each step runs.
        builderObject->SetActive(false);
        m_Builder = builderObject->AddComponent<Brenvik::LevelListBuilder>();
        m_Builder->catalogue = m_Catalogue;
        m_Builder->groupHeaderParent = Make("headers")->get_transform();
        m_Builder->groupTabParent = Make("tabs")->get_transform();
        m_Builder->groupHeaderPrefab = MakeHeaderPrefab(true);
        m_Builder->groupTabPrefab = Make("tab", m_Prefabs);
        m_Builder->groupTabPrefab->AddComponent<Brenvik::LevelGroupView>();
        m_Builder->levelItemPrefab = Make("item", m_Prefabs);
        m_Builder->levelItemPrefab->AddComponent<RecordingEntryView>();
        Ref<GameObject> toggle = Make("toggle", m_Builder->levelItemPrefab);
        toggle->AddComponent<Toggle>();
        // The toggle is off in the prefab, so its clones are off too; a search that skips inactive
        // children would not find them, and they would be left without a group.
        toggle->SetActive(false);
    }
    void TearDown() override
    {
        RecordingEntryView::Events().clear();
        MenuSceneFixture::TearDown();
    }
    // Without the container the header still has its view, pair list and toggle group, so a build
    // gets as far as making the header and fails when it needs the place for the items.
    Ref<GameObject> MakeHeaderPrefab(bool withContainer)
    {
        Ref<GameObject> header = Make("header", m_Prefabs);
        header->AddComponent<Brenvik::LevelGroupView>();
        header->AddComponent<Brenvik::ObjectPairList>();
        Make("toggles", header)->AddComponent<ToggleGroup>();
        if (withContainer)
            Make(Brenvik::LevelListBuilder::kLevelContainerPath, header);
        return header;
    }
    // A group of the catalogue; items named "-..." are not levels.
    Ref<LevelGroup> AddGroup(const char* key, std::initializer_list<Ref<CatalogEntry>> items)
    {
        // The number is taken from the count before the group is added, so groups are numbered
        // from 1 in the order of the calls: the third call gives 3.
        Ref<LevelGroup> group = ScriptRuntime::New<LevelGroup>(0, m_Catalogue->groups->Count() + 1, Text(key));
        // Items go in as they are, null references included; the first test passes one.
        for (const Ref<CatalogEntry>& item : items)
            group->entries->Add(item);
        m_Catalogue->groups->Add(group);
        return group;
    }
    // Returned as the base type so that levels and other entries can stand in the same list given
    // to AddGroup.
    static Ref<CatalogEntry> Level(const char* id)
    {
        return Ref<CatalogEntry>(
            ScriptRuntime::New<Brenvik::LevelEntry>(Text(id), Ref<System::Object>(), Ref<System::Object>(),
                                                    Ref<System::Collections::Generic::List<CatalogEntry>>(), 1, 1, 0)
                .Get());
    }
    // Makes a plain CatalogEntry rather than a LevelEntry. The dash in the name comes from the
    // callers and is not added here.
    static Ref<CatalogEntry> Other(const char* id)
    {
        return ScriptRuntime::New<CatalogEntry>(Text(id), Ref<System::Object>());
    }
    // Collecting has to come first, since the routine builds from what was collected. A test may
    // call this again after changing the catalogue.
    void Build()
    {
        m_Builder->CollectEntries();
        // Creating the routine and running it are separate steps: the work happens inside
        // MoveNext, and a false result means it ended without yielding once.
        Ref<System::Collections::IEnumerator> routine = m_Builder->BuildItems();
        EXPECT_FALSE(routine->MoveNext()) << "all the work is done in the first step";
    }
    // Reads children in sibling order. The expected names are group keys and level ids, not
    // "header" or "item", so these checks also show that the builder renames its clones.
    static Names ChildNames(const Ref<Transform>& parent)
    {
        Names names;
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
            names.push_back(parent->GetChild(i)->get_gameObject()->get_name()->ToUtf8());
        return names;
    }
    // Looks the header up by its group's key and then the container below it. The result is null
    // when either is absent, so a caller should test it before reading children.
    Ref<Transform> ContainerOf(const char* group)
    {
        Ref<Transform> header = m_Builder->groupHeaderParent->Find(Text(group));
        return header ? header->Find(Text(Brenvik::LevelListBuilder::kLevelContainerPath)) : Ref<Transform>();
    }

    Ref<GameObject> m_Prefabs;
    Ref<Brenvik::LevelCatalog> m_Catalogue;
    Ref<Brenvik::LevelListBuilder> m_Builder;
};

// The keys run against the order of adding: "second" is added before "first". A builder that
// sorted by key would give the opposite order and fail here.
TEST_F(LevelListBuilderTest, GroupsWithLevelsGetAHeaderAndATabAndTheirItemsInOrder)
{
    Ref<CatalogEntry> shared = Level("b1");
    // One entry that is no level and one null reference: the group must yield neither a header nor
    // a tab, and the null must not stop the build.
    AddGroup("empty", {Other("-x"), Ref<CatalogEntry>()});
    AddGroup("second", {Other("-y"), shared, Level("b2")});
    AddGroup("first", {Level("a1"), shared, Level("a2")});
    Build();
    EXPECT_EQ(ChildNames(m_Builder->groupHeaderParent), (Names{"second", "first"})) << "in first-level order";
    EXPECT_EQ(ChildNames(m_Builder->groupTabParent), (Names{"second", "first"}));
    ASSERT_TRUE(ContainerOf("second"));
    EXPECT_EQ(ChildNames(ContainerOf("second")), (Names{"b1", "b2"}));
    EXPECT_EQ(ChildNames(ContainerOf("first")), (Names{"a1", "a2"})) << "the shared level stays under the first";
    // The two groups list five levels between them, b1 and b2, then a1, b1 and a2. As b1 is built
    // once, four items remain.
    EXPECT_EQ(m_Builder->levelItems->Count(), 4);

    // Each item's toggle (inactive in the prefab) is in its header's group; each header noted its builder.
    for (const char* group : {"second", "first"})
    {
        SCOPED_TRACE(group);
        Ref<GameObject> header = m_Builder->groupHeaderParent->Find(Text(group))->get_gameObject();
        Ref<ToggleGroup> toggles = header->GetComponentInChildren<ToggleGroup>();
        Ref<Transform> container = ContainerOf(group);
        for (int32_t i = 0; i < container->get_childCount(); ++i)
        {
            // The argument true makes the search include inactive children; the toggles are still
            // off in the clones.
            Ref<Toggle> toggle = container->GetChild(i)->get_gameObject()->GetComponentInChildren<Toggle>(true);
            ASSERT_TRUE(toggle);
            // Compares addresses, so a toggle put into the other header's group fails even though
            // both groups look alike.
            EXPECT_EQ(toggle->get_group().Get(), toggles.Get());
        }
        Ref<Brenvik::ObjectPairList> notes = header->GetComponent<Brenvik::ObjectPairList>();
        // Exactly one note, so a header that recorded its builder twice would fail. The check also
        // guards the read of the first element below.
        ASSERT_EQ(notes->entries->Count(), 1);
        EXPECT_EQ((*notes->entries)[0]->first.Get(), static_cast<System::Object*>(m_Builder.Get()));
        EXPECT_EQ(header->GetComponent<Brenvik::LevelGroupView>()->get_Model()->key->ToUtf8(), group);
    }
}

// Three runs over one builder: the first builds, the second finds nothing new, and the third adds
// to what is there.
TEST_F(LevelListBuilderTest, ASecondRunBuildsOnlyWhatIsNew)
{
    AddGroup("first", {Level("a1")});
    Build();
    // The catalogue has not changed since the last run, so one header and one item must remain.
    Build();
    EXPECT_EQ(ChildNames(m_Builder->groupHeaderParent), (Names{"first"}));
    EXPECT_EQ(ChildNames(ContainerOf("first")), (Names{"a1"}));
    (*m_Catalogue->groups)[0]->entries->Add(Level("a2"));
    // The third run now has two kinds of work: a2 goes into the existing container of "first",
    // while "next" needs a header and a tab of its own.
    AddGroup("next", {Level("n1")});
    Build();
    EXPECT_EQ(ChildNames(m_Builder->groupHeaderParent), (Names{"first", "next"}));
    EXPECT_EQ(ChildNames(m_Builder->groupTabParent), (Names{"first", "next"}));
    EXPECT_EQ(ChildNames(ContainerOf("first")), (Names{"a1", "a2"}));
}

// Two groups are used so that the rule is checked across headers too: a sequence such as bind a1,
// bind a2, init a1, bind n1 would fail.
TEST_F(LevelListBuilderTest, EveryBindingIsSetBeforeAnyCloneInitialises)
{
    AddGroup("first", {Level("a1"), Level("a2")});
    AddGroup("next", {Level("n1")});
    Build();
    // Initialisation that waits for a frame is counted as well, because the list is read after
    // one.
    RunFrame();
    EXPECT_EQ(RecordingEntryView::Events(), (Names{"bind a1", "bind a2", "bind n1", "init a1", "init a2", "init n1"}));
}

TEST_F(LevelListBuilderTest, AHeaderWithoutItsContainerFailsWithTheBatchClosedAndEarlierObjectsKept)
{
    // Replaces the complete header prefab from SetUp before the routine runs.
    m_Builder->groupHeaderPrefab = MakeHeaderPrefab(false);
    AddGroup("first", {Level("a1")});
    // The steps are written out because Build expects MoveNext to return, and here it has to
    // throw.
    m_Builder->CollectEntries();
    Ref<System::Collections::IEnumerator> routine = m_Builder->BuildItems();
    EXPECT_THROW(routine->MoveNext(), ScriptRuntime::ManagedException);
    // Zero means that no batch is open, although the routine was left through an exception.
    EXPECT_EQ(Ostrevan::InitializationBatch::get_Depth(), 0);
    EXPECT_EQ(ChildNames(m_Builder->groupHeaderParent), (Names{"first"}));
    // The tab is there as well, so it was made before the missing container was noticed; the item
    // count below shows that no level got that far.
    EXPECT_EQ(ChildNames(m_Builder->groupTabParent), (Names{"first"}));
    EXPECT_EQ(m_Builder->levelItems->Count(), 0);
    RunFrame();
    Ref<Brenvik::LevelGroupView> view =
        m_Builder->groupHeaderParent->Find(Text("first"))->get_gameObject()->GetComponent<Brenvik::LevelGroupView>();
    EXPECT_EQ(view->get_Status(), 2) << "the header made before the error was initialised";
}
TEST_F(LevelListBuilderTest, WithoutACatalogueTheSequencedBuilderLogsAndBuildsNothing)
{
    AddGroup("first", {Level("a1")});
    // Destroyed at once and not at the end of the frame, so the catalogue is already gone when the
    // second builder looks for one.
    QuarnEngine::Object::DestroyImmediate(m_Catalogue->get_gameObject());
    Ref<GameObject> sequencerObject = Make("sequencer");
    Ref<Brenvik::SceneStartSequencer> sequencer = sequencerObject->AddComponent<Brenvik::SceneStartSequencer>();
    // Gives the sequencer a frame of its own before a builder is switched on.
    RunFrame();
    Ref<GameObject> go = Make("sequenced builder");
    go->SetActive(false);
    Ref<Brenvik::LevelListBuilder> builder = go->AddComponent<Brenvik::LevelListBuilder>();
    // Copies each reference from the first builder except the catalogue, which is left for the
    // builder to look up. With the others in place, a missing catalogue is what stops the build.
    builder->groupHeaderPrefab = m_Builder->groupHeaderPrefab;
    builder->groupHeaderParent = m_Builder->groupHeaderParent;
    builder->groupTabPrefab = m_Builder->groupTabPrefab;
    builder->groupTabParent = m_Builder->groupTabParent;
    builder->levelItemPrefab = m_Builder->levelItemPrefab;
    // Created just before the switch-on, so errors logged during the set-up above are not counted.
    LogCapture log;
    go->SetActive(true);
    RunFrames(3);
    RaiseSceneLoaded();
    // At 1/60 s a frame this is two seconds after the scene-loaded signal, time for a delayed
    // lookup to end.
    RunFrames(120);
    EXPECT_TRUE(builder->catalogue.IsNull());
    EXPECT_GE(CountOf(log, LogType::Error), 1) << "the lookup names what it did not find";
    EXPECT_EQ(builder->groupHeaderParent->get_childCount(), 0);
    EXPECT_EQ(builder->levelItems->Count(), 0);
}
} // namespace LevelListBuilderTests
} // namespace GameTests
