#pragma once
// Registration of the class library's text encodings, Base64, readers, streams over files, binary
// readers and writers, files, folders and paths, hashing and tasks (runtime start-up, by hand).
namespace ScriptRuntime
{
class Image;
namespace Detail
{
// After the stream classes (Stream.h) and before System.IO.TextWriter, which names the encoding.
void RegisterCorlibIOClasses(Image* corlib);
} // namespace Detail
} // namespace ScriptRuntime
