// A folder to run the real reader in, with a kelmo.dat: the sample issue's
// archive when the build has made it; else one packed here from the issue's
// tree of fonts, pictures and cursors as far as the build has made that;
// else an empty file.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sound_support.h"
#include "support/fixtures.h"
#include "support/process.h"

namespace platformtest {

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every file under the tree as a stored member "FOLDER\NAME", upper case.
inline std::string packTree(const std::filesystem::path& tree) {
    std::vector<fixture::tMember> members;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree, ec)) {
        if (!entry.is_regular_file()) continue;
        std::string name = std::filesystem::relative(entry.path(), tree).string();
        std::replace(name.begin(), name.end(), '/', '\\');
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        members.push_back({name, slurp(entry.path())});
    }
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return fixture::archive(members);
}

struct tIssueDir : process::tTempDir {
    tIssueDir() {
        const std::filesystem::path dat = std::filesystem::path(KELMO_MAGAZINE_DIR) / "kelmo.dat";
        const std::filesystem::path tree = std::filesystem::path(KELMO_BUILD_DIR) / "magazine" / "tree";
        if (std::filesystem::exists(dat))
            write("kelmo.dat", slurp(dat));
        else if (std::filesystem::is_directory(tree))
            write("kelmo.dat", packTree(tree));
        else
            write("kelmo.dat", "");
        // An issue has its two modules beside it; small ones do here.
        write("kelmo#1.it", soundtest::beepModule({}));
        write("kelmo#2.it", soundtest::beepModule({}));
    }
};

inline const std::string farewell = "\nThank you for reading Kelmo...\n";

inline bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace platformtest
