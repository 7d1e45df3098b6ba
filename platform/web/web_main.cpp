// The reader's entry point in the browser. The program's stack has been
// unwound and wound up again at every wait by the time kelmoMain returns, so
// nobody is left to take main's return value: the status is handed to
// exit() here, which ends the run and tells the page.
#include <cstdlib>

#include "app/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    platform::init();
    std::exit(kelmoMain(argc, argv));
}
