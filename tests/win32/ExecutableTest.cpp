// huetap.exe as Windows sees the file: its version information, its icon in
// every size and its manifest, read back with the calls Explorer makes.
//   win32_executable <huetap.exe> <version> <icon sizes, comma-separated>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the built program as a file, without running it, and compares what it finds with values
// from the command line. main fills these three globals before RUN_ALL_TESTS, and the tests only
// read them. The version test copies the version block into a buffer and queries that. The icon
// and manifest tests share a fixture that maps the file for the length of one test and hands out
// copies of its resources.
std::wstring gProgram;
std::string gVersion;
std::vector<int> gSizes;

std::string narrow(const wchar_t* text) {
    return std::string(text, text + wcslen(text)); // the values here are ASCII
}

// A string of the version information's U.S. English, UTF-16 table.
std::string versionString(const std::vector<char>& info, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    // On success value points into info itself, so the buffer must outlive it; narrow makes the
    // copy that is returned. A missing string becomes "(none)", which then shows in the failed
    // comparison.
    if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
        return "(none)";
    return narrow(value);
}

TEST(Executable, VersionInformationIsTheProjects) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(gProgram.c_str(), &handle);
    ASSERT_GT(size, 0u) << "no version information";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(gProgram.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});
    // Each DWORD packs two 16-bit numbers, high word first: 2.6.4 is MS 0x00020006 with 4 in the
    // high word of LS. The low word of LS, the fourth number, is not compared.
    const std::string fixedVersion = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                     std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                     std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(fixedVersion, gVersion);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(versionString(info, L"ProductVersion"), gVersion);
    EXPECT_EQ(versionString(info, L"FileVersion"), gVersion);
    EXPECT_EQ(versionString(info, L"ProductName"), "Huetap");
    EXPECT_EQ(versionString(info, L"FileDescription"), "Huetap");
    EXPECT_EQ(versionString(info, L"OriginalFilename"), "huetap.exe");
}

class ExecutableResources : public ::testing::Test {
protected:
    void SetUp() override {
        // Mapped as data, the program's code does not run and its imports are not resolved, yet
        // the handle serves the resource calls.
        module_ = LoadLibraryExW(gProgram.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << GetLastError();
    }
    // GoogleTest calls this even after a fatal failure in SetUp, when module_ is still null.
    void TearDown() override {
        if (module_)
            FreeLibrary(module_);
    }
    // Returns a copy of the bytes, or an empty string if the resource is missing or cannot be
    // loaded, so callers check the size first.
    std::string resource(const wchar_t* name, const wchar_t* type) const {
        HRSRC found = FindResourceW(module_, name, type);
        if (!found)
            return {};
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module_, found)));
        return bytes ? std::string(bytes, SizeofResource(module_, found)) : std::string();
    }

    HMODULE module_ = nullptr;
};

#pragma pack(push, 2)
// Packing to 2 makes the entry 14 bytes, as stored in the file; default alignment would pad it to
// 16 and break both the size check and the stride below.
struct GroupEntry { // GRPICONDIRENTRY
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// The icon that Qt gives its windows and that Explorer shows, each size an
// image that Windows can make an icon of.
TEST_F(ExecutableResources, IconGroupHoldsEverySize) {
    const std::string group = resource(L"IDI_ICON1", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u) << "no icon IDI_ICON1";
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, sizeof count);
    // A 6-byte header, with the count in its last two bytes, precedes the entries: three images
    // make 6 + 3 * 14 = 48 bytes.
    ASSERT_EQ(group.size(), 6 + count * sizeof(GroupEntry));
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        GroupEntry e{};
        std::memcpy(&e, group.data() + 6 + i * sizeof e, sizeof e);
        // A byte cannot hold 256, so the format stores that width as 0.
        const int side = e.width == 0 ? 256 : e.width;
        sizes.push_back(side);
        EXPECT_EQ(e.bitCount, 32) << side;
        // The group only describes the images; each one is a resource of its own, found by the
        // entry's id.
        std::string image = resource(MAKEINTRESOURCEW(e.id), MAKEINTRESOURCEW(3)); // RT_ICON
        ASSERT_EQ(image.size(), e.bytes) << side;
        HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(image.data()),
                                              static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                              side, side, LR_DEFAULTCOLOR);
        EXPECT_NE(icon, nullptr) << "the " << side << " pixel image is no icon";
        if (icon)
            DestroyIcon(icon);
    }
    // Compares order and duplicates too, so the command line must list the sizes in the group's
    // order.
    EXPECT_EQ(sizes, gSizes);
}

TEST_F(ExecutableResources, ManifestRunsAsInvokerPerMonitorAwareOnWindows7To11) {
    const std::string manifest = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    // A plain text search, so quotes and spacing must match the manifest exactly.
    for (const char* part : {"level=\"asInvoker\"", ">PerMonitorV2<", ">true/pm<",
                             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) // Windows 10 and 11
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing needs no program to inspect, so it works without the other arguments.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // InitGoogleTest has already taken its own flags out of argv, so this counts only what is
    // left.
    if (argc < 4) {
        std::fprintf(stderr, "usage: win32_executable <huetap.exe> <version> <sizes,...>\n");
        return 2;
    }
    const std::string program = argv[1];
    gProgram.assign(program.begin(), program.end());
    gVersion = argv[2];
    std::istringstream sizes(argv[3]);
    // "16,32,256" gives three sizes; std::stoi throws on a piece that does not start with a
    // number.
    for (std::string size; std::getline(sizes, size, ',');)
        gSizes.push_back(std::stoi(size));
    return RUN_ALL_TESTS();
}
