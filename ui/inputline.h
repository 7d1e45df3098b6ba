// cInputLine: a one-line text field. It takes the Latin-1 characters the
// keyboard gives, Backspace, Delete, Home, End, Left and Right, shows a caret,
// and keeps at most maxLength characters. It is neither selectable nor
// focused: every key its group passes it is offered to it, and it clears the
// keys it uses, leaving Enter, Esc and the rest to the views behind it.
#pragma once
#include <cstdint>

#include "ui/view.h"

struct cFont;

class cInputLine : public cView {
public:
    char* data = nullptr;    // the text, owned, maxLength characters at most
    int32_t maxLength = 0;
    int32_t length = 0;
    int32_t caret = 0;       // the character the caret stands before, 0 to length
    int32_t firstShown = 0;  // the first character drawn, so that the caret stays in view

    cInputLine(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t maxLength);
    ~cInputLine() override;

    void draw() override;
    void handleEvent(cEvent& event) override;

    // Replaces the text (cut at maxLength) and puts the caret at its end.
    void setText(const char* text);
    const char* text() const { return data; }

private:
    void insertChar(uint8_t c);
    void deleteAt(int32_t at);
    // Moves firstShown so that the caret lies within the view.
    void keepCaretShown(const cFont* font);
};

// Pixels between the frame and the text, left and right. The field is drawn
// as a button's face with white text, its frame and caret in the accent colour.
constexpr int32_t inputLineMargin = 4;
