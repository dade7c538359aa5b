#pragma once
// Engine text read from script strings without converting more than needed: a UTF16String that
// borrows a script string's characters, and the property-name identifier (the CRC-32 of the
// string's UTF-8 form). Any thread attached to the runtime.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

class UTF16String;

// Frees what text owned and points it at the string's UTF-16 characters, uncopied; null or empty
// gives an empty text. Keep the string alive while text borrows it.
void BorrowScriptString(UTF16String& text, ScriptingStringPtr string);

// CRC-32 of the string's UTF-8 form, so the same name gives the same identifier however it was
// made. Behind "QuarnEngine.PropertyNameUtils::PropertyNameFromString_Injected".
uint32_t PropertyNameFromString(ScriptingStringPtr string);
