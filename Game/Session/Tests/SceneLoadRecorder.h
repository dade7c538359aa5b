#pragma once
// Stands in for the engine's scene loading in the session's tests: while installed, every load script
// code asks for is recorded (name, build index, mode, whether it must complete in the next frame) and
// nothing starts. Main thread.
#include "Runtime/Export/AsyncOperationHooks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GameTests
{
struct LoadRequest
{
    std::string name;
    int32_t buildIndex;
    int32_t mode;
    bool mustCompleteNextFrame;
};

class SceneLoadRecorder
{
public:
    SceneLoadRecorder();
    ~SceneLoadRecorder();
    SceneLoadRecorder(const SceneLoadRecorder&) = delete;
    SceneLoadRecorder& operator=(const SceneLoadRecorder&) = delete;

    static std::vector<LoadRequest>& Requests();

private:
    const AsyncOperationHooks* m_Saved = nullptr;
    AsyncOperationHooks m_Hooks;
};
} // namespace GameTests
