#pragma once
// The player's choice of rendering API at launch, from the build's graphics API list (engine
// renderer numbers 8 OpenGL ES 2, 11 OpenGL ES 3, 16 Metal; at most three; an empty or unusable
// list tries OpenGL ES 2 alone). Whether an API can be created is the OpenGL ES stand-in's answer
// (StandIns/GLES/RenderingAPISelection.h): a real context through Mesa's EGL; Metal has none here
// unless the player's "-metal-standin" puts it first with the Metal stand-in's device as its creator.
//
// Threads: main thread, at launch.
#include "StandIns/GLES/RenderingAPISelection.h"

#include <cstddef>
#include <cstdint>

// The shell holds one for the process; whether a choice was made is its state.
class PlayerRenderingAPI
{
public:
    // Chooses and returns the API (kRenderingAPINone when nothing could be created). A second call
    // reports "called twice" through the assertion log and chooses again.
    RenderingAPI Select(const int32_t* engineRenderers, size_t count,
                        const RenderingAPICreators& creators = DefaultRenderingAPICreators());
    // The chosen API; before any choice it reports "called before" through the assertion log and
    // returns kRenderingAPINone.
    RenderingAPI Get() const;
    bool IsSelected() const { return m_Selected; }
    // Forgets the choice (shutdown, tests).
    void Reset();

private:
    bool m_Selected = false;
};
