// The root of the program's class tree: owned name, paced idle hook, virtual destructor.
#pragma once
#include <cstdint>

class cObject {
public:
    char* name = nullptr;      // owned heap copy, or none
    int32_t idlePriority = 0;  // idle calls out of every six ticks while input waits
    int32_t idleSkips = 0;
    int32_t idleCalls = 0;

    cObject() = default;
    cObject(const cObject&) = delete;
    cObject& operator=(const cObject&) = delete;
    virtual ~cObject();
    virtual void idle() {}

    // Called once per event-loop pass for registered objects.
    void idleTick(bool inputPending);
};

// Runs the virtual destructor and frees the object; none is ignored.
void destroy(cObject* obj);

// Heap copy of a text with its terminator; none for none. Out of memory is fatal.
char* newString(const char* text);
// Releases a text made by newString; none is ignored.
void freeString(char* text);
