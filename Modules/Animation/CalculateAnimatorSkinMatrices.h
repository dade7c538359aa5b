#pragma once
// The skin-matrix job the animation module installs in the renderers' hook (SkinMatrixHook.h): a
// renderer whose bones have no transforms gets its skin matrices, or its bones' world matrices, from
// the animator's evaluated skeleton pose. Takes no lock: several jobs for different renderers may run
// at once on job workers, each writing only its own output (and its own record when it owns it).
#include "Runtime/Renderers/SkinMatrixHook.h"

void CalculateAnimatorSkinMatrices(SkinMatrixJobRecord* record);
