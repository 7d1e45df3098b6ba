// The reader's entry point.
#include "app/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    platform::init();
    return platform::exitStatus(kelmoMain(argc, argv));
}
