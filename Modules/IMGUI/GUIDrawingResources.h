#pragma once
// The immediate-mode GUI's drawing resources: the four GUI materials, each made on first use from its
// built-in shader and named after it, the 16 x 16 clip texture every clip material samples through
// the GUI clip-texture matrix (its inner texels cover the visible rect exactly, its one-texel border of
// 0 covers everything outside), and the built-in default skin. The objects belong to the object
// registry; the caches only remember them, so a destroyed object is made (or looked up) again.
//
// Threads: main thread.
#include <cstdint>

class Material;
class Object;
class Texture2D;

constexpr const char* kGUIBlitShaderName = "Hidden/Internal-GUITextureBlit";
constexpr const char* kGUITextureClipShaderName = "Hidden/Internal-GUITextureClip";
constexpr const char* kGUITextClipShaderName = "Hidden/Internal-GUITextureClipText";
constexpr const char* kGUIRoundedRectShaderName = "Hidden/Internal-GUIRoundedRect";
constexpr const char* kGUIClipTextureName = "QuarnGUIClip";
constexpr const char* kGUIClipTextureProperty = "_GUIClipTexture";
constexpr const char* kGUIManualTex2SRGBProperty = "_ManualTex2SRGB";
constexpr const char* kBuiltinGUISkinResource = "GameSkin/GameSkin.guiskin";
constexpr int32_t kGUIClipTextureSize = 16;

// Every getter also makes sure the clip texture exists. "_ManualTex2SRGB" (not on the text material)
// is 1 in a linear colour space and 0 otherwise, set when the material is made. A shader that is not
// found gives a material without a usable shader, which draws nothing.
Material* GUIBlitMaterial();
Material* GUITextureClipMaterial();
Material* GUITextClipMaterial();
Material* GUIRoundedRectMaterial();

// The clip texture, made and set as the global texture "_GUIClipTexture" once.
Texture2D* GUIClipTexture();

// The built-in skin (a script object), or null when the default resources have none.
Object* LoadBuiltinGUISkin();
// The default resources' object of that resource name and the script-object class, or null without
// a message; installed by the engine's graphics start-up (the resource table lives above this module).
using BuiltinGUISkinLookup = Object* (*)(const char* resourceName);
void SetBuiltinGUISkinLookup(BuiltinGUISkinLookup lookup);

// Forgets the cached objects (the GUI module's clean-up); the next use makes or finds them again.
void ClearGUIDrawingResources();
