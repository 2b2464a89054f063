// Where the driver takes tessport.dll from, with a working port library planted in the current
// directory as a decoy: the one beside the driver is loaded; without one there the driver does
// not load (its attach fails) rather than take the decoy.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    return std::string(path, length < MAX_PATH ? length : 0);
}

// The test's folders, beside its executable: driver\ (tarnwick.dll and a port library),
// driver_alone\ (tarnwick.dll only) and current\ (the decoy). The executable's own folder, one
// of the safe default directories, holds no port library.
class PortSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string self = ModulePath(nullptr);
        layout_ = self.substr(0, self.rfind('\\') + 1);
        ASSERT_TRUE(SetCurrentDirectoryA((layout_ + "current").c_str()));
        ASSERT_EQ(GetModuleHandleA("tessport.dll"), nullptr) << "a port library is loaded already";
    }
    void TearDown() override {
        if (driver_ != nullptr) FreeLibrary(driver_);
    }

    HMODULE LoadDriver(const std::string& folder) {
        driver_ = LoadLibraryA((layout_ + folder + "\\tarnwick.dll").c_str());
        return driver_;
    }

    std::string layout_;
    HMODULE driver_ = nullptr;
};

TEST_F(PortSearchTest, TakesThePortLibraryBesideTheDriver) {
    ASSERT_NE(LoadDriver("driver"), nullptr) << "error " << GetLastError();
    const HMODULE port = GetModuleHandleA("tessport.dll");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(Lowercase(ModulePath(port)), Lowercase(layout_ + "driver\\tessport.dll"));
    EXPECT_EQ(GetModuleHandleA((layout_ + "current\\tessport.dll").c_str()), nullptr);
}

TEST_F(PortSearchTest, NeverTakesTheOneInTheCurrentDirectory) {
    // The decoy is a ready port: had the driver taken it, its attach would have succeeded.
    EXPECT_EQ(LoadDriver("driver_alone"), nullptr);
    EXPECT_EQ(GetModuleHandleA("tessport.dll"), nullptr);
}

}  // namespace
