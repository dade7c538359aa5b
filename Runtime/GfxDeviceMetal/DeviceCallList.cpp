// The neutral lists of both devices: the GL logging table and the reductions of the GL log and
// of the Metal command buffers' records.
#include "Runtime/GfxDeviceMetal/DeviceCallList.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "StandIns/Metal/Metal.h"
#include "StandIns/Metal/MetalDevice.h"

#include <GLES3/gl32.h>

#include <map>
#include <set>
#include <utility>

namespace DeviceComparison
{
namespace DeviceCallListCpp
{
// Gives a pointer argument 0.0 rather than dropping it, so the index into a LoggedCall's numbers
// stays the argument's position: in glDrawElements the type is n[2] and the unlogged indices
// pointer still takes up n[3].
template <class T> double AsNumber(T value)
{
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return static_cast<double>(value);
    else
        return 0.0;
}

// Forwards one entry point, logging it first. Index tells the slots apart.
template <int Index, class F> struct Forward;
// The statics belong to one instantiation, so two entry points of the same signature would share
// real and name if Index were not part of the type. Call has the slot's own signature and can
// therefore be stored in the table in its place.
template <int Index, class R, class... A> struct Forward<Index, R (*)(A...)>
{
    // Must be set before Call is put into the table, as Call uses it without a test; the install
    // macro assigns it first.
    static inline R (*real)(A...) = nullptr;
    static inline const char* name = nullptr;
    static R Call(A... arguments)
    {
        Log().push_back(LoggedCall{name, {AsNumber(arguments)...}, {}});
        return real(arguments...);
    }
};

// Both entry point lists expand into one enum, so each slot gets a number of its own; the
// installation walks the same two lists.
enum SlotIndex
{
#define QUARN_COMPARISON_SLOT_INDEX(ret, name, params) kSlot_##name,
    QUARN_GLES_CORE_ENTRY_POINTS(QUARN_COMPARISON_SLOT_INDEX)
        QUARN_GLES_EXTENSION_ENTRY_POINTS(QUARN_COMPARISON_SLOT_INDEX)
#undef QUARN_COMPARISON_SLOT_INDEX
};

// A static rather than a capture: only a lambda without captures converts to the plain function
// pointer the table holds.
void (*s_RealInvalidate)(uint32_t, int32_t, const uint32_t*) = nullptr;

} // namespace DeviceCallListCpp

// One log for the whole process, created on first use. Callers get the list itself, so the
// forwards, the recorder's markers and the reduction all work on the same entries.
std::vector<LoggedCall>& Log()
{
    static std::vector<LoggedCall> log;
    return log;
}

// Swaps the table's entry points for logging forwards and empties the log. The table must hold the
// real functions on entry: wrapping a forward again would make its real pointer lead back to Call,
// which would then recurse without end. The caller keeps its own copy of the table for putting it
// back.
void InstallLoggingTable(ApiGLESEntryPoints& api)
{
    using namespace DeviceCallListCpp;
    Log().clear();
#define QUARN_COMPARISON_INSTALL(ret, slot, params)                                                                    \
    if (api.slot != nullptr)                                                                                           \
    {                                                                                                                  \
        using Slot = Forward<kSlot_##slot, decltype(api.slot)>;                                                        \
        Slot::real = api.slot;                                                                                         \
        Slot::name = #slot;                                                                                            \
        api.slot = &Slot::Call;                                                                                        \
    }
    // A null slot stays null, so code that tests for an absent entry point gets the same answer
    // while logging.
    QUARN_GLES_CORE_ENTRY_POINTS(QUARN_COMPARISON_INSTALL)
    QUARN_GLES_EXTENSION_ENTRY_POINTS(QUARN_COMPARISON_INSTALL)
#undef QUARN_COMPARISON_INSTALL
    // The invalidated attachments are the point of this one: kept whole.
    s_RealInvalidate = Forward<kSlot_glInvalidateFramebuffer, decltype(api.glInvalidateFramebuffer)>::real;
    if (s_RealInvalidate != nullptr)
    {
        // Takes the place of the generic forward, which would log the attachment pointer as 0. The
        // lambda calls the real function directly, so the call is logged once.
        api.glInvalidateFramebuffer = [](uint32_t target, int32_t count, const uint32_t* attachments)
        {
            // The attachments are copied because the caller's array need only live as long as the
            // call. Only the target goes into the numbers; the count is the size of the copied
            // list.
            Log().push_back(LoggedCall{
                "glInvalidateFramebuffer", {double(target)}, std::vector<uint32_t>(attachments, attachments + count)});
            s_RealInvalidate(target, count, attachments);
        };
    }
}


// Has to yield the same words as MetalTopologyName, since the texts of the two devices are
// compared; modes without a counterpart there, such as line loops and fans, become "other".
const char* GLTopologyName(uint32_t mode)
{
    switch (mode)
    {
    case GL_POINTS:
        return "points";
    case GL_LINES:
        return "lines";
    case GL_LINE_STRIP:
        return "linestrip";
    case GL_TRIANGLES:
        return "triangles";
    case GL_TRIANGLE_STRIP:
        return "tristrip";
    default:
        return "other";
    }
}

// The names stand in the order of Metal's primitive types, point 0 to triangle strip 4, so the
// value is the index; the bound check keeps larger values out of the array.
const char* MetalTopologyName(uint32_t primitive)
{
    static const char* const kNames[] = {"points", "lines", "linestrip", "triangles", "tristrip"};
    return primitive < 5 ? kNames[primitive] : "other";
}

namespace DeviceCallListCpp
{
constexpr uint32_t kFramebufferTarget = 0x8D40, kDrawFramebufferTarget = 0x8CA9;
constexpr uint32_t kColorBufferBit = 0x4000, kDepthBufferBit = 0x100, kStencilBufferBit = 0x400;
constexpr uint32_t kStencilZero = 1; // MTLStencilOperationZero
constexpr uint32_t kIndexTypeU32 = 0x1405, kMetalIndexTypeU32 = 1;

// GL names the color buffer GL_COLOR when the default framebuffer is invalidated and
// GL_COLOR_ATTACHMENT0 for a framebuffer object; both count. Further color attachments do not,
// matching the Metal side, which looks at attachment 0.
bool IsColorAttachment(uint32_t attachment)
{
    return attachment == GL_COLOR_ATTACHMENT0 || attachment == GL_COLOR;
}
// A combined depth-stencil attachment counts as depth; a stencil attachment alone does not.
bool IsDepthAttachment(uint32_t attachment)
{
    return attachment == GL_DEPTH_ATTACHMENT || attachment == GL_DEPTH_STENCIL_ATTACHMENT || attachment == GL_DEPTH;
}

// GLDrawText picks the count, type and instances by position, so a name added here needs its
// argument order handled there too.
bool IsGLDraw(const std::string& name)
{
    return name == "glDrawArrays" || name == "glDrawElements" || name == "glDrawArraysInstanced" ||
           name == "glDrawElementsInstanced" || name == "glDrawElementsBaseVertex" ||
           name == "glDrawElementsInstancedBaseVertex" || name == "glDrawRangeElements";
}

// The one format for both devices: an indexed draw of 36 indices reads "triangles u16 36 x1", an
// array draw "triangles 36 x1". indexType brings its own leading space and is empty for array
// draws.
std::string DrawText(const char* topology, const char* indexType, double count, double instances)
{
    char text[96];
    snprintf(text, sizeof(text), "%s%s %g x%g", topology, indexType, count, instances);
    return text;
}

// The counts of a GL draw: arrays {mode, first, count[, instances]}; elements {mode, count, type,
// indices[, instances][, base vertex]}; range elements {mode, start, end, count, type, indices}.
std::string GLDrawText(const LoggedCall& call)
{
    const std::vector<double>& n = call.numbers;
    const char* topology = GLTopologyName(static_cast<uint32_t>(n[0]));
    // n[3] is read only for the instanced call; glDrawArrays logs three numbers.
    if (call.name == "glDrawArrays" || call.name == "glDrawArraysInstanced")
        return DrawText(topology, "", n[2], call.name == "glDrawArrays" ? 1.0 : n[3]);
    // Handled apart because start and end push the count to n[3] and the type to n[4].
    if (call.name == "glDrawRangeElements")
        return DrawText(topology, n[4] == kIndexTypeU32 ? " u32" : " u16", n[3], 1.0);
    // Decided by name, not by how many numbers there are: glDrawElementsBaseVertex also has a
    // fifth number, but there n[4] is the base vertex and not an instance count.
    const bool instanced = call.name == "glDrawElementsInstanced" || call.name == "glDrawElementsInstancedBaseVertex";
    return DrawText(topology, n[2] == kIndexTypeU32 ? " u32" : " u16", n[1], instanced ? n[4] : 1.0);
}

// A value the table lacks gives 0, the number that also stands for the zero factor, the add
// operation and the keep operation.
int Index(const std::map<uint32_t, int>& table, double value)
{
    auto found = table.find(static_cast<uint32_t>(value));
    return found != table.end() ? found->second : 0;
}

// The draw state as the GL calls of the log leave it.
void TrackGLState(DrawState& state, const LoggedCall& call)
{
    // The three tables turn GL constants into Metal's enum numbers, so both devices fill DrawState
    // alike. The orders differ: GL's destination alpha 0x304 is Metal's 8, while destination color
    // 0x306 is 6.
    static const std::map<uint32_t, int> kFactors = {{0, 0},     {1, 1},     {0x300, 2}, {0x301, 3},
                                                     {0x302, 4}, {0x303, 5}, {0x306, 6}, {0x307, 7},
                                                     {0x304, 8}, {0x305, 9}, {0x308, 10}};
    static const std::map<uint32_t, int> kOperations = {
        {0x8006, 0}, {0x800A, 1}, {0x800B, 2}, {0x8007, 3}, {0x8008, 4}};
    static const std::map<uint32_t, int> kStencilOps = {{0x1E00, 0}, {0, 1},      {0x1E01, 2}, {0x1E02, 3},
                                                        {0x1E03, 4}, {0x150A, 5}, {0x8507, 6}, {0x8508, 7}};
    // GL's compare functions run from GL_NEVER in the same order as Metal's, so subtracting kNever
    // converts them: GL_LEQUAL, 0x203, becomes 3.
    constexpr uint32_t kBlend = 0x0BE2, kStencilTest = 0x0B90, kBack = 0x0405, kNever = 0x200;
    const std::vector<double>& n = call.numbers;
    const std::string& name = call.name;
    // The name is tested before n[0] throughout this chain, because a call without arguments has
    // no numbers to read.
    if ((name == "glEnable" || name == "glDisable") && (n[0] == kBlend || n[0] == kStencilTest))
        (n[0] == kBlend ? state.blend : state.stencil) = name == "glEnable";
    else if (name == "glBlendFuncSeparate" || name == "glBlendFunc")
    {
        // The separate call gives source and destination for RGB, then for alpha. The short one
        // gives one pair for both, which i % 2 spreads as 0, 1, 0, 1.
        const bool separate = n.size() == 4;
        for (int i = 0; i < 4; ++i)
            state.factors[i] = Index(kFactors, n[separate ? i : i % 2]);
    }
    else if (name == "glBlendEquationSeparate" || name == "glBlendEquation")
    {
        state.operations[0] = Index(kOperations, n[0]);
        // The last number is the alpha equation of the separate call and the single equation of
        // the short one.
        state.operations[1] = Index(kOperations, n[n.size() - 1]);
    }
    else if (name == "glColorMask")
        state.mask = (n[0] != 0 ? 8u : 0u) | (n[1] != 0 ? 4u : 0u) | (n[2] != 0 ? 2u : 0u) | (n[3] != 0 ? 1u : 0u);
    else if (name == "glDepthFunc")
        state.depthCompare = static_cast<int>(n[0] - kNever);
    else if (name == "glDepthMask")
        state.depthWrite = n[0] != 0;
    else if (name == "glStencilFuncSeparate" && n[0] != kBack)
    {
        // Calls for the back face alone are passed over, since DrawState holds one face and the
        // Metal side fills it from the front face.
        state.stencilCompare = static_cast<int>(n[1] - kNever);
        state.reference = static_cast<uint32_t>(n[2]);
        state.readMask = static_cast<uint32_t>(n[3]);
    }
    else if (name == "glStencilOpSeparate" && n[0] != kBack)
    {
        // The face comes first, then stencil fail, depth fail and pass, in the order of
        // stencilOps.
        for (int i = 0; i < 3; ++i)
            state.stencilOps[i] = Index(kStencilOps, n[1 + i]);
    }
    else if (name == "glStencilMask")
        state.writeMask = static_cast<uint32_t>(n[0]);
}

// The GL log as passes: a pass begins at the first clear or draw on a framebuffer other than the
// open one's; a clear before the pass's first draw is its load action, one after it a clear within
// the pass (as Metal draws it); invalidations of the open pass are its discards, those of another
// framebuffer its next pass's don't-care loads.
std::string ClearedBuffers(bool color, bool depth, bool stencil)
{
    std::string text;
    // The order is fixed, so equal sets give equal text: color and stencil always read
    // "color,stencil". Nothing cleared gives an empty text.
    for (const auto& [cleared, word] : {std::pair{color, "color"}, {depth, "depth"}, {stencil, "stencil"}})
        if (cleared)
            text += (text.empty() ? "" : ",") + std::string(word);
    return text;
}

} // namespace DeviceCallListCpp

// Replays the log in order, carrying bindings, clear values and draw state along, and opens passes
// where GL itself has no such notion. screen is the framebuffer name that stands for the back
// buffer.
List ReduceGL(const std::vector<LoggedCall>& log, uint32_t screen, const Reduction& reduction)
{
    using namespace DeviceCallListCpp;
    NeutralList list;
    DrawState state;
    uint32_t drawFramebuffer = 0, openFramebuffer = 0;
    // Clear color and depth start at GL's initial values and change only by calls in the log.
    std::vector<double> clearColor = {0, 0, 0, 0};
    double clearDepth = 1;
    bool drawn = false;
    std::vector<double> viewport = {0, 0, 0, 0};
    // Filled by invalidations of a framebuffer whose pass is not open and used up when its next
    // pass begins.
    std::map<uint32_t, std::pair<bool, bool>> dontCare; // colour, depth
    // Opens a pass with the clear texts given; an empty text means no clear. A clear outranks a
    // pending don't-care. Without either, color reads "load" and depth stays empty, as Begun also
    // leaves a loaded depth.
    auto begin = [&](uint32_t framebuffer, const std::string& colorLoad, const std::string& depthLoad)
    {
        NeutralList::Pass pass;
        pass.target = list.Name(framebuffer, framebuffer == screen);
        // A copy, since the entry is erased below; the lookup yields two false values for a
        // framebuffer that was never invalidated.
        const std::pair<bool, bool> skipped = dontCare[framebuffer];
        pass.colorLoad = !colorLoad.empty() ? colorLoad : skipped.first ? "dontcare" : "load";
        pass.depthLoad = !depthLoad.empty() ? depthLoad : skipped.second ? "dontcare" : "";
        dontCare.erase(framebuffer);
        list.Begin(pass);
        openFramebuffer = framebuffer;
        drawn = false;
    };
    for (const LoggedCall& call : log)
    {
        const std::vector<double>& n = call.numbers;
        // The recorder's first entry: the framebuffer bound when recording began, then the
        // viewport's four numbers. Without it, draws made before the first bind or glViewport
        // would be credited to framebuffer 0 and an empty viewport.
        if (call.name == "#start")
        {
            drawFramebuffer = static_cast<uint32_t>(n[0]);
            viewport.assign(n.begin() + 1, n.end());
        }
        else if (call.name == "glViewport")
            viewport = n;
        else if (call.name == "glBindFramebuffer" && (n[0] == kFramebufferTarget || n[0] == kDrawFramebufferTarget))
            drawFramebuffer = static_cast<uint32_t>(n[1]);
        else if (call.name == "glClearColor")
            clearColor = n;
        else if (call.name == "glClearDepthf")
            clearDepth = n[0];
        else if (call.name == "glClear")
        {
            const uint32_t mask = static_cast<uint32_t>(n[0]);
            const std::string color = (mask & kColorBufferBit) != 0 ? ClearText(clearColor) : "";
            const std::string depth = (mask & kDepthBufferBit) != 0 ? ClearText({clearDepth}) : "";
            // Nothing has been drawn yet, so the clear folds into the open pass's load actions,
            // and two clears in a row, color then depth, remain one pass. Buffers outside the mask
            // keep the load they had.
            if (list.IsOpen() && openFramebuffer == drawFramebuffer && !drawn)
            {
                if (!color.empty())
                    list.Current().colorLoad = color;
                if (!depth.empty())
                    list.Current().depthLoad = depth;
                list.Rewrite();
            }
            else if (list.IsOpen() && openFramebuffer == drawFramebuffer)
            {
                // Only the buffers' names are listed here, not the clear values, just as for a
                // draw of Metal's clear program.
                list.Clear(ClearedBuffers((mask & kColorBufferBit) != 0, (mask & kDepthBufferBit) != 0,
                                          (mask & kStencilBufferBit) != 0));
            }
            else
            {
                begin(drawFramebuffer, color, depth);
            }
        }
        else if (call.name == "#draw" || (reduction.draws && IsGLDraw(call.name)))
        {
            // A "#draw" entry is a marker with its own framebuffer and viewport: {framebuffer, x,
            // y, width, height}. It opens a pass and lists viewport and state like a real draw,
            // but has no counts to print.
            const bool marked = call.name == "#draw";
            const uint32_t framebuffer = marked ? static_cast<uint32_t>(n[0]) : drawFramebuffer;
            if (!list.IsOpen() || openFramebuffer != framebuffer)
                begin(framebuffer, "", "");
            list.Viewport(marked ? std::vector<double>{n[1], n[2], n[3], n[4]} : viewport);
            if (reduction.states)
                list.State(state.Text());
            if (!marked)
                list.Draw(GLDrawText(call));
            // From here on a clear of this framebuffer is a clear within the pass, until begin
            // resets the flag.
            drawn = true;
        }
        else if (call.name == "glInvalidateFramebuffer")
        {
            bool color = false, depth = false;
            for (uint32_t attachment : call.attachments)
            {
                color = color || IsColorAttachment(attachment);
                depth = depth || IsDepthAttachment(attachment);
            }
            // With framebuffer 3 open and 3 bound, the invalidation discards what the pass stored.
            // With 5 bound instead, it is kept for 5, whose next pass then begins with "dontcare"
            // unless a clear opens it.
            if (list.IsOpen() && openFramebuffer == drawFramebuffer)
            {
                list.Current().colorDiscarded = list.Current().colorDiscarded || color;
                list.Current().depthDiscarded = list.Current().depthDiscarded || depth;
            }
            else
            {
                std::pair<bool, bool>& skipped = dontCare[drawFramebuffer];
                skipped.first = skipped.first || color;
                skipped.second = skipped.second || depth;
            }
        }
        else if (call.name == "#present")
        {
            list.Present();
        }
        else
        {
            TrackGLState(state, call);
        }
    }
    return list.Take();
}

namespace DeviceCallListCpp
{
// The counts of a Metal draw: {primitive, start, count, instances}, indexed {primitive, count,
// index type, offset, instances}.
std::string MetalDrawText(const MTLRecordedCall& call)
{
    // The start of an array draw and the offset of an indexed one are left out of the text, as are
    // GL's first vertex and indices pointer.
    const std::vector<double>& n = call.numbers;
    const char* topology = MetalTopologyName(static_cast<uint32_t>(n[0]));
    if (call.name == "drawPrimitives")
        return DrawText(topology, "", n[2], n[3]);
    return DrawText(topology, n[2] == kMetalIndexTypeU32 ? " u32" : " u16", n[1], n[4]);
}

// The draw state as the encoder's pipeline and depth-stencil states give it; Metal's depth
// compares are those of the reversed depth range, turned back here.
void TrackMetalState(DrawState& state, const MTLRecordedCall& call)
{
    // Swaps less with greater and less-equal with greater-equal, and leaves never, equal,
    // not-equal and always alone. A Metal greater-equal, 6, becomes 3, which is what GL_LEQUAL
    // gives in TrackGLState.
    static const int kUnreversed[] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (call.name == "setRenderPipelineState" && !call.objects.empty())
    {
        const MTLPipelineColorAttachment& color =
            static_cast<const MTLRenderPipelineState*>(call.objects[0])->descriptor().colorAttachments[0];
        state.blend = color.blendingEnabled;
        state.factors[0] = static_cast<int>(color.sourceRGBBlendFactor);
        state.factors[1] = static_cast<int>(color.destinationRGBBlendFactor);
        state.factors[2] = static_cast<int>(color.sourceAlphaBlendFactor);
        state.factors[3] = static_cast<int>(color.destinationAlphaBlendFactor);
        state.operations[0] = static_cast<int>(color.rgbBlendOperation);
        state.operations[1] = static_cast<int>(color.alphaBlendOperation);
        // Metal's mask bits are red 8, green 4, blue 2 and alpha 1; the glColorMask branch of
        // TrackGLState builds the same bits.
        state.mask = color.writeMask;
    }
    else if (call.name == "setDepthStencilState" && !call.objects.empty())
    {
        const MTLDepthStencilDescriptorFields& d =
            static_cast<const MTLDepthStencilState*>(call.objects[0])->descriptor();
        // The mask keeps the index within the table's eight entries.
        state.depthCompare = kUnreversed[d.depthCompareFunction & 7];
        state.depthWrite = d.depthWriteEnabled;
        // Metal has no separate enable for the stencil test as GL has: the state object carries
        // the test, so setting one counts as stencil on.
        state.stencil = true;
        state.stencilCompare = static_cast<int>(d.frontFaceStencil.compareFunction);
        state.stencilOps[0] = static_cast<int>(d.frontFaceStencil.stencilFailure);
        state.stencilOps[1] = static_cast<int>(d.frontFaceStencil.depthFailure);
        state.stencilOps[2] = static_cast<int>(d.frontFaceStencil.depthStencilPass);
        state.readMask = d.frontFaceStencil.readMask;
        state.writeMask = d.frontFaceStencil.writeMask;
    }
    else if (call.name == "setStencilReferenceValue")
        state.reference = static_cast<uint32_t>(call.numbers[0]);
}

// Describes an encoder's pass in the terms ReduceGL uses. The color texture's address identifies
// the target, as the framebuffer name does there.
NeutralList::Pass Begun(NeutralList& list, const MTLRenderPassDescriptorFields& pass,
                        const std::function<bool(const MTLTexture*)>& isScreen)
{
    auto load = [](const MTLPassAttachment& a, const std::string& clear) {
        return a.loadAction == MTLLoadAction::Clear  ? clear
               : a.loadAction == MTLLoadAction::Load ? "load"
                                                     : "dontcare";
    };
    const MTLPassAttachment& color = pass.colorAttachments[0];
    const MTLPassAttachment& depth = pass.depthAttachment;
    NeutralList::Pass begun;
    begun.target = list.Name(reinterpret_cast<uintptr_t>(color.texture), isScreen(color.texture));
    begun.colorLoad =
        load(color, ClearText({color.clearValue[0], color.clearValue[1], color.clearValue[2], color.clearValue[3]}));
    // The depth range is reversed on Metal, so a clear to 0 is listed as 1, the value GL clears
    // to. A loaded depth or a missing depth texture leaves the text empty.
    if (depth.texture != nullptr && depth.loadAction != MTLLoadAction::Load)
        begun.depthLoad = load(depth, ClearText({1.0 - depth.clearValue[0]})); // the engine's depth again
    return begun;
}

// Each render encoder is one pass, listed in the order of the buffers and their records. The
// viewport and draw state carry over from call to call; pipeline and depthStencil serve only to
// recognise clears.
List ReduceMetalBuffers(const std::vector<MTLCommandBuffer*>& buffers,
                        const std::function<bool(const MTLTexture*)>& isScreen, const Reduction& reduction)
{
    NeutralList list;
    DrawState state;
    std::vector<double> viewport;
    // The pipeline and depth-stencil state the open encoder was given: a draw of the internal
    // clear program is a clear within the pass.
    const MTLRenderPipelineState* pipeline = nullptr;
    const MTLDepthStencilState* depthStencil = nullptr;
    for (MTLCommandBuffer* buffer : buffers)
    {
        // Encoder indices count within one buffer, so the search for a new encoder starts afresh
        // with each buffer.
        int32_t last = -1;
        for (const MTLRecordedCall& call : buffer->record())
        {
            // Taken before the check for a new encoder below, which therefore has to spare a state
            // that this very call has just set.
            if (call.name == "setRenderPipelineState" && !call.objects.empty())
                pipeline = static_cast<const MTLRenderPipelineState*>(call.objects[0]);
            else if (call.name == "setDepthStencilState" && !call.objects.empty())
                depthStencil = static_cast<const MTLDepthStencilState*>(call.objects[0]);
            const bool drawCall = call.name == "drawIndexedPrimitives" || call.name == "drawPrimitives";
            // The clear program is recognised by its vertex function's name. Its draws are listed
            // as clears and kept out of the ordinary draws further down.
            const bool clearDraw = drawCall && pipeline != nullptr && pipeline->descriptor().vertexFunction != nullptr &&
                                   pipeline->descriptor().vertexFunction->name() == "mtlClearVertexShader";
            if (clearDraw)
            {
                // What such a draw clears follows from its states: color if the pipeline writes
                // any channel, depth if depth writes are on, stencil if the pass operation is
                // zero.
                const bool depth = depthStencil != nullptr && depthStencil->descriptor().depthWriteEnabled;
                const bool stencil = depthStencil != nullptr &&
                                     depthStencil->descriptor().frontFaceStencil.depthStencilPass == kStencilZero;
                list.Clear(ClearedBuffers(pipeline->descriptor().colorAttachments[0].writeMask != 0, depth,
                                          stencil));
            }
            // Presenting is a call of the command buffer and not of an encoder, so it is handled
            // before calls without a render encoder are skipped.
            if (call.name == "presentDrawable")
            {
                list.Present();
                continue;
            }
            // A negative index means no encoder, and the cast gives null for blit and compute
            // encoders, so their calls open no pass.
            const auto* render = dynamic_cast<const MTLRenderCommandEncoder*>(
                call.encoder >= 0 ? buffer->encoder(static_cast<size_t>(call.encoder)) : nullptr);
            if (render == nullptr)
                continue;
            const MTLRenderPassDescriptorFields& pass = render->passDescriptor();
            if (call.encoder != last)
            {
                list.Begin(Begun(list, pass, isScreen));
                // A new encoder inherits no state from the one before. The pointers are dropped,
                // except the one the encoder's first call has just set.
                if (call.name != "setRenderPipelineState")
                    pipeline = nullptr;
                if (call.name != "setDepthStencilState")
                    depthStencil = nullptr;
            }
            last = call.encoder;
            // Only origin and size are kept, the same four numbers a glViewport logs; the depth
            // range that follows is dropped.
            if (call.name == "setViewport")
                viewport.assign(call.numbers.begin(), call.numbers.begin() + 4);
            else if ((call.name == "insertDebugSignpost" && call.text == "draw") ||
                     (reduction.draws && drawCall && !clearDraw))
            {
                // A "draw" signpost plays the part of GL's "#draw" marker: viewport and state are
                // listed, and the counts only for a real draw call.
                list.Viewport(viewport);
                if (reduction.states)
                    list.State(state.Text());
                if (drawCall)
                    list.Draw(MetalDrawText(call));
            }
            else if (call.name == "endEncoding")
            {
                // A don't-care store is the counterpart of invalidating the open GL pass. Depth
                // counts only with a texture attached, whatever the store action of an empty
                // attachment says.
                list.Current().colorDiscarded = pass.colorAttachments[0].storeAction == MTLStoreAction::DontCare;
                list.Current().depthDiscarded = pass.depthAttachment.texture != nullptr &&
                                                pass.depthAttachment.storeAction == MTLStoreAction::DontCare;
                list.End();
            }
            else
                TrackMetalState(state, call);
        }
    }
    return list.Take();
}

} // namespace DeviceCallListCpp

// The buffers must come in commit order, as the passes are listed in the order of the vector.
List ReduceMetal(const std::vector<MTLCommandBuffer*>& buffers, const std::function<bool(const MTLTexture*)>& isScreen,
                 const Reduction& reduction)
{
    return DeviceCallListCpp::ReduceMetalBuffers(buffers, isScreen, reduction);
}
// A recording still open is ended here, so that neither the commit observer, which holds this
// pointer, nor the logging table outlives the recorder. Without one, End does nothing.
FrameCallRecorder::~FrameCallRecorder()
{
    End();
}

// Returns false, with nothing installed, when a recording is already open or when a device that is
// not Metal has no GLES table to log through.
bool FrameCallRecorder::Begin(GfxDevice& device)
{
    if (m_Device != nullptr)
        return false;
    const int32_t renderer = device.GetRenderer();
    m_Metal = renderer == kGfxRendererMetal;
    if (m_Metal)
    {
        // The stand-in calls the observer on the committing thread: the device's.
        MTLSetCommitObserver(
            [this](MTLCommandBuffer& buffer)
            {
                // Held until End, which reads the record of each committed buffer and then
                // releases it.
                buffer.retain();
                m_Committed.push_back(&buffer);
            });
    }
    else
    {
        if (dynamic_cast<GfxDeviceGLES*>(&device) == nullptr || gApiGLES == nullptr)
            return false;
        ApiGLESEntryPoints& table = *gApiGLES;
        // Copied before the forwards go in: End restores the table from this copy, and the queries
        // below use it to stay out of the log.
        m_Table = table;
        InstallLoggingTable(table);
        int32_t framebuffer = 0, viewport[4] = {};
        m_Table.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        m_Table.glGetIntegerv(GL_VIEWPORT, viewport);
        Log().push_back(LoggedCall{
            "#start",
            {double(framebuffer), double(viewport[0]), double(viewport[1]), double(viewport[2]), double(viewport[3])},
            {}});
    }
    m_Device = &device;
    // The counters at the start; End subtracts them.
    m_Stats = device.GetStats();
    return true;
}

// Undoes what Begin installed, then reduces what was recorded and appends a line of counters.
// Without an open recording it returns an empty list, so calling it twice does no harm.
List FrameCallRecorder::End()
{
    if (m_Device == nullptr)
        return {};
    Reduction reduction;
    reduction.states = true;
    reduction.draws = true;
    List list;
    if (m_Metal)
    {
        // The observer goes first, so no further commit is appended to the list being walked.
        MTLSetCommitObserver(nullptr);
        // The presented drawables' textures are the back buffer.
        std::set<const MTLTexture*> screens;
        // All presented textures are gathered before the reduction, because a pass is named when
        // it begins and its drawable is presented only later in the records.
        for (MTLCommandBuffer* buffer : m_Committed)
            for (const MTLRecordedCall& call : buffer->record())
                if (call.name == "presentDrawable" && !call.objects.empty() && call.objects[0] != nullptr)
                    screens.insert(static_cast<const MTLDrawable*>(call.objects[0])->texture());
        list = ReduceMetal(
            m_Committed, [&screens](const MTLTexture* texture) { return screens.count(texture) != 0; }, reduction);
        // Only after the reduction, which still reads the records these references keep alive.
        for (MTLCommandBuffer* buffer : m_Committed)
            MTLRelease(buffer);
        m_Committed.clear();
    }
    else
    {
        // The real functions return before anything else happens, so calls made from here on no
        // longer reach the log.
        static_cast<ApiGLESEntryPoints&>(*gApiGLES) = m_Table;
        // Closes the GL list with a present, as a presentDrawable record does on Metal.
        Log().push_back(LoggedCall{"#present", {}, {}});
        auto& gles = static_cast<GfxDeviceGLES&>(*m_Device);
        // The back buffer's name is asked of the device, as it need not be 0 on every platform.
        list = ReduceGL(Log(), gles.GetFramebuffers().GetCurrentState().GetDefaultFramebuffer().name, reduction);
        Log().clear();
    }
    // The counters run on from frame to frame unless someone begins them again: the frame's share.
    const GfxDeviceStats& stats = m_Device->GetStats();
    // Fewer draws than at the start means the counters were begun again. Begun at 120 and now at
    // 135, the frame made 15 draws; now at 15, they were reset and the whole 15 is its share.
    const bool restarted = stats.drawCalls < m_Stats.drawCalls;
    const GfxDeviceStats since = restarted ? GfxDeviceStats() : m_Stats;
    list.push_back("stats draws=" + std::to_string(stats.drawCalls - since.drawCalls) +
                   " batches=" + std::to_string(stats.batches - since.batches) +
                   " vertices=" + std::to_string(stats.vertices - since.vertices) +
                   " triangles=" + std::to_string(stats.triangles - since.triangles));
    // Marks the recorder as free, so Begin can start another recording.
    m_Device = nullptr;
    return list;
}
} // namespace DeviceComparison
