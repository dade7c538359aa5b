#pragma once
// A root from which a playable graph is evaluated: it names one source playable and the output
// port it reads, with a weight and the object the result is bound to. Output kinds (script,
// animation, audio, texture) derive from it. Created and destroyed with its PlayableGraph.
//
// Threads: main thread.
#include "Runtime/Director/Core/HandleNode.h"

#include <cstdint>

class Playable;
class PlayableGraph;

constexpr int32_t kPlayableOutputAnimation = 0;
constexpr int32_t kPlayableOutputAudio = 1;
constexpr int32_t kPlayableOutputTexture = 2;
constexpr int32_t kPlayableOutputScript = 3;

class PlayableOutput
{
public:
    PlayableOutput(PlayableGraph& graph, int32_t kind);
    virtual ~PlayableOutput();
    PlayableOutput(const PlayableOutput&) = delete;
    PlayableOutput& operator=(const PlayableOutput&) = delete;

    // False, changing nothing, for a playable that can feed neither any output nor this kind.
    virtual bool SetSourcePlayable(Playable* playable);
    virtual void SetSourceOutputPort(int32_t port) { m_SourceOutputPort = port; }
    // The output kind applies its changed source; called once after an evaluation that saw it.
    virtual void OnSourceChanged() = 0;
    // First step of destruction.
    virtual void OnDestroy() {}

    PlayableOutputHandle GetHandle();
    PlayableGraph& GetGraph() const { return m_Graph; }
    int32_t GetKind() const { return m_Kind; }

    // The source while it is alive and not waiting for destruction, else null.
    Playable* GetValidSource() const;
    // The null handle when there is no valid source.
    PlayableHandle GetSourcePlayableHandle() const;
    // Drops a source that died.
    void ValidateSource();
    int32_t GetSourceOutputPort() const { return m_SourceOutputPort; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetWeight() const { return m_Weight; }
    // Instance ID of the object the result is bound to; 0 for none.
    void SetReferenceObject(int32_t instanceID) { m_ReferenceObject = instanceID; }
    int32_t GetReferenceObject() const { return m_ReferenceObject; }
    bool HasSourceChanged() const { return m_SourceChanged; }
    void FinishEvaluation();

    // The graph's teardown: OnDestroy, then every handle dies.
    void Destroy();

private:
    PlayableGraph& m_Graph;
    int32_t m_Kind;
    HandleNode* m_HandleNode = nullptr;
    PlayableHandle m_Source;
    float m_Weight = 1.0f;
    int32_t m_SourceOutputPort = 0;
    int32_t m_ReferenceObject = 0;
    bool m_SourceChanged = false;
};
