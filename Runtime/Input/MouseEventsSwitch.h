#pragma once
// Whether the build sends mouse messages to scene objects: the build settings' "usesOnMouseEvents",
// which they hand down here as they load, so that the legacy input module below them reads it. Off
// until build settings load (a run without them has no receivers to find). Main thread.

void SetUsesOnMouseEvents(bool uses);
bool GetUsesOnMouseEvents();
