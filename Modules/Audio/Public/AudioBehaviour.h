#pragma once
// AudioBehaviour (class ID 180, abstract): the common base of the audio source and the audio listener,
// a behaviour with no fields of its own. No instance of the base itself is ever made; the classes
// deriving from it link themselves into the audio manager's registries.
//
// Threads: main thread.
#include "Runtime/BaseClasses/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    QUARN_DECLARE_OBJECT(AudioBehaviour, Behaviour)
public:
    AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

protected:
    ~AudioBehaviour() override = default;
};
