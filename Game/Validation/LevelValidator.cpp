/*
 * Checks a level's bridges and placed editor objects against the terrain grids and the physics
 * world, and records failures as issue bits. Validate and ValidateObjects clear the last result,
 * run their checks and end in Finish, which may switch the editor's mode. Object checks report
 * through AddIssue, which keeps bits for the level and per object and raises state; state goes
 * only up until the next Clear. Terrain checks are lists of expected cells run through CheckCells,
 * while paths and portals also cast rays. Initialize has to finish first, since it resolves the
 * references and copies the layer masks those rays use.
 */
#include "Game/Validation/LevelValidator.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/Camera/LinkChecks/LinkCheckService.h"
#include "Game/Camera/LinkChecks/LinkRoute.h"
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTerrain/TerrainGrid.h"
#include "Game/EditorTerrain/TerrainGridRegistry.h"
#include "Game/LevelCatalog/LevelKinds.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelObjectLinks/EditorObjectFlag.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRaycastHit.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Switches/ISwitchLinkSource.h"
#include "Game/UiState/StatisticsCounter.h"
#include "Game/Validation/IssueText.h"
#include "Game/Validation/ValidationIgnored.h"
#include "Game/Validation/ValidationOverlay.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Object.h"
#include "StandIns/GamePhysics2D/Fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Brenvik
{
using QuarnEngine::Vector3;

namespace
{
// The issue bits as plain integers, the form in which AddIssue combines and stores them.
constexpr int32_t kBlocked = static_cast<int32_t>(ValidationIssue::Blocked);

constexpr int32_t kUnsupported = static_cast<int32_t>(ValidationIssue::Unsupported);

constexpr int32_t kMisaligned = static_cast<int32_t>(ValidationIssue::Misaligned);

constexpr int32_t kWrongSurface = static_cast<int32_t>(ValidationIssue::WrongSurface);

constexpr int32_t kPathBlocked = static_cast<int32_t>(ValidationIssue::PathBlocked);

constexpr int32_t kPathUnsupported = static_cast<int32_t>(ValidationIssue::PathUnsupported);

constexpr int32_t kLinkUnsatisfied = static_cast<int32_t>(ValidationIssue::LinkUnsatisfied);

constexpr int32_t kLinkMissing = static_cast<int32_t>(ValidationIssue::LinkMissing);

constexpr int32_t kNoChannel = -1;

// From a buried switch-linked object's position to the point that must lie in terrain.
constexpr float kBuriedOffset = 0.75f;

// The path's surface samples: one a unit, none within this of a segment's end, each a ray this long. A
// segment longer than the level area's diagonal (level data) samples no farther than that.
constexpr float kSurfaceSampleMargin = 0.001f;

// Also the length of the side probe in CheckClearance.
constexpr float kSurfaceProbeLength = 0.01f;

constexpr float kLongestSampledSegment = 400.0f;

// The clearance a portal needs above its probe, the probe's inset and the side probe's.
constexpr float kClearanceHeight = 6.992f;

// Keeps the upward probe off both ends of a portal's seven-unit opening: it starts 0.004 above the
// anchor and ends at 0.004 + 6.992 = 6.996.
constexpr float kClearanceInset = 0.004f;

constexpr float kSideProbeInset = 0.031f;

constexpr float kLineSeconds = 10.0f;

// The first bit that counts as an error.
constexpr int32_t kFirstErrorBit = 5;

// A turn within this many degrees of a multiple of 90 counts as square.
constexpr float kSquareTolerance = 0.01f;

// The kinds by the rule that tests them.
const char* const kGround = LevelArea::kTerrainGridName;

const char* const kBackground = LevelArea::kBackgroundGridName;

Vector2 XY(Vector3 v)
{
    return Vector2{v.x, v.y};
}

Vector2 Plus(Vector2 a, Vector2 b)
{
    return Vector2{a.x + b.x, a.y + b.y};
}

// Throws when the anchor or its pivot is missing, so a badly set up object stops the validation
// instead of passing it.
Ref<QuarnEngine::Transform> PivotOf(const Ref<LevelEditorObject>& object)
{
    Ref<QuarnEngine::Transform> pivot = object->snapAnchor ? object->snapAnchor->pivot : Ref<QuarnEngine::Transform>();
    if (!pivot)
        ScriptRuntime::ThrowInvalidOperation("LevelValidator: an editor object has no pivot transform.");
    return pivot;
}

Vector2 PivotPoint(const Ref<LevelEditorObject>& object)
{
    return XY(PivotOf(object)->get_position());
}

Vector2 AnchorPoint(const Ref<LevelEditorObject>& object)
{
    return Plus(PivotPoint(object), XY(object->snapAnchor->GetWorldOffset()));
}

// The position of the object's first part, which the Walker and Carried checks use as their
// reference for the ground below. A missing list, an empty one, or a first part without a pivot
// throws.
Vector2 FirstPartPoint(const Ref<LevelEditorObject>& object)
{
    if (!object->parts || object->parts->Count() == 0 || !(*object->parts)[0] || !(*object->parts)[0]->pivot)
        ScriptRuntime::ThrowInvalidOperation("LevelValidator: an editor object has no first part.");
    return XY((*object->parts)[0]->pivot->get_position());
}

// Rows of the same expected value over the columns from first to last.
void AddRow(LevelValidator::Rules& rules, int32_t row, int32_t firstColumn, int32_t lastColumn, CellExpect expected)
{
    // Both end columns are included, so -1 to 2 adds four rules.
    for (int32_t c = firstColumn; c <= lastColumn; ++c)
        rules.push_back(CellRule{Vector2Int{c, row}, expected});
}

// Two by two cells growing right and up from the origin. CheckBlock places that origin half a unit
// down and left of the pivot.
LevelValidator::Rules Square(CellExpect expected)
{
    return {{Vector2Int{0, 0}, expected},
            {Vector2Int{1, 0}, expected},
            {Vector2Int{0, 1}, expected},
            {Vector2Int{1, 1}, expected}};
}

// Exact equality of both coordinates as the key: -0 and 0 share one; a point that is not a number has a
// key but equals nothing, so it is never reached.
uint64_t PointKey(Vector2 p)
{
    const auto bits = [](float v)
    {
        uint32_t b = 0;
        // The comparison is true for -0 as well, so both zeros are replaced by +0 before their
        // bits are copied.
        const float normal = v == 0.0f ? 0.0f : v;
        std::memcpy(&b, &normal, sizeof b);
        return static_cast<uint64_t>(b);
    };
    // x fills the upper 32 bits and y the lower, so two points share a key only when both
    // coordinates have the same normalised bits.
    return bits(p.x) << 32 | bits(p.y);
}

// Comparing as floats also rejects points that are not numbers, which a matching key alone would
// let through.
bool SamePoint(Vector2 a, Vector2 b)
{
    return a.x == b.x && a.y == b.y;
}
} // namespace

// The collections are created here because Clear, AddIssue and GetIssueText use them without a
// null check.
void LevelValidator::Ctor()
{
    validationStarted = ScriptRuntime::New<GameEvent>();
    issueTexts = ScriptRuntime::New<System::Collections::Generic::List<IssueText>>();
    issueTextCache = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, System::String>>();
    objectIssues = ScriptRuntime::New<System::Collections::Generic::Dictionary<LevelEditorObject, int32_t>>();
    cellBuffer = ScriptRuntime::New<System::Collections::Generic::List<Vector2Int>>();
    Ostrevan::Singleton<LevelValidator>::Ctor();
}

Ref<System::Object> LevelValidator::OnInitialize()
{
    return Initialize();
}

// A coroutine: it gathers the base class's initialisation and one lookup for each reference that
// is still unset, yields them as one set of steps, and goes on to the layer masks when it is
// resumed. A reference that is already set is left alone.
Ref<System::Collections::IEnumerator> LevelValidator::Initialize()
{
    // Every reference is scene data a test may set itself; the scene's are found when present.
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    optional.logError = false;
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(Ostrevan::Singleton<LevelValidator>::OnInitialize());
    if (!currentBridgeSource)
        Ostrevan::RoutineSet::AddStep(steps,
                                      ResolveComponent<BridgeController>(this, currentBridgeSource, any, optional));
    if (!levelProvider)
        Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<LevelSource>(this, levelProvider, any, optional));
    if (!levelEditor)
        Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<LevelEditor>(this, levelEditor, any, optional));
    if (!objectRegistry)
        Ostrevan::RoutineSet::AddStep(steps,
                                      ResolveComponent<EditorObjectRegistry>(this, objectRegistry, any, optional));
    if (!textTranslator)
        Ostrevan::RoutineSet::AddStep(steps,
                                      ResolveComponent<LocalizationService>(this, textTranslator, any, optional));
    if (!stateBroadcaster)
        Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<StateBroadcaster>(this, stateBroadcaster, any, optional));
    if (!statistics)
        Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<StatisticsCounter>(this, statistics, any, optional));
    co_yield steps;
    // The ray checks read these copies, not the layer fields, so a change to a field after this
    // point has no effect on them.
    clearanceLayerBits = clearanceLayers.get_value();
    pathSurfaceLayerBits = pathSurfaceLayers.get_value();
    pathObstacleLayerBits = pathObstacleLayers.get_value();
    sideProbeLayerBits = sideProbeLayers.get_value();
}

// The order matters: Clear has to come before the checks, because RaiseState ignores a state that
// is not above the current one and an old error would otherwise remain. Type-one levels skip the
// bridge checks.
void LevelValidator::Validate(int32_t threshold)
{
    BeginValidation();
    Clear();
    if (!IsTypeOneLevel())
        RunBridgeChecks();
    RunObjectChecks();
    Finish(threshold);
}

// The same run as Validate without the bridge checks, whatever the level's type.
void LevelValidator::ValidateObjects(int32_t threshold)
{
    BeginValidation();
    Clear();
    RunObjectChecks();
    Finish(threshold);
}

// Acts when the state has reached the threshold, or in any case when stopOnAnyResult is set. The
// editor is then switched to the validated mode. The level state follows if there is a
// broadcaster: building for a type-one level, stopped for the others. A missing editor throws, but
// only once there is something to switch.
void LevelValidator::Finish(int32_t threshold)
{
    if (state < threshold && !stopOnAnyResult)
        return;
    if (!levelEditor)
        ScriptRuntime::ThrowInvalidOperation("LevelValidator: no level editor to switch.");
    levelEditor->set_Mode(EditorToolMode::Validated);
    if (!stateBroadcaster)
        return;
    if (IsTypeOneLevel())
        stateBroadcaster->EnterBuilding(true);
    else
        stateBroadcaster->ChangeState(LevelState::kStopped, true);
}

// Resets the result, the per-object bits and the overlay's marks. Resetting reportedForeignFixture
// lets the message about a foreign fixture be logged once more in the next run. Listeners are
// notified even when there was nothing to clear.
void LevelValidator::Clear()
{
    state = ValidationStates::kNotValidated;
    issues = 0;
    objectIssues->Clear();
    reportedForeignFixture = false;
    if (Ref<ValidationOverlay> overlay = Overlay())
        overlay->Clear();
    NotifyChanged();
}

// Keeps the worst state seen since the last Clear. This relies on the state values ascending from
// not validated through valid and warnings to errors.
void LevelValidator::RaiseState(int32_t value)
{
    if (value <= state)
        return;
    state = value;
    NotifyChanged();
}

// Adds bits to the level's issues and, when an object is given, to that object's own entry. An
// object that holds 8 and receives 16 ends with 24, and repeating a bit changes nothing.
void LevelValidator::AddIssue(Ref<LevelEditorObject> object, int32_t bits)
{
    issues |= bits;
    // The limit of 5 lies between two bits: 4 (LinkUnsatisfied) gives a warning, while 8 (Blocked)
    // and the bits above it give an error. This assumes callers pass one bit at a time, as the
    // checks here do.
    RaiseState(bits >= kFirstErrorBit ? ValidationStates::kErrors : ValidationStates::kWarnings);
    if (!object)
        return;
    int32_t held = 0;
    objectIssues->TryGetValue(object, ScriptRuntime::Out(held));
    objectIssues->set_Item(object, held | bits);
}

// True only when all the asked bits are held: an object with 24 has 8, but not 40, as its 32 is
// missing. An object without an entry has no issues, even when bits is 0.
bool LevelValidator::HasIssues(Ref<LevelEditorObject> object, int32_t bits)
{
    int32_t held = 0;
    return object && objectIssues->TryGetValue(object, ScriptRuntime::Out(held)) && (held & bits) == bits;
}

// Splits a bit set into its single bits in ascending order, so 40 becomes 8 and 32. A null object
// asks for the whole level's issues, and an object without an entry gives an empty list.
Ref<System::Collections::Generic::List<int32_t>> LevelValidator::GetIssueList(Ref<LevelEditorObject> object)
{
    Ref<System::Collections::Generic::List<int32_t>> list =
        ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    int32_t bits = issues;
    if (object && !objectIssues->TryGetValue(object, ScriptRuntime::Out(bits)))
        return list;
    // Doubles the bit from 1 to 512, so a new issue above WrongSurface is left out until this end
    // value is moved.
    for (int32_t bit = static_cast<int32_t>(ValidationIssue::StoredBridgeInvalid);
         bit <= static_cast<int32_t>(ValidationIssue::WrongSurface); bit <<= 1)
        if ((bits & bit) != 0)
            list->Add(bit);
    return list;
}

// Returns the cached text if there is one, otherwise finds the issue's key and has it translated.
// If several entries name the same issue, the last one wins, because the loop does not stop at a
// match.
Ref<System::String> LevelValidator::GetIssueText(int32_t issue)
{
    Ref<System::String> text;
    if (issueTextCache->TryGetValue(issue, ScriptRuntime::Out(text)))
        return text;
    Ref<System::String> key;
    for (int32_t i = 0; i < issueTexts->Count(); ++i)
        if ((*issueTexts)[i] && (*issueTexts)[i]->issue == issue)
            key = (*issueTexts)[i]->textKey;
    // A failure is logged and not cached, so a later call tries again and can succeed once a key
    // and a translator are there.
    if (System::String::IsNullOrEmpty(key.Get()) || !textTranslator)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8(std::string(kMissingTextPrefix) + std::to_string(issue)));
        return System::String::Empty();
    }
    text = textTranslator->Localize(key);
    issueTextCache->set_Item(issue, text);
    return text;
}

// False when there is no provider or no level, which makes Validate run the bridge checks and
// RunObjectChecks look at all kinds.
bool LevelValidator::IsTypeOneLevel()
{
    return levelProvider && levelProvider->get_HasLevel() &&
           levelProvider->get_CurrentLevelType() == LevelKinds::kAlternate;
}

// Null when no overlay exists; callers then skip the drawing, and the result of the checks stays
// the same.
Ref<ValidationOverlay> LevelValidator::Overlay()
{
    return ValidationOverlay::DoesInstanceExist() ? ValidationOverlay::get_Instance() : Ref<ValidationOverlay>();
}

void LevelValidator::Marker(Vector2 at)
{
    if (Ref<ValidationOverlay> overlay = Overlay())
        overlay->PlaceMarker(at.x, at.y, kMarkerSize, kMarkerSize);
}

// Checks the stored bridge and the one being edited separately, so both bits can be set in one
// run. Failures belong to no object: they go straight into issues and raise the state to warnings
// at most.
void LevelValidator::RunBridgeChecks()
{
    // Raised before any check, so that a run which finds nothing ends as valid and not as not
    // validated.
    RaiseState(ValidationStates::kValid);
    // The store is searched for once and then kept for later runs.
    if (!bridgeStore)
        bridgeStore = QuarnEngine::Object::FindObjectOfType<NamedBridgeStore>();
    const Anchors anchors = CollectAnchors();
    bool failed = false;
    if (bridgeStore && !CheckBridge(NamedBridgeStore::DeserializeEntry(bridgeStore->GetCurrentEntry()), anchors))
    {
        issues |= static_cast<int32_t>(ValidationIssue::StoredBridgeInvalid);
        failed = true;
    }
    if (currentBridgeSource && !CheckBridge(currentBridgeSource->GetBridgeModel(), anchors))
    {
        issues |= static_cast<int32_t>(ValidationIssue::CurrentBridgeInvalid);
        failed = true;
    }
    if (failed)
        RaiseState(ValidationStates::kWarnings);
}

// Collects the bridge anchors' positions at half scale, the coordinates in which IsConnected
// compares them with link ends: an anchor at (6, 4) in the scene becomes (3, 2). Without a
// registry the list is empty, and then no bridge that has links counts as connected.
LevelValidator::Anchors LevelValidator::CollectAnchors()
{
    Anchors anchors;
    Ref<EditorObjectRegistry> registry = objectRegistry;
    if (!registry)
        return anchors;
    for (int32_t i = 0; i < registry->objects->Count(); ++i)
    {
        Ref<LevelEditorObject> object = (*registry->objects)[i];
        if (object && object->kind == EditorObjectKindId::BridgeAnchor)
        {
            const Vector3 at = object->get_transform()->get_position();
            anchors.push_back(Vector2{at.x * 0.5f, at.y * 0.5f});
        }
    }
    return anchors;
}

// Checks the registered objects in list order; in a type-one level just the portals. Unlike
// CollectAnchors, it throws when the registry is missing.
void LevelValidator::RunObjectChecks()
{
    // Has an effect when the bridge checks were skipped; after them the state is already at least
    // valid.
    RaiseState(ValidationStates::kValid);
    if (!objectRegistry)
        ScriptRuntime::ThrowInvalidOperation("LevelValidator: no editor object registry.");
    const bool typeOne = IsTypeOneLevel();
    // Checks may not add or remove objects, but a destroyed object reads null: the list is walked by index.
    for (int32_t i = 0; i < objectRegistry->objects->Count(); ++i)
    {
        Ref<LevelEditorObject> object = (*objectRegistry->objects)[i];
        if (!object)
            continue;
        if (typeOne)
        {
            if (object->kind != EditorObjectKindId::Portal)
                continue;
            CheckObject(object);
            if (state == ValidationStates::kErrors && statistics)
                statistics->Raise();
        }
        else
            CheckObject(object);
    }
}

// Solid accepts any non-zero cell type, while TypeOne and TypeTwo ask for exactly that type. An
// expectation not listed here fails.
bool LevelValidator::ExpectedMatches(CellExpect expected, int32_t type)
{
    switch (expected)
    {
    case CellExpect::Ignore:
        return true;
    case CellExpect::Empty:
        return type == 0;
    case CellExpect::TypeOne:
        return type == 1;
    case CellExpect::TypeTwo:
        return type == 2;
    case CellExpect::Solid:
        return type != 0;
    default:
        return false;
    }
}

// Samples one cell per rule and returns whether all of them match. A rule's offset is multiplied
// by step, turned by the frame and added to origin, which is a world point. With step 1 and a
// frame turned by 90 degrees, offset (1, 0) samples one unit above origin. A missing grid throws,
// while IsSolidAt answers false for it.
bool LevelValidator::CheckCells(Ref<QuarnEngine::Transform> frame, const Rules& rules, const char* gridName,
                                bool markFailures, std::vector<int32_t>* sampledTypes, Vector2 origin, float step)
{
    Ref<TerrainGrid> grid = TerrainGridRegistry::get_Instance()->Find(System::String::FromUtf8(gridName));
    if (!grid)
        ScriptRuntime::ThrowInvalidOperation(std::string("LevelValidator: no terrain grid named ") + gridName + ".");
    if (sampledTypes)
        sampledTypes->clear();
    Ref<ValidationOverlay> overlay = Overlay();
    bool result = true;
    for (const CellRule& rule : rules)
    {
        const Vector3 turned =
            Vector3{static_cast<float>(rule.offset.m_X) * step, static_cast<float>(rule.offset.m_Y) * step, 0.0f};
        const Vector2 sample = Plus(origin, XY(frame ? frame->TransformDirection(turned) : turned));
        const Vector2Int cell = grid->WorldToCell(sample.x, sample.y);
        if (MarksSamples() && overlay)
            overlay->MarkCell(cell, kMarkerSize);
        const int32_t type = grid->GetCellType(cell);
        // Stored before the Ignore test, so that sampledTypes has one entry per rule in the same
        // order; ReportMismatches pairs the two lists by index.
        if (sampledTypes)
            sampledTypes->push_back(type);
        // An Ignore rule still gets its cell sampled and recorded but cannot fail, which lets
        // CheckFreeSample and CheckEdge judge the types themselves.
        if (rule.expected == CellExpect::Ignore)
            continue;
        const bool matches = ExpectedMatches(rule.expected, type);
        if (!matches && markFailures && overlay)
            overlay->MarkCell(overlay->CellOf(sample, step), step);
        // The loop goes on after a mismatch, so that the remaining failing cells are marked too.
        result = result && matches;
    }
    return result;
}

bool LevelValidator::IsSolidAt(const char* gridName, Vector2 point)
{
    Ref<TerrainGrid> grid = TerrainGridRegistry::get_Instance()->Find(System::String::FromUtf8(gridName));
    if (!grid)
        return false;
    const bool solid = grid->AreCellsAtPointOccupied(cellBuffer, point.x, point.y);
    if (MarksSamples())
        if (Ref<ValidationOverlay> overlay = Overlay())
            overlay->MarkCells(cellBuffer, kMarkerSize);
    return solid;
}

// An object that snaps to a holder and is attached to one; the portal and grounded checks skip it.
bool LevelValidator::IsExemptAttached(Ref<LevelEditorObject> object)
{
    return object->snapAnchor && object->snapAnchor->snapToHolder && object->get_attachedTo();
}

// Called after CheckCells has failed, to turn the mismatches into issue bits. Different
// expectations can map to different bits, so one object may end up with several; repeated ones
// merge in AddIssue.
void LevelValidator::ReportMismatches(Ref<LevelEditorObject> object, const Rules& rules,
                                      const std::vector<int32_t>& sampled, const int32_t (&bitsFor)[5])
{
    // bitsFor: the bit of a mismatch for expected 0, 1, 2 and 3, then for any other expected value.
    for (size_t i = 0; i < rules.size() && i < sampled.size(); ++i)
    {
        const CellExpect expected = rules[i].expected;
        if (expected == CellExpect::Ignore || ExpectedMatches(expected, sampled[i]))
            continue;
        const int32_t index = static_cast<int32_t>(expected); // the bits are listed by the expectation's number
        const int32_t bits = index >= 0 && index <= 3 ? bitsFor[index] : bitsFor[4];
        AddIssue(object, bits);
    }
}

// Picks the check by the object's kind. A kind without a case passes without any check.
void LevelValidator::CheckObject(Ref<LevelEditorObject> object)
{
    switch (object->kind)
    {
    case EditorObjectKindId::Walker:
    {
        const Vector2 pivot = PivotPoint(object);
        Ref<EditorObjectFlag> flag = object->GetComponentInChildren<EditorObjectFlag>();
        // The room is three rows high and starts one row higher when there is no set flag: rows 0
        // to 2 with it, rows 1 to 3 without.
        const int32_t firstRow = flag && flag->flag ? 0 : 1;
        Rules room;
        for (int32_t row = firstRow; row < firstRow + 3; ++row)
            AddRow(room, row, -1, 1, CellExpect::Empty);
        if (!CheckCells(PivotOf(object), room, kGround, true, nullptr, Vector2{pivot.x - 0.5f, pivot.y - 0.5f},
                        LevelArea::kCellSize))
            AddIssue(object, kBlocked);
        // Four cells, columns -1 to 2, measured from the first part and not from the pivot. Tested
        // even when the room was blocked, so both bits can be reported.
        Rules ground;
        AddRow(ground, 0, -1, 2, CellExpect::Solid);
        const Vector2 part = FirstPartPoint(object);
        if (!CheckCells(PivotOf(object), ground, kGround, true, nullptr, Vector2{part.x - 0.5f, part.y},
                        LevelArea::kCellSize))
            AddIssue(object, kUnsupported);
        break;
    }
    case EditorObjectKindId::Carried:
    {
        // Two rows of four cells, at and below the first part, all of which must be filled.
        Rules ground;
        AddRow(ground, 0, -2, 1, CellExpect::Solid);
        AddRow(ground, -1, -2, 1, CellExpect::Solid);
        const Vector2 part = FirstPartPoint(object);
        if (!CheckCells(PivotOf(object), ground, kGround, true, nullptr, Vector2{part.x + 0.5f, part.y + 0.5f},
                        LevelArea::kCellSize))
            AddIssue(object, kUnsupported);
        break;
    }
    case EditorObjectKindId::BridgeAnchor:
        CheckFreeSample(object);
        break;
    case EditorObjectKindId::Portal:
        CheckPortal(object);
        break;
    case EditorObjectKindId::Path:
    case EditorObjectKindId::ReversePath:
        CheckPath(object);
        break;
    case EditorObjectKindId::Standing:
    case EditorObjectKindId::StandingB:
    case EditorObjectKindId::StandingC:
    case EditorObjectKindId::StandingD:
    case EditorObjectKindId::StandingE:
        CheckGrounded(object);
        break;
    case EditorObjectKindId::Hanging:
        CheckHanging(object);
        break;
    case EditorObjectKindId::Edge:
        CheckEdge(object);
        break;
    case EditorObjectKindId::Box:
        CheckBox(object);
        break;
    case EditorObjectKindId::Block:
    case EditorObjectKindId::Cell:
    case EditorObjectKindId::BackCell:
    case EditorObjectKindId::BackBlock:
    case EditorObjectKindId::LargeBlock:
        CheckBlock(object, object->kind);
        break;
    case EditorObjectKindId::BuriedLink:
        CheckBuriedLink(object);
        break;
    default:
        break;
    }
}

// Tests two things that can both fail: the point 0.75 right and up of the object must lie in
// terrain, and the switch link must be complete and satisfied. A missing component or an
// unassigned channel counts as a missing link, an error; a failed link check, or no service to run
// it, is an unsatisfied link, a warning.
void LevelValidator::CheckBuriedLink(Ref<LevelEditorObject> object)
{
    const Vector3 at = object->get_transform()->get_position();
    const Vector2 point{at.x + kBuriedOffset, at.y + kBuriedOffset};
    const bool solid = IsSolidAt(kGround, point);
    if (!solid)
        AddIssue(object, kUnsupported);
    Ref<ISwitchLinkSource> source = object->GetComponent<ISwitchLinkSource>();
    Ref<LinkRoute> route = object->GetComponent<LinkRoute>();
    if (!source || !route)
    {
        QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(
                                         "LevelValidator: a switch-linked object needs its route and its switch-driven object")),
                                     Ref<QuarnEngine::Object>(object->get_gameObject()));
        AddIssue(object, kLinkMissing);
    }
    else if (source->get_OnChannel() == kNoChannel)
        AddIssue(object, kLinkMissing);
    else if (!LinkCheckService::DoesInstanceExist() ||
             !LinkCheckService::get_Instance()->Check(route,
                                                      levelEditor ? levelEditor->get_Mode() : EditorToolMode::Terrain))
        AddIssue(object, kLinkUnsatisfied);
    else if (solid)
        return;
    Marker(point);
}

// Looks at the four cells around the pivot and accepts the object if at least one is free. The
// rules are all Ignore, so CheckCells just collects the types and its return value says nothing.
void LevelValidator::CheckFreeSample(Ref<LevelEditorObject> object)
{
    const Vector2 pivot = PivotPoint(object);
    const Rules rules = {{Vector2Int{0, 0}, CellExpect::Ignore},
                         {Vector2Int{0, 1}, CellExpect::Ignore},
                         {Vector2Int{1, 0}, CellExpect::Ignore},
                         {Vector2Int{1, 1}, CellExpect::Ignore}};
    std::vector<int32_t> sampled;
    CheckCells(PivotOf(object), rules, kGround, false, &sampled, Vector2{pivot.x - 0.5f, pivot.y - 0.5f}, 1.0f);
    for (int32_t type : sampled)
        if (type == 0)
            return;
    AddIssue(object, kBlocked);
    Marker(pivot);
}

// Tests two columns in the pivot's frame, half a unit to either side of the anchor. On the left,
// rows 0 to 6 must be empty. On the right, the same seven rows must be of type one, with a solid
// cell below them at row -1 and another above them at row 7.
void LevelValidator::CheckPortal(Ref<LevelEditorObject> object)
{
    if (IsExemptAttached(object))
        return;
    Ref<QuarnEngine::Transform> pivot = PivotOf(object);
    const Vector2 origin = Plus(AnchorPoint(object), XY(pivot->TransformDirection(Vector3{-0.5f, 0.5f, 0.0f})));
    Rules rules{{Vector2Int{1, -1}, CellExpect::Solid}};
    for (int32_t row = 0; row <= 6; ++row)
    {
        rules.push_back(CellRule{Vector2Int{0, row}, CellExpect::Empty});
        rules.push_back(CellRule{Vector2Int{1, row}, CellExpect::TypeOne});
    }
    rules.push_back(CellRule{Vector2Int{1, 7}, CellExpect::Solid});
    std::vector<int32_t> sampled;
    if (!CheckCells(pivot, rules, kGround, true, &sampled, origin, 1.0f))
        ReportMismatches(object, rules, sampled, {kBlocked, kWrongSurface, kBlocked, kMisaligned, kBlocked});
    // Runs even when the cells were wrong, so that terrain and clearance problems are reported
    // together.
    CheckClearance(object);
}

// Requires a turn square to the grid and, for an anchor with keepOnSurface, a strip of surface six
// cells wide: solid in row 0, empty in row 1.
void LevelValidator::CheckGrounded(Ref<LevelEditorObject> object)
{
    if (IsExemptAttached(object))
        return;
    const float z = object->get_transform()->get_eulerAngles().z;
    // Adding the tolerance before fmod lets an angle just under a multiple of 90 wrap around:
    // 89.995 becomes 90.005, then 0.005, then -0.005, which is accepted. Without the shift it
    // would stay near 90 and be refused.
    if (std::fabs(std::fmod(z + kSquareTolerance, 90.0f) - kSquareTolerance) > kSquareTolerance)
    {
        AddIssue(object, kMisaligned);
        Marker(PivotPoint(object));
        // The cell rules below assume a square turn, so they are not tried on a tilted object.
        return;
    }
    if (!object->snapAnchor || !object->snapAnchor->keepOnSurface)
        return;
    Ref<QuarnEngine::Transform> pivot = PivotOf(object);
    // Going back by the turned half diagonal puts the surface between the two rows. For an
    // unturned anchor at (10, 5) the origin is (9.5, 4.5), so row 0 samples y 4.5, row 1 samples y
    // 5.5, and the columns run from x 7.5 to 12.5.
    const Vector2 turned = XY(pivot->TransformDirection(Vector3{0.5f, 0.5f, 0.0f}));
    const Vector2 anchor = AnchorPoint(object);
    Rules rules;
    AddRow(rules, 0, -2, 3, CellExpect::Solid);
    AddRow(rules, 1, -2, 3, CellExpect::Empty);
    std::vector<int32_t> sampled;
    if (!CheckCells(pivot, rules, kGround, true, &sampled, Vector2{anchor.x - turned.x, anchor.y - turned.y}, 1.0f))
        ReportMismatches(object, rules, sampled, {kBlocked, kBlocked, kBlocked, kMisaligned, kBlocked});
}

// Row 0 is the ceiling above the anchor and must be solid over six columns. The row below it must
// be empty over the same width, and the four rows under that only in their middle four columns;
// their outer cells are sampled but ignored.
void LevelValidator::CheckHanging(Ref<LevelEditorObject> object)
{
    const Vector2 anchor = AnchorPoint(object);
    Rules rules;
    for (int32_t row = -5; row <= -2; ++row)
    {
        rules.push_back(CellRule{Vector2Int{-3, row}, CellExpect::Ignore});
        AddRow(rules, row, -2, 1, CellExpect::Empty);
        rules.push_back(CellRule{Vector2Int{2, row}, CellExpect::Ignore});
    }
    AddRow(rules, -1, -3, 2, CellExpect::Empty);
    AddRow(rules, 0, -3, 2, CellExpect::Solid);
    std::vector<int32_t> sampled;
    if (!CheckCells(PivotOf(object), rules, kGround, true, &sampled, Vector2{anchor.x + 0.5f, anchor.y + 0.5f}, 1.0f))
        ReportMismatches(object, rules, sampled, {kBlocked, kBlocked, kBlocked, kUnsupported, kBlocked});
}

// Accepts the object when the four cells around its pivot are partly free and partly filled. No
// free cell means it is blocked, and four free cells mean it has no support.
void LevelValidator::CheckEdge(Ref<LevelEditorObject> object)
{
    const Vector2 pivot = PivotPoint(object);
    const Rules rules = {{Vector2Int{0, 0}, CellExpect::Ignore},
                         {Vector2Int{1, 0}, CellExpect::Ignore},
                         {Vector2Int{0, -1}, CellExpect::Ignore},
                         {Vector2Int{1, -1}, CellExpect::Ignore}};
    std::vector<int32_t> sampled;
    CheckCells(PivotOf(object), rules, kGround, false, &sampled, Vector2{pivot.x - 0.5f, pivot.y + 0.5f}, 1.0f);
    int32_t free = 0;
    for (int32_t type : sampled)
        free += type == 0 ? 1 : 0;
    if (free > 0 && free < static_cast<int32_t>(sampled.size()))
        return;
    AddIssue(object, free == 0 ? kBlocked : kUnsupported);
    Marker(pivot);
}

// Requires solid ground along the box's bottom row and its left and right columns; the inside is
// not sampled. A box 2.5 cells wide and 1 high tests columns 0, 1 and 2 in row 0, then columns 0
// and 2 in rows 0 and 1.
void LevelValidator::CheckBox(Ref<LevelEditorObject> object)
{
    Ref<QuarnEngine::Transform> pivot = PivotOf(object);
    const Vector3 scale = pivot->get_localScale();
    const float w = scale.x / LevelArea::kCellSize;
    const float h = scale.y / LevelArea::kCellSize;
    Rules rules;
    // Level data decides the box's size: a size beyond the level area samples no more than the area's cells.
    const float limit = static_cast<float>(LevelArea::kColumns + LevelArea::kRows);
    for (int32_t c = 0; static_cast<float>(c) < w && static_cast<float>(c) < limit; ++c)
        rules.push_back(CellRule{Vector2Int{c, 0}, CellExpect::Solid});
    // Makes the casts to int32_t below well defined: a size that is not finite becomes 0, and
    // others are held between -1 and limit. A height of -1 cell or less gives top -1, so the side
    // loop does not run.
    const auto bounded = [limit](float v) { return std::isfinite(v) ? std::fmin(std::fmax(v, -1.0f), limit) : 0.0f; };
    const int32_t right = static_cast<int32_t>(std::trunc(bounded(w)));
    const int32_t top = static_cast<int32_t>(std::trunc(bounded(h)));
    for (int32_t r = 0; r <= top; ++r)
    {
        rules.push_back(CellRule{Vector2Int{0, r}, CellExpect::Solid});
        rules.push_back(CellRule{Vector2Int{right, r}, CellExpect::Solid});
    }
    if (!CheckCells(pivot, rules, kGround, true, nullptr, PivotPoint(object), LevelArea::kCellSize))
        AddIssue(object, kUnsupported);
}

// The front kinds need filled ground. The back kinds need the ground grid empty and the background
// grid filled at the same cells, and both are tested, so both issues can appear together.
void LevelValidator::CheckBlock(Ref<LevelEditorObject> object, EditorObjectKindId kind)
{
    Ref<QuarnEngine::Transform> pivot = PivotOf(object);
    const Vector2 at = PivotPoint(object);
    const float step = LevelArea::kCellSize;
    if (kind == EditorObjectKindId::Block || kind == EditorObjectKindId::BackBlock)
    {
        const Vector2 origin{at.x - 0.5f, at.y - 0.5f};
        if (kind == EditorObjectKindId::Block)
        {
            if (!CheckCells(pivot, Square(CellExpect::Solid), kGround, true, nullptr, origin, step))
                AddIssue(object, kUnsupported);
            return;
        }
        if (!CheckCells(pivot, Square(CellExpect::Empty), kGround, true, nullptr, origin, step))
            AddIssue(object, kBlocked);
        if (!CheckCells(pivot, Square(CellExpect::Solid), kBackground, true, nullptr, origin, step))
            AddIssue(object, kUnsupported);
        return;
    }
    // Single cells and the large block are measured from half a unit right and up of the pivot,
    // unlike the two-by-two blocks above.
    const Vector2 origin{at.x + 0.5f, at.y + 0.5f};
    if (kind == EditorObjectKindId::Cell || kind == EditorObjectKindId::BackCell)
    {
        const Rules solid{{Vector2Int{0, 0}, CellExpect::Solid}};
        if (kind == EditorObjectKindId::Cell)
        {
            if (!CheckCells(pivot, solid, kGround, true, nullptr, origin, step))
                AddIssue(object, kUnsupported);
            return;
        }
        if (!CheckCells(pivot, Rules{{Vector2Int{0, 0}, CellExpect::Empty}}, kGround, true, nullptr, origin, step))
            AddIssue(object, kBlocked);
        if (!CheckCells(pivot, solid, kBackground, true, nullptr, origin, step))
            AddIssue(object, kUnsupported);
        return;
    }
    // The remaining kind, LargeBlock: three columns by six rows, 18 cells in all.
    Rules rules;
    for (int32_t row = 0; row <= 5; ++row)
        AddRow(rules, row, 0, 2, CellExpect::Solid);
    if (!CheckCells(pivot, rules, kGround, true, nullptr, origin, step))
        AddIssue(object, kUnsupported);
}

// First tests the path's points against terrain; one buried point ends the check with the buried
// points marked. Then it casts a ray along each segment to find obstacles and short rays sideways
// to find the surface the path runs along. An obstacle does not stop the surface test, so both
// kinds of issue can be reported.
void LevelValidator::CheckPath(Ref<LevelEditorObject> object)
{
    Ref<PolylinePath> path = object->GetComponent<PolylinePath>();
    if (!path || !path->points)
        ScriptRuntime::ThrowInvalidOperation("LevelValidator: a path object has no polyline.");
    const int32_t count = path->get_Count();
    std::vector<Vector2> points;
    std::vector<bool> inside;
    for (int32_t i = 0; i < count; ++i)
    {
        points.push_back(path->GetPoint(i));
        inside.push_back(IsSolidAt(kGround, points.back()));
    }
    bool anyInside = false;
    for (bool solid : inside)
        anyInside = anyInside || solid;
    if (anyInside)
    {
        AddIssue(object, kBlocked);
        for (int32_t i = 0; i < count; ++i)
            if (inside[static_cast<size_t>(i)])
                Marker(points[static_cast<size_t>(i)]);
        return;
    }
    if (count == 0)
        return;
    Ref<FarseerWorld> world = World();
    Ref<FarseerWorld::FarseerRaycastFilter> filter = RayTargetFilter();
    // Just the first point gets an overlap test; the later ones are ends of the segment rays
    // below.
    if (world->OverlapPoint(points[0], pathObstacleLayerBits, filter))
    {
        Marker(points[0]);
        AddIssue(object, kPathBlocked);
    }
    // Written as i + 1 < count so that a path with a single point has no segments.
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        const Vector2 from = points[static_cast<size_t>(i)];
        const Vector2 d = points[static_cast<size_t>(i) + 1] - from;
        const float length = d.get_magnitude();
        const Vector2 dir = d.get_normalized();
        FarseerRaycastHit hit{};
        if (world->RayCast(from, d, length, pathObstacleLayerBits, filter, ScriptRuntime::Out<FarseerRaycastHit>(hit)))
        {
            Line(from, hit.point, QuarnEngine::Color::get_red());
            AddIssue(object, kPathBlocked);
            Marker(hit.point);
        }
        else
            Line(from, points[static_cast<size_t>(i) + 1], QuarnEngine::Color::get_green());
        // One surface sample a unit, from half a unit on; the last short of the segment's end.
        const float limit = length - kSurfaceSampleMargin;
        // The side to the right of the direction of travel: a segment going right, (1, 0), gives
        // (0, -1), so its surface is looked for below. The order of the points therefore decides
        // on which side the surface must be.
        const Vector2 side{dir.y, -dir.x};
        // A segment of length 3 is sampled at 0.5, 1.5 and 2.5, and one of 0.5 not at all. The
        // upper bound also guarantees an end: from 16777216 on, adding 1 no longer changes a
        // float.
        for (float t = 0.5f; t <= limit && t < kLongestSampledSegment; t += 1.0f)
        {
            const Vector2 q = from + dir * t;
            const Vector2 reach = q + side * kSurfaceProbeLength;
            FarseerRaycastHit surface{};
            if (world->RayCast(q, side, kSurfaceProbeLength, pathSurfaceLayerBits, filter,
                               ScriptRuntime::Out<FarseerRaycastHit>(surface)))
            {
                Line(q, reach, QuarnEngine::Color::get_blue());
                Line(q, surface.point, QuarnEngine::Color::get_yellow());
                continue;
            }
            Line(q, reach, QuarnEngine::Color::get_red());
            AddIssue(object, kPathUnsupported);
            // Marks the whole one-unit cell around the sample that found no surface.
            if (Ref<ValidationOverlay> overlay = Overlay())
                overlay->MarkCell(overlay->CellOf(q, 1.0f), 1.0f);
        }
    }
}

// Looks for colliders in a portal's opening in three steps and stops at the first hit: a point
// test at the bottom, a ray up the opening, and a short ray towards the portal's side at
// mid-height.
void LevelValidator::CheckClearance(Ref<LevelEditorObject> object)
{
    Ref<QuarnEngine::Transform> pivot = PivotOf(object);
    const Vector2 a = AnchorPoint(object);
    const Vector2 right = XY(pivot->get_right());
    const Vector2 up = XY(pivot->get_up());
    Ref<FarseerWorld> world = World();
    // The start lies 0.008 to the left of the anchor and 0.004 above it, in the pivot's own
    // directions.
    const Vector2 probe = a - right * (kClearanceInset * 2.0f) + up * kClearanceInset;
    if (world->OverlapPoint(probe, clearanceLayerBits, {}))
    {
        Marker(a);
        AddIssue(object, kPathBlocked);
        return;
    }
    FarseerRaycastHit hit{};
    if (world->RayCast(probe, up, kClearanceHeight, clearanceLayerBits, {}, ScriptRuntime::Out<FarseerRaycastHit>(hit)))
    {
        Line(probe, hit.point, QuarnEngine::Color::get_red());
        Marker(hit.point);
        AddIssue(object, kPathBlocked);
        return;
    }
    Line(probe, probe + up * kClearanceHeight, QuarnEngine::Color::get_green());
    const Vector2 o = a - right * kSideProbeInset + up * kClearanceInset;
    // Half of 6.992 added to the inset of 0.004 puts the side probe 3.5 above the anchor. It
    // starts 0.031 to the left and reaches 0.01 to the right, ending 0.021 short of the anchor's
    // line.
    const Vector2 s = o + (up * kClearanceHeight) / 2.0f;
    Line(s, s + right * kSurfaceProbeLength, QuarnEngine::Color::get_red());
    Ref<FarseerRigidbody> own = pivot->GetComponent<FarseerRigidbody>();
    // Leaves out colliders on the portal's own rigidbody, which the side probe could otherwise
    // hit. Fixtures without a collider component still count, and if the pivot has no rigidbody
    // nothing is left out.
    Ref<FarseerWorld::FarseerRaycastFilter> notOwn = FarseerWorld::FarseerRaycastFilter::FromLambda(
        [own](Ref<GamePhysics::Fixture> fixture, Vector2, Vector2)
        {
            Ref<FarseerCollider> collider =
                fixture ? ScriptRuntime::As<FarseerCollider>(fixture->PeekUserData()) : Ref<FarseerCollider>();
            if (!collider)
                return true;
            Ref<FarseerRigidbody> body = collider->GetComponent<FarseerRigidbody>();
            return !(body && own && body.Get() == own.Get());
        });
    if (!world->RayCast(s, right, kSurfaceProbeLength, sideProbeLayerBits, notOwn,
                        ScriptRuntime::Out<FarseerRaycastHit>(hit)))
        return;
    Line(o, hit.point, QuarnEngine::Color::get_red());
    Marker(hit.point);
    AddIssue(object, kPathBlocked);
}

// A null bridge passes. Otherwise its links must all be reachable from the anchors, have both ends
// outside the ground and not cross the level; the first failure ends the check.
bool LevelValidator::CheckBridge(Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> bridge, const Anchors& anchors)
{
    if (!bridge)
        return true;
    // Has to come first: a list with a null link is never connected, so the loop below does not
    // meet one.
    if (!IsConnected(*bridge, anchors))
        return false;
    for (int32_t i = 0; i < bridge->Segments->Count(); ++i)
    {
        Ref<KolvaneProtocolBuffersModel::PackedSegment> link = (*bridge->Segments)[i];
        const Vector2 start = link->GetStart();
        const Vector2 end = link->GetEnd();
        // Link ends are in model units and are converted for the grid lookup, while
        // SegmentCrossesLevel takes them as they are.
        if (IsSolidAt(kGround, ModelUnits::ToScene(start)) || IsSolidAt(kGround, ModelUnits::ToScene(end)))
            return false;
        if (BridgeEditing::SegmentCrossesLevel(start, end))
            return false;
    }
    return true;
}

// Spreads out from the anchors in rounds: links touching a frontier point are marked as visited,
// and their other ends form the next frontier. With an anchor at (0, 0) and links (0, 0)-(1, 0)
// and (2, 0)-(1, 0), the first round reaches the first link and the second round the other one
// through its end. It stops because a link is visited once. A bridge without links is connected,
// even without anchors.
bool LevelValidator::IsConnected(KolvaneProtocolBuffersModel::BridgeModelMessage& bridge, const Anchors& anchors)
{
    using Link = KolvaneProtocolBuffersModel::PackedSegment;
    struct Ends
    {
        Link* link;
        Vector2 start, end;
    };
    std::vector<Ends> links;
    const int32_t count = bridge.Segments ? bridge.Segments->Count() : 0;
    links.reserve(static_cast<size_t>(count));
    // Two indexes, because a link can be entered from either end.
    std::unordered_multimap<uint64_t, size_t> byStart;
    std::unordered_multimap<uint64_t, size_t> byEnd;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Link> link = (*bridge.Segments)[i];
        if (!link)
            continue; // a missing link is never reached
        links.push_back(Ends{link.Get(), link->GetStart(), link->GetEnd()});
        byStart.emplace(PointKey(links.back().start), links.size() - 1);
        byEnd.emplace(PointKey(links.back().end), links.size() - 1);
    }
    std::unordered_set<Link*> visited;
    std::vector<Vector2> frontier(anchors.begin(), anchors.end());
    std::vector<Vector2> next;
    // Links in list order per point: the lookups keep insertion order within a key only by index.
    std::vector<size_t> found;
    while (!frontier.empty())
    {
        next.clear();
        for (const Vector2 p : frontier)
        {
            for (int pass = 0; pass < 2; ++pass)
            {
                const auto& lookup = pass == 0 ? byStart : byEnd;
                found.clear();
                const auto range = lookup.equal_range(PointKey(p));
                for (auto it = range.first; it != range.second; ++it)
                    found.push_back(it->second);
                std::sort(found.begin(), found.end());
                for (size_t index : found)
                {
                    const Ends& ends = links[index];
                    // The point is compared before the insert, so a link that merely shares a key
                    // is not marked as visited.
                    if (!SamePoint(pass == 0 ? ends.start : ends.end, p) || !visited.insert(ends.link).second)
                        continue;
                    next.push_back(pass == 0 ? ends.end : ends.start);
                }
            }
        }
        frontier.swap(next);
    }
    // count includes null links, which are never visited, so one of them makes the bridge
    // unconnected.
    return static_cast<int32_t>(visited.size()) == count;
}

// Decides what the path rays may hit: a fixture that belongs to a collider without a
// ValidationIgnored component. A fixture without a collider is passed over, and the message about
// it is logged once until Clear resets the flag.
bool LevelValidator::IsRayTarget(Ref<GamePhysics::Fixture> fixture)
{
    Ref<FarseerCollider> collider =
        fixture ? ScriptRuntime::As<FarseerCollider>(fixture->PeekUserData()) : Ref<FarseerCollider>();
    if (!collider)
    {
        if (!reportedForeignFixture)
            QuarnEngine::Debug::LogError(SCRIPT_STR(kForeignFixtureMessage));
        reportedForeignFixture = true;
        return false;
    }
    return !collider->GetComponent<ValidationIgnored>();
}

// Throws when there is no world, since the ray checks could not find an obstacle without one.
Ref<FarseerWorld> LevelValidator::World()
{
    Ref<FarseerWorld> world = FarseerWorld::get_ExistingInstance();
    if (!world || !world->get_World())
        ScriptRuntime::ThrowInvalidOperation("LevelValidator: no physics world to query.");
    return world;
}

// Captures the validator because IsRayTarget also updates its reportedForeignFixture flag.
Ref<FarseerWorld::FarseerRaycastFilter> LevelValidator::RayTargetFilter()
{
    Ref<LevelValidator> self(this);
    return FarseerWorld::FarseerRaycastFilter::FromLambda([self](Ref<GamePhysics::Fixture> fixture, Vector2, Vector2)
                                                          { return self->IsRayTarget(fixture); });
}

// Draws a debug line at z 0 that stays for kLineSeconds; it is separate from the overlay's marks,
// so Clear does not remove it.
void LevelValidator::Line(Vector2 from, Vector2 to, QuarnEngine::Color colour)
{
    QuarnEngine::Debug::DrawLine(Vector3{from.x, from.y, 0.0f}, Vector3{to.x, to.y, 0.0f}, colour, kLineSeconds, true);
}
} // namespace Brenvik
