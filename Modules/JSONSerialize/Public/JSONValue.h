#pragma once
// The one place the JSON library's headers are included: the value and document types of the JSON
// writing transfer, over the engine's allocator. Field writers include this to fill values; other
// code includes JSONWrite.h, which needs only the forward declarations.
//
// The library's writers choose whether NaN and the infinities may be written from this macro: the
// indenting writer forwards its number output to a base that takes only the default flags, so the
// default itself must allow them. Defined here, before any library header, so every file agrees.
#pragma GCC system_header // the library predates C++20 and warns under it

#include "Modules/JSONSerialize/Public/JSONAllocator.h"

#if defined(RAPIDJSON_WRITE_DEFAULT_FLAGS)
#error "RAPIDJSON_WRITE_DEFAULT_FLAGS must be set only by Modules/JSONSerialize/Public/JSONValue.h"
#endif
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

using JSONValue = rapidjson::GenericValue<rapidjson::UTF8<char>, JSONAllocator>;
using JSONDocument = rapidjson::GenericDocument<rapidjson::UTF8<char>, JSONAllocator, JSONAllocator>;
