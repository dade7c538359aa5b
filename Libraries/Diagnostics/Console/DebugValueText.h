#pragma once
// DebugValueText: the texts the developer console shows for member values and edits for method
// arguments, and the values those texts stand for. Seven kinds of type have rules of their own (the
// 32-bit integer, single and double, GameObject, the boolean, text and every enumeration); every other
// type keeps its text unconverted and shows its own text form. Numbers read in the one culture the
// runtime has (InvariantFormat). Stateless; main thread (GameObject.Find).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class DebugValueText final : public System::Object
{
    SCRIPT_CLASS(DebugValueText, System::Object)

public:
    // The value text stands for as a value of type, boxed for value types: the integer reading raises
    // FormatException (OverflowException beyond 32 bits), single and double too, an enumeration name the
    // type lacks (names compare with case) ArgumentException; a GameObject no object is named after is
    // null; a boolean is true only for the lower-cased text "true"; text and every other type: the text.
    static ScriptRuntime::Ref<System::Object> Parse(ScriptRuntime::Ref<System::String> text,
                                                    ScriptRuntime::Ref<System::Type> type);
    // A parameter's starting text: "0" for the numbers, kDefaultObjectName for a GameObject, empty for
    // text, an enumeration's member of the least value (as unsigned), the type's name for the rest.
    static ScriptRuntime::Ref<System::String> DefaultText(ScriptRuntime::Ref<System::Type> type);
    // The text shown for value as a value of type: a GameObject's name, a single in kFloatFormat, else the
    // value's own text. A null value raises NullReferenceException; a value that is not a GameObject (or
    // not a single) for those types, InvalidCastException.
    static ScriptRuntime::Ref<System::String> ToText(ScriptRuntime::Ref<System::Object> value,
                                                     ScriptRuntime::Ref<System::Type> type);
    // By the value's own run-time type.
    static ScriptRuntime::Ref<System::String> ToText(ScriptRuntime::Ref<System::Object> value);

    // The value's own text form (what a placeholder without a format shows); null raises
    // NullReferenceException.
    static ScriptRuntime::Ref<System::String> OwnText(ScriptRuntime::Ref<System::Object> value);
    // System.Void (or no type): a method without a result.
    static bool IsNoValue(ScriptRuntime::Ref<System::Type> type);
    // Whether value shows the text shown was given, without making it: both null, or values of one class
    // whose text follows from their bytes alone (the numbers, booleans, enumerations, the engine's
    // vectors, quaternions and colours) with equal bytes, or equal texts. False for the rest (a
    // GameObject's name, a class's own ToString may change while the reference stays).
    SCRIPT_HIDDEN static bool ShowsAlike(System::Object* value, System::Object* shown);
    // The same for a value of class cls given by its bytes (what a box of it holds), without boxing it.
    SCRIPT_HIDDEN static bool ShowsAlike(const ScriptRuntime::Class* cls, const void* bytes, System::Object* shown);

    SCRIPT_HIDDEN static constexpr const char* kDefaultObjectName = "GameObject";
    SCRIPT_HIDDEN static constexpr const char* kFloatFormat = "F3";
    // Equal to the lower-cased text form of true, so a shown boolean reads back.
    SCRIPT_HIDDEN static constexpr const char* kTrueText = "true";
};
} // namespace OstrevanDiagnostics
