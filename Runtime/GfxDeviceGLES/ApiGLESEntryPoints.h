/*
 * Two macro lists describe the entry points, and ApiGLESEntryPoints expands both into its members,
 * so a function's name and signature are written once and the struct follows. The same lists can
 * be expanded again with another X, for instance to visit each slot by name, without a second list
 * to keep in step. Nothing here loads or calls a function: a table begins with null slots, must be
 * filled before use, and a call through a slot that is still null is undefined behaviour. The
 * signatures must match the real GL ones in width and order, since the compiler cannot check them
 * against the driver.
 */
#pragma once
// The table of OpenGL ES entry points every GL call of the OpenGL ES device goes through: one function pointer per
// entry point, in our own types (the GL headers stay in the .cpp files). Every slot starts null and stays null when the
// platform does not export the name; the capability flags keep callers away from features whose entry points are
// missing. ApiGLES (ApiGLES.h) resolves the slots once the context level is known; tests fill them with fakes.
//
// Each list entry is X(return type, name, (parameters)). The core list is resolved by the plain names whatever the
// level; the extension list holds slots that only extension names (or later levels' names) fill.
#include <cstddef>
#include <cstdint>

// The debug-output callback of glDebugMessageCallback.
using GLDebugProcGLES = void (*)(uint32_t source, uint32_t type, uint32_t id, uint32_t severity, int32_t length,
                                 const char* message, const void* userParam);

// clang-format off
#define QUARN_GLES_CORE_ENTRY_POINTS(X) \
    X(void, glActiveTexture, (uint32_t texture)) \
    X(void, glAttachShader, (uint32_t program, uint32_t shader)) \
    X(void, glBindAttribLocation, (uint32_t program, uint32_t index, const char* name)) \
    X(void, glBindBuffer, (uint32_t target, uint32_t buffer)) \
    X(void, glBindFramebuffer, (uint32_t target, uint32_t framebuffer)) \
    X(void, glBindRenderbuffer, (uint32_t target, uint32_t renderbuffer)) \
    X(void, glBindTexture, (uint32_t target, uint32_t texture)) \
    X(void, glBlendEquation, (uint32_t mode)) \
    X(void, glBlendEquationSeparate, (uint32_t modeRGB, uint32_t modeAlpha)) \
    X(void, glBlendFuncSeparate, (uint32_t sfactorRGB, uint32_t dfactorRGB, uint32_t sfactorAlpha, uint32_t dfactorAlpha)) \
    X(void, glBufferData, (uint32_t target, intptr_t size, const void* data, uint32_t usage)) \
    X(void, glBufferSubData, (uint32_t target, intptr_t offset, intptr_t size, const void* data)) \
    X(uint32_t, glCheckFramebufferStatus, (uint32_t target)) \
    X(void, glClear, (uint32_t mask)) \
    X(void, glClearColor, (float red, float green, float blue, float alpha)) \
    X(void, glClearDepthf, (float d)) \
    X(void, glClearStencil, (int32_t s)) \
    X(void, glColorMask, (uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)) \
    X(void, glCompileShader, (uint32_t shader)) \
    X(void, glCompressedTexImage2D, (uint32_t target, int32_t level, uint32_t internalformat, int32_t width, int32_t height, int32_t border, int32_t imageSize, const void* data)) \
    X(void, glCompressedTexImage3D, (uint32_t target, int32_t level, uint32_t internalformat, int32_t width, int32_t height, int32_t depth, int32_t border, int32_t imageSize, const void* data)) \
    X(void, glCompressedTexSubImage2D, (uint32_t target, int32_t level, int32_t xoffset, int32_t yoffset, int32_t width, int32_t height, uint32_t format, int32_t imageSize, const void* data)) \
    X(void, glCopyTexImage2D, (uint32_t target, int32_t level, uint32_t internalformat, int32_t x, int32_t y, int32_t width, int32_t height, int32_t border)) \
    X(void, glCopyTexSubImage2D, (uint32_t target, int32_t level, int32_t xoffset, int32_t yoffset, int32_t x, int32_t y, int32_t width, int32_t height)) \
    X(uint32_t, glCreateProgram, ()) \
    X(uint32_t, glCreateShader, (uint32_t type)) \
    X(void, glCullFace, (uint32_t mode)) \
    X(void, glDeleteBuffers, (int32_t n, const uint32_t* buffers)) \
    X(void, glDeleteFramebuffers, (int32_t n, const uint32_t* framebuffers)) \
    X(void, glDeleteProgram, (uint32_t program)) \
    X(void, glDeleteRenderbuffers, (int32_t n, const uint32_t* renderbuffers)) \
    X(void, glDeleteShader, (uint32_t shader)) \
    X(void, glDeleteTextures, (int32_t n, const uint32_t* textures)) \
    X(void, glDepthFunc, (uint32_t func)) \
    X(void, glDepthMask, (uint8_t flag)) \
    X(void, glDetachShader, (uint32_t program, uint32_t shader)) \
    X(void, glDisable, (uint32_t cap)) \
    X(void, glDisableVertexAttribArray, (uint32_t index)) \
    X(void, glDrawArrays, (uint32_t mode, int32_t first, int32_t count)) \
    X(void, glDrawElements, (uint32_t mode, int32_t count, uint32_t type, const void* indices)) \
    X(uint8_t, glIsEnabled, (uint32_t cap)) \
    X(void, glEnable, (uint32_t cap)) \
    X(void, glEnableVertexAttribArray, (uint32_t index)) \
    X(void, glFinish, ()) \
    X(void, glFlush, ()) \
    X(void, glFramebufferRenderbuffer, (uint32_t target, uint32_t attachment, uint32_t renderbuffertarget, uint32_t renderbuffer)) \
    X(void, glGetRenderbufferParameteriv, (uint32_t target, uint32_t pname, int32_t* params)) \
    X(void, glFramebufferTexture2D, (uint32_t target, uint32_t attachment, uint32_t textarget, uint32_t texture, int32_t level)) \
    X(void, glFramebufferTexture3D, (uint32_t target, uint32_t attachment, uint32_t textarget, uint32_t texture, int32_t level, int32_t zoffset)) \
    X(void, glFrontFace, (uint32_t mode)) \
    X(void, glGenBuffers, (int32_t n, uint32_t* buffers)) \
    X(void, glGenerateMipmap, (uint32_t target)) \
    X(void, glGenFramebuffers, (int32_t n, uint32_t* framebuffers)) \
    X(void, glGenRenderbuffers, (int32_t n, uint32_t* renderbuffers)) \
    X(void, glGenTextures, (int32_t n, uint32_t* textures)) \
    X(void, glGetActiveAttrib, (uint32_t program, uint32_t index, int32_t bufSize, int32_t* length, int32_t* size, uint32_t* type, char* name)) \
    X(void, glGetActiveUniform, (uint32_t program, uint32_t index, int32_t bufSize, int32_t* length, int32_t* size, uint32_t* type, char* name)) \
    X(int32_t, glGetAttribLocation, (uint32_t program, const char* name)) \
    X(uint32_t, glGetError, ()) \
    X(void, glGetFramebufferAttachmentParameteriv, (uint32_t target, uint32_t attachment, uint32_t pname, int32_t* params)) \
    X(void, glGetIntegerv, (uint32_t pname, int32_t* data)) \
    X(void, glGetProgramiv, (uint32_t program, uint32_t pname, int32_t* params)) \
    X(void, glGetProgramInfoLog, (uint32_t program, int32_t bufSize, int32_t* length, char* infoLog)) \
    X(void, glValidateProgram, (uint32_t program)) \
    X(void, glGetShaderiv, (uint32_t shader, uint32_t pname, int32_t* params)) \
    X(void, glGetShaderSource, (uint32_t shader, int32_t bufSize, int32_t* length, char* source)) \
    X(void, glGetShaderInfoLog, (uint32_t shader, int32_t bufSize, int32_t* length, char* infoLog)) \
    X(void, glGetShaderPrecisionFormat, (uint32_t shadertype, uint32_t precisiontype, int32_t* range, int32_t* precision)) \
    X(const uint8_t*, glGetString, (uint32_t name)) \
    X(void, glGetTexParameteriv, (uint32_t target, uint32_t pname, int32_t* params)) \
    X(void, glGetTexLevelParameterfv, (uint32_t target, int32_t level, uint32_t pname, float* params)) \
    X(void, glGetTexLevelParameteriv, (uint32_t target, int32_t level, uint32_t pname, int32_t* params)) \
    X(void, glGetUniformiv, (uint32_t program, int32_t location, int32_t* params)) \
    X(int32_t, glGetUniformLocation, (uint32_t program, const char* name)) \
    X(void, glGetVertexAttribiv, (uint32_t index, uint32_t pname, int32_t* params)) \
    X(void, glLinkProgram, (uint32_t program)) \
    X(void, glPixelStorei, (uint32_t pname, int32_t param)) \
    X(void, glPolygonOffset, (float factor, float units)) \
    X(void, glReadPixels, (int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format, uint32_t type, void* pixels)) \
    X(void, glRenderbufferStorage, (uint32_t target, uint32_t internalformat, int32_t width, int32_t height)) \
    X(void, glScissor, (int32_t x, int32_t y, int32_t width, int32_t height)) \
    X(void, glShaderSource, (uint32_t shader, int32_t count, const char* const* string, const int32_t* length)) \
    X(void, glStencilFuncSeparate, (uint32_t face, uint32_t func, int32_t ref, uint32_t mask)) \
    X(void, glStencilMask, (uint32_t mask)) \
    X(void, glStencilOpSeparate, (uint32_t face, uint32_t sfail, uint32_t dpfail, uint32_t dppass)) \
    X(void, glTexImage2D, (uint32_t target, int32_t level, int32_t internalformat, int32_t width, int32_t height, int32_t border, uint32_t format, uint32_t type, const void* pixels)) \
    X(void, glTexImage2DMultisample, (uint32_t target, int32_t samples, uint32_t internalformat, int32_t width, int32_t height, uint8_t fixedsamplelocations)) \
    X(void, glTexParameterf, (uint32_t target, uint32_t pname, float param)) \
    X(void, glTexParameteri, (uint32_t target, uint32_t pname, int32_t param)) \
    X(void, glTexParameteriv, (uint32_t target, uint32_t pname, const int32_t* params)) \
    X(void, glTexSubImage2D, (uint32_t target, int32_t level, int32_t xoffset, int32_t yoffset, int32_t width, int32_t height, uint32_t format, uint32_t type, const void* pixels)) \
    X(void, glUniform1fv, (int32_t location, int32_t count, const float* value)) \
    X(void, glUniform1i, (int32_t location, int32_t v0)) \
    X(void, glUniform1iv, (int32_t location, int32_t count, const int32_t* value)) \
    X(void, glUniform1uiv, (int32_t location, int32_t count, const uint32_t* value)) \
    X(void, glUniform2fv, (int32_t location, int32_t count, const float* value)) \
    X(void, glUniform2iv, (int32_t location, int32_t count, const int32_t* value)) \
    X(void, glUniform2uiv, (int32_t location, int32_t count, const uint32_t* value)) \
    X(void, glUniform3fv, (int32_t location, int32_t count, const float* value)) \
    X(void, glUniform3iv, (int32_t location, int32_t count, const int32_t* value)) \
    X(void, glUniform3uiv, (int32_t location, int32_t count, const uint32_t* value)) \
    X(void, glUniform4fv, (int32_t location, int32_t count, const float* value)) \
    X(void, glUniform4iv, (int32_t location, int32_t count, const int32_t* value)) \
    X(void, glUniform4uiv, (int32_t location, int32_t count, const uint32_t* value)) \
    X(void, glUniformMatrix3fv, (int32_t location, int32_t count, uint8_t transpose, const float* value)) \
    X(void, glUniformMatrix4fv, (int32_t location, int32_t count, uint8_t transpose, const float* value)) \
    X(void, glUseProgram, (uint32_t program)) \
    X(void, glVertexAttrib4f, (uint32_t index, float x, float y, float z, float w)) \
    X(void, glVertexAttrib4fv, (uint32_t index, const float* v)) \
    X(void, glVertexAttribPointer, (uint32_t index, int32_t size, uint32_t type, uint8_t normalized, int32_t stride, const void* pointer)) \
    X(void, glViewport, (int32_t x, int32_t y, int32_t width, int32_t height)) \
    X(void, glGenQueries, (int32_t n, uint32_t* ids)) \
    X(void, glDeleteQueries, (int32_t n, const uint32_t* ids)) \
    X(void, glBeginQuery, (uint32_t target, uint32_t id)) \
    X(void, glEndQuery, (uint32_t target)) \
    X(void, glBindVertexArray, (uint32_t array)) \
    X(uint8_t, glIsVertexArray, (uint32_t array)) \
    X(uint8_t, glIsTexture, (uint32_t texture)) \
    X(uint8_t, glIsRenderbuffer, (uint32_t renderbuffer)) \
    X(uint8_t, glIsFramebuffer, (uint32_t framebuffer)) \
    X(void, glDeleteVertexArrays, (int32_t n, const uint32_t* arrays)) \
    X(void, glGenVertexArrays, (int32_t n, uint32_t* arrays)) \
    X(void, glBeginTransformFeedback, (uint32_t primitiveMode)) \
    X(void, glEndTransformFeedback, ()) \
    X(void, glTransformFeedbackVaryings, (uint32_t program, int32_t count, const char* const* varyings, uint32_t bufferMode)) \
    X(void, glBindTransformFeedback, (uint32_t target, uint32_t id)) \
    X(void, glDeleteTransformFeedbacks, (int32_t n, const uint32_t* ids)) \
    X(void, glGenTransformFeedbacks, (int32_t n, uint32_t* ids)) \
    X(void, glTexImage3D, (uint32_t target, int32_t level, int32_t internalformat, int32_t width, int32_t height, int32_t depth, int32_t border, uint32_t format, uint32_t type, const void* pixels)) \
    X(void, glTexSubImage3D, (uint32_t target, int32_t level, int32_t xoffset, int32_t yoffset, int32_t zoffset, int32_t width, int32_t height, int32_t depth, uint32_t format, uint32_t type, const void* pixels)) \
    X(void, glCompressedTexSubImage3D, (uint32_t target, int32_t level, int32_t xoffset, int32_t yoffset, int32_t zoffset, int32_t width, int32_t height, int32_t depth, uint32_t format, int32_t imageSize, const void* data)) \
    X(void, glTexStorage2D, (uint32_t target, int32_t levels, uint32_t internalformat, int32_t width, int32_t height)) \
    X(void, glTexStorage3D, (uint32_t target, int32_t levels, uint32_t internalformat, int32_t width, int32_t height, int32_t depth)) \
    X(void, glBlitFramebuffer, (int32_t srcX0, int32_t srcY0, int32_t srcX1, int32_t srcY1, int32_t dstX0, int32_t dstY0, int32_t dstX1, int32_t dstY1, uint32_t mask, uint32_t filter)) \
    X(void, glRenderbufferStorageMultisample, (uint32_t target, int32_t samples, uint32_t internalformat, int32_t width, int32_t height)) \
    X(const uint8_t*, glGetStringi, (uint32_t name, uint32_t index)) \
    X(void, glGetIntegeri_v, (uint32_t target, uint32_t index, int32_t* data)) \
    X(void*, glMapBufferRange, (uint32_t target, intptr_t offset, intptr_t length, uint32_t access)) \
    X(uint8_t, glUnmapBuffer, (uint32_t target)) \
    X(void, glFlushMappedBufferRange, (uint32_t target, intptr_t offset, intptr_t length)) \
    X(void, glInvalidateFramebuffer, (uint32_t target, int32_t numAttachments, const uint32_t* attachments)) \
    X(void, glDrawArraysInstanced, (uint32_t mode, int32_t first, int32_t count, int32_t instancecount)) \
    X(void, glDrawElementsInstanced, (uint32_t mode, int32_t count, uint32_t type, const void* indices, int32_t instancecount)) \
    X(void, glCopyBufferSubData, (uint32_t readTarget, uint32_t writeTarget, intptr_t readOffset, intptr_t writeOffset, intptr_t size)) \
    X(void, glDrawBuffers, (int32_t n, const uint32_t* bufs)) \
    X(void, glReadBuffer, (uint32_t src)) \
    X(void, glFramebufferTextureLayer, (uint32_t target, uint32_t attachment, uint32_t texture, int32_t level, int32_t layer)) \
    X(void, glFramebufferTexture, (uint32_t target, uint32_t attachment, uint32_t texture, int32_t level)) \
    X(void, glBindBufferBase, (uint32_t target, uint32_t index, uint32_t buffer)) \
    X(void, glBindBufferRange, (uint32_t target, uint32_t index, uint32_t buffer, intptr_t offset, intptr_t size)) \
    X(void, glGetActiveUniformsiv, (uint32_t program, int32_t uniformCount, const uint32_t* uniformIndices, uint32_t pname, int32_t* params)) \
    X(uint32_t, glGetUniformBlockIndex, (uint32_t program, const char* uniformBlockName)) \
    X(void, glGetUniformIndices, (uint32_t program, int32_t uniformCount, const char* const* uniformNames, uint32_t* uniformIndices)) \
    X(void, glGetActiveUniformBlockiv, (uint32_t program, uint32_t uniformBlockIndex, uint32_t pname, int32_t* params)) \
    X(void, glGetActiveUniformBlockName, (uint32_t program, uint32_t uniformBlockIndex, int32_t bufSize, int32_t* length, char* uniformBlockName)) \
    X(void, glUniformBlockBinding, (uint32_t program, uint32_t uniformBlockIndex, uint32_t uniformBlockBinding)) \
    X(void, glVertexAttribIPointer, (uint32_t index, int32_t size, uint32_t type, int32_t stride, const void* pointer)) \
    X(void, glGetProgramBinary, (uint32_t program, int32_t bufSize, int32_t* length, uint32_t* binaryFormat, void* binary)) \
    X(void, glProgramBinary, (uint32_t program, uint32_t binaryFormat, const void* binary, int32_t length)) \
    X(void, glProgramParameteri, (uint32_t program, uint32_t pname, int32_t value)) \
    X(void, glGenSamplers, (int32_t count, uint32_t* samplers)) \
    X(void, glDeleteSamplers, (int32_t count, const uint32_t* samplers)) \
    X(void, glBindSampler, (uint32_t unit, uint32_t sampler)) \
    X(void, glSamplerParameteri, (uint32_t sampler, uint32_t pname, int32_t param)) \
    X(void, glSamplerParameterf, (uint32_t sampler, uint32_t pname, float param)) \
    X(void, glGetSamplerParameteriv, (uint32_t sampler, uint32_t pname, int32_t* params)) \
    X(void, glGetInternalformativ, (uint32_t target, uint32_t internalformat, uint32_t pname, int32_t bufSize, int32_t* params)) \
    X(void*, glFenceSync, (uint32_t condition, uint32_t flags)) \
    X(uint32_t, glClientWaitSync, (void* sync, uint32_t flags, uint64_t timeout)) \
    X(void, glWaitSync, (void* sync, uint32_t flags, uint64_t timeout)) \
    X(void, glDeleteSync, (void* sync)) \
    X(void, glProgramUniform1fv, (uint32_t program, int32_t location, int32_t count, const float* value)) \
    X(void, glProgramUniform1iv, (uint32_t program, int32_t location, int32_t count, const int32_t* value)) \
    X(void, glProgramUniform2fv, (uint32_t program, int32_t location, int32_t count, const float* value)) \
    X(void, glProgramUniform2iv, (uint32_t program, int32_t location, int32_t count, const int32_t* value)) \
    X(void, glProgramUniform3fv, (uint32_t program, int32_t location, int32_t count, const float* value)) \
    X(void, glProgramUniform3iv, (uint32_t program, int32_t location, int32_t count, const int32_t* value)) \
    X(void, glProgramUniform4fv, (uint32_t program, int32_t location, int32_t count, const float* value)) \
    X(void, glProgramUniform4iv, (uint32_t program, int32_t location, int32_t count, const int32_t* value)) \
    X(void, glProgramUniformMatrix2fv, (uint32_t program, int32_t location, int32_t count, uint8_t transpose, const float* value)) \
    X(void, glProgramUniformMatrix3fv, (uint32_t program, int32_t location, int32_t count, uint8_t transpose, const float* value)) \
    X(void, glProgramUniformMatrix4fv, (uint32_t program, int32_t location, int32_t count, uint8_t transpose, const float* value)) \
    X(void, glProgramUniformMatrix2x3fv, (uint32_t program, int32_t location, int32_t count, uint8_t transpose, const float* value)) \
    X(void, glProgramUniformMatrix3x2fv, (uint32_t program, int32_t location, int32_t count, uint8_t transpose, const float* value)) \
    X(void, glProgramUniformMatrix2x4fv, (uint32_t program, int32_t location, int32_t count, uint8_t transpose, const float* value)) \
    X(void, glProgramUniformMatrix4x2fv, (uint32_t program, int32_t location, int32_t count, uint8_t transpose, const float* value)) \
    X(void, glProgramUniformMatrix3x4fv, (uint32_t program, int32_t location, int32_t count, uint8_t transpose, const float* value)) \
    X(void, glProgramUniformMatrix4x3fv, (uint32_t program, int32_t location, int32_t count, uint8_t transpose, const float* value)) \
    X(void, glProgramUniform1uiv, (uint32_t program, int32_t location, int32_t count, const uint32_t* value)) \
    X(void, glProgramUniform2uiv, (uint32_t program, int32_t location, int32_t count, const uint32_t* value)) \
    X(void, glProgramUniform3uiv, (uint32_t program, int32_t location, int32_t count, const uint32_t* value)) \
    X(void, glProgramUniform4uiv, (uint32_t program, int32_t location, int32_t count, const uint32_t* value)) \
    X(void, glBindImageTexture, (uint32_t unit, uint32_t texture, int32_t level, uint8_t layered, int32_t layer, uint32_t access, uint32_t format)) \
    X(void, glDispatchCompute, (uint32_t num_groups_x, uint32_t num_groups_y, uint32_t num_groups_z)) \
    X(void, glDispatchComputeIndirect, (intptr_t indirect)) \
    X(void, glGetProgramInterfaceiv, (uint32_t program, uint32_t programInterface, uint32_t pname, int32_t* params)) \
    X(void, glGetProgramResourceName, (uint32_t program, uint32_t programInterface, uint32_t index, int32_t bufSize, int32_t* length, char* name)) \
    X(void, glGetProgramResourceiv, (uint32_t program, uint32_t programInterface, uint32_t index, int32_t propCount, const uint32_t* props, int32_t bufSize, int32_t* length, int32_t* params)) \
    X(void, glDrawArraysIndirect, (uint32_t mode, const void* indirect)) \
    X(void, glDrawElementsIndirect, (uint32_t mode, uint32_t type, const void* indirect)) \
    X(void, glMemoryBarrier, (uint32_t barriers)) \
    X(void, glPatchParameteri, (uint32_t pname, int32_t value)) \
    X(void, glCopyImageSubData, (uint32_t srcName, uint32_t srcTarget, int32_t srcLevel, int32_t srcX, int32_t srcY, int32_t srcZ, uint32_t dstName, uint32_t dstTarget, int32_t dstLevel, int32_t dstX, int32_t dstY, int32_t dstZ, int32_t srcWidth, int32_t srcHeight, int32_t srcDepth)) \
    X(void, glTexStorage3DMultisample, (uint32_t target, int32_t samples, uint32_t internalformat, int32_t width, int32_t height, int32_t depth, uint8_t fixedsamplelocations)) \
    X(void, glDrawElementsBaseVertex, (uint32_t mode, int32_t count, uint32_t type, const void* indices, int32_t basevertex)) \
    X(void, glDrawElementsInstancedBaseVertex, (uint32_t mode, int32_t count, uint32_t type, const void* indices, int32_t instancecount, int32_t basevertex)) \
    X(void, glBlendFuncSeparatei, (uint32_t buf, uint32_t srcRGB, uint32_t dstRGB, uint32_t srcAlpha, uint32_t dstAlpha)) \
    X(void, glBlendEquationi, (uint32_t buf, uint32_t mode)) \
    X(void, glBlendEquationSeparatei, (uint32_t buf, uint32_t modeRGB, uint32_t modeAlpha)) \
    X(void, glColorMaski, (uint32_t index, uint8_t r, uint8_t g, uint8_t b, uint8_t a)) \
    X(void, glGetQueryObjectui64v, (uint32_t id, uint32_t pname, uint64_t* params)) \
    X(void, glDrawBuffer, (uint32_t buf)) \
    X(void, glPolygonMode, (uint32_t face, uint32_t mode)) \
    X(void, glClearDepth, (double depth)) \
    X(void, glGetTextureParameteriv, (uint32_t texture, uint32_t pname, int32_t* params)) \
    X(void, glGetTextureLevelParameteriv, (uint32_t texture, int32_t level, uint32_t pname, int32_t* params))

// The parameter list of an entry keeps its own parentheses, so the commas inside it do not split
// it into further macro arguments; an entry point without parameters still needs the empty pair.
// Every line but the last ends in a backslash, and a new entry at the end must give the previous
// line one. A line comment inside the list would swallow the lines joined after it. A name may
// stand in only one of the two lists, because both become members of the same struct.
#define QUARN_GLES_EXTENSION_ENTRY_POINTS(X) \
    X(void, glBlendBarrier, ()) \
    X(void, glDebugMessageControl, (uint32_t source, uint32_t type, uint32_t severity, int32_t count, const uint32_t* ids, uint8_t enabled)) \
    X(void, glDebugMessageCallback, (GLDebugProcGLES callback, const void* userParam)) \
    X(void, glDebugMessageInsert, (uint32_t source, uint32_t type, uint32_t id, uint32_t severity, int32_t length, const char* buf)) \
    X(void, glObjectLabel, (uint32_t identifier, uint32_t name, int32_t length, const char* label)) \
    X(void, glGetObjectLabel, (uint32_t identifier, uint32_t name, int32_t bufSize, int32_t* length, char* label)) \
    X(void, glPushDebugGroup, (uint32_t source, uint32_t id, int32_t length, const char* message)) \
    X(void, glPopDebugGroup, ()) \
    X(void, glPushGroupMarkerEXT, (int32_t length, const char* marker)) \
    X(void, glPopGroupMarkerEXT, ()) \
    X(void, glLabelObjectEXT, (uint32_t type, uint32_t object, int32_t length, const char* label)) \
    X(void, glGetObjectLabelEXT, (uint32_t type, uint32_t object, int32_t bufSize, int32_t* length, char* label)) \
    X(void, glTexBuffer, (uint32_t target, uint32_t internalformat, uint32_t buffer)) \
    X(void, glTextureView, (uint32_t texture, uint32_t target, uint32_t origtexture, uint32_t internalformat, uint32_t minlevel, uint32_t numlevels, uint32_t minlayer, uint32_t numlayers)) \
    X(void*, glMapBuffer, (uint32_t target, uint32_t access)) \
    X(void, glEGLImageTargetTexture2DOES, (uint32_t target, void* image)) \
    X(void, glTexPageCommitment, (uint32_t target, int32_t level, int32_t xoffset, int32_t yoffset, int32_t zoffset, int32_t width, int32_t height, int32_t depth, uint8_t commit)) \
    X(void, glFramebufferTextureMultiviewOVR, (uint32_t target, uint32_t attachment, uint32_t texture, int32_t level, int32_t baseViewIndex, int32_t numViews)) \
    X(void, glFramebufferTextureMultisampleMultiviewOVR, (uint32_t target, uint32_t attachment, uint32_t texture, int32_t level, int32_t samples, int32_t baseViewIndex, int32_t numViews)) \
    X(void, glTexStorage2DMultisample, (uint32_t target, int32_t samples, uint32_t internalformat, int32_t width, int32_t height, uint8_t fixedsamplelocations)) \
    X(void, glFramebufferTexture2DMultisample, (uint32_t target, uint32_t attachment, uint32_t textarget, uint32_t texture, int32_t level, int32_t samples)) \
    X(void, glResolveMultisampleFramebuffer, ())
// clang-format on

struct ApiGLESEntryPoints
{
// Turns one entry into one member with a null default. X(void, glBindBuffer, (uint32_t target,
// uint32_t buffer)) becomes void(*glBindBuffer) (uint32_t target, uint32_t buffer) = nullptr; and
// the semicolon comes from here, which is why the list entries have none. The member has the same
// name as the GL function but lives in the struct's scope, so the two do not clash.
#define QUARN_GLES_DECLARE_SLOT(ret, name, params) ret(*name) params = nullptr;
    // The lists are expanded one after the other, so the core slots come first in memory and
    // inserting an entry moves the slots behind it. Code that uses the struct must be rebuilt
    // after a change to either list. The helper macro is undefined straight after, so it does not
    // leak into files that include this header, while the two list macros stay available to them.
    QUARN_GLES_CORE_ENTRY_POINTS(QUARN_GLES_DECLARE_SLOT)
    QUARN_GLES_EXTENSION_ENTRY_POINTS(QUARN_GLES_DECLARE_SLOT)
#undef QUARN_GLES_DECLARE_SLOT
};
