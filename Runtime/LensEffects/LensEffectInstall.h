#pragma once
// The lens effects' start and end: the halo and flare managers made, and the camera layer's hooks
// (LensEffectHooks.h) set to keep the lights' entries and draw halos and flares; the clean-up removes
// the hooks first, then the managers. The flare layer's class initialization and clean-up call them,
// so they run with the class registration, after the camera's (which makes the render manager) and
// before its clean-up. Main thread.
void InstallLensEffects();
void UninstallLensEffects();
