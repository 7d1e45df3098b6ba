// The PC keyboard's scan codes, as the BIOS reports them for extended keys.
#pragma once
#include <cstdint>

namespace platform::pckeys {

enum : uint8_t {
    scanEsc = 0x01,
    scanBackspace = 0x0E,
    scanTab = 0x0F,
    scanEnter = 0x1C,
    scanSpace = 0x39,
    // Shift-Space, which the BIOS gives as a plain blank, is reported as an
    // extended key of its own: 0 and the space bar's scan code, key code
    // 0x3900. No other key gives it, and the DOS reader never reads it.
    scanShiftSpace = 0x39,
    scanF1 = 0x3B,  // F1 to F10 follow one after another
    scanHome = 0x47,
    scanUp = 0x48,
    scanPgUp = 0x49,
    scanLeft = 0x4B,
    scanRight = 0x4D,
    scanEnd = 0x4F,
    scanDown = 0x50,
    scanPgDn = 0x51,
    scanIns = 0x52,
    scanDel = 0x53,
    scanShiftF1 = 0x54,
    scanCtrlF1 = 0x5E,
    scanAltF1 = 0x68,
    scanCtrlLeft = 0x73,
    scanCtrlRight = 0x74,
    scanCtrlEnd = 0x75,
    scanCtrlPgDn = 0x76,
    scanCtrlHome = 0x77,
    scanAlt1 = 0x78,  // Alt-1 to Alt-9, then Alt-0 0x81, Alt-minus 0x82, Alt-equals 0x83
    scanCtrlPgUp = 0x84,
    scanF11 = 0x85,
    scanF12 = 0x86,
    scanCtrlUp = 0x8D,
    scanCtrlDown = 0x91,
    scanCtrlIns = 0x92,
    scanCtrlDel = 0x93,
    scanCtrlTab = 0x94,
    scanAltHome = 0x97,
    scanAltUp = 0x98,
    scanAltPgUp = 0x99,
    scanAltLeft = 0x9B,
    scanAltRight = 0x9D,
    scanAltEnd = 0x9F,
    scanAltDown = 0xA0,
    scanAltPgDn = 0xA1,
    scanAltIns = 0xA2,
    scanAltDel = 0xA3,
};

// The scan code of the key that carries a letter (a to z, either case) on the
// PC keyboard; 0 for anything else. Alt and a letter report it.
uint8_t letterScanCode(char letter);
// The scan code that Alt reports with a digit or another key of the main
// block ('-', '=', '[', ';', ...); 0 when there is none.
uint8_t altScanCode(char key);

}  // namespace platform::pckeys
