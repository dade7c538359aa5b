#pragma once
// The script filter AudioFilterBench runs: a gain on every sample of the block. The module
// "AudioFilterBench.dll" is generated from this header (Generated/AudioFilterBench.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace AudioFilterBench
{
class GainScript : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GainScript, QuarnEngine::MonoBehaviour)

public:
    float m_Gain = 0.5f;

private:
    void OnAudioFilterRead(ScriptRuntime::Ref<System::Array<float>> data, int32_t channels)
    {
        float* samples = data->Data();
        const int32_t length = data->Length();
        for (int32_t i = 0; i < length; ++i)
            samples[i] *= m_Gain;
    }
};

// The module "AudioFilterBench.dll"; once, after the core module.
void RegisterAudioFilterBenchScripts();
} // namespace AudioFilterBench
