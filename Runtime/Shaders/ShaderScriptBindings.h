#pragma once
// The engine side of script property blocks: a block is a shader property sheet that the script
// object owns through one reference.
//
// Threads: any; a block's values are written by one thread at a time.
class ShaderPropertySheet;

namespace ShaderScriptBindings
{
// An empty sheet with one reference.
ShaderPropertySheet* CreatePropertyBlock();
// Drops the reference; the last one destroys and frees the sheet. Null does nothing.
void ReleasePropertyBlock(ShaderPropertySheet* block);
} // namespace ShaderScriptBindings
