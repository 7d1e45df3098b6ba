// A folder to run the real reader in: the sample issue's archive when the
// build has made it, else an empty kelmo.dat.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/process.h"

namespace platformtest {

struct tIssueDir : process::tTempDir {
    tIssueDir() {
        const std::string dat = std::string(KELMO_MAGAZINE_DIR) + "/kelmo.dat";
        std::string bytes;
        if (std::filesystem::exists(dat)) {
            std::ifstream in(dat, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            bytes = ss.str();
        }
        write("kelmo.dat", bytes);
    }
};

inline const std::string farewell = "\nThank you for reading Kelmo...\n";

inline bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace platformtest
