// KeyboardEvent.code to SDL's keycodes.
#include "platform/web/dom_keys.h"

#include <SDL.h>

#include <cstring>

namespace platform::domkeys {
namespace {

// Turns a key's DOM name and the page's modifier bits into SDL's keycode and modifier mask.
// Letters, digits and F1 to F12 are worked out from the name itself, the other keys are looked up
// in a fixed table. The two functions share no state and need no order; cWebBackend::handleKey
// calls both for each key down.
struct tNamedKey {
    const char* code;
    SDL_Keycode key;
};

const tNamedKey namedKeys[] = {
    {"Enter", SDLK_RETURN},         {"NumpadEnter", SDLK_KP_ENTER}, {"Escape", SDLK_ESCAPE},
    {"Backspace", SDLK_BACKSPACE},  {"Tab", SDLK_TAB},              {"Space", SDLK_SPACE},
    {"ArrowUp", SDLK_UP},           {"ArrowDown", SDLK_DOWN},       {"ArrowLeft", SDLK_LEFT},
    {"ArrowRight", SDLK_RIGHT},     {"Home", SDLK_HOME},            {"End", SDLK_END},
    {"PageUp", SDLK_PAGEUP},        {"PageDown", SDLK_PAGEDOWN},    {"Insert", SDLK_INSERT},
    {"Delete", SDLK_DELETE},        {"PrintScreen", SDLK_PRINTSCREEN},
    {"Numpad0", SDLK_KP_0},         {"Numpad1", SDLK_KP_1},         {"Numpad2", SDLK_KP_2},
    {"Numpad3", SDLK_KP_3},         {"Numpad4", SDLK_KP_4},         {"Numpad5", SDLK_KP_5},
    {"Numpad6", SDLK_KP_6},         {"Numpad7", SDLK_KP_7},         {"Numpad8", SDLK_KP_8},
    {"Numpad9", SDLK_KP_9},         {"NumpadDecimal", SDLK_KP_PERIOD},
    {"Minus", SDLK_MINUS},          {"Equal", SDLK_EQUALS},         {"BracketLeft", SDLK_LEFTBRACKET},
    {"BracketRight", SDLK_RIGHTBRACKET}, {"Backslash", SDLK_BACKSLASH}, {"Semicolon", SDLK_SEMICOLON},
    {"Quote", SDLK_QUOTE},          {"Backquote", SDLK_BACKQUOTE},  {"Comma", SDLK_COMMA},
    {"Period", SDLK_PERIOD},        {"Slash", SDLK_SLASH},
};

}  // namespace

// On 0, for null or an unknown name, handleKey skips the key translation and goes by the text
// alone.
int32_t keycode(const char* code) {
    if (!code) return 0;
    // Compared before any indexing, so that code[3] or code[5] lies inside the string.
    const size_t length = std::strlen(code);
    // KeyA..KeyZ and Digit0..Digit9: the key's own character, as SDL has it.
    if (length == 4 && !std::strncmp(code, "Key", 3) && code[3] >= 'A' && code[3] <= 'Z')
        return code[3] - 'A' + 'a';
    if (length == 6 && !std::strncmp(code, "Digit", 5) && code[5] >= '0' && code[5] <= '9') return code[5];
    // F1..F12.
    if ((length == 2 || length == 3) && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        int n = code[1] - '0';
        if (length == 3) {
            if (code[2] < '0' || code[2] > '9') return 0;
            n = n * 10 + (code[2] - '0');
        }
        // F12 gives n = 12, so SDLK_F1 + 11; F13 gives 0 without a look at the table.
        if (n >= 1 && n <= 12) return SDLK_F1 + (n - 1);
        return 0;
    }
    // The whole name must match, case included.
    for (const tNamedKey& k : namedKeys)
        if (!std::strcmp(code, k.code)) return k.key;
    return 0;
}

// Shift, Ctrl and AltGr together (1 + 2 + 8 = 11) give KMOD_LSHIFT | KMOD_MODE, without Ctrl.
uint16_t modifiers(uint32_t dom) {
    uint16_t mod = 0;
    if (dom & domShift) mod |= KMOD_LSHIFT;
    if (dom & domNumLock) mod |= KMOD_NUM;
    // AltGr makes characters; the page reports it apart from Ctrl and Alt,
    // which some systems report with it.
    if (dom & domAltGraph) return static_cast<uint16_t>(mod | KMOD_MODE);
    // The page's bits do not tell left from right, so the left key stands for both.
    if (dom & domCtrl) mod |= KMOD_LCTRL;
    if (dom & domAlt) mod |= KMOD_LALT;
    return mod;
}

}  // namespace platform::domkeys
