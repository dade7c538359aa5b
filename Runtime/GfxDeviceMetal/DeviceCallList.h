#pragma once
// One frame of device work as a neutral list, the same words for the OpenGL ES device (its GL calls,
// seen through a logging table that forwards every entry point to the real GL) and the Metal device
// (its committed command buffers' records on the stand-in): the player writes a chosen frame's list
// ("-record-device-calls") and the device tests compare lists, never pixels. The list's words are
// described at the namespace below. Threads: the thread that drives the device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/ApiGLESEntryPoints.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

class GfxDevice;
class MTLCommandBuffer;
class MTLTexture;

// The neutral list's words.
// "begin <target>: <load>[(clear colour)]" with " depth:clear(<depth>)" or
// " depth:dontcare" when the depth is cleared or not loaded; "viewport x,y,w,h" at a draw whose
// viewport changed within its pass; "clear <color,depth,stencil>" for a clear after a draw within
// its pass (Metal draws it into the open pass; the colour it writes is vertex data, not compared);
// "end <target>: store|discard" with " depth:discard"; "present".
// With states compared, "state blend:<off|s,d,sa,da/op,opa> mask:<rgba> depth:<compare>,<write|nowrite>
// stencil:<off|compare,fail,zfail,pass,read,write,ref>" at a draw whose state changed within its pass
// (the front face; blending with one, zero and add counts as off).
// With draws listed, each draw: "draw <topology> <count> x<instances>" for vertices, or
// "draw <topology> u16|u32 <count> x<instances>" for indices (topologies "points", "lines",
// "linestrip", "triangles", "tristrip").
// Targets are named "screen" for the back buffer and T0, T1... in the order passes first use them;
// the back buffer's depth is left out (the Metal back buffer has no depth texture here). Scissors
// are not compared: the OpenGL ES device turns the test off where Metal sends the whole target.
namespace DeviceComparison
{
using List = std::vector<std::string>;

// One GL call as the logging table saw it: the entry point, its number arguments in order
// (pointers as 0), and the draw framebuffer and viewport where the reduction needs them.
struct LoggedCall
{
    std::string name;
    std::vector<double> numbers;
    std::vector<uint32_t> attachments; // glInvalidateFramebuffer's list
};
// The calls logged since the table was installed.
std::vector<LoggedCall>& Log();
// Every filled slot of the table forwards through the log from now on (the log is emptied). The
// caller restores the table it copied to stop logging.
void InstallLoggingTable(ApiGLESEntryPoints& api);

// What the recorded GL draws and the Metal draws are reduced with.
struct Reduction
{
    bool states = false; // "state" entries
    bool draws = false;  // "draw" entries for the draw calls themselves
};

// The GL log as passes. The log starts with "#start" {draw framebuffer, viewport x, y, w, h}; a
// "#draw" {framebuffer, viewport} marks a prepared draw, "#present" the frame's present.
List ReduceGL(const std::vector<LoggedCall>& log, uint32_t screen, const Reduction& reduction);

// The command buffers' records as passes, each render encoder one. A draw is an "insertDebugSignpost"
// "draw" or, with draws listed, a draw call; a draw of the internal clear program is a clear within
// the pass. isScreen names the colour textures of the back buffer.
List ReduceMetal(const std::vector<MTLCommandBuffer*>& buffers, const std::function<bool(const MTLTexture*)>& isScreen,
                 const Reduction& reduction);

// One frame's device work on the real device of the run, the OpenGL ES or the Metal device: Begin
// before the frame, End after its present, on the thread that drives the device (the player records
// with the device on its main thread). Any other device records nothing.
class FrameCallRecorder
{
public:
    FrameCallRecorder() = default;
    FrameCallRecorder(const FrameCallRecorder&) = delete;
    FrameCallRecorder& operator=(const FrameCallRecorder&) = delete;
    ~FrameCallRecorder();

    // False, recording nothing, for a device that is neither or while a recording runs.
    bool Begin(GfxDevice& device);
    bool IsRecording() const { return m_Device != nullptr; }
    // The list with states and draws since Begin, the present included, then the frame's device
    // statistics: "stats draws=D batches=B vertices=V triangles=T". Empty when nothing was recorded.
    List End();

private:
    GfxDevice* m_Device = nullptr;
    bool m_Metal = false;
    ApiGLESEntryPoints m_Table{}; // the GL table as it was before the logging one
    std::vector<MTLCommandBuffer*> m_Committed; // one reference each
    GfxDeviceStats m_Stats;                      // the device's counters at Begin
};

// Primitive names of the list, from GL modes and from Metal primitive types.
const char* GLTopologyName(uint32_t mode);
const char* MetalTopologyName(uint32_t primitive);

inline std::string Numbers(const std::vector<double>& numbers)
{
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i)
    {
        char number[32];
        snprintf(number, sizeof(number), "%s%g", i == 0 ? "" : ",", numbers[i]);
        text += number;
    }
    return text;
}

// Builds the neutral list from passes as either device shows them.
class NeutralList
{
public:
    struct Pass
    {
        std::string target;
        std::string colorLoad;
        std::string depthLoad; // empty: loaded
        bool colorDiscarded = false;
        bool depthDiscarded = false;
        std::vector<double> viewport;
        std::string state;
        size_t beginIndex = 0;
    };

    std::string Name(uintptr_t identity, bool screen)
    {
        if (screen)
            return "screen";
        auto found = m_Names.find(identity);
        if (found != m_Names.end())
            return found->second;
        const std::string name = "T" + std::to_string(m_Names.size());
        m_Names[identity] = name;
        return name;
    }
    bool IsOpen() const { return m_Open; }
    Pass& Current() { return m_Pass; }
    void Begin(const Pass& pass)
    {
        End();
        m_Pass = pass;
        m_Pass.beginIndex = m_List.size();
        m_List.push_back({});
        m_Open = true;
        Rewrite();
    }
    // The begin entry again, after a clear folded into it.
    void Rewrite()
    {
        std::string text = "begin " + m_Pass.target + ": " + m_Pass.colorLoad;
        if (!m_Pass.depthLoad.empty() && m_Pass.target != "screen")
            text += " depth:" + m_Pass.depthLoad;
        m_List[m_Pass.beginIndex] = text;
    }
    void Viewport(const std::vector<double>& viewport)
    {
        if (viewport != m_Pass.viewport)
            m_List.push_back("viewport " + Numbers(viewport));
        m_Pass.viewport = viewport;
    }
    // A draw call's own entry ("draw" entries).
    void Draw(const std::string& counts) { m_List.push_back("draw " + counts); }
    // A clear inside the pass, after its first draw: the buffers it writes.
    void Clear(const std::string& buffers) { m_List.push_back("clear " + buffers); }
    void State(const std::string& state)
    {
        if (state != m_Pass.state)
            m_List.push_back("state " + state);
        m_Pass.state = state;
    }
    void End()
    {
        if (!m_Open)
            return;
        std::string text = "end " + m_Pass.target + ": " + (m_Pass.colorDiscarded ? "discard" : "store");
        if (m_Pass.depthDiscarded && m_Pass.target != "screen")
            text += " depth:discard";
        m_List.push_back(text);
        m_Open = false;
    }
    void Present()
    {
        End();
        m_List.push_back("present");
    }
    List Take()
    {
        End();
        return m_List;
    }

private:
    std::map<uintptr_t, std::string> m_Names;
    List m_List;
    Pass m_Pass;
    bool m_Open = false;
};

inline std::string ClearText(const std::vector<double>& color)
{
    return "clear(" + Numbers(color) + ")";
}

// A draw's state in neutral words, from values already named (see the list's description).
struct DrawState
{
    static constexpr const char* kFactors[] = {"zero",       "one",
                                               "srccolor",   "oneminussrccolor",
                                               "srcalpha",   "oneminussrcalpha",
                                               "dstcolor",   "oneminusdstcolor",
                                               "dstalpha",   "oneminusdstalpha",
                                               "srcalphasat"};
    static constexpr const char* kOperations[] = {"add", "sub", "revsub", "min", "max"};
    static constexpr const char* kCompares[] = {"never",   "less",     "equal",  "lequal",
                                                "greater", "notequal", "gequal", "always"};
    static constexpr const char* kStencilOps[] = {"keep",    "zero",   "replace",  "incrsat",
                                                  "decrsat", "invert", "incrwrap", "decrwrap"};

    bool blend = false;
    int factors[4] = {1, 0, 1, 0}; // indices into kFactors: src, dst, src alpha, dst alpha
    int operations[2] = {0, 0};
    uint32_t mask = 0xF; // r 8, g 4, b 2, a 1
    int depthCompare = 7;
    bool depthWrite = true;
    bool stencil = false;
    int stencilCompare = 7;
    int stencilOps[3] = {0, 0, 0}; // fail, depth fail, pass
    uint32_t readMask = 0xFF, writeMask = 0xFF, reference = 0;

    std::string Text() const
    {
        const bool noBlend = !blend || (factors[0] == 1 && factors[1] == 0 && factors[2] == 1 && factors[3] == 0 &&
                                        operations[0] == 0 && operations[1] == 0);
        std::string text = "blend:";
        if (noBlend)
            text += "off";
        else
            text += std::string(kFactors[factors[0]]) + "," + kFactors[factors[1]] + "," + kFactors[factors[2]] + "," +
                    kFactors[factors[3]] + "/" + kOperations[operations[0]] + "," + kOperations[operations[1]];
        text += " mask:";
        for (const auto& [bit, letter] : {std::pair{8u, 'r'}, {4u, 'g'}, {2u, 'b'}, {1u, 'a'}})
            if ((mask & bit) != 0)
                text += letter;
        text += std::string(" depth:") + kCompares[depthCompare] + "," + (depthWrite ? "write" : "nowrite");
        const bool noStencil =
            !stencil || (stencilCompare == 7 && stencilOps[0] == 0 && stencilOps[1] == 0 && stencilOps[2] == 0);
        text += " stencil:";
        if (noStencil)
            return text + "off";
        return text + kCompares[stencilCompare] + "," + kStencilOps[stencilOps[0]] + "," + kStencilOps[stencilOps[1]] +
               "," + kStencilOps[stencilOps[2]] + "," + std::to_string(readMask) + "," + std::to_string(writeMask) +
               "," + std::to_string(reference);
    }
};
} // namespace DeviceComparison
