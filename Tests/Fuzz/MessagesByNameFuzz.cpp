// Messages that plugins post to game objects by name: object names (paths included), method names
// and texts all come from outside. The input posts messages and runs delivery passes over a small
// fixed scene (an active tree and an inactive object); a delivered method may post again. Checks
// that nothing crashes or reads outside a text; that every pass empties the queue; that every
// posted message is accounted for exactly once (received by a method, or one "SendMessage:" line);
// and that a known text arrives exactly as posted.
//
// Input: a script of operations to the end (see RunScript).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/MessagesByName.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Scripting/SendScriptMessage.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstdint>
#include <string>

namespace MessagesByNameFuzz
{
size_t g_Received = 0;
size_t g_RepostBudget = 0;
std::string g_LastArgument;

GameObject* MakeObject(const char* name, GameObject* parent, bool active)
{
    GameObject* gameObject = Object::Produce<GameObject>();
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    AddComponent(*gameObject, Transform::GetTypeStatic());
    if (parent != nullptr)
        gameObject->QueryTransform()->SetParent(parent->QueryTransform());
    if (active)
        gameObject->Activate();
    return gameObject;
}

// Methods whose name starts with "On" exist; "OnRepost" posts once more from inside the pass.
bool Deliver(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    const std::string method = methodName;
    if (method.rfind("On", 0) != 0)
        return false;
    ++g_Received;
    g_LastArgument = ScriptingStringToCoreString(reinterpret_cast<ScriptingStringPtr>(argument)).c_str();
    if (method == "OnRepost" && g_RepostBudget > 0)
    {
        --g_RepostBudget;
        PostMessageToObject(gameObject.GetName(), "OnAgain", "reposted");
    }
    return true;
}

void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    ScriptRuntime::Initialize();
    GameObject* level = MakeObject("Level", nullptr, true);
    GameObject* bridge = MakeObject("Bridge", level, true);
    MakeObject("Part", bridge, true);
    MakeObject("Switch", level, true);
    MakeObject("Sleeping", nullptr, false);
    SetScriptMessageDelivery(&Deliver);
}

const char* const kNames[] = {"Level", "Level/Bridge", "Level/Bridge/Part", "/Level/Switch", "Part", "Sleeping", ""};

void RunScript(FuzzInput& script)
{
    LogCapture log;
    size_t posted = 0;
    g_Received = 0;
    for (int step = 0; step < 200 && !script.IsEmpty(); ++step)
    {
        switch (script.Below(4))
        {
        case 0: // a known name with a fuzzed method and text
        {
            const char* name = kNames[script.Below(sizeof(kNames) / sizeof(kNames[0]))];
            const std::string method = script.String(16);
            const std::string text = script.String(64);
            PostMessageToObject(name, method.c_str(), text.c_str());
            ++posted;
            break;
        }
        case 1: // everything fuzzed, nulls included
        {
            const std::string name = script.String(48);
            const std::string method = script.String(16);
            const std::string text = script.String(64);
            const uint8_t nulls = script.Byte();
            PostMessageToObject((nulls & 1) ? nullptr : name.c_str(), (nulls & 2) ? nullptr : method.c_str(),
                                (nulls & 4) ? nullptr : text.c_str());
            ++posted;
            break;
        }
        case 2:
            g_RepostBudget = script.Below(4);
            PostMessageToObject("Level/Bridge", "OnRepost", "");
            ++posted;
            break;
        default:
        {
            const size_t repostsBefore = g_RepostBudget;
            DeliverQueuedMessages();
            FUZZ_CHECK(GetQueuedMessageCount() == 0);
            // Reposts made during the pass are messages too.
            posted += repostsBefore - g_RepostBudget;
            break;
        }
        }
    }
    const size_t repostsBefore = g_RepostBudget;
    DeliverQueuedMessages();
    posted += repostsBefore - g_RepostBudget;
    FUZZ_CHECK(GetQueuedMessageCount() == 0);
    // Each failed delivery prints exactly one line.
    FUZZ_CHECK(g_Received + log.GetConsoleTypes().size() == posted);
}
} // namespace MessagesByNameFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace MessagesByNameFuzz;
    InitializeOnce();
    FuzzInput script(data, size);
    RunScript(script);
    ScriptingReachSafePoint();
    // A known text round-trips exactly.
    PostMessageToObject("Level/Bridge/Part", "OnCheck", "caf\xC3\xA9");
    DeliverQueuedMessages();
    FUZZ_CHECK(g_LastArgument == "caf\xC3\xA9");
    return 0;
}
