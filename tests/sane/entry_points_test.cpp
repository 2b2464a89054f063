// The backend as a frontend sees it: its exported entry points, the real driver and the
// simulated scanner under them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "options.h"
#include "sane_api.h"
#include "temporary_directory.h"

// The name libsane's dll layer looks the entry point up by.
extern "C" SANE_Status sane_tarnwick_get_devices(const SANE_Device*** device_list, SANE_Bool local_only);

namespace tarnwick::sane {
namespace {

// What the host has written to the simulated scanner since the device was opened (the
// simulator's TessportSimCallCount, in the port library the backend loaded for everyone).
std::uint32_t WritesToScanner() {
    using CallCount = std::uint32_t (*)(int);
    const auto count = reinterpret_cast<CallCount>(dlsym(RTLD_DEFAULT, "TessportSimCallCount"));
    EXPECT_NE(count, nullptr);
    constexpr int kWrites = 1;  // TESSPORT_SIM_WRITE
    return count != nullptr ? count(kWrites) : 0;
}

// The replies with data the simulated scanner sent since this object was made (its
// TessportSimRecordReceived and TessportSimReceived): ACK and NAK are single bytes, a reply is
// STX, status, a 16-bit little-endian length and its data (none for ESC 'F').
class ReceivedReplies {
public:
    ReceivedReplies() {
        using Record = void (*)(std::int32_t);
        record_ = reinterpret_cast<Record>(dlsym(RTLD_DEFAULT, "TessportSimRecordReceived"));
        EXPECT_NE(record_, nullptr);
        if (record_ != nullptr) record_(1);
    }
    ~ReceivedReplies() {
        if (record_ != nullptr) record_(0);
    }
    ReceivedReplies(const ReceivedReplies&) = delete;
    ReceivedReplies& operator=(const ReceivedReplies&) = delete;

    std::size_t Count() const {
        using Received = std::uint32_t (*)(std::uint8_t*, std::uint32_t);
        const auto received = reinterpret_cast<Received>(dlsym(RTLD_DEFAULT, "TessportSimReceived"));
        EXPECT_NE(received, nullptr);
        if (received == nullptr) return 0;
        std::vector<std::uint8_t> bytes(received(nullptr, 0));
        received(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        constexpr std::uint8_t kStx = 0x02;
        constexpr std::size_t kHeaderSize = 4;
        std::size_t replies = 0;
        for (std::size_t at = 0; at < bytes.size();) {
            if (bytes[at] != kStx) {
                ++at;  // ACK or NAK
                continue;
            }
            EXPECT_LE(at + kHeaderSize, bytes.size()) << "a reply header cut short";
            if (at + kHeaderSize > bytes.size()) break;
            const std::size_t length = bytes[at + 2] | bytes[at + 3] << 8;
            at += kHeaderSize + length;
            if (length != 0) ++replies;
        }
        return replies;
    }

private:
    void (*record_)(std::int32_t) = nullptr;
};

class SaneEntryPoints : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(directory_.Path().empty());
        std::ofstream(directory_.File("tarnwick.conf")) << "sim esc-b8\n"
                                                       "sim fs-b8\n"
                                                       "sim esc-b8,adf,sheets=2\n"
                                                       "sim esc-b3\n"
                                                       "sim esc-b8,adf,sheets=2,adf-status=0x04\n"
                                                       "sim esc-b8,disconnect=2\n"
                                                       "/nonexistent/libtessport.so\n"
                                                       TARNWICK_TEST_SIMULATOR "\n"
                                                       "a line nobody understands\n";
        setenv("SANE_CONFIG_DIR", directory_.Path().c_str(), 1);
        // The simulator as a port library (the last device) meets the default scanner.
        unsetenv("TESSPORT_SIM");
        unsetenv("SANE_DEBUG_TARNWICK");
        SANE_Int version = 0;
        ASSERT_EQ(sane_init(&version, nullptr), SANE_STATUS_GOOD);
        EXPECT_EQ(SANE_VERSION_MAJOR(version), 1);
        EXPECT_EQ(SANE_VERSION_MINOR(version), 0);
        // The project's version, as the build worked it out.
        EXPECT_EQ(SANE_VERSION_BUILD(version), TARNWICK_TEST_SANE_BUILD);
    }

    void TearDown() override {
        sane_exit();
    }

    SANE_Handle OpenDevice(const char* name) {
        SANE_Handle handle = nullptr;
        EXPECT_EQ(sane_open(name, &handle), SANE_STATUS_GOOD) << name;
        return handle;
    }

    // A 1 x 0.5 inch window at 100 dpi in the given mode: a quick page.
    static void SmallWindow(SANE_Handle handle, const char* mode) {
        SANE_Word value = SANE_FIX(25.4);
        ASSERT_EQ(sane_control_option(handle, kBottomRightX, SANE_ACTION_SET_VALUE, &value, nullptr), SANE_STATUS_GOOD);
        value = SANE_FIX(12.7);
        ASSERT_EQ(sane_control_option(handle, kBottomRightY, SANE_ACTION_SET_VALUE, &value, nullptr), SANE_STATUS_GOOD);
        value = 100;
        ASSERT_EQ(sane_control_option(handle, kResolution, SANE_ACTION_SET_VALUE, &value, nullptr), SANE_STATUS_GOOD);
        ASSERT_EQ(sane_control_option(handle, kMode, SANE_ACTION_SET_VALUE, const_cast<char*>(mode), nullptr),
                  SANE_STATUS_GOOD);
    }

    // 2 x 1 in at 300 dpi in colour: 540 kB, more than one transfer from the driver.
    static void LargerWindow(SANE_Handle handle) {
        SmallWindow(handle, "Color");
        SANE_Word value = 300;
        ASSERT_EQ(sane_control_option(handle, kResolution, SANE_ACTION_SET_VALUE, &value, nullptr), SANE_STATUS_GOOD);
        value = SANE_FIX(50.8);
        ASSERT_EQ(sane_control_option(handle, kBottomRightX, SANE_ACTION_SET_VALUE, &value, nullptr), SANE_STATUS_GOOD);
        value = SANE_FIX(25.4);
        ASSERT_EQ(sane_control_option(handle, kBottomRightY, SANE_ACTION_SET_VALUE, &value, nullptr), SANE_STATUS_GOOD);
    }

    // Reads until the end of the frame in pieces of `piece` bytes; the bytes read.
    static std::vector<SANE_Byte> ReadFrame(SANE_Handle handle, SANE_Int piece, SANE_Status& end) {
        std::vector<SANE_Byte> frame;
        std::vector<SANE_Byte> buffer(piece);
        for (;;) {
            SANE_Int length = -1;
            end = sane_read(handle, buffer.data(), piece, &length);
            if (end != SANE_STATUS_GOOD) {
                EXPECT_EQ(length, 0);
                return frame;
            }
            EXPECT_GE(length, 0);
            EXPECT_LE(length, piece);
            frame.insert(frame.end(), buffer.begin(), buffer.begin() + length);
        }
    }

    test::TemporaryDirectory directory_{"tarnwick-sane-entry-"};
};

// What a device list shows: name, vendor, model and type of each device.
using DeviceLines = std::vector<std::vector<std::string>>;

DeviceLines ListDevices() {
    const SANE_Device** devices = nullptr;
    EXPECT_EQ(sane_get_devices(&devices, SANE_FALSE), SANE_STATUS_GOOD);
    DeviceLines lines;
    for (; devices != nullptr && *devices != nullptr; ++devices) {
        lines.push_back({(*devices)->name, (*devices)->vendor, (*devices)->model, (*devices)->type});
    }
    return lines;
}

// A person picks a scanner by vendor, model and type: each device tells its own; a port library
// that cannot be loaded is no device.
TEST_F(SaneEntryPoints, DevicesAreListedUnderBothNamesAndTellTheirModel) {
    const std::string port = "tarnwick:port:" TARNWICK_TEST_SIMULATOR;
    DeviceLines expected = {
        {"tarnwick:sim:esc-b8", "Tarnwick", "esc-b8", "virtual device"},
        {"tarnwick:sim:fs-b8", "Tarnwick", "fs-b8", "virtual device"},
        {"tarnwick:sim:esc-b8,adf,sheets=2", "Tarnwick", "esc-b8,adf,sheets=2", "virtual device"},
        {"tarnwick:sim:esc-b3", "Tarnwick", "esc-b3", "virtual device"},
        {"tarnwick:sim:esc-b8,adf,sheets=2,adf-status=0x04", "Tarnwick", "esc-b8,adf,sheets=2,adf-status=0x04",
         "virtual device"},
        {"tarnwick:sim:esc-b8,disconnect=2", "Tarnwick", "esc-b8,disconnect=2", "virtual device"},
        {port, "Tarnwick", "libtessport.so", "flatbed scanner"}};
    EXPECT_EQ(ListDevices(), expected);
    // Once opened, a scanner on a port library is listed by the model it reports, also while
    // it is open.
    SANE_Handle handle = OpenDevice(port.c_str());
    expected.back()[2] = "SIM SCANNER B8";
    EXPECT_EQ(ListDevices(), expected);
    sane_close(handle);
    EXPECT_EQ(ListDevices(), expected);

    const SANE_Device** devices = nullptr;
    ASSERT_EQ(sane_tarnwick_get_devices(&devices, SANE_TRUE), SANE_STATUS_GOOD);
    EXPECT_STREQ(devices[0]->name, "sim:esc-b8");
    EXPECT_EQ(sane_get_devices(nullptr, SANE_FALSE), SANE_STATUS_INVAL);
}

// A frontend's user sees nothing of the backend on standard error unless SANE_DEBUG_TARNWICK
// asks for it.
TEST_F(SaneEntryPoints, MessagesOnlyWhenDebuggingIsAskedFor) {
    struct Case {
        const char* level;  // null: unset
        bool told;
    };
    const Case table[] = {{nullptr, false}, {"0", false}, {"1", true}, {"3", true}};
    for (const Case& c : table) {
        const std::string what = c.level != nullptr ? c.level : "unset";
        sane_exit();
        if (c.level != nullptr) {
            setenv("SANE_DEBUG_TARNWICK", c.level, 1);
        } else {
            unsetenv("SANE_DEBUG_TARNWICK");
        }
        testing::internal::CaptureStderr();
        ASSERT_EQ(sane_init(nullptr, nullptr), SANE_STATUS_GOOD);
        SANE_Handle handle = nullptr;
        EXPECT_EQ(sane_open("port:/nonexistent/libtessport.so", &handle), SANE_STATUS_IO_ERROR);
        const std::string told = testing::internal::GetCapturedStderr();
        if (c.told) {
            EXPECT_NE(told.find("tarnwick: tarnwick.conf line 9 not understood"), std::string::npos)
                << what << ": " << told;
            EXPECT_NE(told.find("tarnwick: cannot load"), std::string::npos) << what << ": " << told;
        } else {
            EXPECT_EQ(told, "") << what;
        }
    }
    unsetenv("SANE_DEBUG_TARNWICK");
}

TEST_F(SaneEntryPoints, OneDeviceOpenAtATime) {
    SANE_Handle first = OpenDevice("tarnwick:sim:esc-b8");
    ASSERT_NE(first, nullptr);
    SANE_Handle second = nullptr;
    EXPECT_EQ(sane_open("sim:esc-b3", &second), SANE_STATUS_DEVICE_BUSY);
    EXPECT_EQ(sane_open("tarnwick:sim:esc-b8", &second), SANE_STATUS_DEVICE_BUSY);
    EXPECT_EQ(second, nullptr);
    sane_close(first);
    // An empty name opens the first device.
    SANE_Handle any = OpenDevice("");
    EXPECT_EQ(sane_get_option_descriptor(any, kResolution)->constraint.range->max, 1200);
    sane_close(any);
    // Another profile after the close: the driver was unloaded and meets the new scanner.
    SANE_Handle b3 = OpenDevice("sim:esc-b3");
    ASSERT_NE(b3, nullptr);
    EXPECT_EQ(sane_get_option_descriptor(b3, kResolution)->constraint.range->max, 300);
    sane_close(b3);
}

TEST_F(SaneEntryPoints, BadCallsGetAStatusNotACrash) {
    SANE_Handle handle = nullptr;
    EXPECT_EQ(sane_open("tarnwick:sim:esc-b9", &handle), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_open(nullptr, &handle), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_open("sim:esc-b8", nullptr), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_open("port:/nonexistent/libtessport.so", &handle), SANE_STATUS_IO_ERROR);

    int stranger = 0;
    SANE_Word value = 0;
    SANE_Int length = -1;
    SANE_Parameters parameters{};
    EXPECT_EQ(sane_get_option_descriptor(&stranger, 0), nullptr);
    EXPECT_EQ(sane_control_option(&stranger, 0, SANE_ACTION_GET_VALUE, &value, nullptr), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_get_parameters(&stranger, &parameters), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_start(&stranger), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_read(&stranger, nullptr, 10, &length), SANE_STATUS_INVAL);
    EXPECT_EQ(length, 0) << "a frontend that adds the length up must not meet garbage";
    sane_cancel(&stranger);
    sane_close(&stranger);

    handle = OpenDevice("sim:esc-b8");
    EXPECT_EQ(sane_get_parameters(handle, nullptr), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_control_option(handle, kResolution, SANE_ACTION_SET_AUTO, nullptr, nullptr),
              SANE_STATUS_UNSUPPORTED);
    EXPECT_EQ(sane_control_option(handle, 999, SANE_ACTION_SET_AUTO, nullptr, nullptr), SANE_STATUS_INVAL);
    // An action or a status the standard lacks, passed as a C frontend passes them: as an int.
    using ControlByCode = SANE_Status (*)(SANE_Handle, SANE_Int, int, void*, SANE_Int*);
    using TextByCode = SANE_String_Const (*)(int);
    EXPECT_EQ(reinterpret_cast<ControlByCode>(&sane_control_option)(handle, kResolution, 7, &value, nullptr),
              SANE_STATUS_INVAL);
    EXPECT_STREQ(reinterpret_cast<TextByCode>(&sane_strstatus)(99), "Unknown status");
    // A string option given a number, a number option given a string: refused, nothing changed.
    SANE_Word number = 300;
    EXPECT_EQ(sane_control_option(handle, kMode, SANE_ACTION_SET_VALUE, &number, nullptr), SANE_STATUS_INVAL);
    char text[] = "Color";
    EXPECT_EQ(sane_control_option(handle, kResolution, SANE_ACTION_SET_VALUE, text, nullptr), SANE_STATUS_INVAL);
    SANE_Word resolution = 0;
    EXPECT_EQ(sane_control_option(handle, kResolution, SANE_ACTION_GET_VALUE, &resolution, nullptr), SANE_STATUS_GOOD);
    EXPECT_EQ(resolution, 300);
    EXPECT_EQ(sane_set_io_mode(handle, SANE_TRUE), SANE_STATUS_UNSUPPORTED);
    EXPECT_EQ(sane_set_io_mode(handle, SANE_FALSE), SANE_STATUS_GOOD);
    SANE_Int fd = -1;
    EXPECT_EQ(sane_get_select_fd(handle, &fd), SANE_STATUS_UNSUPPORTED);
    EXPECT_STREQ(sane_strstatus(SANE_STATUS_NO_DOCS), "Document feeder out of documents");
    sane_close(handle);
}

TEST_F(SaneEntryPoints, AFrameInEveryModeHasTheAnnouncedSize) {
    struct Case {
        const char* mode;
        SANE_Word depth;
        SANE_Int piece;  // odd sizes cut rows and samples
    };
    const Case table[] = {{"Lineart", 1, 7}, {"Gray", 8, 1000}, {"Gray", 16, 33}, {"Color", 8, 4096}, {"Color", 16, 5}};
    SANE_Handle handle = OpenDevice("sim:esc-b8");
    for (const Case& c : table) {
        SmallWindow(handle, c.mode);
        SANE_Word depth = c.depth;
        ASSERT_EQ(sane_control_option(handle, kDepth, SANE_ACTION_SET_VALUE, &depth, nullptr), SANE_STATUS_GOOD);
        SANE_Parameters before{};
        ASSERT_EQ(sane_get_parameters(handle, &before), SANE_STATUS_GOOD);
        ASSERT_EQ(sane_start(handle), SANE_STATUS_GOOD) << c.mode;
        SANE_Parameters during{};
        ASSERT_EQ(sane_get_parameters(handle, &during), SANE_STATUS_GOOD);
        EXPECT_EQ(std::memcmp(&before, &during, sizeof before), 0) << c.mode << " " << c.depth;
        EXPECT_EQ(during.pixels_per_line, 100);
        EXPECT_EQ(during.lines, 50);
        EXPECT_EQ(during.depth, c.depth);
        // Settings stay while the frame is handed out.
        SANE_Word resolution = 200;
        EXPECT_EQ(sane_control_option(handle, kResolution, SANE_ACTION_SET_VALUE, &resolution, nullptr),
                  SANE_STATUS_DEVICE_BUSY);
        SANE_Status end = SANE_STATUS_GOOD;
        const std::vector<SANE_Byte> frame = ReadFrame(handle, c.piece, end);
        EXPECT_EQ(end, SANE_STATUS_EOF) << c.mode;
        EXPECT_EQ(frame.size(), std::size_t(during.bytes_per_line) * during.lines) << c.mode << " " << c.depth;
        SANE_Int length = -1;
        SANE_Byte byte = 0;
        EXPECT_EQ(sane_read(handle, &byte, 1, &length), SANE_STATUS_EOF);
        EXPECT_EQ(length, 0);
        sane_cancel(handle);
    }
    sane_close(handle);
}

TEST_F(SaneEntryPoints, ParametersBeforeTheStartAreTheFramesOnBothEngines) {
    struct Window {
        double left, top, right, bottom;  // mm
        SANE_Word dpi;
        SANE_Bool mirror;
    };
    const Window windows[] = {{3.3, 7.9, 47.1, 20.2, 150, SANE_FALSE},
                              {0, 0, 33.3, 11.1, 97, SANE_TRUE},
                              {180.5, 280.1, 215.9, 297.18, 300, SANE_TRUE}};
    const char* modes[] = {"Lineart", "Gray", "Color"};
    for (const char* device : {"sim:esc-b8", "sim:fs-b8"}) {
        SANE_Handle handle = OpenDevice(device);
        for (const Window& w : windows) {
            for (const char* mode : modes) {
                ASSERT_EQ(sane_control_option(handle, kMode, SANE_ACTION_SET_VALUE, const_cast<char*>(mode), nullptr),
                          SANE_STATUS_GOOD);
                SANE_Word values[] = {SANE_FIX(w.left), SANE_FIX(w.top), SANE_FIX(w.right), SANE_FIX(w.bottom)};
                const SANE_Int indexes[] = {kTopLeftX, kTopLeftY, kBottomRightX, kBottomRightY};
                for (int i = 0; i < 4; ++i) sane_control_option(handle, indexes[i], SANE_ACTION_SET_VALUE, &values[i], nullptr);
                SANE_Word dpi = w.dpi;
                SANE_Word mirror = w.mirror;
                sane_control_option(handle, kResolution, SANE_ACTION_SET_VALUE, &dpi, nullptr);
                sane_control_option(handle, kMirror, SANE_ACTION_SET_VALUE, &mirror, nullptr);
                SANE_Parameters before{};
                ASSERT_EQ(sane_get_parameters(handle, &before), SANE_STATUS_GOOD);
                ASSERT_EQ(sane_start(handle), SANE_STATUS_GOOD) << device << " " << mode;
                SANE_Parameters during{};
                ASSERT_EQ(sane_get_parameters(handle, &during), SANE_STATUS_GOOD);
                EXPECT_EQ(std::memcmp(&before, &during, sizeof before), 0)
                    << device << " " << mode << " " << w.left << ".." << w.right << " at " << w.dpi << ": "
                    << before.pixels_per_line << "x" << before.lines << " announced, " << during.pixels_per_line << "x"
                    << during.lines << " delivered";
                SANE_Status end = SANE_STATUS_GOOD;
                EXPECT_EQ(ReadFrame(handle, 65536, end).size(), std::size_t(during.bytes_per_line) * during.lines);
                EXPECT_EQ(end, SANE_STATUS_EOF);
            }
        }
        sane_close(handle);
    }
}

TEST_F(SaneEntryPoints, CancelInMidFrameLeavesTheScannerReady) {
    SANE_Handle handle = OpenDevice("sim:esc-b8");
    LargerWindow(handle);
    ASSERT_EQ(sane_start(handle), SANE_STATUS_GOOD);
    SANE_Status end = SANE_STATUS_GOOD;
    std::vector<SANE_Byte> buffer(512);
    SANE_Int length = 0;
    ASSERT_EQ(sane_read(handle, buffer.data(), 512, &length), SANE_STATUS_GOOD);
    const std::uint32_t writes = WritesToScanner();
    sane_cancel(handle);
    // sane_cancel itself only marks the page (it may run in a signal handler).
    EXPECT_EQ(WritesToScanner(), writes);
    EXPECT_EQ(sane_read(handle, buffer.data(), 512, &length), SANE_STATUS_CANCELLED);
    EXPECT_EQ(length, 0);
    EXPECT_GT(WritesToScanner(), writes) << "the driver told the scanner to cancel";
    // The next frame is whole, and the same as a frame never interrupted.
    ASSERT_EQ(sane_start(handle), SANE_STATUS_GOOD);
    const std::vector<SANE_Byte> first = ReadFrame(handle, 4096, end);
    EXPECT_EQ(end, SANE_STATUS_EOF);
    EXPECT_EQ(first.size(), 600u * 300u * 3u);
    // A cancel before any read, then a start: the page in progress is ended first.
    ASSERT_EQ(sane_start(handle), SANE_STATUS_GOOD);
    sane_cancel(handle);
    ASSERT_EQ(sane_start(handle), SANE_STATUS_GOOD);
    const std::vector<SANE_Byte> second = ReadFrame(handle, 4096, end);
    EXPECT_EQ(end, SANE_STATUS_EOF);
    EXPECT_EQ(second, first);
    sane_close(handle);
}

// xsane sets options right after a cancel: they are free at once, and the page still ends as
// cancelled for the next read.
TEST_F(SaneEntryPoints, OptionsAreSettableAtOnceAfterACancel) {
    SANE_Handle handle = OpenDevice("sim:esc-b8");
    LargerWindow(handle);
    ASSERT_EQ(sane_start(handle), SANE_STATUS_GOOD);
    std::vector<SANE_Byte> buffer(512);
    SANE_Int length = 0;
    ASSERT_EQ(sane_read(handle, buffer.data(), 512, &length), SANE_STATUS_GOOD);
    sane_cancel(handle);
    SANE_Word resolution = 150;
    SANE_Int info = 0;
    EXPECT_EQ(sane_control_option(handle, kResolution, SANE_ACTION_SET_VALUE, &resolution, &info), SANE_STATUS_GOOD);
    EXPECT_EQ(info, SANE_INFO_RELOAD_PARAMS);
    EXPECT_EQ(sane_read(handle, buffer.data(), 512, &length), SANE_STATUS_CANCELLED);
    EXPECT_EQ(length, 0);
    // The next page has the new resolution.
    ASSERT_EQ(sane_start(handle), SANE_STATUS_GOOD);
    SANE_Status end = SANE_STATUS_GOOD;
    EXPECT_EQ(ReadFrame(handle, 4096, end).size(), 300u * 150u * 3u);
    EXPECT_EQ(end, SANE_STATUS_EOF);
    sane_close(handle);
}

// What sane_read answers follows the page: nothing to read before a start (INVAL), the page's
// end or its cancel until the next start or cancel, INVAL again after a cancel.
TEST_F(SaneEntryPoints, ReadTellsWhereThePageIs) {
    enum class Step { Start, ReadAll, ReadSome, Cancel };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        SANE_Status read;  // what a read then answers
    };
    const Case table[] = {
        {"before any start", {}, SANE_STATUS_INVAL},
        {"after the page's end", {Step::Start, Step::ReadAll}, SANE_STATUS_EOF},
        {"after the end and a cancel", {Step::Start, Step::ReadAll, Step::Cancel}, SANE_STATUS_INVAL},
        {"after a cancel in mid-page", {Step::Start, Step::ReadSome, Step::Cancel}, SANE_STATUS_CANCELLED},
        {"after a cancel before the first read", {Step::Start, Step::Cancel}, SANE_STATUS_CANCELLED},
        {"after a cancelled page is cancelled again",
         {Step::Start, Step::Cancel, Step::ReadSome, Step::Cancel},
         SANE_STATUS_INVAL},
        {"after a cancel while idle", {Step::Cancel}, SANE_STATUS_INVAL},
    };
    for (const Case& c : table) {
        SANE_Handle handle = OpenDevice("sim:esc-b8");
        SmallWindow(handle, "Gray");
        std::vector<SANE_Byte> buffer(100);
        SANE_Int length = 0;
        for (Step step : c.steps) {
            SANE_Status end = SANE_STATUS_GOOD;
            switch (step) {
                case Step::Start: ASSERT_EQ(sane_start(handle), SANE_STATUS_GOOD) << c.what; break;
                case Step::ReadAll: ReadFrame(handle, 4096, end); break;
                case Step::ReadSome: sane_read(handle, buffer.data(), 100, &length); break;
                case Step::Cancel: sane_cancel(handle); break;
            }
        }
        // Asked twice: the answer stays until something happens.
        for (int time = 0; time < 2; ++time) {
            length = -1;
            EXPECT_EQ(sane_read(handle, buffer.data(), 100, &length), c.read) << c.what;
            EXPECT_EQ(length, 0) << c.what;
        }
        sane_close(handle);
    }
}

TEST_F(SaneEntryPoints, AnEmptyWindowHasParametersButNoPage) {
    SANE_Handle handle = OpenDevice("sim:esc-b8");
    SmallWindow(handle, "Color");
    SANE_Word edge = SANE_FIX(25.4);
    ASSERT_EQ(sane_control_option(handle, kTopLeftX, SANE_ACTION_SET_VALUE, &edge, nullptr), SANE_STATUS_GOOD);
    SANE_Parameters parameters{};
    ASSERT_EQ(sane_get_parameters(handle, &parameters), SANE_STATUS_GOOD);
    EXPECT_EQ(parameters.format, SANE_FRAME_RGB);
    EXPECT_EQ(parameters.pixels_per_line, 0);
    EXPECT_EQ(parameters.bytes_per_line, 0);
    EXPECT_EQ(parameters.lines, 50);
    EXPECT_EQ(sane_start(handle), SANE_STATUS_INVAL);
    sane_close(handle);
}

TEST_F(SaneEntryPoints, TheFeederRunsOutWithNoDocs) {
    SANE_Handle handle = OpenDevice("sim:esc-b8,adf,sheets=2");
    // The source first: another source starts from its whole area.
    ASSERT_EQ(sane_control_option(handle, kSource, SANE_ACTION_SET_VALUE, const_cast<char*>("ADF"), nullptr),
              SANE_STATUS_GOOD);
    SmallWindow(handle, "Gray");
    for (int sheet = 0; sheet < 2; ++sheet) {
        ASSERT_EQ(sane_start(handle), SANE_STATUS_GOOD) << "sheet " << sheet;
        SANE_Status end = SANE_STATUS_GOOD;
        EXPECT_EQ(ReadFrame(handle, 4096, end).size(), 100u * 50u);
        EXPECT_EQ(end, SANE_STATUS_EOF);
    }
    EXPECT_EQ(sane_start(handle), SANE_STATUS_NO_DOCS);
    sane_close(handle);
}

TEST_F(SaneEntryPoints, AJamAndALostLinkEndThePageWithTheirStatus) {
    struct Case {
        const char* device;
        const char* source;
        SANE_Status expected;
    };
    const Case table[] = {{"sim:esc-b8,adf,sheets=2,adf-status=0x04", "ADF", SANE_STATUS_JAMMED},
                          {"sim:esc-b8,disconnect=2", "Flatbed", SANE_STATUS_IO_ERROR}};
    for (const Case& c : table) {
        SANE_Handle handle = OpenDevice(c.device);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(sane_control_option(handle, kSource, SANE_ACTION_SET_VALUE, const_cast<char*>(c.source), nullptr),
                  SANE_STATUS_GOOD);
        LargerWindow(handle);
        SANE_Status end = sane_start(handle);
        if (end == SANE_STATUS_GOOD) ReadFrame(handle, 4096, end);
        EXPECT_EQ(end, c.expected) << c.device << ": " << sane_strstatus(end);
        sane_close(handle);
    }
}

// A feeder start the scanner refuses (a jammed sheet): the driver asks the feeder's extended
// status (ESC 'f') before it starts, and the failure's verdict asks once more for the reason;
// nothing else goes to the scanner until the sheet is ejected.
TEST_F(SaneEntryPoints, ARefusedFeederStartAsksTheScannerOnceForItsReason) {
    SANE_Handle handle = OpenDevice("sim:esc-b8,adf,sheets=2,adf-status=0x04");
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(sane_control_option(handle, kSource, SANE_ACTION_SET_VALUE, const_cast<char*>("ADF"), nullptr),
              SANE_STATUS_GOOD);
    SmallWindow(handle, "Gray");
    ASSERT_EQ(sane_start(handle), SANE_STATUS_GOOD);
    ReceivedReplies replies;
    std::vector<SANE_Byte> buffer(100);
    SANE_Int length = -1;
    EXPECT_EQ(sane_read(handle, buffer.data(), 100, &length), SANE_STATUS_JAMMED);
    // In this span ESC 'f' is the one request answered with data: ACKs answer the settings, a bare
    // header the status request before them.
    EXPECT_EQ(replies.Count(), 2u) << "the driver's own ESC 'f' and the verdict's";
    // The status stays; asking for it again does not talk to the scanner.
    EXPECT_EQ(sane_read(handle, buffer.data(), 100, &length), SANE_STATUS_JAMMED);
    EXPECT_EQ(replies.Count(), 2u);
    sane_close(handle);
}

}  // namespace
}  // namespace tarnwick::sane
