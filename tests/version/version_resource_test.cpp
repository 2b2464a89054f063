// Reads the version resource of every shipped DLL and program as Windows shows it (file
// properties): the project's version, the product name, the file's own description.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "versioned_files.h"

namespace {

// The macro expands to a comma-separated list. The fixed-number test reads indexes 0 to 3, so it
// must supply at least four numbers.
const WORD kNumbers[] = {TARNWICK_TEST_VERSION_NUMBERS};

// Loads the resource once per test into a buffer that the queries then search.
class VersionResource : public ::testing::TestWithParam<VersionedFile> {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(GetParam().path, &ignored);
        ASSERT_NE(size, 0u) << GetParam().path << " has no version resource (error " << GetLastError() << ")";
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(GetParam().path, 0, size, data_.data()));
    }

    // The string VALUE of the US English, Unicode block; empty when there is none.
    std::string Text(const char* name) {
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        char* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(data_.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
            return {};
        return std::string(value);
    }

    // VerQueryValueA returns pointers into this buffer, so it must outlive them and keep its size
    // after SetUp.
    std::vector<char> data_;
};

TEST_P(VersionResource, NamesTheProjectVersionAndTheFile) {
    EXPECT_EQ(Text("FileVersion"), TARNWICK_TEST_VERSION);
    EXPECT_EQ(Text("ProductVersion"), TARNWICK_TEST_VERSION);
    EXPECT_EQ(Text("ProductName"), "Tarnwick");
    EXPECT_EQ(Text("FileDescription"), GetParam().description);
    // Guards against a list entry whose own description is empty, which the comparison above would
    // accept.
    EXPECT_FALSE(Text("FileDescription").empty());
    const std::string path = GetParam().path;
    // For "out\a.dll" this gives "a.dll". Without a backslash rfind returns npos, adding 1 wraps
    // to 0, and the whole path is compared.
    EXPECT_EQ(Text("OriginalFilename"), path.substr(path.rfind('\\') + 1));
    EXPECT_EQ(Text("CompanyName"), "") << "no maker's name is given";
}

TEST_P(VersionResource, FixedNumbersMatchTheVersion) {
    // The root block holds the binary version record, which is separate from the strings and can
    // disagree with them.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), kNumbers[0]);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), kNumbers[1]);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), kNumbers[2]);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), kNumbers[3]);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    const std::string path = GetParam().path;
    // The comparison is case-sensitive, and every path not ending in ".exe" is expected to be a
    // DLL.
    EXPECT_EQ(fixed->dwFileType, path.ends_with(".exe") ? DWORD{VFT_APP} : DWORD{VFT_DLL});
}

INSTANTIATE_TEST_SUITE_P(ShippedFiles, VersionResource, ::testing::ValuesIn(kVersionedFiles));

}  // namespace
