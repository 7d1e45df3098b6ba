// cDialog: a window that runs as a modal box and ends on the commands 1 to 4.
#pragma once
#include <cstdint>

#include "ui/window.h"

class cDialog : public cWindow {
public:
    cDialog(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* title);

    void handleEvent(cEvent& event) override;
};
