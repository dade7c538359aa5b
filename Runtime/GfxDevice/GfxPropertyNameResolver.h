#pragma once
// The device layer's way to shader property IDs. The property-name service lives in a library above
// the device, so the player's start-up installs its name-to-ID function here and device code
// resolves names through ResolveGfxPropertyName.
//
// Threads: installed and removed on the main thread while no device runs; resolved from any thread.
#include <cstdint>

// A shader property name to its ID.
using GfxPropertyNameResolver = int32_t (*)(const char* name);

// Null removes the resolver.
void SetGfxPropertyNameResolver(GfxPropertyNameResolver resolver);
// The name's property ID through the installed resolver; -1 (no property) while none is installed.
int32_t ResolveGfxPropertyName(const char* name);
