// The game's test binary: the runtime started, the engine's core, 2D physics, animation, asset-bundle, audio and particle-system modules, the standard
// script library and the other libraries of the game maker (with the analytics SDK's fake), the physics layer, the level model and the game registered, the player loop
// ready, and the bindings (the game logs through the script API's Debug); the 2D physics module's test
// collider and contact recorder registered for the tests that run the engine's 2D physics beside.
#include "Game/GameModule.h"
#include "Game/Tests/InputTestScripts.h"
#include "Libraries/AudioToolkit/AudioToolkitModule.h"
#include "Libraries/Diagnostics/DiagnosticsModule.h"
#include "Libraries/FileSystem/FileSystemModule.h"
#include "Libraries/LevelModel/LevelModelModule.h"
#include "Libraries/Plugins/PluginsModule.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Libraries/Tracking/TrackingModule.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Packages/PostProcessing/PostProcessingModule.h"
#include "Packages/Veldtype/VeldtypeModule.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/Analytics/AnalyticsModuleScripts.h"
#include "ScriptAPI/AnalyticsStandardEvents/StandardEventsScripts.h"
#include "ScriptAPI/Animation/AnimationModuleScripts.h"
#include "ScriptAPI/AssetBundle/AssetBundleModuleScripts.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/GameCenter/GameCenterModuleScripts.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemModuleScripts.h"
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"
#include "StandIns/GameAnalytics/GameAnalyticsModule.h"
#include "StandIns/GamePhysics2D/GamePhysicsModule.h"
#include "StandIns/GestureKit/GestureKitModule.h"
#include "StandIns/Splines/SplinesModule.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptTestRuntime(
            {&QuarnEngine::RegisterPhysics2DModuleScripts, &QuarnEngine::RegisterAnimationModuleScripts,
             &QuarnEngine::RegisterAssetBundleModuleScripts, &QuarnEngine::RegisterAudioModuleScripts, &QuarnEngine::RegisterParticleSystemModuleScripts, &QuarnEngine::RegisterGameCenterModuleScripts, &QuarnEngine::RegisterAnalyticsModuleScripts, &QuarnEngine::Analytics::RegisterStandardEventsScripts, &Veldtype::RegisterVeldtypeScripts, &PostProcessing::RegisterPostProcessingScripts, &Ostrevan::RegisterStandardScripts, &OstrevanDiagnostics::RegisterDiagnosticsScripts,
             &GamePhysics::RegisterGamePhysicsScripts, &KolvaneProtocolBuffersModel::RegisterLevelModelScripts,
             &OstrevanAudio::RegisterAudioToolkitScripts, &OstrevanPlugins::RegisterPluginsScripts, &OstrevanFiles::RegisterFileSystemScripts, &GameAnalyticsSDK::RegisterGameAnalyticsScripts, &OstrevanTracking::RegisterTrackingScripts,
             &GestureKit::RegisterGestureKitScripts, &Splines::RegisterSplinesScripts, &Brenvik::RegisterGameScripts, &RegisterGameTestScripts},
            &Physics2DTests::RegisterContactTestClasses));
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace
} // namespace GameTests
