#pragma once
// AudioObject: one playing instance of an audio item, a component on a game object of its own (a child of
// the transform it plays at, when it has one). Until the toolkit's mixer exists nothing is heard and no
// item has a length, so an audio object plays until it is stopped; stopping it leaves it silent and
// destroys its object at the end of the frame (references to it then read null). Main thread only.
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace OstrevanAudio
{
using ScriptRuntime::Ref;

class AudioObject final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(AudioObject, QuarnEngine::MonoBehaviour)

public:
    Ref<System::String> get_audioID() { return audioID; }
    bool IsPlaying() { return playing; }
    // Stops this instance (recorded by the controller); nothing when it no longer plays.
    void Stop();

    Ref<System::String> audioID;
    bool playing = false;
    // The variant picked last on this object (the picker's slot when a play reuses it); -1: no pick.
    int32_t lastVariantIndex = -1;
};
} // namespace OstrevanAudio
