#pragma once
// The output kind scripts create: in the Update phase the playing playables under it get their
// script "ProcessFrame"; it binds to nothing, so a changed source needs no work here.
//
// Threads: main thread.
#include "Runtime/Director/Core/PlayableOutput.h"

class ScriptPlayableOutput : public PlayableOutput
{
public:
    explicit ScriptPlayableOutput(PlayableGraph& graph) : PlayableOutput(graph, kPlayableOutputScript) {}
    void OnSourceChanged() override {}
    void AddStageCallbacks(dynamic_array<PlayableStageCallbackRequest>& requests) override;
};
