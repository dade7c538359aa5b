// The script registry the player's start-up makes (every module of RegisterScriptModules after the core
// library), written out and compared with the committed Classes/Tests/ScriptRegistry.txt: every
// image's classes in registration order with their kinds, bases, sizes, interfaces and attributes,
// fields (types, offsets, flags, literal values) and methods (parameter and return types, flags, typed
// entries), so a change to how registration is written or compiled that registers anything else, or in
// another order, fails here. The registry is made in a child process, which starts as the player does.
#include "Generated/ScriptModuleRegistration.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ScriptRegistryTests
{
using ScriptRuntime::Class;
using ScriptRuntime::ClassKind;
using ScriptRuntime::Field;
using ScriptRuntime::Image;
using ScriptRuntime::Method;
using ScriptRuntime::Type;

constexpr const char* kExpectedDump = "Classes/Tests/ScriptRegistry.txt";
constexpr const char* kDumpHeader =
    "# Written by QuarnPlayerTests (Classes/Tests/ScriptRegistryTests.cpp) from the registry the player's "
    "script modules make; rewrite it with QUARN_WRITE_SCRIPT_REGISTRY=1 <build>/Classes/QuarnPlayerTests "
    "--gtest_filter='ScriptModuleRegistration*' after a change to what script code registers.";
// The child's dump, named by the parent (the death test's child runs the test again from its start).
constexpr const char* kChildOutputVariable = "QUARN_SCRIPT_REGISTRY_CHILD_OUTPUT";

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%" PRIx32, value);
    return text;
}

std::string TypeName(const Type* type)
{
    if (type == nullptr)
        return "<unregistered>";
    char* text = ScriptRuntime::GetTypeName(type);
    std::string name = text != nullptr ? text : "<unnamed>";
    ScriptRuntime::FreeText(text);
    return name;
}

std::string ClassName(const Class* cls)
{
    return cls != nullptr ? cls->GetFullName() : "<none>";
}

const char* KindName(ClassKind kind)
{
    switch (kind)
    {
    case ClassKind::Reference:
        return "class";
    case ClassKind::Interface:
        return "interface";
    case ClassKind::ValueType:
        return "struct";
    case ClassKind::Enum:
        return "enum";
    case ClassKind::Array:
        return "array";
    case ClassKind::String:
        return "string";
    }
    return "?";
}

template <class V> V Read(const unsigned char* bytes)
{
    V value;
    std::memcpy(&value, bytes, sizeof(V));
    return value;
}

std::string Number(int64_t value)
{
    return std::to_string(value);
}

std::string Real(double value)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

// A value of the type at the address: numbers, booleans, characters, enums (their underlying value),
// strings, and references by the class of what they name (typeof arguments by the class they name).
std::string ValueText(const Type* type, const unsigned char* bytes)
{
    if (type == nullptr || bytes == nullptr)
        return "?";
    Class* cls = type->GetClass();
    if (type->IsByRef() || cls == nullptr)
        return "?";
    if (cls->IsEnum())
        cls = cls->GetEnumUnderlyingClass();
    if (cls == nullptr)
        return "?";
    switch (cls->GetTypeKind())
    {
    case ScriptRuntime::kTypeBoolean:
        return Read<uint8_t>(bytes) != 0 ? "true" : "false";
    case ScriptRuntime::kTypeChar:
        return "'" + Number(Read<uint16_t>(bytes)) + "'";
    case ScriptRuntime::kTypeI1:
        return Number(Read<int8_t>(bytes));
    case ScriptRuntime::kTypeU1:
        return Number(Read<uint8_t>(bytes));
    case ScriptRuntime::kTypeI2:
        return Number(Read<int16_t>(bytes));
    case ScriptRuntime::kTypeU2:
        return Number(Read<uint16_t>(bytes));
    case ScriptRuntime::kTypeI4:
        return Number(Read<int32_t>(bytes));
    case ScriptRuntime::kTypeU4:
        return Number(Read<uint32_t>(bytes));
    case ScriptRuntime::kTypeI8:
        return Number(Read<int64_t>(bytes));
    case ScriptRuntime::kTypeU8:
        return std::to_string(Read<uint64_t>(bytes));
    case ScriptRuntime::kTypeR4:
        return Real(Read<float>(bytes));
    case ScriptRuntime::kTypeR8:
        return Real(Read<double>(bytes));
    case ScriptRuntime::kTypeString:
    {
        const auto* text = Read<const System::String*>(bytes);
        return text != nullptr ? "\"" + text->ToUtf8() + "\"" : "null";
    }
    case ScriptRuntime::kTypeClass:
    case ScriptRuntime::kTypeObject:
    case ScriptRuntime::kTypeSZArray:
    {
        const auto* object = Read<const System::Object*>(bytes);
        if (object == nullptr)
            return "null";
        if (const auto* systemType = ScriptRuntime::As<System::Type>(const_cast<System::Object*>(object)).Get())
            return "typeof(" + ClassName(systemType->GetRuntimeClass()) + ")";
        return "<" + ClassName(object->GetClass()) + ">";
    }
    default:
        return "<" + ClassName(cls) + ">";
    }
}

// The element's attributes, each made afresh, with the values of their fields (the arguments they took).
void WriteAttributes(std::ostream& out, int32_t info, const char* indent)
{
    for (const ScriptRuntime::Ref<System::Object>& attribute : ScriptRuntime::ConstructAttributesOf(info, nullptr))
    {
        const Class* cls = attribute->GetClass();
        out << indent << "attribute " << ClassName(cls);
        const auto* bytes = reinterpret_cast<const unsigned char*>(attribute.GetObject());
        const Class* root = ScriptRuntime::ClassOf<System::Attribute>();
        for (const Class* level = cls; level != nullptr && level != root; level = level->GetParent())
            for (const Field* field : level->GetFields())
                if (!field->IsStatic())
                    out << " " << field->GetName() << "=" << ValueText(field->GetType(), bytes + field->GetOffset());
        out << "\n";
    }
}

void WriteClass(std::ostream& out, Class* cls)
{
    out << KindName(cls->GetKind()) << " " << cls->GetFullName() << " : " << ClassName(cls->GetParent())
        << " flags=" << Hex(cls->GetAttributeFlags()) << " size=" << cls->GetInstanceSize()
        << (cls->GetFactory() != nullptr ? " constructible" : "") << (cls->GetValueDestroy() != nullptr ? " destroyed" : "")
        << "\n";
    if (cls->GetDeclaringClass() != nullptr)
        out << "  nested in " << ClassName(cls->GetDeclaringClass()) << "\n";
    if (cls->IsEnum())
        out << "  underlying " << ClassName(cls->GetEnumUnderlyingClass()) << "\n";
    for (const Class* argument : cls->GetGenericArguments())
        out << "  argument " << ClassName(argument) << "\n";
    for (const Class* interfaceClass : cls->GetInterfaces())
        out << "  implements " << ClassName(interfaceClass) << "\n";
    WriteAttributes(out, cls->GetAttributeInfo(), "  ");
    if (!cls->IsInterface())
    {
        out << "  traced";
        for (uint32_t offset : cls->GetTracedOffsets())
            out << " " << offset;
        out << "\n";
    }
    for (const Field* field : cls->GetFields())
    {
        out << "  field " << field->GetName() << " : " << TypeName(field->GetType()) << " flags=" << Hex(field->GetFlags());
        if (field->IsStatic())
        {
            out << " static";
            if ((field->GetFlags() & ScriptRuntime::kFieldLiteral) != 0)
                out << " = " << ValueText(field->GetType(), static_cast<const unsigned char*>(field->GetStaticAddress()));
        }
        else
            out << " offset=" << field->GetOffset();
        out << "\n";
        WriteAttributes(out, field->GetAttributeInfo(), "    ");
    }
    for (const Method* method : cls->GetMethods())
    {
        out << "  method " << method->GetName() << "(";
        for (int32_t i = 0; i < method->GetParamCount(); ++i)
            out << (i > 0 ? ", " : "") << TypeName(method->GetParamType(i));
        out << ") : " << TypeName(method->GetReturnType()) << " flags=" << Hex(method->GetFlags())
            << (method->GetTypedCall() != nullptr ? " typed" : "")
            << (method->GetPlainInstanceCall() != nullptr ? " plain" : "") << "\n";
        WriteAttributes(out, method->GetAttributeInfo(), "    ");
    }
}

// Every image's classes as registration left them: the class lists are taken first, so classes that
// resolving a field's or parameter's type makes (arrays, generic instances) stay out.
std::string DumpRegistry()
{
    std::vector<std::vector<Class*>> classes;
    for (int32_t i = 0; i < ScriptRuntime::GetImageCount(); ++i)
    {
        const Image* image = ScriptRuntime::GetImage(i);
        classes.emplace_back();
        for (int32_t c = 0; c < image->GetClassCount(); ++c)
            classes.back().push_back(image->GetClass(c));
    }
    std::ostringstream out;
    for (size_t i = 0; i < classes.size(); ++i)
    {
        out << "image " << ScriptRuntime::GetImage(static_cast<int32_t>(i))->GetFileName() << " (" << classes[i].size()
            << " classes)\n";
        for (Class* cls : classes[i])
            WriteClass(out, cls);
    }
    return out.str();
}

// The child: the player's script start-up (bindings, the runtime, every script module), then the dump.
[[noreturn]] void RegisterAndDumpThenExit(const std::string& path)
{
    const char* const arguments[] = {""};
    InstallScriptingRuntimeLists();
    if (!InitializeScriptingRuntime("", "", 1, arguments))
    {
        std::fprintf(stderr, "the script runtime did not start\n");
        std::_Exit(2);
    }
    std::ofstream file(path);
    file << DumpRegistry();
    file.close();
    std::_Exit(file ? 0 : 3);
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

TEST(ScriptModuleRegistration, RegistersTheCommittedClassesFieldsAndMethodsInOrderWhenThePlayerStartsScripting)
{
    // The source folder this build was configured from: the build folder may be anywhere.
    const std::string repository = QUARN_SOURCE_FOLDER;
    const char* named = std::getenv(kChildOutputVariable);
    const std::string output = named != nullptr ? named : testing::TempDir() + "ScriptRegistry." + std::to_string(getpid()) + ".txt";
    setenv(kChildOutputVariable, output.c_str(), 1);
    EXPECT_EXIT(RegisterAndDumpThenExit(output), testing::ExitedWithCode(0), "");
    unsetenv(kChildOutputVariable);

    std::vector<std::string> actual = ReadLines(output);
    ASSERT_FALSE(actual.empty()) << "the child wrote no registry to " << output;
    actual.insert(actual.begin(), kDumpHeader);
    const std::string expectedPath = repository + "/" + kExpectedDump;
    if (std::getenv("QUARN_WRITE_SCRIPT_REGISTRY") != nullptr)
    {
        std::ofstream file(expectedPath);
        for (const std::string& line : actual)
            file << line << "\n";
        ASSERT_TRUE(file.good()) << "could not write " << expectedPath;
        std::remove(output.c_str());
        GTEST_SKIP() << "wrote " << expectedPath;
    }
    const std::vector<std::string> expected = ReadLines(expectedPath);
    size_t line = 0;
    while (line < actual.size() && line < expected.size() && actual[line] == expected[line])
        ++line;
    if (line == actual.size() && line == expected.size())
    {
        std::remove(output.c_str());
        return;
    }
    // The context: the nearest class or image line above the difference.
    size_t owner = line;
    while (owner > 0 && owner < expected.size() && expected[owner].starts_with("  "))
        --owner;
    ADD_FAILURE() << kExpectedDump << ":" << line + 1 << " differs from the registry the modules made ("
                  << output << ", without the first line), in " << (owner < expected.size() ? expected[owner] : "the end")
                  << "\n  expected: " << (line < expected.size() ? expected[line] : "<end>")
                  << "\n  made:     " << (line < actual.size() ? actual[line] : "<end>");
}
} // namespace ScriptRegistryTests
