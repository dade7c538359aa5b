#pragma once
// LevelValidator: whether a level made in the editor can be played as it stands. A run checks the bridge
// stored with the level and the bridge in the scene against the terrain and the anchors (kind-3 objects),
// then every placed editor object by the rule of its kind: terrain cell patterns in the two terrain grids,
// path, clearance and surface rays through the physics world. The result is an overall state (0 not
// validated, 1 valid, 2 warnings, 3 errors), the issue bits of the level and the issue bits per object;
// failures are marked in the validation overlay. When the state reaches the caller's threshold the editor
// goes to mode 3 and the level to its editing state, which ends a running test. Level data from outside
// decides only cells and rays: every cell read is clamped into its grid. Main thread.
#include "Game/Events/GameEvent.h"
#include "Game/LevelData/EditorObjectKinds.h"
#include "Game/LevelEditor/IValidationSource.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Validation/IssueText.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>
#include <vector>

namespace GamePhysics
{
class Fixture;
}
namespace KolvaneProtocolBuffersModel
{
class BridgeModelMessage;
}

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector2Int;
using ScriptRuntime::Ref;
class BridgeController;
class EditorObjectRegistry;
class LevelEditor;
class LevelEditorObject;
class LevelSource;
class LocalizationService;
class NamedBridgeStore;
class StateBroadcaster;
class StatisticsCounter;
class ValidationOverlay;
namespace ValidationStates
{
constexpr int32_t kNotValidated = 0;
constexpr int32_t kValid = 1;
constexpr int32_t kWarnings = 2;
constexpr int32_t kErrors = 3;
} // namespace ValidationStates

// The expected value of one sampled cell: any, no terrain, terrain of the first or the second type, any
// terrain. A cell's type itself is the terrain grid's number (0 for none).
enum class CellExpect : int32_t
{
    Ignore = -1,
    Empty = 0,
    TypeOne = 1,
    TypeTwo = 2,
    Solid = 3,
};

struct CellRule
{
    SCRIPT_STRUCT(CellRule)
    Vector2Int offset;
    CellExpect expected;
};

class LevelValidator final : public Ostrevan::Singleton<LevelValidator>, public IValidationSource
{
    SCRIPT_CLASS(LevelValidator, Ostrevan::Singleton<LevelValidator>)

public:
    using Rules = std::vector<CellRule>;
    using Anchors = std::vector<Vector2>;

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<GameEvent> get_ValidationStarted() override { return validationStarted; }

    // The start of a run: the event first.
    void BeginValidation() { validationStarted->Raise(); }
    // Bridges, then objects, then Finish.
    void Validate(int32_t threshold);
    // Objects only, then Finish.
    void ValidateObjects(int32_t threshold);
    // Below the threshold (and without stopOnAnyResult) the test goes on; else editor mode 3 and the
    // level's editing state.
    void Finish(int32_t threshold);
    void Clear();
    int32_t get_State() { return state; }
    int32_t get_Issues() { return issues; }
    void RaiseState(int32_t value);
    // Bits 1 to 4 raise the state to 2, larger values to 3; the state never falls here.
    void AddIssue(Ref<LevelEditorObject> object, int32_t bits);
    bool HasIssues(Ref<LevelEditorObject> object, int32_t bits);
    // The issues of the object, or of the level for none, ascending; empty for an object without an entry.
    Ref<System::Collections::Generic::List<int32_t>> GetIssueList(Ref<LevelEditorObject> object);
    // The last text entry of the bit, translated and cached; a missing key logs and gives "" (not cached).
    Ref<System::String> GetIssueText(int32_t issue);
    bool IsTypeOneLevel();

    static bool ExpectedMatches(CellExpect expected, int32_t type);
    // Samples each rule's cell (the frame turns the pattern); false when any non-ignored rule mismatches.
    SCRIPT_HIDDEN bool CheckCells(Ref<QuarnEngine::Transform> frame, const Rules& rules, const char* gridName,
                                  bool markFailures, std::vector<int32_t>* sampledTypes, Vector2 origin, float step);
    SCRIPT_HIDDEN bool IsSolidAt(const char* gridName, Vector2 point);
    bool IsExemptAttached(Ref<LevelEditorObject> object);
    void CheckObject(Ref<LevelEditorObject> object);
    void CheckPath(Ref<LevelEditorObject> object);
    void CheckClearance(Ref<LevelEditorObject> object);
    SCRIPT_HIDDEN bool CheckBridge(Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> bridge, const Anchors& anchors);
    SCRIPT_HIDDEN static bool IsConnected(KolvaneProtocolBuffersModel::BridgeModelMessage& bridge,
                                          const Anchors& anchors);
    // A fixture of a game collider whose object carries no ValidationIgnored; any other fixture answers
    // false, with one error a run.
    bool IsRayTarget(Ref<GamePhysics::Fixture> fixture);

    Ref<GameEvent> validationStarted;
    Ref<System::Collections::Generic::List<IssueText>> issueTexts;
    Ref<System::Collections::Generic::Dictionary<int32_t, System::String>> issueTextCache;
    Ref<System::Collections::Generic::Dictionary<LevelEditorObject, int32_t>> objectIssues;
    bool stopOnAnyResult = false;
    bool showSampledCells = false;
    QuarnEngine::LayerMask clearanceLayers{};
    int32_t clearanceLayerBits = 0;
    QuarnEngine::LayerMask pathObstacleLayers{};
    int32_t pathObstacleLayerBits = 0;
    QuarnEngine::LayerMask pathSurfaceLayers{};
    int32_t pathSurfaceLayerBits = 0;
    QuarnEngine::LayerMask sideProbeLayers{};
    int32_t sideProbeLayerBits = 0;
    int32_t state = ValidationStates::kNotValidated;
    int32_t issues = 0;
    Ref<BridgeController> currentBridgeSource;
    Ref<LevelEditor> levelEditor;
    Ref<EditorObjectRegistry> objectRegistry;
    Ref<NamedBridgeStore> bridgeStore;
    Ref<LocalizationService> textTranslator;
    Ref<LevelSource> levelProvider;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<System::Collections::Generic::List<Vector2Int>> cellBuffer;
    // Raised once per kind-4 test of a type-1 level while the state is 3.
    Ref<StatisticsCounter> statistics;

    SCRIPT_HIDDEN static constexpr const char* kMissingTextPrefix = "No text for validation issue ";
    SCRIPT_HIDDEN static constexpr float kMarkerSize = 3.0f;
    SCRIPT_HIDDEN static constexpr const char* kForeignFixtureMessage =
        "LevelValidator: a fixture without a game collider is passed over by the path rays.";

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void RunBridgeChecks();
    SCRIPT_HIDDEN void RunObjectChecks();
    SCRIPT_HIDDEN Anchors CollectAnchors();
    SCRIPT_HIDDEN Ref<ValidationOverlay> Overlay();
    SCRIPT_HIDDEN bool MarksSamples() const { return stopOnAnyResult && showSampledCells; }
    SCRIPT_HIDDEN void Marker(Vector2 at);
    // The bits a failed pattern reports, one lookup per sampled cell against its rule.
    SCRIPT_HIDDEN void ReportMismatches(Ref<LevelEditorObject> object, const Rules& rules,
                                        const std::vector<int32_t>& sampled, const int32_t (&bitsFor)[5]);
    SCRIPT_HIDDEN void CheckPortal(Ref<LevelEditorObject> object);
    SCRIPT_HIDDEN void CheckGrounded(Ref<LevelEditorObject> object);
    SCRIPT_HIDDEN void CheckHanging(Ref<LevelEditorObject> object);
    SCRIPT_HIDDEN void CheckEdge(Ref<LevelEditorObject> object);
    SCRIPT_HIDDEN void CheckBox(Ref<LevelEditorObject> object);
    SCRIPT_HIDDEN void CheckBlock(Ref<LevelEditorObject> object, EditorObjectKindId kind);
    SCRIPT_HIDDEN void CheckFreeSample(Ref<LevelEditorObject> object);
    SCRIPT_HIDDEN void CheckBuriedLink(Ref<LevelEditorObject> object);
    SCRIPT_HIDDEN Ref<FarseerWorld> World();
    SCRIPT_HIDDEN Ref<FarseerWorld::FarseerRaycastFilter> RayTargetFilter();
    SCRIPT_HIDDEN static void Line(Vector2 from, Vector2 to, QuarnEngine::Color colour);
    SCRIPT_HIDDEN bool reportedForeignFixture = false;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::CellExpect)
