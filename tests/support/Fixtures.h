#pragma once
// Shared helpers of the tests, without Qt: image files in a temporary folder that
// goes with its owner, layouts as rows, row names, and the file layers a suite runs
// over. QtFixtures.h adds what the Qt tests need.

#include "tests/support/ScriptedFileOps.h"
#include "tools/ImageMaker.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fixtures {

// The two layouts of an image, as a _data() table gives them: a name for the row
// and the length of a 4 MiB image of that layout.
struct LayoutRow {
    const char* name;
    std::int64_t length;
};
inline constexpr LayoutRow kLayoutRows[] = {
    {"copier header", tools::kDemoImageLength},
    {"no header", tools::kHeaderlessImageLength},
};

// A new folder under the temporary folder (TMPDIR, else /tmp), removed with all it
// holds when its owner goes.
class Folder {
public:
    Folder() {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern =
            std::string(temporary && *temporary ? temporary : "/tmp") + "/quendle-test-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
    }
    ~Folder() {
        std::error_code ignored; // a test may have left a file it cannot remove
        std::filesystem::remove_all(dir_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string path(const char* name) const { return dir_ + "/" + name; }
    std::string write(const char* name, const tools::Image& image) const {
        const auto file = path(name);
        image.save(file);
        return file;
    }

private:
    std::string dir_;
};

// A row's name made as printf makes it: rowName("%s, marker", layout.name).
template <typename... Values> std::string rowName(const char* format, Values... values) {
    char name[256];
    std::snprintf(name, sizeof name, format, values...);
    return name;
}

// The file calls a store-access suite runs over: the real ones, or the scripted
// ones with nothing scripted, which also count the descriptors left open.
struct FileOpsUnderTest {
    store::FileOps& ops;
    ScriptedFileOps* scripted = nullptr;
    int openLeft() const { return scripted ? scripted->openDescriptors() : 0; }
};

} // namespace fixtures
