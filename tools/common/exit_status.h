// The exit statuses of every editors' tool, as their manual pages give them.
#pragma once

namespace tools {

enum tExitStatus : int {
    exitDone = 0,    // the work was done, or --help or --version answered
    exitFailed = 1,  // the work failed: an input that cannot be read, an output that cannot be written...
    exitUsage = 2,   // a usage error: the command line asks for something the tool cannot do
};

}  // namespace tools
