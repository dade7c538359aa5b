/*
 * Registers the core System classes in the corlib image: delegates, attributes, decimals, string
 * options, random numbers, string building, regular expressions, URIs and console output. One
 * function does it in a fixed sequence, handing reflection, dates, streams, collections and
 * input/output to their own registration functions at set points. A class is placed after those it
 * builds on, so IDisposable comes early and Console comes last, after TextWriter. The image passed
 * down is what ties the steps together.
 */
#include "StandIns/ScriptRuntime/CorlibLibrary.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/CorlibIOLibrary.h"
#include "StandIns/ScriptRuntime/Decimal.h"
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/EventArgs.h"
#include "StandIns/ScriptRuntime/Random.h"
#include "StandIns/ScriptRuntime/Regex.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/Stream.h"
#include "StandIns/ScriptRuntime/StringBuilder.h"
#include "StandIns/ScriptRuntime/TextWriter.h"
#include "StandIns/ScriptRuntime/Uri.h"

namespace ScriptRuntime::Detail
{
// Treat the order of statements as part of the behaviour: a new class belongs after its base, its
// interfaces and the types in its signatures.
void RegisterCorlibLibraryClasses(Image* corlib)
{
    // The flags of a method without a body. Despite the name, TextWriter uses them below for its
    // abstract methods too.
    const uint32_t kInterfaceMethod = kMethodPublic | kMethodVirtual | kMethodAbstract;
    DefineClass<System::MulticastDelegate>(corlib, "System", "MulticastDelegate");
    // Has to precede RegisterCorlibIOClasses, whose readers, writers and hash classes list this
    // interface.
    DefineClass<System::IDisposable>(corlib, "System", "IDisposable")
        .Method<&System::IDisposable::Dispose>("Dispose", kInterfaceMethod);
    // The strings are what a lookup by name matches, so renaming the C++ member is harmless while
    // changing the string is not. Neither this attribute nor ObsoleteAttribute has its Ctor
    // recorded.
    DefineClass<System::AttributeUsageAttribute>(corlib, "System", "AttributeUsageAttribute")
        .Field("m_attributeTarget", &System::AttributeUsageAttribute::m_attributeTarget, kFieldPrivate)
        .Field("m_allowMultiple", &System::AttributeUsageAttribute::m_allowMultiple, kFieldPrivate)
        .Field("m_inherited", &System::AttributeUsageAttribute::m_inherited, kFieldPrivate);
    DefineClass<System::ObsoleteAttribute>(corlib, "System", "ObsoleteAttribute")
        .Field("m_Message", &System::ObsoleteAttribute::m_Message, kFieldPrivate)
        .Field("m_Error", &System::ObsoleteAttribute::m_Error, kFieldPrivate);
    RegisterReflectionClasses(corlib);
    RegisterDateTimeClasses(corlib);
    // Comes well before RegisterCorlibIOClasses, which registers FileStream and the binary reader
    // and writer that take a Stream.
    RegisterStreamClasses(corlib);
    // Only the parameterless constructor is recorded. The element type and length are set by the
    // other Ctor and read by C++ code through the getters.
    DefineClass<System::Runtime::CompilerServices::FixedBufferAttribute>(corlib, "System.Runtime.CompilerServices",
                                                                         "FixedBufferAttribute")
        .Constructor();
    // Lives in System::Collections rather than here because ArrayList and Hashtable name it as a
    // friend, which lets it take pointers to their private members.
    System::Collections::RegisterCollectionClasses(corlib);
    using System::Decimal;
    // The fields keep their bare names, without an m_ prefix. As in .NET, the five-argument
    // constructor takes the low, middle and high 32 bits, the sign and the decimal scale, so
    // (12345, 0, 0, false, 2) means 123.45. op_Equality and op_Inequality are the names under
    // which .NET compilers look for the == and != operators, so they cannot be respelled.
    DefineClass<Decimal>(corlib, "System", "Decimal")
        .Field("flags", &Decimal::flags, kFieldPrivate)
        .Field("hi", &Decimal::hi, kFieldPrivate)
        .Field("lo", &Decimal::lo, kFieldPrivate)
        .Field("mid", &Decimal::mid, kFieldPrivate)
        .Constructor<static_cast<void (Decimal::*)(int32_t, int32_t, int32_t, bool, uint8_t)>(&Decimal::Ctor)>()
        .Constructor<static_cast<void (Decimal::*)(int32_t)>(&Decimal::Ctor)>()
        .Constructor<static_cast<void (Decimal::*)(int64_t)>(&Decimal::Ctor)>()
        .Method<&Decimal::ToDouble>("ToDouble")
        .Method<&Decimal::Equals>("Equals")
        .Method<&Decimal::GetHashCode>("GetHashCode")
        .Method<&Decimal::op_Equality>("op_Equality")
        .Method<&Decimal::op_Inequality>("op_Inequality");
    DefineClass<System::StringComparison>(corlib, "System", "StringComparison")
        .EnumValue("CurrentCulture", System::StringComparison::CurrentCulture)
        .EnumValue("CurrentCultureIgnoreCase", System::StringComparison::CurrentCultureIgnoreCase)
        .EnumValue("InvariantCulture", System::StringComparison::InvariantCulture)
        .EnumValue("InvariantCultureIgnoreCase", System::StringComparison::InvariantCultureIgnoreCase)
        .EnumValue("Ordinal", System::StringComparison::Ordinal)
        .EnumValue("OrdinalIgnoreCase", System::StringComparison::OrdinalIgnoreCase);
    DefineClass<System::StringSplitOptions>(corlib, "System", "StringSplitOptions")
        .EnumValue("None", System::StringSplitOptions::None)
        .EnumValue("RemoveEmptyEntries", System::StringSplitOptions::RemoveEmptyEntries);
    DefineClass<System::EventArgs>(corlib, "System", "EventArgs").Constructor();
    using System::Random;
    const uint32_t kVirtual = kMethodPublic | kMethodVirtual;
    // Next is recorded three times, with no bound, one integer and two integers; the casts pick
    // the overloads apart.
    DefineClass<Random>(corlib, "System", "Random")
        .Constructor()
        .Constructor<static_cast<void (Random::*)(int32_t)>(&Random::Ctor)>()
        .Method<static_cast<int32_t (Random::*)()>(&Random::Next)>("Next", kVirtual)
        .Method<static_cast<int32_t (Random::*)(int32_t)>(&Random::Next)>("Next", kVirtual)
        .Method<static_cast<int32_t (Random::*)(int32_t, int32_t)>(&Random::Next)>("Next", kVirtual)
        .Method<&Random::NextDouble>("NextDouble", kVirtual)
        .Method<&Random::NextBytes>("NextBytes", kVirtual);

    using System::Text::StringBuilder;
    // Append is cast to its string signature, the one form recorded here. It returns a
    // StringBuilder reference, which is what allows calls to be chained.
    DefineClass<StringBuilder>(corlib, "System.Text", "StringBuilder")
        .Field("m_ChunkChars", &StringBuilder::m_ChunkChars, kFieldPrivate)
        .Field("m_ChunkPrevious", &StringBuilder::m_ChunkPrevious, kFieldPrivate)
        .Field("m_ChunkLength", &StringBuilder::m_ChunkLength, kFieldPrivate)
        .Field("m_ChunkOffset", &StringBuilder::m_ChunkOffset, kFieldPrivate)
        .Field("m_Capacity", &StringBuilder::m_Capacity, kFieldPrivate)
        .Constructor()
        .Method<static_cast<ScriptRuntime::Ref<StringBuilder> (StringBuilder::*)(ScriptRuntime::Ref<System::String>)>(
            &StringBuilder::Append)>("Append")
        .Method<&StringBuilder::get_Length>("get_Length")
        .Method<&StringBuilder::ToString>("ToString", kMethodPublic | kMethodVirtual);
    using System::Text::RegularExpressions::Regex;
    // The two IsMatch entries differ in kind: the first cast is a member pointer, called on a
    // Regex with one string, and the second a plain function pointer, called without an object and
    // given two strings.
    DefineClass<Regex>(corlib, "System.Text.RegularExpressions", "Regex")
        .Constructor<&Regex::Ctor>()
        .Method<static_cast<bool (Regex::*)(ScriptRuntime::Ref<System::String>)>(&Regex::IsMatch)>("IsMatch")
        .Method<static_cast<bool (*)(ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>)>(
            &Regex::IsMatch)>("IsMatch")
        .Method<&Regex::ToString>("ToString", kMethodPublic | kMethodVirtual);
    DefineClass<System::Uri>(corlib, "System", "Uri")
        .Field("m_OriginalString", &System::Uri::m_OriginalString, kFieldPrivate)
        .Constructor<&System::Uri::Ctor>()
        .Method<&System::Uri::get_OriginalString>("get_OriginalString")
        .Method<&System::Uri::ToString>("ToString", kMethodPublic | kMethodVirtual);
    // Sits between the stream classes above and TextWriter below, whose get_Encoding refers to a
    // class registered in this call.
    RegisterCorlibIOClasses(corlib);
    using System::IO::TextWriter;
    // A derived writer must supply just Write for a single character and get_Encoding; the string,
    // array and line forms have bodies it may override.
    DefineClass<TextWriter>(corlib, "System.IO", "TextWriter")
        .Method<static_cast<void (TextWriter::*)(char16_t)>(&TextWriter::Write)>("Write", kInterfaceMethod)
        .Method<static_cast<void (TextWriter::*)(ScriptRuntime::Ref<System::String>)>(&TextWriter::Write)>(
            "Write", kMethodPublic | kMethodVirtual)
        .Method<static_cast<void (TextWriter::*)(ScriptRuntime::Ref<System::Array<char16_t>>, int32_t, int32_t)>(
            &TextWriter::Write)>("Write", kMethodPublic | kMethodVirtual)
        .Method<&TextWriter::WriteLine>("WriteLine", kMethodPublic | kMethodVirtual)
        .Method<&TextWriter::get_Encoding>("get_Encoding", kInterfaceMethod);
    // s_Out is registered with StaticField and kFieldStatic because it belongs to the class and
    // not to an object, so the output writer is shared by all script code using Console.
    DefineClass<System::Console>(corlib, "System", "Console")
        .StaticField("s_Out", &System::Console::s_Out, kFieldPrivate | kFieldStatic)
        .Method<&System::Console::get_Out>("get_Out")
        .Method<&System::Console::SetOut>("SetOut")
        .Method<&System::Console::Write>("Write")
        .Method<&System::Console::WriteLine>("WriteLine");
}
} // namespace ScriptRuntime::Detail
