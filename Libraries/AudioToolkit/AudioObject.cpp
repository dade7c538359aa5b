#include "Libraries/AudioToolkit/AudioObject.h"

#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/GameObject.h"

namespace OstrevanAudio
{
void AudioObject::Stop()
{
    if (!playing)
        return;
    playing = false;
    AudioController::RecordStop(this);
    if (Ref<QuarnEngine::Object>(this))
        QuarnEngine::Object::Destroy(get_gameObject());
}
} // namespace OstrevanAudio
