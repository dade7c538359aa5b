#pragma once
// The native form of a script GUIContent: every native drawing, measuring and window operation reads
// the script object's text, tooltip and image through one of these. The conversions write into a ring
// of four reused records (created when the module starts, freed when it stops), so a call allocates
// nothing beyond the string copies and an operation may hold up to four converted contents at once: a
// fifth conversion overwrites the record the first returned. Main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/TextUtil.h"

#include <cstdint>

struct NativeGUIContent
{
    UTF16String text;
    UTF16String tooltip;
    int32_t image = 0; // instance ID of the texture; 0 for none
};

// Copies the script content's m_Text, m_Tooltip and m_Image (through the GUIContent proxy's field
// offsets) into the record; a null string copies as empty, a null or destroyed texture as 0. A null
// content logs "GUIContent is null. Use GUIContent.none." and empties the record.
void ConvertGUIContent(ScriptingObjectPtr content, NativeGUIContent& record);
// Converts into the ring's next record and returns it.
NativeGUIContent& TempNativeContent(ScriptingObjectPtr content);

// The ring's life; TempNativeContent creates it when the module has not.
void CreateNativeGUIContents();
void DestroyNativeGUIContents();
