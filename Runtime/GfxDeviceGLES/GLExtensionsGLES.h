/*
 * Each extension is written once, in a list macro that takes another macro X and applies it to
 * every name. The lists are expanded here into enumerators and in the implementation into strings,
 * so enumerator value, string index and bit number agree by construction. Data flows from the
 * driver's string list through BuildGLExtensionSet into the bits, and the Has functions read them
 * back by enumerator. Until a build has run, every query answers false. The list macros stay
 * defined after this header because the implementation expands them again.
 */
#pragma once
// The GL extensions the OpenGL ES device knows, as two bit sets: 148 GL names ("GL_" and "GLX_"
// strings) in five 32-bit words, and 14 browser-style names without the "GL_" prefix in a sixth.
// Strings in neither table are ignored; names are compared exactly (case included). The sets are
// process-wide, empty at program start and rebuilt (cleared first) by each capability probe.
//
// Threads: built on the thread that owns the GL context before any other thread reads them; the
// bits are set with atomic read-modify-writes, and read-only afterwards.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// clang-format off
#define QUARN_GL_EXTENSIONS(X) \
    X(GL_AMD_vertex_shader_layer) /* 0 */ \
    X(GL_ANDROID_extension_pack_es31a) /* 1 */ \
    X(GL_APPLE_color_buffer_packed_float) /* 2 */ \
    X(GL_APPLE_framebuffer_multisample) /* 3 */ \
    X(GL_APPLE_texture_format_BGRA8888) /* 4 */ \
    X(GL_APPLE_texture_max_level) /* 5 */ \
    X(GL_APPLE_texture_packed_float) /* 6 */ \
    X(GL_ARB_clear_buffer_object) /* 7 */ \
    X(GL_ARB_compute_shader) /* 8 */ \
    X(GL_ARB_copy_buffer) /* 9 */ \
    X(GL_ARB_copy_image) /* 10 */ \
    X(GL_ARB_depth_clamp) /* 11 */ \
    X(GL_ARB_depth_texture) /* 12 */ \
    X(GL_ARB_direct_state_access) /* 13 */ \
    X(GL_ARB_draw_buffers_blend) /* 14 */ \
    X(GL_ARB_draw_elements_base_vertex) /* 15 */ \
    X(GL_ARB_draw_indirect) /* 16 */ \
    X(GL_ARB_draw_instanced) /* 17 */ \
    X(GL_ARB_ES2_compatibility) /* 18 */ \
    X(GL_ARB_ES3_compatibility) /* 19 */ \
    X(GL_ARB_ES3_1_compatibility) /* 20 */ \
    X(GL_ARB_ES3_2_compatibility) /* 21 */ \
    X(GL_ARB_framebuffer_blit) /* 22 */ \
    X(GL_ARB_framebuffer_object) /* 23 */ \
    X(GL_ARB_framebuffer_sRGB) /* 24 */ \
    X(GL_ARB_geometry_shader4) /* 25 */ \
    X(GL_ARB_get_program_binary) /* 26 */ \
    X(GL_ARB_internalformat_query2) /* 27 */ \
    X(GL_ARB_invalidate_subdata) /* 28 */ \
    X(GL_ARB_map_buffer_range) /* 29 */ \
    X(GL_ARB_sampler_objects) /* 30 */ \
    X(GL_ARB_separate_shader_objects) /* 31 */ \
    X(GL_ARB_shader_image_load_store) /* 32 */ \
    X(GL_ARB_shader_storage_buffer_object) /* 33 */ \
    X(GL_ARB_shader_viewport_layer_array) /* 34 */ \
    X(GL_ARB_sparse_texture) /* 35 */ \
    X(GL_ARB_tessellation_shader) /* 36 */ \
    X(GL_ARB_texture_compression_bptc) /* 37 */ \
    X(GL_ARB_texture_compression_rgtc) /* 38 */ \
    X(GL_ARB_texture_cube_map_array) /* 39 */ \
    X(GL_ARB_texture_mirror_clamp_to_edge) /* 40 */ \
    X(GL_ARB_texture_storage) /* 41 */ \
    X(GL_ARB_texture_swizzle) /* 42 */ \
    X(GL_ARB_texture_view) /* 43 */ \
    X(GL_ARB_timer_query) /* 44 */ \
    X(GL_ARB_transform_feedback3) /* 45 */ \
    X(GL_ARB_uniform_buffer_object) /* 46 */ \
    X(GL_ARB_vertex_array_object) /* 47 */ \
    X(GL_ARB_vertex_buffer_object) /* 48 */ \
    X(GL_ATI_meminfo) /* 49 */ \
    X(GL_ATI_texture_mirror_once) /* 50 */ \
    X(GL_EXT_blend_minmax) /* 51 */ \
    X(GL_EXT_clip_cull_distance) /* 52 */ \
    X(GL_EXT_color_buffer_float) /* 53 */ \
    X(GL_EXT_color_buffer_half_float) /* 54 */ \
    X(GL_EXT_copy_image) /* 55 */ \
    X(GL_EXT_debug_label) /* 56 */ \
    X(GL_EXT_debug_marker) /* 57 */ \
    X(GL_EXT_direct_state_access) /* 58 */ \
    X(GL_EXT_discard_framebuffer) /* 59 */ \
    X(GL_EXT_disjoint_timer_query) /* 60 */ \
    X(GL_EXT_draw_buffers) /* 61 */ \
    X(GL_EXT_draw_elements_base_vertex) /* 62 */ \
    X(GL_EXT_draw_instanced) /* 63 */ \
    X(GL_EXT_float_blend) /* 64 */ \
    X(GL_EXT_framebuffer_multisample_blit_scaled) /* 65 */ \
    X(GL_EXT_geometry_shader) /* 66 */ \
    X(GL_EXT_map_buffer_range) /* 67 */ \
    X(GL_EXT_multisampled_render_to_texture) /* 68 */ \
    X(GL_EXT_packed_depth_stencil) /* 69 */ \
    X(GL_EXT_pvrtc_sRGB) /* 70 */ \
    X(GL_EXT_render_snorm) /* 71 */ \
    X(GL_EXT_separate_shader_objects) /* 72 */ \
    X(GL_EXT_shader_texture_lod) /* 73 */ \
    X(GL_EXT_shadow_samplers) /* 74 */ \
    X(GL_EXT_sparse_texture) /* 75 */ \
    X(GL_EXT_sRGB) /* 76 */ \
    X(GL_EXT_sRGB_write_control) /* 77 */ \
    X(GL_EXT_tessellation_shader) /* 78 */ \
    X(GL_EXT_texture_buffer) /* 79 */ \
    X(GL_EXT_texture_compression_rgtc) /* 80 */ \
    X(GL_EXT_texture_compression_s3tc) /* 81 */ \
    X(GL_EXT_texture_cube_map_array) /* 82 */ \
    X(GL_EXT_texture_filter_anisotropic) /* 83 */ \
    X(GL_EXT_texture_format_BGRA8888) /* 84 */ \
    X(GL_EXT_texture_mirror_clamp) /* 85 */ \
    X(GL_EXT_texture_mirror_clamp_to_edge) /* 86 */ \
    X(GL_EXT_texture_norm16) /* 87 */ \
    X(GL_EXT_texture_rg) /* 88 */ \
    X(GL_EXT_texture_sRGB_decode) /* 89 */ \
    X(GL_EXT_texture_sRGB_R8) /* 90 */ \
    X(GL_EXT_texture_sRGB_RG8) /* 91 */ \
    X(GL_EXT_texture_storage) /* 92 */ \
    X(GL_EXT_texture_swizzle) /* 93 */ \
    X(GL_EXT_texture_type_2_10_10_10_REV) /* 94 */ \
    X(GL_EXT_texture_view) /* 95 */ \
    X(GL_GOOGLE_depth_texture) /* 96 */ \
    X(GL_IMG_multisampled_render_to_texture) /* 97 */ \
    X(GL_IMG_texture_compression_pvrtc) /* 98 */ \
    X(GL_IMG_texture_format_BGRA8888) /* 99 */ \
    X(GL_KHR_blend_equation_advanced) /* 100 */ \
    X(GL_KHR_blend_equation_advanced_coherent) /* 101 */ \
    X(GL_KHR_debug) /* 102 */ \
    X(GL_KHR_texture_compression_astc_ldr) /* 103 */ \
    X(GL_KHR_texture_compression_astc_hdr) /* 104 */ \
    X(GLX_MESA_query_renderer) /* 105 */ \
    X(GL_NV_blend_equation_advanced) /* 106 */ \
    X(GL_NV_blend_equation_advanced_coherent) /* 107 */ \
    X(GL_NV_coverage_sample) /* 108 */ \
    X(GL_NV_depth_nonlinear) /* 109 */ \
    X(GL_NV_draw_buffers) /* 110 */ \
    X(GL_NV_draw_instanced) /* 111 */ \
    X(GL_NV_fbo_color_attachments) /* 112 */ \
    X(GL_NV_framebuffer_blit) /* 113 */ \
    X(GL_NV_framebuffer_multisample) /* 114 */ \
    X(GL_NV_packed_float) /* 115 */ \
    X(GL_NV_read_buffer) /* 116 */ \
    X(GL_NV_sRGB_formats) /* 117 */ \
    X(GL_NV_timer_query) /* 118 */ \
    X(GL_NV_viewport_array2) /* 119 */ \
    X(GL_NVX_gpu_memory_info) /* 120 */ \
    X(GL_OES_compressed_ETC1_RGB8_texture) /* 121 */ \
    X(GL_OES_copy_image) /* 122 */ \
    X(GL_OES_depth24) /* 123 */ \
    X(GL_OES_depth_texture) /* 124 */ \
    X(GL_OES_depth_texture_cube_map) /* 125 */ \
    X(GL_OES_draw_elements_base_vertex) /* 126 */ \
    X(GL_OES_EGL_image) /* 127 */ \
    X(GL_OES_element_index_uint) /* 128 */ \
    X(GL_OES_fbo_render_mipmap) /* 129 */ \
    X(GL_OES_geometry_shader) /* 130 */ \
    X(GL_OES_get_program_binary) /* 131 */ \
    X(GL_OES_mapbuffer) /* 132 */ \
    X(GL_OES_packed_depth_stencil) /* 133 */ \
    X(GL_OES_tessellation_shader) /* 134 */ \
    X(GL_OES_texture_3D) /* 135 */ \
    X(GL_OES_texture_cube_map_array) /* 136 */ \
    X(GL_OES_texture_float) /* 137 */ \
    X(GL_OES_texture_float_linear) /* 138 */ \
    X(GL_OES_texture_half_float) /* 139 */ \
    X(GL_OES_texture_half_float_linear) /* 140 */ \
    X(GL_OES_texture_npot) /* 141 */ \
    X(GL_OES_texture_view) /* 142 */ \
    X(GL_OES_vertex_array_object) /* 143 */ \
    X(GL_OES_vertex_half_float) /* 144 */ \
    X(GL_OVR_multiview) /* 145 */ \
    X(GL_OVR_multiview_multisampled_render_to_texture) /* 146 */ \
    X(GL_WEBGL_depth_texture) /* 147 */

// The numbers in the block comments are for the reader only; the position in the list decides the
// bit. Appending a name keeps the existing bits, while inserting one shifts all later ones, so
// numbers stored outside the program would change meaning. Comments inside the list must stay in
// block form, since a line comment would swallow the rest of the macro after the backslashes join
// the lines. The WEBKIT_ spellings have bits of their own: reporting entry 12 does not set entry
// 1.
#define QUARN_WEBGL_EXTENSIONS(X) \
    X(ANGLE_instanced_arrays) /* 0 */ \
    X(EXT_texture_filter_anisotropic) /* 1 */ \
    X(EXT_sRGB) /* 2 */ \
    X(WEBGL_color_buffer_float) /* 3 */ \
    X(WEBGL_compressed_texture_astc_ldr) /* 4 */ \
    X(WEBGL_compressed_texture_es3) /* 5 */ \
    X(WEBGL_compressed_texture_etc1) /* 6 */ \
    X(WEBGL_compressed_texture_pvrtc) /* 7 */ \
    X(WEBGL_compressed_texture_s3tc) /* 8 */ \
    X(WEBGL_compressed_texture_s3tc_srgb) /* 9 */ \
    X(WEBGL_depth_texture) /* 10 */ \
    X(WEBGL_draw_buffers) /* 11 */ \
    X(WEBKIT_EXT_texture_filter_anisotropic) /* 12 */ \
    X(WEBKIT_WEBGL_compressed_texture_s3tc) /* 13 */
// clang-format on

// Bit n is the n-th name of the table; the enumerator is "k" followed by the extension string.
enum class GLExtension : int32_t
{
// Pasting with ## uses the name unexpanded, so the enumerators stay right even where a GL header
// has defined the same extension name as a macro with the value 1.
#define QUARN_GL_EXTENSION_ENUMERATOR(name) k##name,
    // Gives kGL_AMD_vertex_shader_layer = 0 up to kGL_WEBGL_depth_texture = 147, which leaves
    // Count at 148. The trailing comma of the last entry is what separates it from Count.
    QUARN_GL_EXTENSIONS(QUARN_GL_EXTENSION_ENUMERATOR)
#undef QUARN_GL_EXTENSION_ENUMERATOR
    Count
};
// Catches a name added or dropped by accident, but not two names swapped or one misspelt, as the
// count stays the same. The word array in the implementation follows Count by itself: up to 160
// names fit in five words, and the 161st brings a sixth. Only this number and the comments that
// quote it need changing with the list.
static_assert(static_cast<int32_t>(GLExtension::Count) == 148);

// A separate scoped type, because the values overlap with those of GLExtension: 2 is kEXT_sRGB
// here and kGL_APPLE_color_buffer_packed_float there. The compiler therefore refuses an enumerator
// of one set in a query of the other.
enum class WebGLExtension : int32_t
{
// The same "k" prefix as above causes no clash, as both enums are scoped and the GL names keep
// their "GL_" or "GLX_" part.
#define QUARN_GL_EXTENSION_ENUMERATOR(name) k##name,
    QUARN_WEBGL_EXTENSIONS(QUARN_GL_EXTENSION_ENUMERATOR)
#undef QUARN_GL_EXTENSION_ENUMERATOR
    Count
};
// This set lives in a single 32-bit word and its bit is shifted without a word index. Past 32
// names the shift would be undefined, so a list that long needs the word array used for the GL
// set.
static_assert(static_cast<int32_t>(WebGLExtension::Count) == 14);

// The extension strings as the driver gave them (label GfxDevice).
using GLExtensionList = dynamic_array<core::string>;

// Clears both sets, then sets the bit of every string that names a table entry exactly.
void BuildGLExtensionSet(const GLExtensionList& extensions);
// True only when the last build saw exactly this string. Related extensions are not merged:
// GL_ARB_copy_image, GL_EXT_copy_image and GL_OES_copy_image are bits 10, 55 and 122, and a caller
// that accepts several must ask for each. A false result does not prove that the feature is
// missing, since a context may offer it as part of its core version without listing the extension.
// Values outside the table, Count included, give false.
bool HasGLExtension(GLExtension extension);
// Answers from the unprefixed names alone. "WEBGL_depth_texture" sets bit 10 here, while
// "GL_WEBGL_depth_texture" sets bit 147 of the GL set and leaves this one untouched.
bool HasWebGLExtension(WebGLExtension extension);
// The table's name of a bit ("GL_KHR_debug"); null outside the table.
const char* GetGLExtensionName(GLExtension extension);
// Works without a build, as it reads the constant table and not the bits; a name returned here
// says nothing about support. The pointer is to a string literal, so it stays valid for the whole
// run and must not be freed. Count gives null.
const char* GetWebGLExtensionName(WebGLExtension extension);
