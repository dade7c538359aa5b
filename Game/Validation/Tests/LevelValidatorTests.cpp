// The level validator over terrain grids painted in code and editor objects placed as the editor places
// them: the cell patterns of each kind (issue bits, state and overlay markers), the state and Finish, the
// issue lists and texts, sampled-cell marking, and level data that would reach outside a grid.
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/TypedEnumChecks.h"
#include "Game/Validation/Tests/LevelValidatorFixture.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace GameTests
{
using Brenvik::LevelArea;
using Brenvik::LevelEditorObject;
using Brenvik::LevelValidator;
using Brenvik::ValidationOverlay;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// A sampled cell's expectation is its enum in the rule and the match: a bare number neither converts to it
// nor is taken for it, and the numbers are the ones the rules have always held.
static_assert(std::is_same_v<decltype(Brenvik::CellRule::expected), Brenvik::CellExpect>);
// A call with two plain numbers must not compile, since swapped arguments would otherwise go
// unnoticed.
static_assert(!std::is_invocable_v<decltype(&LevelValidator::ExpectedMatches), int32_t, int32_t>);
static_assert(TypedEnum<Brenvik::CellExpect>);
static_assert(static_cast<int32_t>(Brenvik::CellExpect::Ignore) == -1 &&
              static_cast<int32_t>(Brenvik::CellExpect::Solid) == 3);

// The rows show what the bits stand for: 8 is terrain where none may be, 16 is terrain or
// background missing, 32 is a wrong turn, 512 is type 2 where a portal needs type 1.
TEST_F(LevelValidatorTest, EachKindsCellPatternGivesItsIssueBitsAndMarkers)
{
    struct Case
    {
        const char* what;
        int32_t kind;
        Vector3 at;
        float turn;
        bool keepOnSurface;
        // A plain function pointer, so the lambdas capture nothing and get the fixture as their
        // argument.
        void (*paint)(LevelValidatorTest&);
        int32_t bits;
        int32_t markers; // -1: not counted
    };
    using T = LevelValidatorTest;
    // The place decides which cells a row samples. Centre(10, 10) keeps the small patterns inside
    // one cell, while At(10, 10) is the point where cells (9, 9), (10, 9), (9, 10) and (10, 10)
    // meet. Kind 13 needs a mixture: with no sample solid it reports 16, with all solid 8, and
    // with just the lower two it passes. The larger blocks go right and up from their own cell, so
    // kind 25 covers columns 10 to 12 and rows 10 to 15, and a fill of five rows leaves row 15
    // missing.
    const Case cases[] = {
        {"3: four samples solid", 3, Centre(10, 10), 0, true, [](T& t) { t.Fill(t.m_Ground, 10, 10, 1, 1); }, 8, 1},
        {"3: one sample free", 3, At(10, 10), 0, true,
         [](T& t)
         {
             // Three of the four cells around the corner are solid here and (10, 10) stays free;
             // one free sample is enough for kind 3.
             t.Fill(t.m_Ground, 9, 9, 2, 1);
             t.Fill(t.m_Ground, 9, 10, 1, 1);
         },
         0, 0},
        {"13: in the air", 13, At(10, 10), 0, true, [](T&) {}, 16, 1},
        {"13: inside terrain", 13, Centre(10, 10), 0, true, [](T& t) { t.Fill(t.m_Ground, 10, 10, 1, 1); }, 8, 1},
        {"13: on the edge", 13, At(10, 10), 0, true, [](T& t) { t.Fill(t.m_Ground, 9, 9, 2, 1); }, 0, 0},
        {"9: on ground, turned 89.995", 9, At(10, 10, 0.0f, 1.5f), 89.995f, true,
         [](T& t) { t.Fill(t.m_Ground, 10, 8, 1, 5); }, 0, 0},
        {"9: turned 45", 9, At(10, 10, 0.0f, 1.5f), 45.0f, true, [](T& t) { t.Fill(t.m_Ground, 10, 8, 1, 5); }, 32, 1},
        {"9: keepOnSurface off", 9, Centre(10, 10), 0, false, [](T&) {}, 0, 0},
        {"4: column 1 rows 0-6 of type 2", 4, At(10, 10), 0, true, [](T& t) { t.Fill(t.m_Ground, 10, 9, 1, 4, 2); },
         512, -1},
        {"4: the same plus one occupied column-0 cell", 4, At(10, 10), 0, true,
         [](T& t)
         {
             // Cells (10, 9) to (10, 12) are in the right place but of type 2, which gives 512.
             // The added cell (9, 11) lies in the column that must stay empty and gives 8, so the
             // object ends with 520: one failed cell does not hide another.
             t.Fill(t.m_Ground, 10, 9, 1, 4, 2);
             t.Fill(t.m_Ground, 9, 11, 1, 1);
         },
         512 | 8, -1},
        {"4: standing right", 4, At(10, 10), 0, true, [](T& t) { t.Fill(t.m_Ground, 10, 9, 1, 4); }, 0, 0},
        {"11: hanging under a solid row", 11, At(10, 11, 1.5f, 0.0f), 0, true,
         [](T& t) { t.Fill(t.m_Ground, 8, 11, 5, 1); }, 0, 0},
        {"11: row missing", 11, At(10, 11, 1.5f, 0.0f), 0, true, [](T&) {}, 16, -1},
        {"17: solid", 17, Centre(10, 10), 0, true, [](T& t) { t.Fill(t.m_Ground, 10, 10, 2, 2); }, 0, 0},
        {"17: missing", 17, Centre(10, 10), 0, true, [](T& t) { t.Fill(t.m_Ground, 10, 10, 1, 2); }, 16, -1},
        {"18: solid", 18, Centre(10, 10), 0, true, [](T& t) { t.Fill(t.m_Ground, 10, 10, 1, 1); }, 0, 0},
        {"18: missing", 18, Centre(10, 10), 0, true, [](T&) {}, 16, -1},
        {"19: free over solid background", 19, Centre(10, 10), 0, true,
         [](T& t) { t.Fill(t.m_Background, 10, 10, 1, 1); }, 0, 0},
        {"19: background missing", 19, Centre(10, 10), 0, true, [](T&) {}, 16, -1},
        {"19: ground occupied, background missing", 19, Centre(10, 10), 0, true,
         [](T& t) { t.Fill(t.m_Ground, 10, 10, 1, 1); }, 8 | 16, -1},
        {"20: free over solid background", 20, Centre(10, 10), 0, true,
         [](T& t) { t.Fill(t.m_Background, 10, 10, 2, 2); }, 0, 0},
        {"20: ground occupied, background missing", 20, Centre(10, 10), 0, true,
         [](T& t) { t.Fill(t.m_Ground, 11, 11, 1, 1); }, 8 | 16, -1},
        {"25: solid", 25, Centre(10, 10), 0, true, [](T& t) { t.Fill(t.m_Ground, 10, 10, 3, 6); }, 0, 0},
        {"25: one cell short", 25, Centre(10, 10), 0, true, [](T& t) { t.Fill(t.m_Ground, 10, 10, 3, 5); }, 16, -1},
        {"a kind without a test", 5, Centre(10, 10), 0, true, [](T&) {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<LevelEditorObject> object = Place(c.kind, c.at, c.turn, c.keepOnSurface);
        c.paint(*this);
        // Threshold 4 lies above the highest state, so Finish changes neither the editor nor the
        // level and the rows share one starting mode.
        m_Validator->ValidateObjects(4);
        EXPECT_EQ(Bits(object), c.bits);
        // With a single object in the registry, the level's bits are that object's bits.
        EXPECT_EQ(m_Validator->get_Issues(), c.bits);
        // The failing rows all carry a bit of 8 or more, which means errors. A row with only bits
        // up to 4 would end in warnings and need another expectation here.
        const int32_t expectedState =
            c.bits == 0 ? Brenvik::ValidationStates::kValid : Brenvik::ValidationStates::kErrors;
        EXPECT_EQ(m_Validator->get_State(), expectedState);
        if (c.markers >= 0)
        {
            EXPECT_EQ(Markers(), c.markers);
        }
        // The object must leave before the next row, or its failures would join the level's bits.
        // Both grids are emptied because a row may have painted either.
        QuarnEngine::Object::DestroyImmediate(object->get_gameObject());
        Fill(m_Ground, 0, 0, LevelArea::kColumns, LevelArea::kRows, 0);
        Fill(m_Background, 0, 0, LevelArea::kColumns, LevelArea::kRows, 0);
        m_Validator->Clear();
    }
}

TEST_F(LevelValidatorTest, APortalOnAHolderThatMaySnapToItIsNotTested)
{
    Ref<LevelEditorObject> portal = Place(4, At(10, 10));
    // Both conditions are needed: the flag alone, with no holder, does not exempt the portal, as
    // the second half shows after detaching it.
    portal->snapAnchor->snapToHolder = true;
    portal->set_attachedTo(Make("holder"));
    m_Validator->ValidateObjects(4);
    EXPECT_EQ(m_Validator->get_Issues(), 0) << "nothing painted, yet no test ran";
    portal->set_attachedTo({});
    m_Validator->ValidateObjects(4);
    EXPECT_NE(m_Validator->get_Issues(), 0);
}

TEST_F(LevelValidatorTest, ABoxSamplesItsBottomRowAndBothSides)
{
    struct Case
    {
        const char* what;
        float width, height;
        Cells cells;
    };
    // The far side stands as many cells away as whole steps of 3 fit into the size. For 9 by 9
    // that is 3, so the right side is column 13 and both sides reach row 13; 7.5 / 3 = 2.5 gives 2
    // and column 12, and height 3 gives row 11. Neither set holds a top-row cell between the
    // sides.
    const Case cases[] = {
        {"9 by 9",
         9.0f,
         9.0f,
         {{10, 10}, {11, 10}, {12, 10}, {10, 11}, {10, 12}, {10, 13}, {13, 10}, {13, 11}, {13, 12}, {13, 13}}},
        {"7.5 by 3", 7.5f, 3.0f, {{10, 10}, {11, 10}, {12, 10}, {10, 11}, {12, 11}}},
    };
    // There is no Clear between the rows. The second set lacks (10, 12) and (13, 10) of the first,
    // so it matches only when a run drops the markers of the run before.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<LevelEditorObject> box = Place(15, Centre(10, 10));
        box->get_transform()->set_localScale(Vector3{c.width, c.height, 1.0f});
        m_Validator->ValidateObjects(4);
        EXPECT_EQ(Bits(box), 16);
        EXPECT_EQ(MarkedCells(), c.cells) << "every sample fails on empty terrain and marks its cell";
        QuarnEngine::Object::DestroyImmediate(box->get_gameObject());
    }
}

TEST_F(LevelValidatorTest, SampledCellsAreMarkedOnlyWithStopOnAnyResultAndShowSampledCells)
{
    Ref<LevelEditorObject> block = Place(18, Centre(10, 10));
    // The block is solid and passes, so a marker seen below cannot come from a failure.
    Fill(m_Ground, 10, 10, 1, 1);
    m_Validator->showSampledCells = true;
    m_Validator->ValidateObjects(4);
    EXPECT_EQ(Markers(), 0) << "showSampledCells alone marks nothing";
    m_Validator->stopOnAnyResult = true;
    m_Validator->ValidateObjects(4);
    EXPECT_EQ(m_Validator->get_Issues(), 0);
    EXPECT_EQ(MarkedCells(), (Cells{{10, 10}})) << "the passing sample is marked";
    static_cast<void>(block);
}

TEST_F(LevelValidatorTest, LevelDataBeyondTheGridIsClampedAndNeverReadOutside)
{
    // Far beyond the range of a 32-bit cell index, so a position has to be clamped before it
    // becomes an integer.
    const float huge = 1.0e30f;
    // NaN is a case of its own: each ordered comparison with it is false, so a plain range test
    // can let it through.
    const Vector3 places[] = {{huge, huge, 0.0f}, {-huge, -huge, 0.0f}, {std::nanf(""), 0.0f, 0.0f}};
    for (const Vector3& at : places)
        for (int32_t kind : {1, 2, 3, 4, 9, 11, 13, 15, 17, 19, 25})
        {
            SCOPED_TRACE(kind);
            Ref<LevelEditorObject> object = Place(kind, at);
            if (kind == 1 || kind == 2)
            {
                // Kinds 1 and 2 get a list of parts holding their own anchor, so that the extreme
                // position also comes in by way of a part.
                object->parts = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::SnapAnchor>>();
                object->parts->Add(object->snapAnchor);
            }
            // The box's size is extreme too, with a negative height, so the number of samples
            // along a side must stay bounded as well as their cells.
            if (kind == 15)
                object->get_transform()->set_localScale(Vector3{huge, -huge, 1.0f});
            m_Validator->ValidateObjects(4);
            // Only the end of the run counts. Which bits appear depends on the border cell that a
            // point is clamped to, so none are named.
            EXPECT_GE(m_Validator->get_State(), Brenvik::ValidationStates::kValid);
            QuarnEngine::Object::DestroyImmediate(object->get_gameObject());
        }
}

TEST_F(LevelValidatorTest, IssueBitsRaiseTheStateAndNeverLowerIt)
{
    Ref<LevelEditorObject> object = Place(5, Centre(10, 10));
    // 4 is the largest bit that still means a warning and 8 the smallest that means an error.
    // Giving 4 again later adds nothing: 4 | 8 stays 12 and the state stays 3.
    m_Validator->AddIssue(object, 4);
    EXPECT_EQ(m_Validator->get_State(), 2);
    m_Validator->AddIssue(object, 8);
    EXPECT_EQ(m_Validator->get_State(), 3);
    m_Validator->AddIssue(object, 4);
    EXPECT_EQ(m_Validator->get_State(), 3);
    EXPECT_EQ(m_Validator->get_Issues(), 12);
    m_Validator->Clear();
    EXPECT_EQ(m_Validator->get_State(), 0);
    EXPECT_EQ(m_Validator->get_Issues(), 0);
    // Clear leaves 0, not validated; it takes a finished run without issues to make it 1.
    m_Validator->Validate(3);
    EXPECT_EQ(m_Validator->get_State(), 1) << "a kind without a test, no bridges: valid";
    EXPECT_EQ(m_Validator->get_Issues(), 0);
}

TEST_F(LevelValidatorTest, FinishSwitchesTheEditorOnlyAtTheThresholdOrWithStopOnAnyResult)
{
    Ref<Brenvik::StateBroadcaster> states = MakeLevelState(0);
    // Finish moves the level through this broadcaster and reads the level's type from the
    // provider, so both are wired before the rows start.
    m_Validator->stateBroadcaster = states;
    m_Validator->levelProvider = m_LevelSource;
    Settle();
    struct Case
    {
        int32_t threshold, state;
        bool stopOnAnyResult;
        int32_t levelType;
        Brenvik::EditorToolMode mode; // the editor's mode afterwards
        Brenvik::LevelState levelState; // and the level's state
    };
    const Brenvik::LevelState untouched = Brenvik::LevelState::kBuilding;
    const Brenvik::EditorToolMode objects = Brenvik::EditorToolMode::Objects;
    const Brenvik::EditorToolMode validated = Brenvik::EditorToolMode::Validated;
    // Finish acts when the state is at least the threshold: 2 against 2 switches, 2 against 3 does
    // not. With stopOnAnyResult even a valid level, 1 against 2, switches. The level's type then
    // picks the editing state: kAltBuilding for type 1, kStopped for types 0 and 2. The row that
    // stands twice runs from the same reset start both times.
    const Case cases[] = {
        {2, 1, false, 0, objects, untouched},
        {2, 1, true, 0, validated, Brenvik::LevelState::kStopped},
        {2, 2, false, 0, validated, Brenvik::LevelState::kStopped},
        {3, 2, false, 0, objects, untouched},
        {3, 3, false, 1, validated, Brenvik::LevelState::kAltBuilding},
        {3, 3, false, 1, validated, Brenvik::LevelState::kAltBuilding},
        {2, 3, false, 2, validated, Brenvik::LevelState::kStopped},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.threshold << " " << c.state << " " << c.stopOnAnyResult << " "
                                        << c.levelType);
        m_LevelSource->get_CurrentLevel()->kind = c.levelType;
        // Level state and editor mode are put back by hand, because a row that switched them would
        // leave the next one with its result already in place.
        states->ChangeState(untouched, true);
        m_Editor->set_Mode(Brenvik::EditorToolMode::Objects);
        m_Validator->stopOnAnyResult = c.stopOnAnyResult;
        // Raising does not bring the state down, so without this an earlier row's result could
        // stand in for the row's own.
        m_Validator->Clear();
        m_Validator->RaiseState(c.state);
        m_Validator->Finish(c.threshold);
        EXPECT_EQ(m_Editor->get_Mode(), c.mode);
        EXPECT_EQ(states->get_State(), c.levelState);
    }
}

TEST_F(LevelValidatorTest, ATypeOneLevelTestsOnlyPortalsAndCountsTestsWhileInError)
{
    MakeLevelState(1);
    m_Validator->levelProvider = m_LevelSource;
    m_Validator->statistics = Make("statistics")->AddComponent<Brenvik::StatisticsCounter>();
    Settle();
    Place(18, Centre(10, 10)); // would fail: nothing painted
    Place(4, At(20, 20));      // fails
    Place(4, At(30, 20));      // fails
    m_Validator->Validate(4);
    // Bare terrain gives bit 16 for a block but not for a portal, so its absence shows that the
    // block was passed over.
    EXPECT_EQ(m_Validator->get_Issues() & 16, 0) << "the block is not tested";
    EXPECT_EQ(m_Validator->get_State(), 3);
    // The count is taken after a portal's own test: the first one raises the state to 3 and is
    // itself counted. Counting before the test would give 1.
    EXPECT_EQ(m_Validator->statistics->get_Value(), 2);
}

TEST_F(LevelValidatorTest, IssueListsAscendAndObjectsWithoutAnEntryListNothing)
{
    Ref<LevelEditorObject> failing = Place(5, Centre(10, 10));
    Ref<LevelEditorObject> clean = Place(5, Centre(20, 10));
    // Added high before low, so that an ascending list cannot come from the order of the calls.
    m_Validator->AddIssue(failing, 32);
    m_Validator->AddIssue(failing, 8);
    // An issue without an object goes to the level alone, while an object's issues go to both; the
    // level thus lists 1, 8 and 32.
    m_Validator->AddIssue({}, 1);
    EXPECT_EQ(m_Validator->GetIssueList(clean)->Count(), 0);
    Ref<System::Collections::Generic::List<int32_t>> level = m_Validator->GetIssueList({});
    ASSERT_EQ(level->Count(), 3);
    EXPECT_EQ((*level)[0], 1);
    EXPECT_EQ((*level)[1], 8);
    EXPECT_EQ((*level)[2], 32);
    EXPECT_TRUE(m_Validator->HasIssues(failing, 8));
    // All the bits asked for have to be set: 8 | 16 fails below because 16 is missing.
    EXPECT_TRUE(m_Validator->HasIssues(failing, 8 | 32));
    EXPECT_FALSE(m_Validator->HasIssues(failing, 8 | 16));
    EXPECT_FALSE(m_Validator->HasIssues(clean, 0)) << "no entry, no issues";
}

TEST_F(LevelValidatorTest, IssueTextsTakeTheLastEntryAndAMissingOneLogsWithoutCaching)
{
    Ref<QuarnEngine::GameObject> owner = Make("texts");
    owner->SetActive(false);
    Ref<Brenvik::LocalizationService> texts = owner->AddComponent<Brenvik::LocalizationService>();
    // Keys and texts are paired by position, so an Add to one list needs its partner in the other.
    texts->keys->Add(System::String::FromUtf8("first"));
    texts->texts->Add(System::String::FromUtf8("First text"));
    texts->keys->Add(System::String::FromUtf8("second"));
    texts->texts->Add(System::String::FromUtf8("Second text"));
    owner->SetActive(true);
    Settle();
    m_Validator->textTranslator = texts;
    // Two entries for the same issue with different texts, which makes the choice between them
    // visible.
    for (const char* key : {"first", "second"})
    {
        Ref<Brenvik::IssueText> entry = ScriptRuntime::New<Brenvik::IssueText>();
        entry->issue = 8;
        entry->textKey = System::String::FromUtf8(key);
        m_Validator->issueTexts->Add(entry);
    }
    EXPECT_EQ(m_Validator->GetIssueText(8)->ToUtf8(), "Second text");
    EXPECT_EQ(m_Validator->GetIssueText(16)->ToUtf8(), "");
    EXPECT_EQ(CountLogged(LevelValidator::kMissingTextPrefix), 1);
    EXPECT_FALSE(m_Validator->issueTextCache->ContainsKey(16));
    EXPECT_EQ(m_Validator->GetIssueText(16)->ToUtf8(), "");
    EXPECT_EQ(CountLogged(LevelValidator::kMissingTextPrefix), 2) << "not cached: asked again, logged again";
}

namespace
{
// As a layer mask this is bits 0 to 30, so boxes on the default layer 0 are met by the rays that
// use it.
constexpr int32_t kEverything = 2147483647;
}

TEST_F(LevelValidatorTest, PathsTestTerrainThenObstaclesThenTheSurfaceOnTheRightOfTravel)
{
    struct Case
    {
        const char* what;
        std::vector<Vector2> points;
        bool obstacle; // a box across the path at x = 3
        bool floor;    // a floor whose top lies 0.005 under y = 0
        int32_t bits;
        int32_t sampleCells; // cells of size 1 marked for a missing surface
    };
    // A row reports just the first stage that fails. The second row breaks all three, with a first
    // point in solid ground, a box at x = 3 and no floor, yet gives 8 alone. Right of travel is
    // down when going right, so the floor counts; going left it is up, where nothing lies, and the
    // 3 units mark three cells. A segment of 0.5 passes with no floor, while one of 1.6 marks two
    // cells.
    const Case cases[] = {
        {"one free point", {{0, 0}}, false, false, 0, 0},
        {"first point in terrain, later blocked",
         {Vector2{Centre(10, 10).x, Centre(10, 10).y}, {0, 0}, {6, 0}},
         true,
         false,
         8,
         0},
        {"a segment 0.5 long", {{0, 0}, {0.5f, 0}}, false, false, 0, 0},
        {"a segment 1.6 long", {{0, 0}, {1.6f, 0}}, false, false, 256, 2},
        {"travelling right over a floor", {{0, 0}, {3, 0}}, false, true, 0, 0},
        {"travelling left over a floor", {{3, 0}, {0, 0}}, false, true, 256, 3},
        {"blocked on a floor", {{0, 0}, {6, 0}}, true, true, 128, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Painted for all rows though only the second path goes there, so the others also show
        // that terrain off the path does no harm.
        Fill(m_Ground, 10, 10, 1, 1);
        std::vector<Ref<QuarnEngine::GameObject>> made;
        if (c.obstacle)
        {
            // Reaches from x = 2.75 to 3.25 and 2 units up and down, so a path along y = 0 cannot
            // get round it.
            made.push_back(Box(3.0f, 0.0f, 0.5f, 4.0f, 3)->get_gameObject());
        }
        // Centre -0.505 and height 1 put the top at -0.005, just under the path. The floor runs
        // from x = -7 to 13, past both ends.
        if (c.floor)
            made.push_back(Box(3.0f, -0.505f, 20.0f, 1.0f)->get_gameObject());
        // Layer 3 holds the obstacle and layer 0 the floor. With separate masks the floor cannot
        // block the path and the box cannot pass for a surface.
        m_Validator->pathObstacleLayerBits = 1 << 3;
        m_Validator->pathSurfaceLayerBits = 1;
        Ref<LevelEditorObject> path = Path(c.points);
        m_Validator->ValidateObjects(4);
        EXPECT_EQ(Bits(path), c.bits);
        EXPECT_EQ(static_cast<int32_t>(MarkedCells(1.0f).size()), c.sampleCells);
        QuarnEngine::Object::DestroyImmediate(path->get_gameObject());
        for (const Ref<QuarnEngine::GameObject>& go : made)
            QuarnEngine::Object::DestroyImmediate(go);
        RunFrame();
        Fill(m_Ground, 10, 10, 1, 1, 0);
        m_Validator->Clear();
    }
}

TEST_F(LevelValidatorTest, APortalUnderALowCeilingIsBlockedWithTheMarkerAtTheHit)
{
    // The same column as in the passing portal row of the pattern test: rows 9 to 12, right of the
    // pivot.
    Fill(m_Ground, 10, 10 - 1, 1, 4);
    Ref<LevelEditorObject> portal = Place(4, At(10, 10));
    m_Validator->clearanceLayerBits = kEverything;
    m_Validator->sideProbeLayerBits = kEverything;
    // The run without a ceiling must pass first; otherwise the 128 below could come from something
    // other than the new box.
    m_Validator->ValidateObjects(4);
    ASSERT_EQ(Bits(portal), 0) << "free above";
    const Vector3 a = At(10, 10);
    const float probeY = a.y + 0.004f;
    // Height 1 and a centre 5.5 above the probe put the underside 5 above it, and that is the hit
    // the marker shows.
    Box(a.x, probeY + 5.0f + 0.5f, 2.0f, 1.0f);
    m_Validator->ValidateObjects(4);
    EXPECT_EQ(Bits(portal), 128);
    ASSERT_EQ(Markers(), 1);
    const Vector3 marker = m_Overlay->markerParent->GetChild(0)->get_position();
    // A marker's position is its lower-left corner, so half of its size 3 comes off the hit point
    // in x and in y. The ray itself stands 0.008 left of the pivot.
    EXPECT_NEAR(marker.x, a.x - 0.008f - 1.5f, 0.01f);
    EXPECT_NEAR(marker.y, probeY + 5.0f - 1.5f, 0.02f) << "centred on the ceiling's hit point";
}

TEST_F(LevelValidatorTest, AFixtureWithoutAGameColliderIsPassedOverWithOneLog)
{
    Ref<Brenvik::FarseerBoxCollider> box = Box(3.0f, 0.0f, 0.5f, 4.0f);
    // Any object that is not a collider will do here: the validator judges a fixture by what it
    // carries as user data.
    box->get_fixture()->set_UserData(ScriptRuntime::New<Brenvik::IssueText>());
    m_Validator->pathObstacleLayerBits = kEverything;
    m_Validator->pathSurfaceLayerBits = kEverything;
    // The path starts in the box, leaves it to the left and crosses it again to the right, so the
    // fixture is met more than once while the log must hold a single line.
    Ref<LevelEditorObject> path = Path({{3, 0}, {0, 0}, {6, 0}});
    m_Validator->ValidateObjects(4);
    EXPECT_EQ(Bits(path) & 128, 0) << "the foreign fixture blocks nothing";
    // Nothing but the ignored box is near the path, so the missing surface is what gives the
    // error.
    EXPECT_EQ(m_Validator->get_State(), Brenvik::ValidationStates::kErrors) << "the run went on to the surface";
    EXPECT_EQ(CountLogged(LevelValidator::kForeignFixtureMessage), 1);
}

TEST_F(LevelValidatorTest, ABridgeIsConnectedWhenAWalkFromTheAnchorsReachesEveryLink)
{
    using KolvaneProtocolBuffersModel::BridgeModelMessage;
    using KolvaneProtocolBuffersModel::PackedSegment;
    const auto link = [](Vector2 a, Vector2 b)
    {
        Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>();
        segment->SetStart(a.x, a.y);
        segment->SetEnd(b.x, b.y);
        return segment;
    };
    const auto bridge = [](std::vector<Ref<PackedSegment>> links)
    {
        Ref<BridgeModelMessage> model = ScriptRuntime::New<BridgeModelMessage>();
        for (const Ref<PackedSegment>& l : links)
            model->Segments->Add(l);
        return model;
    };
    const Ref<PackedSegment> ab = link({1, 1}, {3, 1});
    const Ref<PackedSegment> cb = link({5, 1}, {3, 1}); // meets ab end to end
    const Ref<PackedSegment> ad = link({1, 1}, {1, 4}); // meets ab start to start
    // Read back from the messages instead of written as numbers: anchors match by exact equality,
    // so they must be what the packed link really returns.
    const Vector2 a = ab->GetStart();
    const Vector2 end = cb->GetStart();
    // The next float above a.x, the smallest miss there is. No tolerance is applied, so even this
    // leaves the link unconnected.
    const Vector2 offByOne{std::nextafter(a.x, 100.0f), a.y};
    struct Case
    {
        const char* what;
        Ref<BridgeModelMessage> model;
        LevelValidator::Anchors anchors;
        bool connected;
    };
    // The walk starts at the anchors and crosses links that share an end, whichever way round they
    // were drawn. In the start-to-start row the anchor at the end of ad, (1, 4), leads to (1, 1),
    // which is also the start of ab. A bridge with nothing to reach counts as connected, with or
    // without anchors, while a single link out of reach fails the whole bridge.
    const Case cases[] = {
        {"no links, anchors", bridge({}), {a}, true},
        {"no links, no anchors", bridge({}), {}, true},
        {"links without anchors", bridge({ab}), {}, false},
        {"an end exactly on an anchor", bridge({ab}), {ab->GetEnd()}, true},
        {"one float step off", bridge({ab}), {offByOne}, false},
        {"end to end", bridge({ab, cb}), {a}, true},
        {"end to end from the far end", bridge({ab, cb}), {end}, true},
        {"start to start", bridge({ad, ab}), {ad->GetEnd()}, true},
        {"a link apart", bridge({ab, link({8, 8}, {9, 9})}), {a}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LevelValidator::IsConnected(*c.model, c.anchors), c.connected);
        EXPECT_EQ(m_Validator->CheckBridge(c.model, c.anchors), c.connected) << "nothing in terrain";
    }
    EXPECT_TRUE(m_Validator->CheckBridge({}, {})) << "no bridge data passes";
    Ref<BridgeModelMessage> model = bridge({ab});
    Fill(m_Ground, 0, 0, LevelArea::kColumns, LevelArea::kRows, 0);
    // World points are twice the bridge's, so the end near (3, 1) lies near (6, 2).
    const Vector2 endWorld = ab->GetEnd() * 2.0f;
    Ref<Brenvik::TerrainGrid> grid = m_Ground;
    const QuarnEngine::Vector2Int cell = grid->WorldToCell(endWorld.x + 0.1f, endWorld.y + 0.1f);
    // The 3 by 3 block covers the end on whatever side of a cell border it falls; the 0.1 above
    // only helps to pick the middle cell.
    Fill(m_Ground, cell.m_X - 1, cell.m_Y - 1, 3, 3);
    // The anchor still reaches the link, so the terrain alone can make this false.
    EXPECT_FALSE(m_Validator->CheckBridge(model, {a})) << "a link ending in terrain";
}

TEST_F(LevelValidatorTest, AStoredBridgeThatMissesTheAnchorsIsAWarningOfTheLevelOnly)
{
    using KolvaneProtocolBuffersModel::BridgeModelMessage;
    Ref<Brenvik::NamedBridgeStore> store = StoreOneLinkBridge();
    // Read from the stored entry, not from the model, so the anchor below fits the coordinates as
    // they were saved.
    Ref<BridgeModelMessage> stored = Brenvik::NamedBridgeStore::DeserializeEntry(store->GetCurrentEntry());
    ASSERT_TRUE(stored);
    const Vector2 start = (*stored->Segments)[0]->GetStart();

    struct Case
    {
        const char* what;
        Vector3 anchorAt;
        int32_t issues, state;
    };
    // Anchors are compared in bridge units, half the world's. The first row gives the link's start
    // again exactly, since doubling and halving a float of this size loses nothing. The point
    // (-40, 20) becomes (-20, 10), which the link does not touch, and gives bit 1.
    const Case cases[] = {
        {"anchored at its start", Vector3{start.x * 2.0f, start.y * 2.0f, 0.0f}, 0, 1},
        {"no anchor on it", Vector3{-40.0f, 20.0f, 0.0f}, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Kind 3 is what the validator collects as anchors. On bare terrain it passes its own
        // test, so the bits can only come from the bridge.
        Ref<LevelEditorObject> anchor = Place(3, c.anchorAt);
        // The full run is needed here, as ValidateObjects does not look at bridges.
        m_Validator->Validate(4);
        EXPECT_EQ(m_Validator->get_Issues(), c.issues);
        EXPECT_EQ(m_Validator->get_State(), c.state) << "a bridge raises the state to 2 at most";
        EXPECT_EQ(m_Validator->GetIssueList(anchor)->Count(), 0) << "bridge bits belong to no object";
        QuarnEngine::Object::DestroyImmediate(anchor->get_gameObject());
    }
}
} // namespace GameTests
