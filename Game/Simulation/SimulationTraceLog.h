#pragma once
// SimulationTraceLog: a developer's text trace of the simulation. Each Log call appends one line to a
// buffer shared by the whole process: the simulated time of the scene's stepper, the owner's name, the
// class and method of the caller (the innermost frame of the shadow stack, so callers open with
// SCRIPT_FRAME() unless the engine invoked them), the message and the values. WriteFile saves the buffer
// as "trace-NNN.txt" in the "traces" folder of the persistent data folder; enabling the component
// removes the trace files of earlier runs there and nothing else. Everything is a no-op while
// loggingEnabled is false. A missing stepper or owner raises NullReferenceException. Main thread.
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/StringBuilder.h"

#include <cstdint>
#include <string>

namespace Brenvik
{
using ScriptRuntime::Ref;
using GameObjectMatch = System::Func<bool(Ref<QuarnEngine::GameObject>)>;

class SimulationTraceLog final : public Ostrevan::SingletonMonoBehaviour<SimulationTraceLog>
{
    SCRIPT_CLASS(SimulationTraceLog, Ostrevan::SingletonMonoBehaviour<SimulationTraceLog>)

public:
    SCRIPT_HIDDEN static constexpr const char* kFolderName = "traces";
    SCRIPT_HIDDEN static constexpr const char* kFilePattern = "trace-???.txt";
    SCRIPT_HIDDEN static constexpr int32_t kInitialCapacity = 10000;

    void OnEnable();
    static void StartNewFile();
    void WriteFile();
    // The first object from gameObject up through its parents that match accepts; null past the root.
    static Ref<QuarnEngine::GameObject> FindAncestor(Ref<QuarnEngine::GameObject> gameObject, Ref<GameObjectMatch> match);

    void Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, float a, QuarnEngine::Vector2 b);
    void Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, QuarnEngine::Vector2 a, QuarnEngine::Vector2 b);
    void Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, Ref<System::Object> value);
    void Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, QuarnEngine::Vector2 a);
    void Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, bool value);
    void Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, float a);
    void Log(Ref<QuarnEngine::Object> owner, Ref<System::String> message, int32_t value);

    // The folder and the path of the current file number.
    static Ref<System::String> get_TraceFolder();
    static Ref<System::String> get_CurrentFilePath();
    static int32_t get_FileIndex() { return fileIndex; }
    // The buffer's text.
    static Ref<System::String> get_BufferText();

    bool loggingEnabled = false;

private:
    SCRIPT_HIDDEN static Ref<System::Text::StringBuilder> Buffer();
    SCRIPT_HIDDEN void AppendLine(Ref<QuarnEngine::Object> owner, Ref<System::String> message, const std::string& values);
    SCRIPT_HIDDEN static bool IsTraceFileName(const std::string& name);

    static inline int32_t fileIndex = 0;
    static inline Ref<System::Text::StringBuilder> buffer;
};
} // namespace Brenvik
