#pragma once
// The text rendering module: fonts (class Font, ID 128) with their glyph tables, FreeType faces and
// dynamic atlases. Its initialise installs the rebuild of every dynamic font's atlas into the graphics
// device layer's "graphics resources made again" hook and the script rebuild notice
// (Font.InvokeTextureRebuilt_Internal); its clean-up removes both.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_TextRendering();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_TextRendering();
