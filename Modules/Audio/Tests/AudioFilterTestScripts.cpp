/*
 * Runs two script filters that rewrite a block's samples in place. The gain filter first logs the
 * array length, channel count and calling thread under one mutex, so a block on which it then
 * throws is still counted, with its samples left as they came; the inverting filter logs nothing.
 */
#include "Modules/Audio/Tests/AudioFilterTestScripts.h"

#include "StandIns/ScriptRuntime/Exception.h"

namespace AudioTests
{
void FilterRecord::Add(int32_t length, int32_t channels)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Lengths.push_back(length);
    s_Channels.push_back(channels);
    s_Threads.push_back(std::this_thread::get_id());
    ++s_Calls;
}

void FilterRecord::Clear()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Lengths.clear();
    s_Channels.clear();
    s_Threads.clear();
    s_Calls = 0;
}

void GainFilter::OnAudioFilterRead(ScriptRuntime::Ref<System::Array<float>> data, int32_t channels)
{
    FilterRecord::Add(data->Length(), channels);
    if (m_Throw)
        ScriptRuntime::ThrowInvalidOperation("filter failed");
    for (int32_t i = 0; i < data->Length(); ++i)
        (*data)[i] *= m_Gain;
}

void InvertFilter::OnAudioFilterRead(ScriptRuntime::Ref<System::Array<float>> data, int32_t)
{
    for (int32_t i = 0; i < data->Length(); ++i)
        (*data)[i] = -(*data)[i];
}
} // namespace AudioTests
