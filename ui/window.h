// cWindow: a group with a title that lies over the desktop like tinted glass.
#pragma once
#include <cstdint>

#include "ui/group.h"

class cWindow : public cGroup {
public:
    char* text = nullptr;  // the title, owned

    cWindow(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* title);
    ~cWindow() override;

    void draw() override;
};
