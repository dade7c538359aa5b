#pragma once
// The execution of command buffers, the camera layer's side of them: a buffer's stream walked against
// the main thread's device, the pass context and the render-node queue (the renderers and meshes it
// draws go through the camera layer's draw services), and an event list's buffers run in order. The
// recording and the event lists lie below (Runtime/CommandBuffers).
//
// Threads: main thread.
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/CommandBuffers/RenderingEvents.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ProfilerMarker;
class RenderNodeQueue;
class RenderTexture;
class RenderingCommandBufferState;
struct ShaderPassContext;

// Sets up the per-execution state, runs the buffer's commands and cleans up; the buffer counts one
// execution.
void ExecuteCommandBuffer(RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
                          bool keepState, dynamic_array<TempRTPair>* externalTemporaries, int32_t queueType,
                          RenderTexture* cameraTargetOverride);
// The commands alone, with a state the caller set up.
void ExecuteCommands(RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
                     RenderingCommandBufferState& state, bool keepState, int32_t queueType);
// Runs the event's buffers whose mask meets `mask` under the event's GPU profiling marker.
void ExecuteEventCommandBuffers(const RenderingEvents& events, int32_t event, uint32_t mask,
                                ShaderPassContext& passContext, RenderNodeQueue& queue, const ProfilerMarker* markers);
// A light's event list run the same way, under the light events' markers, with a queue of its own: the
// nodes the buffers' renderer draws add live as long as this event's run.
void ExecuteLightEventCommandBuffers(const RenderingEvents& events, LightEvent event, uint32_t mask,
                                     ShaderPassContext& passContext);
