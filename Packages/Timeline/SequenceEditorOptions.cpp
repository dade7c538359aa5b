/*
 * Seeds the frame rate at its default and supplies the one clamp that getter and setter share.
 */
#include "Packages/Timeline/SequenceEditorOptions.h"

#include "ScriptAPI/Core/Mathf.h"

namespace QuarnEngine::Timeline
{
void SequenceEditorOptions::Ctor()
{
    System::Object::Ctor();
    m_FrameRate = kDefaultFrameRate;
}

float SequenceEditorOptions::Clamp(float frameRate)
{
    return Mathf::Clamp(frameRate, kMinFrameRate, kMaxFrameRate);
}
} // namespace QuarnEngine::Timeline
