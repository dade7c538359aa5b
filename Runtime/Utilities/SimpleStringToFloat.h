#pragma once
// A small decimal reader for the JSON reader and the analytics event data: an optional sign,
// digits, and optionally "." with more digits; no whitespace, no exponent. Free function without
// state: any thread.
#include "Runtime/Core/Containers/StringRef.h"

// The value of the number at the start of text, accumulated in double precision and returned as
// float (values beyond float's range give an infinity of their sign). outLength, when given,
// receives the bytes read, a "." without digits after it included; text without a number gives 0
// with length 0, or 1 for a lone sign.
float SimpleStringToFloat(core::string_ref text, int* outLength = nullptr);
