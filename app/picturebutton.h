// The picture buttons of the menu, the browser window and the section screen,
// made from two picture members.
#pragma once
#include <cstdint>

class cImageButton;

// Loads the normal picture, then the highlight picture (a missing one is the
// archive's fatal report), and makes the button that owns both.
cImageButton* pictureButton(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* normal,
                            const char* highlight, uint16_t command, uint8_t flags);
