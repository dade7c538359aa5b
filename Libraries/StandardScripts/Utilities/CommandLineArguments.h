#pragma once
// Questions about a process argument list: element 0 is the program and is never looked at. An option
// starts with "-" or "+" ("/" would take absolute paths for options); its name runs from the second
// character to the first ':' or '=', lower-cased, and its value is what follows that separator with the
// quote marks StringQuote wraps texts in removed. Every other argument is positional. Numbers parse in
// the invariant form, the runtime's one culture. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class CommandLineArguments : public System::Object
{
    SCRIPT_CLASS(CommandLineArguments, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;
    using StringArray = System::Array<System::String>;

    // Never null (an unset list reads as empty).
    static Ref<StringArray> get_Arguments();
    static void set_Arguments(Ref<StringArray> value);

    // The index (1 or more) of the first option of that name, compared lower-cased and ordinal; else -1.
    // A null name raises NullReferenceException.
    static int32_t IndexOf(Ref<System::String> name);
    static bool Has(Ref<System::String> name) { return IndexOf(name) >= 0; }
    // False when the option is absent or has no value.
    static bool TryGetString(Ref<System::String> name, ScriptRuntime::Out<Ref<System::String>> value);
    static bool TryGetInt(Ref<System::String> name, ScriptRuntime::Out<int32_t> value);
    static bool TryGetFloat(Ref<System::String> name, ScriptRuntime::Out<float> value);
    // The value after the first ':' or '=' of the argument at index; false without one. An index outside
    // the list raises IndexOutOfRangeException.
    static bool TryGetValueAt(int32_t index, ScriptRuntime::Out<Ref<System::String>> value);
    static int32_t get_PositionalCount();
    // The n-th positional argument (from 0); false when there are not that many.
    static bool TryGetPositional(int32_t n, ScriptRuntime::Out<Ref<System::String>> value);

private:
    static inline Ref<StringArray> arguments;
};
} // namespace Ostrevan
