#pragma once
// The output kind scripts create: its source's playables get their script frame callbacks; it
// binds to nothing, so a changed source needs no work here.
//
// Threads: main thread.
#include "Runtime/Director/Core/PlayableOutput.h"

class ScriptPlayableOutput : public PlayableOutput
{
public:
    explicit ScriptPlayableOutput(PlayableGraph& graph) : PlayableOutput(graph, kPlayableOutputScript) {}
    void OnSourceChanged() override {}
};
