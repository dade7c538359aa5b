#include "Classes/UI/KeyCommands.h"

#include "Classes/UI/Keyboard.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/PlatformInput/PlatformKeyboard.h"
#include "PlatformDependent/PlatformNewInput/NewInput.h"
#include "Runtime/Input/KeyNames.h"

#include <cstring>
#include <sys/time.h>
#include <utility>

namespace KeyCommandsCpp
{
constexpr double kReleaseAfterSeconds = 0.5;

double TimeOfDaySeconds()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1000000.0;
}

bool OnScreenKeyboardEditing()
{
    return KeyboardDelegate::Instance().Status() == KeyboardStatus::Editing;
}

void SetDefaults(KeyCommandHooks& hooks)
{
    if (!hooks.reportKey)
        hooks.reportKey = &ReportKey;
    if (!hooks.stringToKeyCode)
        hooks.stringToKeyCode = &StringToKey;
    if (!hooks.forwardKeyCommand)
        hooks.forwardKeyCommand = [](const UIKeyCommand& command) {
            SendKeyboardCommand(command.input.c_str());
            if (iphone::NewInput::NewInputBackend* backend = iphone::NewInput::GetNewInputPlatformBackend())
                backend->SendKeyCommandText(command);
        };
    if (!hooks.now)
        hooks.now = &TimeOfDaySeconds;
    if (!hooks.onScreenKeyboardEditing)
        hooks.onScreenKeyboardEditing = &OnScreenKeyboardEditing;
}

// The first character (code point) of UTF-8 text, 0 for none.
uint32_t FirstCodePoint(const core::string& text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    const int32_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    uint32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int32_t i = 1; i <= extra && static_cast<size_t>(i) < text.size(); ++i)
        point = (point << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return point;
}

// The keypad key of a numeric-pad character; null for a character that keeps its code.
const char* KeypadName(char c)
{
    static const char* const kDigits[] = {"[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]"};
    switch (c)
    {
    case '\r':
        return "enter";
    case '*':
        return "[*]";
    case '+':
        return "[+]";
    case '-':
        return "[-]";
    case '.':
        return "[.]";
    case '/':
        return "[/]";
    case '=':
        return "equals";
    default:
        return c >= '0' && c <= '9' ? kDigits[c - '0'] : nullptr;
    }
}

// The key of an arrow or escape input; null for any other input.
const char* SpecialInputName(const core::string& input)
{
    struct Special
    {
        const char* input;
        const char* key;
    };
    static constexpr Special kSpecials[] = {{kUIKeyInputUpArrow, "up"},
                                            {kUIKeyInputDownArrow, "down"},
                                            {kUIKeyInputRightArrow, "right"},
                                            {kUIKeyInputLeftArrow, "left"},
                                            {kUIKeyInputEscape, "escape"}};
    for (const Special& special : kSpecials)
        if (input == special.input)
            return special.key;
    return nullptr;
}
} // namespace KeyCommandsCpp

HardwareKeyCommands& HardwareKeyCommands::Instance()
{
    static HardwareKeyCommands s_Instance;
    return s_Instance;
}

HardwareKeyCommands::HardwareKeyCommands()
{
    KeyCommandsCpp::SetDefaults(m_Hooks);
}

void HardwareKeyCommands::SetHooks(KeyCommandHooks hooks)
{
    m_Hooks = std::move(hooks);
    KeyCommandsCpp::SetDefaults(m_Hooks);
    m_Held.clear();
}

const dynamic_array<UIKeyCommand>* HardwareKeyCommands::KeyCommands()
{
    if (m_Hooks.onScreenKeyboardEditing())
        return nullptr;
    if (m_Commands.empty())
        CreateKeyboard();
    return &m_Commands;
}

void HardwareKeyCommands::CreateKeyboard()
{
    auto add = [this](const core::string& input, uint32_t flags)
    {
        UIKeyCommand command;
        command.input = input;
        command.modifierFlags = flags;
        m_Commands.push_back(command);
    };
    auto addEach = [&add](const char* characters, uint32_t flags)
    {
        for (const char* c = characters; *c != '\0'; ++c)
            add(core::string(c, 1, kMemUtility), flags);
    };
    addEach("1234567890-=qwertyuiop[]asdfghjkl;'\\`zxcvbnm,./!@#$%^&*()_+{}:\"|<>?~ \t\r\b\\", 0);
    addEach("1234567890-=*+/.\r", UIKeyModifier::kNumericPad);
    addEach("QWERTYUIOPASDFGHJKLZXCVBNM", UIKeyModifier::kShift);
    for (const char* special :
         {kUIKeyInputUpArrow, kUIKeyInputDownArrow, kUIKeyInputLeftArrow, kUIKeyInputRightArrow, kUIKeyInputEscape})
        add(core::string(special, kMemUtility), 0);
    for (uint32_t flag : {UIKeyModifier::kAlphaShift, UIKeyModifier::kShift, UIKeyModifier::kControl,
                          UIKeyModifier::kAlternate, UIKeyModifier::kCommand})
        add(core::string(kMemUtility), flag);
}

int32_t HardwareKeyCommands::CodeForCommand(const UIKeyCommand& command) const
{
    using namespace KeyCommandsCpp;
    int32_t code = static_cast<int32_t>(FirstCodePoint(command.input) & 0xFF);
    if (!IsValidCodeForButton(code))
        code = 0;
    // Tested in this order: the last modifier that matches names the key.
    struct Modifier
    {
        uint32_t flag;
        const char* key;
    };
    static constexpr Modifier kModifiers[] = {{UIKeyModifier::kAlphaShift, "caps lock"},
                                              {UIKeyModifier::kShift, "left shift"},
                                              {UIKeyModifier::kControl, "left ctrl"},
                                              {UIKeyModifier::kAlternate, "left alt"},
                                              {UIKeyModifier::kCommand, "left cmd"}};
    for (const Modifier& modifier : kModifiers)
        if ((command.modifierFlags & modifier.flag) != 0)
            code = m_Hooks.stringToKeyCode(modifier.key);
    if ((command.modifierFlags & UIKeyModifier::kNumericPad) != 0 && !command.input.empty())
        if (const char* keypad = KeypadName(command.input[0]))
            code = m_Hooks.stringToKeyCode(keypad);
    if (const char* special = SpecialInputName(command.input))
        code = m_Hooks.stringToKeyCode(special);
    return code;
}

void HardwareKeyCommands::HandleCommand(const UIKeyCommand& command)
{
    m_Hooks.forwardKeyCommand(command);
    const int32_t code = CodeForCommand(command);
    const double now = m_Hooks.now();
    auto held = m_Held.find(code);
    if (held != m_Held.end())
    {
        held->second = now;
        return;
    }
    m_Hooks.reportKey(code, true);
    m_Held.emplace(code, now);
}

void HardwareKeyCommands::ProcessKeyboard()
{
    if (m_Held.empty())
        return;
    const double now = m_Hooks.now();
    dynamic_array<int32_t> released(kMemUtility);
    for (const auto& [code, time] : m_Held)
        if (now - time > KeyCommandsCpp::kReleaseAfterSeconds)
            released.push_back(code);
    for (int32_t code : released)
    {
        m_Held.erase(code);
        m_Hooks.reportKey(code, false);
    }
}
