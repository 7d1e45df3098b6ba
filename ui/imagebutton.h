// cImageButton: a button of two pictures, normal and highlighted, that sends a command.
#pragma once
#include <cstdint>

#include "ui/constants.h"
#include "ui/view.h"

class cImageButton : public cView {
public:
    cImage* highlightImage = nullptr;  // owned
    cImage* normalImage = nullptr;     // owned
    uint16_t command = 0;
    uint8_t flags = 0;
    bool highlighted = false;

    // Takes ownership of both pictures.
    cImageButton(int32_t left, int32_t top, int32_t right, int32_t bottom, cImage* highlightImage,
                 cImage* normalImage, uint16_t command, uint8_t flags);
    ~cImageButton() override;

    void draw() override;
    void handleEvent(cEvent& event) override;
    // Slot 8.
    virtual void press();
};
