#pragma once
// Names the script classes of the animation playables and the animation output (of the animation
// script image) for the playable type natives, while the module is loaded. Main thread.

void RegisterAnimationPlayableScriptTypes();
void UnregisterAnimationPlayableScriptTypes();
