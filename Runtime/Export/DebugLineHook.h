#pragma once
// The player draws no debug lines; a test installs a recorder here to see what script code asked for.
// Main thread; the recorder is null (calls dropped) unless installed.
struct Vector3f;
struct ColorRGBAf;

using DebugLineRecorder = void (*)(const Vector3f& start, const Vector3f& end, const ColorRGBAf& color, float duration,
                                   bool depthTest);

// Null uninstalls.
void SetDebugLineRecorder(DebugLineRecorder recorder);
