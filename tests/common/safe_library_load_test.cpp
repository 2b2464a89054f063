// Where a DLL may be loaded from: the safe default directories, else (only on a loader that
// lacks the safe search flags) the system directory; never a bare name the loader would also
// look for in the current directory.
#include "safe_library_load.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace safe_library {
namespace {

// A loader that answers as configured and records what it was asked.
class ScriptedLoader final : public Loader {
public:
    void* defaultResult = nullptr;
    bool lackedFlags = false;
    std::string systemDirectory;  // empty: GetSystemDirectoryA fails
    void* pathResult = nullptr;

    std::vector<std::string> defaultLoads;
    std::vector<std::string> pathLoads;

    void* LoadFromDefaultDirectories(const char* name) override {
        defaultLoads.emplace_back(name);
        return defaultResult;
    }
    bool LoadLackedSearchFlags() override { return lackedFlags; }
    std::size_t SystemDirectory(char* buffer, std::size_t size) override {
        if (systemDirectory.size() + 1 > size) return systemDirectory.size() + 1;
        systemDirectory.copy(buffer, systemDirectory.size());
        buffer[systemDirectory.size()] = '\0';
        return systemDirectory.size();
    }
    void* LoadFromPath(const char* path) override {
        pathLoads.emplace_back(path);
        return pathResult;
    }
};

int g_library;  // its address stands for a module handle
void* const kFromDefault = &g_library;
void* const kFromSystem = reinterpret_cast<char*>(&g_library) + 1;

struct LoadCase {
    std::string name;
    void* defaultResult;
    bool lackedFlags;
    std::string systemDirectory;
    std::vector<std::string> pathLoads;  // what is asked for by full path
    void* result;
};

class SafeLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SafeLoadTest, TakesTheLibraryOnlyFromSafeDirectories) {
    const LoadCase& c = GetParam();
    ScriptedLoader loader;
    loader.defaultResult = c.defaultResult;
    loader.lackedFlags = c.lackedFlags;
    loader.systemDirectory = c.systemDirectory;
    loader.pathResult = kFromSystem;
    EXPECT_EQ(LoadFromSafeDirectories(loader, "tessport.dll"), c.result);
    EXPECT_EQ(loader.defaultLoads, std::vector<std::string>{"tessport.dll"});
    EXPECT_EQ(loader.pathLoads, c.pathLoads);
}

const std::string kSystem = "C:\\windows\\system32";
// Directory names that leave room for exactly the library's name and its NUL, and one short.
const std::string kLongestFitting(kMaxPath - sizeof "\\tessport.dll", 'd');
const std::string kOneTooLong = kLongestFitting + "d";

INSTANTIATE_TEST_SUITE_P(
    Loaders, SafeLoadTest,
    ::testing::Values(
        LoadCase{"FoundInTheDefaultDirectories", kFromDefault, false, kSystem, {}, kFromDefault},
        // Any other failure: the system directory was searched already, and nothing else is.
        LoadCase{"NotFoundThereIsNotLookedForElsewhere", nullptr, false, kSystem, {}, nullptr},
        LoadCase{"LoaderWithoutTheFlagsGetsTheSystemDirectory", nullptr, true, kSystem,
                 {kSystem + "\\tessport.dll"}, kFromSystem},
        LoadCase{"NoSystemDirectoryNoLoad", nullptr, true, "", {}, nullptr},
        LoadCase{"SystemDirectoryThatJustFits", nullptr, true, kLongestFitting, {kLongestFitting + "\\tessport.dll"},
                 kFromSystem},
        LoadCase{"SystemDirectoryTooLongForThePath", nullptr, true, kOneTooLong, {}, nullptr}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace safe_library
