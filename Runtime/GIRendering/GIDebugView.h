#pragma once
// The GI debug view: while the game plays, a camera flagged for it (Camera::SetDrawsGIDebugView)
// draws, after its own rendering, one GI texture of one lit renderer's system (the realtime
// irradiance by default) in the screen's corner with the renderer's UV layout over it, and the
// renderer's bounds as a wire box; it can step by itself through the renderers of the scene's GI
// systems, one every advance interval. One state per process, made at start-up. Main thread.
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

class IEnlighten;

struct GIDebugViewState
{
    int32_t rendererID = 0; // the selected renderer's instance ID
    int32_t kind = 3;       // the GI texture kind shown
    Hash128 systemHash;     // the selected renderer's system (its data hash)
    Hash128 textureKey;     // the key of the texture held
    int32_t textureID = 0;  // the runtime texture shown, owned by the view
    int32_t filterMode = 0; // applied to the texture while it is drawn
    bool autoAdvance = false;
    bool paused = false;
    int32_t selectedIndex = 0;
    float advanceInterval = 2.0f; // seconds
    double nextAdvanceTime = 0.0; // on the engine clock

    GIDebugViewState() = default;
    GIDebugViewState(const GIDebugViewState&) = delete;
    GIDebugViewState& operator=(const GIDebugViewState&) = delete;
    // Destroys the held texture.
    ~GIDebugViewState();
};

// Registers the state as a start-up static and installs the cameras' hook.
void RegisterGIDebugView();
bool HasGIDebugView();
GIDebugViewState& GetGIDebugView();

// Nothing unless the game plays and the GI manager exists; the timed advance, then the selected
// renderer's texture (made again whenever its key changes) and bounds.
void DrawGIDebugView(GIDebugViewState& state);
// The same with the GI manager given (null: none).
void DrawGIDebugView(GIDebugViewState& state, IEnlighten* enlighten);
// Moves the selection by the step through the renderers of the current scene mapping (wrapped once,
// then clamped to the list).
void AdvanceGIDebugView(GIDebugViewState& state, int32_t step);
// Destroys the held texture and forgets its key.
void ReleaseGIDebugViewTexture(GIDebugViewState& state);
