// The PC key table over SDL's keycodes.
#include "platform/window/sdl_keys.h"

#include <SDL.h>

#include "platform/pc_keys.h"

namespace platform::sdlkeys {
namespace {

using namespace pckeys;

// The extended keys of the navigation block and the keypad (with Num Lock
// off): plain, with Ctrl, with Alt.
struct tNavKey {
    SDL_Keycode key;
    // Counts only while Num Lock is off. With it on, translate finds no match and the digit
    // arrives as text instead.
    SDL_Keycode keypad;
    uint8_t plain, ctrl, alt;
};

const tNavKey navKeys[] = {
    {SDLK_UP, SDLK_KP_8, scanUp, scanCtrlUp, scanAltUp},
    {SDLK_DOWN, SDLK_KP_2, scanDown, scanCtrlDown, scanAltDown},
    {SDLK_LEFT, SDLK_KP_4, scanLeft, scanCtrlLeft, scanAltLeft},
    {SDLK_RIGHT, SDLK_KP_6, scanRight, scanCtrlRight, scanAltRight},
    {SDLK_HOME, SDLK_KP_7, scanHome, scanCtrlHome, scanAltHome},
    {SDLK_END, SDLK_KP_1, scanEnd, scanCtrlEnd, scanAltEnd},
    {SDLK_PAGEUP, SDLK_KP_9, scanPgUp, scanCtrlPgUp, scanAltPgUp},
    {SDLK_PAGEDOWN, SDLK_KP_3, scanPgDn, scanCtrlPgDn, scanAltPgDn},
    {SDLK_INSERT, SDLK_KP_0, scanIns, scanCtrlIns, scanAltIns},
    {SDLK_DELETE, SDLK_KP_PERIOD, scanDel, scanCtrlDel, scanAltDel},
};

// Character 0 marks an extended key. A scan code of 0 means the combination has no key, and the
// false result keeps the caller from putting anything in the key buffer.
bool extended(uint8_t scan, uint8_t& charCode, uint8_t& scanCode) {
    charCode = 0;
    scanCode = scan;
    return scan != 0;
}

bool ordinary(uint8_t ch, uint8_t scan, uint8_t& charCode, uint8_t& scanCode) {
    charCode = ch;
    scanCode = scan;
    return true;
}

}  // namespace

bool translate(int32_t keycode, uint16_t modifiers, uint8_t& charCode, uint8_t& scanCode) {
    // Only the left Alt is Alt: the right one is AltGr on most layouts and
    // makes characters.
    const bool alt = (modifiers & KMOD_LALT) && !(modifiers & (KMOD_CTRL | KMOD_MODE));
    // With Ctrl and Alt held together alt is already false, so the press counts as Ctrl.
    const bool ctrl = (modifiers & KMOD_CTRL) && !alt;
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool numLock = (modifiers & KMOD_NUM) != 0;

    for (const tNavKey& k : navKeys) {
        if (keycode != k.key && !(keycode == k.keypad && !numLock)) continue;
        // The first match decides, even when its code is 0 and the result is false. Shift is not
        // looked at, so Shift-Up reads as plain Up.
        return extended(alt ? k.alt : ctrl ? k.ctrl : k.plain, charCode, scanCode);
    }
    // SDL numbers F1 to F10 consecutively, and the sums below rely on each scan code group running
    // the same way: Ctrl-F3 gives n = 2, hence scanCtrlF1 + 2.
    if (keycode >= SDLK_F1 && keycode <= SDLK_F10) {
        const auto n = static_cast<uint8_t>(keycode - SDLK_F1);
        return extended(static_cast<uint8_t>((alt ? scanAltF1 : ctrl ? scanCtrlF1 : shift ? scanShiftF1 : scanF1) + n),
                        charCode, scanCode);
    }
    switch (keycode) {
        case SDLK_F12: return extended(scanF12, charCode, scanCode);
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (alt) return extended(0xA6, charCode, scanCode);
            return ordinary(ctrl ? 10 : 13, scanEnter, charCode, scanCode);
        case SDLK_ESCAPE:
            if (alt) return extended(scanEsc, charCode, scanCode);
            return ordinary(27, scanEsc, charCode, scanCode);
        case SDLK_BACKSPACE:
            if (alt) return extended(scanBackspace, charCode, scanCode);
            return ordinary(ctrl ? 127 : 8, scanBackspace, charCode, scanCode);
        case SDLK_SPACE:
            if (shift && !alt && !ctrl) return extended(scanShiftSpace, charCode, scanCode);
            break;
        case SDLK_TAB:
            if (ctrl) return extended(scanCtrlTab, charCode, scanCode);
            // Shares its scan code with plain Tab; the character, 0 here and 9 there, tells them
            // apart.
            if (shift) return extended(scanTab, charCode, scanCode);
            return ordinary(9, scanTab, charCode, scanCode);
        default: break;
    }
    // SDL's keycodes for keys without a character lie far above this range.
    if (keycode > 0 && keycode < 0x80) {
        const char c = static_cast<char>(keycode);
        if (alt) return extended(altScanCode(c), charCode, scanCode);
        if (ctrl && letterScanCode(c)) {
            const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            // Ctrl with a letter gives its place in the alphabet: for Ctrl-C, 'c' becomes 'C', and
            // 67 - 65 + 1 = 3.
            return ordinary(static_cast<uint8_t>(upper - 'A' + 1), letterScanCode(c), charCode, scanCode);
        }
    }
    // Plain characters end here and reach the key buffer through the text event.
    return false;
}

bool swallowsText(uint16_t modifiers) {
    // The right Alt is not tested, so characters made with AltGr are still typed.
    return (modifiers & (KMOD_LALT | KMOD_CTRL)) && !(modifiers & KMOD_MODE);
}

bool swallowsText(int32_t keycode, uint16_t modifiers) {
    // Must cover the keys translate answers itself, or one press would enter the buffer twice.
    if (swallowsText(modifiers)) return true;
    // Shift-Space is a key of its own, not a blank.
    return keycode == SDLK_SPACE && (modifiers & KMOD_SHIFT) && !(modifiers & KMOD_MODE);
}

}  // namespace platform::sdlkeys
