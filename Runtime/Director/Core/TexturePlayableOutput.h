#pragma once
// The output kind that renders a graph's result into a render texture: its target is the texture's
// instance ID (0 for none). The director binds it from the object bound to the output's reference
// object, a render texture or nothing, and clears it when the graph goes away.
//
// Threads: main thread.
#include "Runtime/Director/Core/PlayableOutput.h"

#include <cstdint>

class Object;

class TexturePlayableOutput : public PlayableOutput
{
public:
    explicit TexturePlayableOutput(PlayableGraph& graph) : PlayableOutput(graph, kPlayableOutputTexture) {}
    void OnSourceChanged() override {}
    void OnDestroy() override { SetTarget(0); }

    void SetTarget(int32_t instanceID) { m_TargetInstanceID = instanceID; }
    int32_t GetTarget() const { return m_TargetInstanceID; }
    // The bound object's instance ID when it is a render texture (or of a class derived from one), else 0.
    void BindTarget(const Object* bound);

private:
    int32_t m_TargetInstanceID = 0;
};
