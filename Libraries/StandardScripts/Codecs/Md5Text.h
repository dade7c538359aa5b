#pragma once
// The hexadecimal MD5 digest of a text through the platform's MD5 provider, for callers that must not
// fail: any error is logged as an exception entry and gives the empty text. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

class Md5Text : public System::Object
{
    SCRIPT_CLASS(Md5Text, System::Object)

public:
    // 32 lower-case hexadecimal digits of the text's UTF-8 bytes; "" (and one exception entry) on error,
    // a null text included.
    static Ref<System::String> GetMd5Hex(Ref<System::String> text);
};
} // namespace Ostrevan
