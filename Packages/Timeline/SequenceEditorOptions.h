#pragma once
// A timeline's editing options: its frame rate, clamped to 1e-6..1000 frames a second. Stored inside the
// timeline asset. Any thread.
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Timeline
{
class SCRIPT_ATTR(Serializable) SequenceEditorOptions final : public System::Object
{
    SCRIPT_CLASS(SequenceEditorOptions, System::Object)

public:
    static constexpr float kMinFrameRate = static_cast<float>(1e-6);
    static constexpr float kMaxFrameRate = 1000.0f;
    static constexpr float kDefaultFrameRate = 60.0f;

    void Ctor();
    float get_frameRate() { return Clamp(m_FrameRate); }
    void set_frameRate(float value) { m_FrameRate = Clamp(value); }
    static float Clamp(float frameRate);

    SCRIPT_ATTR(SerializeField) float m_FrameRate = kDefaultFrameRate;
};
} // namespace QuarnEngine::Timeline
