#pragma once
// The process-wide registry of built-in shader parameter names: four sets (object matrices,
// vectors, matrices, textures), each name with its fixed index (BuiltinShaderParamIndices.h).
// Shaders name the values the engine supplies by these names; the property-name service turns a
// name into a tagged built-in ID through the Find functions, and diagnostics print an index's name
// through the Get...Name functions (aliases and array names: at the Find functions).
// Threads: built on one thread at start-up (before any shader loads), then read from any thread
// without a lock until the clean-up at shutdown. Outside that time every name misses and every array
// size is 0; names by index come from constant tables and answer at any time.
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"

#include <cstdint>

// The name of an index outside its set.
constexpr const char* kBuiltinParamNoName = "<noninit>";

// Builds the four sets; nothing when they exist.
void InitializeBuiltinShaderParamNames();
// Frees the sets; lookups miss afterwards until the next initialisation.
void CleanupBuiltinShaderParamNames();

// Besides its primary names a set holds aliases (older spellings) and array names (an array's name
// finds its first element); the vector and matrix sets also know each primary index's array size.
//
// True and the name's index (when index is not null) for a primary, alias or array name of the set;
// false with index untouched otherwise. Names compare byte-wise (case-sensitive).
bool FindBuiltinObjectMatrixParam(const char* name, int32_t* index);
bool FindBuiltinVectorParam(const char* name, int32_t* index);
bool FindBuiltinMatrixParam(const char* name, int32_t* index);
bool FindBuiltinTexEnvName(const char* name, int32_t* index);

// The primary name of the index; kBuiltinParamNoName outside 0 to count - 1 (negative included).
const char* GetBuiltinObjectMatrixParamName(int32_t index);
const char* GetBuiltinVectorParamName(int32_t index);
const char* GetBuiltinMatrixParamName(int32_t index);
const char* GetBuiltinTexEnvName(int32_t index);

// The element count at a primary index: 1 for a plain parameter, the array's length at an array's
// first element. 0 for an index outside the set (or before the sets are built), so a caller that
// copies that many elements copies none.
uint16_t GetBuiltinVectorParamArraySize(int32_t index);
uint16_t GetBuiltinMatrixParamArraySize(int32_t index);
