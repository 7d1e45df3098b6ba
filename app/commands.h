// The application's commands: menu buttons, browser buttons, keys.
#pragma once
#include <cstdint>

enum : uint16_t {
    cmArticles = 0x1000,
    cmCredits = 0x1001,
    cmBack = 0x1003,
    cmForward = 0x1004,
    cmToMain = 0x1005,
    cmEditor = 0x1006,
    cmIviews = 0x1007,
    cmChartz = 0x1008,
    cmMusic1 = 0x1009,
    cmMusic2 = 0x100A,
};
