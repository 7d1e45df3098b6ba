// cButton: a text button with an optional "&" hot key that sends a command.
#pragma once
#include <cstdint>

#include "ui/constants.h"
#include "ui/view.h"

// "A" to "Z" to "a" to "z"; every other value unchanged.
uint8_t toLowerAscii(uint8_t c);

class cButton : public cView {
public:
    char* text = nullptr;  // the title without its "&"
    uint16_t command = 0;
    uint8_t flags = 0;
    uint8_t hotkey = 0;         // lower-cased character after "&", or 0
    int32_t hotkeyIndex = -1;   // its position in text, or -1
    bool highlighted = false;

    cButton(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* title, uint16_t command,
            uint8_t flags);
    ~cButton() override;

    void draw() override;
    void handleEvent(cEvent& event) override;
    // Slot 8.
    virtual void press();
};
