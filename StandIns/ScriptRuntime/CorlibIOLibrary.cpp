/*
 * Builds the records through which scripts reach the C++ classes behind encodings, Base64, files,
 * binary readers and writers, hashing and tasks. RegisterCorlibIOClasses is the entry point and
 * runs four steps in turn, which add their classes to the same corlib image. A step chains calls
 * onto DefineClass, and each call pairs a script-visible name with the C++ member or constant that
 * answers it. The names are plain strings, so the compiler checks the pointers and signatures but
 * not the spelling. The image is the one piece of state the steps share.
 */
#include "StandIns/ScriptRuntime/CorlibIOLibrary.h"

#include "StandIns/ScriptRuntime/BinaryReader.h"
#include "StandIns/ScriptRuntime/BinaryWriter.h"
#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/Convert.h"
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/FileStream.h"
#include "StandIns/ScriptRuntime/IOError.h"
#include "StandIns/ScriptRuntime/MD5.h"
#include "StandIns/ScriptRuntime/Path.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/Task.h"
#include "StandIns/ScriptRuntime/TextReader.h"

namespace ScriptRuntime::Detail
{
namespace CorlibIOLibraryCpp
{
// Flags for a public method that a derived class has to supply. The value includes kMethodPublic,
// so a protected abstract method such as HashCore cannot use it and spells out its own set.
const uint32_t kAbstract = kMethodPublic | kMethodVirtual | kMethodAbstract;
// Flags for a public method that has a body and may be overridden. Adding kMethodFinal, as the
// Dispose entries do, keeps the method virtual but closes it to further overriding.
const uint32_t kVirtual = kMethodPublic | kMethodVirtual;

// Registers an exception class with one constructor and no fields or methods of its own. A class
// that needs a member in its record has to call DefineClass directly.
template <class T> void DefineException(Image* corlib, const char* nameSpace, const char* name)
{
    // Constructor() without a template argument names no Ctor overload, unlike the Constructor
    // entries below that pass a member pointer.
    DefineClass<T>(corlib, nameSpace, name).Constructor();
}

// Covers the encodings and the Base64 conversions. The classes whose Ctor or methods are
// overloaded select one signature per entry with a static_cast, because the bare name of an
// overloaded function does not tell the template which one is meant.
void RegisterText(Image* corlib)
{
    using namespace System::Text;
    DefineException<DecoderFallbackException>(corlib, "System.Text", "DecoderFallbackException");
    DefineException<EncoderFallbackException>(corlib, "System.Text", "EncoderFallbackException");
    using Bytes = Ref<System::Array<uint8_t>>;
    // GetString appears twice under one script name, once for a whole array and once for an array
    // with two integers, so the parameter list is what tells the two records apart. The code page
    // and the throw flag are recorded here and not again on the concrete encodings below. Encoding
    // gets no constructor entry; those belong to the concrete encodings.
    DefineClass<Encoding>(corlib, "System.Text", "Encoding")
        .Field("m_CodePage", &Encoding::m_CodePage, kFieldPrivate)
        .Field("m_ThrowOnInvalid", &Encoding::m_ThrowOnInvalid, kFieldPrivate)
        .Method<&Encoding::get_UTF8>("get_UTF8")
        .Method<&Encoding::get_ASCII>("get_ASCII")
        .Method<&Encoding::get_WebName>("get_WebName")
        .Method<&Encoding::get_CodePage>("get_CodePage")
        .Method<&Encoding::GetBytes>("GetBytes")
        .Method<&Encoding::GetByteCount>("GetByteCount")
        .Method<static_cast<Ref<System::String> (Encoding::*)(Bytes)>(&Encoding::GetString)>("GetString")
        .Method<static_cast<Ref<System::String> (Encoding::*)(Bytes, int32_t, int32_t)>(&Encoding::GetString)>(
            "GetString");
    // Three overloads of one Ctor become three constructor records, taking no argument, one bool
    // or two bools. A signature left out of this list would have no record here even though the
    // C++ overload exists.
    DefineClass<UTF8Encoding>(corlib, "System.Text", "UTF8Encoding")
        .Constructor<static_cast<void (UTF8Encoding::*)()>(&UTF8Encoding::Ctor)>()
        .Constructor<static_cast<void (UTF8Encoding::*)(bool)>(&UTF8Encoding::Ctor)>()
        .Constructor<static_cast<void (UTF8Encoding::*)(bool, bool)>(&UTF8Encoding::Ctor)>();
    // The cast fixes the entry to the parameterless signature, so it keeps its meaning if Ctor has
    // other overloads.
    DefineClass<ASCIIEncoding>(corlib, "System.Text", "ASCIIEncoding")
        .Constructor<static_cast<void (ASCIIEncoding::*)()>(&ASCIIEncoding::Ctor)>();
    // Takes either no argument or two bools; unlike UTF8Encoding it has no entry with a single
    // bool, so script code that sets one option has to give both.
    DefineClass<UTF32Encoding>(corlib, "System.Text", "UTF32Encoding")
        .Constructor<static_cast<void (UTF32Encoding::*)()>(&UTF32Encoding::Ctor)>()
        .Constructor<static_cast<void (UTF32Encoding::*)(bool, bool)>(&UTF32Encoding::Ctor)>();
    // These casts use plain function pointers, (*), where the encodings use member pointers,
    // (Encoding::*): the conversions are static and run without an object. Writing the member form
    // here would not compile.
    DefineClass<System::Convert>(corlib, "System", "Convert")
        .Method<static_cast<Ref<System::String> (*)(Bytes)>(&System::Convert::ToBase64String)>("ToBase64String")
        .Method<static_cast<Ref<System::String> (*)(Bytes, int32_t, int32_t)>(&System::Convert::ToBase64String)>(
            "ToBase64String")
        .Method<&System::Convert::FromBase64String>("FromBase64String");
}

// Enums are registered ahead of the classes whose signatures name them: FileMode, FileAccess and
// FileShare before FileStream, and SearchOption before Directory. Keep that order when adding a
// class.
void RegisterReadersAndFiles(Image* corlib)
{
    using namespace System::IO;
    using Bytes = Ref<System::Array<uint8_t>>;
    using Text = Ref<System::String>;
    // This one lives in System while the four after it live in System.IO. The C++ qualification
    // and the namespace string are separate arguments and have to be kept in step by hand.
    DefineException<System::UnauthorizedAccessException>(corlib, "System", "UnauthorizedAccessException");
    DefineException<FileNotFoundException>(corlib, "System.IO", "FileNotFoundException");
    DefineException<DirectoryNotFoundException>(corlib, "System.IO", "DirectoryNotFoundException");
    DefineException<EndOfStreamException>(corlib, "System.IO", "EndOfStreamException");
    DefineException<PathTooLongException>(corlib, "System.IO", "PathTooLongException");
    // Peek and Read are abstract, so a concrete reader must supply both; ReadLine, ReadToEnd and
    // Close come with bodies it may replace. Dispose is virtual so that it can fill the
    // IDisposable slot, and final so that a derived reader overrides Close instead.
    DefineClass<TextReader>(corlib, "System.IO", "TextReader")
        .Interface<System::IDisposable>()
        .Method<&TextReader::Peek>("Peek", kAbstract)
        .Method<&TextReader::Read>("Read", kAbstract)
        .Method<&TextReader::ReadLine>("ReadLine", kVirtual)
        .Method<&TextReader::ReadToEnd>("ReadToEnd", kVirtual)
        .Method<&TextReader::Close>("Close", kVirtual)
        .Method<&TextReader::Dispose>("Dispose", kVirtual | kMethodFinal);
    // Peek and Read are listed again with kVirtual instead of kAbstract, which records that this
    // class supplies the two methods TextReader leaves open. Dispose is absent because the base
    // entry is final.
    DefineClass<StringReader>(corlib, "System.IO", "StringReader")
        .Field("m_Text", &StringReader::m_Text, kFieldPrivate)
        .Field("m_Position", &StringReader::m_Position, kFieldPrivate)
        .Constructor<&StringReader::Ctor>()
        .Method<&StringReader::Peek>("Peek", kVirtual)
        .Method<&StringReader::Read>("Read", kVirtual)
        .Method<&StringReader::ReadLine>("ReadLine", kVirtual)
        .Method<&StringReader::ReadToEnd>("ReadToEnd", kVirtual)
        .Method<&StringReader::Close>("Close", kVirtual);
    // Each entry takes its value from the C++ enumerator, so the number a script sees follows the
    // C++ definition. Only the name string is repeated by hand.
    DefineClass<FileMode>(corlib, "System.IO", "FileMode")
        .EnumValue("CreateNew", FileMode::CreateNew)
        .EnumValue("Create", FileMode::Create)
        .EnumValue("Open", FileMode::Open)
        .EnumValue("OpenOrCreate", FileMode::OpenOrCreate)
        .EnumValue("Truncate", FileMode::Truncate)
        .EnumValue("Append", FileMode::Append);
    DefineClass<FileAccess>(corlib, "System.IO", "FileAccess")
        .EnumValue("Read", FileAccess::Read)
        .EnumValue("Write", FileAccess::Write)
        .EnumValue("ReadWrite", FileAccess::ReadWrite);
    DefineClass<FileShare>(corlib, "System.IO", "FileShare")
        .EnumValue("None", FileShare::None)
        .EnumValue("Read", FileShare::Read)
        .EnumValue("Write", FileShare::Write)
        .EnumValue("ReadWrite", FileShare::ReadWrite)
        .EnumValue("Delete", FileShare::Delete);
    // The three constructors grow by one argument each: path and mode, then access, then share.
    // Properties are recorded as their accessor methods, so Position needs both a get_ and a set_
    // entry, while Length has a getter and is changed through SetLength. get_Name is the one
    // method here without kVirtual.
    DefineClass<FileStream>(corlib, "System.IO", "FileStream")
        .Field("m_Name", &FileStream::m_Name, kFieldPrivate)
        .Field("m_Descriptor", &FileStream::m_Descriptor, kFieldPrivate)
        .Field("m_Access", &FileStream::m_Access, kFieldPrivate)
        .Field("m_AppendStart", &FileStream::m_AppendStart, kFieldPrivate)
        .Constructor<static_cast<void (FileStream::*)(Text, FileMode)>(&FileStream::Ctor)>()
        .Constructor<static_cast<void (FileStream::*)(Text, FileMode, FileAccess)>(&FileStream::Ctor)>()
        .Constructor<static_cast<void (FileStream::*)(Text, FileMode, FileAccess, FileShare)>(&FileStream::Ctor)>()
        .Method<&FileStream::get_CanRead>("get_CanRead", kVirtual)
        .Method<&FileStream::get_CanSeek>("get_CanSeek", kVirtual)
        .Method<&FileStream::get_CanWrite>("get_CanWrite", kVirtual)
        .Method<&FileStream::get_Length>("get_Length", kVirtual)
        .Method<&FileStream::get_Position>("get_Position", kVirtual)
        .Method<&FileStream::set_Position>("set_Position", kVirtual)
        .Method<&FileStream::Read>("Read", kVirtual)
        .Method<&FileStream::Seek>("Seek", kVirtual)
        .Method<&FileStream::Write>("Write", kVirtual)
        .Method<&FileStream::SetLength>("SetLength", kVirtual)
        .Method<&FileStream::Close>("Close", kVirtual)
        .Method<&FileStream::get_Name>("get_Name");
    // No method name repeats in this class, so the bare member pointers are enough. Giving one of
    // these functions a C++ overload makes its entry ambiguous, and it then needs a static_cast
    // like those in Directory.
    DefineClass<File>(corlib, "System.IO", "File")
        .Method<&File::Exists>("Exists")
        .Method<&File::Delete>("Delete")
        .Method<&File::Move>("Move")
        .Method<&File::ReadAllBytes>("ReadAllBytes")
        .Method<&File::WriteAllBytes>("WriteAllBytes")
        .Method<&File::ReadAllText>("ReadAllText")
        .Method<&File::WriteAllText>("WriteAllText")
        .Method<&File::OpenRead>("OpenRead")
        .Method<&File::Open>("Open");
    DefineClass<SearchOption>(corlib, "System.IO", "SearchOption")
        .EnumValue("TopDirectoryOnly", SearchOption::TopDirectoryOnly)
        .EnumValue("AllDirectories", SearchOption::AllDirectories);
    // The path is the only field recorded, and the class has just the one constructor to set it
    // up.
    DefineClass<DirectoryInfo>(corlib, "System.IO", "DirectoryInfo")
        .Field("m_FullPath", &DirectoryInfo::m_FullPath, kFieldPrivate)
        .Constructor<&DirectoryInfo::Ctor>()
        .Method<&DirectoryInfo::get_FullName>("get_FullName")
        .Method<&DirectoryInfo::get_Name>("get_Name")
        .Method<&DirectoryInfo::get_Exists>("get_Exists");
    // Delete and GetFiles have two overloads each, a short form taking the path and a longer one.
    // The cast has to repeat the return type as well as the parameters, since a function pointer
    // type includes both; changing what GetFiles returns therefore means changing both of its
    // entries.
    DefineClass<Directory>(corlib, "System.IO", "Directory")
        .Method<&Directory::CreateDirectory>("CreateDirectory")
        .Method<static_cast<void (*)(Text)>(&Directory::Delete)>("Delete")
        .Method<static_cast<void (*)(Text, bool)>(&Directory::Delete)>("Delete")
        .Method<static_cast<ScriptRuntime::Ref<System::Array<System::String>> (*)(Text)>(&Directory::GetFiles)>("GetFiles")
        .Method<static_cast<ScriptRuntime::Ref<System::Array<System::String>> (*)(Text, Text, SearchOption)>(&Directory::GetFiles)>("GetFiles")
        .Method<&Directory::Exists>("Exists");
    DefineClass<Path>(corlib, "System.IO", "Path")
        .Method<&Path::Combine>("Combine")
        .Method<&Path::GetDirectoryName>("GetDirectoryName")
        .Method<&Path::GetFileName>("GetFileName")
        .Method<&Path::GetExtension>("GetExtension")
        .Method<&Path::GetFileNameWithoutExtension>("GetFileNameWithoutExtension")
        .Method<&Path::IsPathRooted>("IsPathRooted");
    using EncodingRef = Ref<System::Text::Encoding>;
    // Each read has a name of its own because overloads cannot differ by return type alone;
    // BinaryWriter can use the single name Write since there the argument type decides. The three
    // constructors take a stream, then also an encoding, then also a bool. Read7BitEncodedInt is
    // registered without kVirtual, so a derived reader cannot replace it the way it can replace
    // ReadInt32.
    DefineClass<BinaryReader>(corlib, "System.IO", "BinaryReader")
        .Interface<System::IDisposable>()
        .Field("m_Stream", &BinaryReader::m_Stream, kFieldPrivate)
        .Field("m_Encoding", &BinaryReader::m_Encoding, kFieldPrivate)
        .Field("m_Buffer", &BinaryReader::m_Buffer, kFieldPrivate)
        .Field("m_LeaveOpen", &BinaryReader::m_LeaveOpen, kFieldPrivate)
        .Constructor<static_cast<void (BinaryReader::*)(Ref<Stream>)>(&BinaryReader::Ctor)>()
        .Constructor<static_cast<void (BinaryReader::*)(Ref<Stream>, EncodingRef)>(&BinaryReader::Ctor)>()
        .Constructor<static_cast<void (BinaryReader::*)(Ref<Stream>, EncodingRef, bool)>(&BinaryReader::Ctor)>()
        .Method<&BinaryReader::get_BaseStream>("get_BaseStream")
        .Method<&BinaryReader::ReadBoolean>("ReadBoolean", kVirtual)
        .Method<&BinaryReader::ReadByte>("ReadByte", kVirtual)
        .Method<&BinaryReader::ReadInt16>("ReadInt16", kVirtual)
        .Method<&BinaryReader::ReadUInt16>("ReadUInt16", kVirtual)
        .Method<&BinaryReader::ReadInt32>("ReadInt32", kVirtual)
        .Method<&BinaryReader::ReadUInt32>("ReadUInt32", kVirtual)
        .Method<&BinaryReader::ReadInt64>("ReadInt64", kVirtual)
        .Method<&BinaryReader::ReadUInt64>("ReadUInt64", kVirtual)
        .Method<&BinaryReader::ReadSingle>("ReadSingle", kVirtual)
        .Method<&BinaryReader::ReadDouble>("ReadDouble", kVirtual)
        .Method<&BinaryReader::ReadString>("ReadString", kVirtual)
        .Method<&BinaryReader::ReadBytes>("ReadBytes", kVirtual)
        .Method<&BinaryReader::Read7BitEncodedInt>("Read7BitEncodedInt")
        .Method<&BinaryReader::Close>("Close", kVirtual)
        .Method<&BinaryReader::Dispose>("Dispose", kVirtual | kMethodFinal);
    // Thirteen overloads share the script name Write: ten for primitive types, one for a string
    // and two for byte arrays. The argument type selects the record, so a uint16_t and an int32_t
    // holding the same number reach different functions. An entry whose cast names the wrong type
    // would still compile if that overload exists, and would only duplicate another record. As in
    // the reader, the 7-bit integer method is not virtual.
    DefineClass<BinaryWriter>(corlib, "System.IO", "BinaryWriter")
        .Interface<System::IDisposable>()
        .Field("m_Stream", &BinaryWriter::m_Stream, kFieldPrivate)
        .Field("m_Encoding", &BinaryWriter::m_Encoding, kFieldPrivate)
        .Field("m_Buffer", &BinaryWriter::m_Buffer, kFieldPrivate)
        .Field("m_LeaveOpen", &BinaryWriter::m_LeaveOpen, kFieldPrivate)
        .Constructor<static_cast<void (BinaryWriter::*)(Ref<Stream>)>(&BinaryWriter::Ctor)>()
        .Constructor<static_cast<void (BinaryWriter::*)(Ref<Stream>, EncodingRef)>(&BinaryWriter::Ctor)>()
        .Constructor<static_cast<void (BinaryWriter::*)(Ref<Stream>, EncodingRef, bool)>(&BinaryWriter::Ctor)>()
        .Method<&BinaryWriter::get_BaseStream>("get_BaseStream")
        .Method<static_cast<void (BinaryWriter::*)(bool)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<static_cast<void (BinaryWriter::*)(uint8_t)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<static_cast<void (BinaryWriter::*)(int16_t)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<static_cast<void (BinaryWriter::*)(uint16_t)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<static_cast<void (BinaryWriter::*)(int32_t)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<static_cast<void (BinaryWriter::*)(uint32_t)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<static_cast<void (BinaryWriter::*)(int64_t)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<static_cast<void (BinaryWriter::*)(uint64_t)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<static_cast<void (BinaryWriter::*)(float)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<static_cast<void (BinaryWriter::*)(double)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<static_cast<void (BinaryWriter::*)(Text)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<static_cast<void (BinaryWriter::*)(Bytes)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<static_cast<void (BinaryWriter::*)(Bytes, int32_t, int32_t)>(&BinaryWriter::Write)>("Write", kVirtual)
        .Method<&BinaryWriter::Write7BitEncodedInt>("Write7BitEncodedInt")
        .Method<&BinaryWriter::Flush>("Flush", kVirtual)
        .Method<&BinaryWriter::Close>("Close", kVirtual)
        .Method<&BinaryWriter::Dispose>("Dispose", kVirtual | kMethodFinal);
}

// Registers the hash classes from the base downwards: HashAlgorithm, then MD5, then the concrete
// provider.
void RegisterHashing(Image* corlib)
{
    using namespace System::Security::Cryptography;
    using Bytes = Ref<System::Array<uint8_t>>;
    DefineException<CryptographicException>(corlib, "System.Security.Cryptography", "CryptographicException");
    DefineException<CryptographicUnexpectedOperationException>(corlib, "System.Security.Cryptography",
                                                               "CryptographicUnexpectedOperationException");
    // The field names here drop the m_ prefix of their C++ members, because these fields are
    // protected (kFieldFamily) and derived classes refer to them by the script name. Initialize,
    // HashCore and HashFinal are the abstract part an algorithm must fill in, while ComputeHash
    // and the Transform methods are not virtual and are shared by all algorithms. HashCore and
    // HashFinal carry kMethodFamily, which keeps them out of reach of ordinary callers.
    DefineClass<HashAlgorithm>(corlib, "System.Security.Cryptography", "HashAlgorithm")
        .Interface<System::IDisposable>()
        .Field("HashSizeValue", &HashAlgorithm::m_HashSizeValue, kFieldFamily)
        .Field("HashValue", &HashAlgorithm::m_HashValue, kFieldFamily)
        .Field("State", &HashAlgorithm::m_State, kFieldFamily)
        .Method<static_cast<Bytes (HashAlgorithm::*)(Bytes)>(&HashAlgorithm::ComputeHash)>("ComputeHash")
        .Method<static_cast<Bytes (HashAlgorithm::*)(Bytes, int32_t, int32_t)>(&HashAlgorithm::ComputeHash)>(
            "ComputeHash")
        .Method<&HashAlgorithm::TransformBlock>("TransformBlock")
        .Method<&HashAlgorithm::TransformFinalBlock>("TransformFinalBlock")
        .Method<&HashAlgorithm::get_Hash>("get_Hash")
        .Method<&HashAlgorithm::get_HashSize>("get_HashSize")
        .Method<&HashAlgorithm::Clear>("Clear")
        .Method<&HashAlgorithm::Dispose>("Dispose", kVirtual | kMethodFinal)
        .Method<&HashAlgorithm::Initialize>("Initialize", kAbstract)
        .Method<&HashAlgorithm::HashCore>("HashCore", kMethodFamily | kMethodVirtual | kMethodAbstract)
        .Method<&HashAlgorithm::HashFinal>("HashFinal", kMethodFamily | kMethodVirtual | kMethodAbstract);
    // The constructor is protected, so script code obtains an instance through Create or from a
    // derived class. None of the three abstract methods is supplied at this level.
    DefineClass<MD5>(corlib, "System.Security.Cryptography", "MD5")
        .Constructor<&MD5::Ctor>(kMethodFamily)
        .Method<&MD5::Create>("Create");
    // Supplies the three methods that HashAlgorithm declares abstract. HashCore and HashFinal
    // repeat kMethodFamily because an override has to keep the access of the method it replaces.
    DefineClass<MD5CryptoServiceProvider>(corlib, "System.Security.Cryptography", "MD5CryptoServiceProvider")
        .Constructor<&MD5CryptoServiceProvider::Ctor>()
        .Method<&MD5CryptoServiceProvider::Initialize>("Initialize", kVirtual)
        .Method<&MD5CryptoServiceProvider::HashCore>("HashCore", kMethodFamily | kMethodVirtual)
        .Method<&MD5CryptoServiceProvider::HashFinal>("HashFinal", kMethodFamily | kMethodVirtual);
}

// TaskStatus comes first because Task has an accessor for it.
void RegisterTasks(Image* corlib)
{
    using namespace System::Threading::Tasks;
    DefineClass<TaskStatus>(corlib, "System.Threading.Tasks", "TaskStatus")
        .EnumValue("Running", TaskStatus::Running)
        .EnumValue("RanToCompletion", TaskStatus::RanToCompletion)
        .EnumValue("Faulted", TaskStatus::Faulted);
    // Task<> is the C++ template with its default argument, recorded under the plain name Task as
    // the non-generic class. No constructor is recorded; get_CompletedTask is the entry that hands
    // script code a task.
    DefineClass<Task<>>(corlib, "System.Threading.Tasks", "Task")
        .Field("m_Exception", &Task<>::m_Exception, kFieldPrivate)
        .Field("m_Continuations", &Task<>::m_Continuations, kFieldPrivate)
        .Field("m_Status", &Task<>::m_Status, kFieldPrivate)
        .Method<&Task<>::get_IsCompleted>("get_IsCompleted")
        .Method<&Task<>::get_IsFaulted>("get_IsFaulted")
        .Method<&Task<>::get_Status>("get_Status")
        .Method<&Task<>::get_Exception>("get_Exception")
        .Method<&Task<>::get_CompletedTask>("get_CompletedTask");
}
} // namespace CorlibIOLibraryCpp

// The caller must have registered IDisposable already, since TextReader, BinaryReader,
// BinaryWriter and HashAlgorithm list it as an interface.
void RegisterCorlibIOClasses(Image* corlib)
{
    // Text goes first because BinaryReader and BinaryWriter, in the next step, take an Encoding in
    // their constructors.
    CorlibIOLibraryCpp::RegisterText(corlib);
    CorlibIOLibraryCpp::RegisterReadersAndFiles(corlib);
    // The hash classes work on byte arrays and use no reader, stream or encoding from the two
    // steps above.
    CorlibIOLibraryCpp::RegisterHashing(corlib);
    CorlibIOLibraryCpp::RegisterTasks(corlib);
}
} // namespace ScriptRuntime::Detail
