#pragma once
// The quad clear's shader: the built-in "Internal-Clear.shader", whose eight passes are the eight
// combinations of clear flags (bit 0 colour, bit 1 depth, bit 2 stencil). Found on first use.
//
// Threads: main thread.

// Installs it as the render targets' clear quad shader.
void InstallShaderClearQuad();
