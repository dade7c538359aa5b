#pragma once
// Script filters the filter tests put on sources and listeners: a gain (with an optional throw on
// every block) and a probe that records the array lengths and threads it is called with. The module
// "AudioTests.dll" is generated from this header (Tests/Generated/AudioFilterTestScripts.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace AudioTests
{
// What the filters saw; written on the kit's mixing thread, read after the update that waited for it.
struct FilterRecord
{
    static inline std::mutex s_Mutex;
    static inline std::vector<int32_t> s_Lengths;
    static inline std::vector<int32_t> s_Channels;
    static inline std::vector<std::thread::id> s_Threads;
    static inline std::atomic<int32_t> s_Calls{0};
    static void Add(int32_t length, int32_t channels);
    static void Clear();
};

// Multiplies every sample by m_Gain; throws instead while m_Throw is set.
class GainFilter : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GainFilter, QuarnEngine::MonoBehaviour)

public:
    float m_Gain = 0.5f;
    bool m_Throw = false;

private:
    void OnAudioFilterRead(ScriptRuntime::Ref<System::Array<float>> data, int32_t channels);
};

// Negates every sample.
class InvertFilter : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(InvertFilter, QuarnEngine::MonoBehaviour)

private:
    void OnAudioFilterRead(ScriptRuntime::Ref<System::Array<float>> data, int32_t channels);
};

// Registers "AudioTests.dll" (generated).
void RegisterAudioFilterTestScripts();
} // namespace AudioTests
