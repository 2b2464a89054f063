// A cancel while the scanner measures its focus. The driver waits out the measurement (about 20
// seconds, through nanosleep) and cannot be interrupted; this executable defines nanosleep
// itself (exported, so the driver the backend loads takes it too): a long wait returns at once
// and, when asked to, brings the cancel a frontend's Ctrl+C handler would send meanwhile.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "options.h"
#include "sane_api.h"
#include "temporary_directory.h"

namespace {

SANE_Handle g_cancelDuringWait = nullptr;
int g_longWaits = 0;

}  // namespace

extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining) {
    if (request->tv_sec < 1) return clock_nanosleep(CLOCK_MONOTONIC, 0, request, remaining);
    ++g_longWaits;
    if (g_cancelDuringWait != nullptr) sane_cancel(g_cancelDuringWait);
    return 0;
}

namespace tarnwick::sane {
namespace {

class FocusCancel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(directory_.Path().empty());
        std::ofstream(directory_.File("tarnwick.conf")) << "sim esc-b8\nsim fs-b8\n";
        setenv("SANE_CONFIG_DIR", directory_.Path().c_str(), 1);
        ASSERT_EQ(sane_init(nullptr, nullptr), SANE_STATUS_GOOD);
    }
    void TearDown() override {
        g_cancelDuringWait = nullptr;
        sane_exit();
    }

    test::TemporaryDirectory directory_{"tarnwick-sane-focus-"};
};

// The measurement runs to its end, but the page a cancel was asked for meanwhile does not
// start; the next one does, focused again.
TEST_F(FocusCancel, ACancelDuringTheMeasurementKeepsThePageFromStarting) {
    for (const char* device : {"sim:esc-b8", "sim:fs-b8"}) {
        SANE_Handle handle = nullptr;
        ASSERT_EQ(sane_open(device, &handle), SANE_STATUS_GOOD) << device;
        SANE_Word value = SANE_TRUE;
        ASSERT_EQ(sane_control_option(handle, kAutofocus, SANE_ACTION_SET_VALUE, &value, nullptr), SANE_STATUS_GOOD);
        value = SANE_FIX(10.0);
        ASSERT_EQ(sane_control_option(handle, kBottomRightX, SANE_ACTION_SET_VALUE, &value, nullptr), SANE_STATUS_GOOD);
        ASSERT_EQ(sane_control_option(handle, kBottomRightY, SANE_ACTION_SET_VALUE, &value, nullptr), SANE_STATUS_GOOD);

        g_longWaits = 0;
        g_cancelDuringWait = handle;
        EXPECT_EQ(sane_start(handle), SANE_STATUS_CANCELLED) << device;
        EXPECT_EQ(g_longWaits, 1) << device << ": the measurement ran";
        SANE_Byte byte = 0;
        SANE_Int length = -1;
        EXPECT_EQ(sane_read(handle, &byte, 1, &length), SANE_STATUS_INVAL) << device << ": no page";

        g_cancelDuringWait = nullptr;
        ASSERT_EQ(sane_start(handle), SANE_STATUS_GOOD) << device;
        EXPECT_EQ(g_longWaits, 2) << device;
        SANE_Parameters parameters{};
        ASSERT_EQ(sane_get_parameters(handle, &parameters), SANE_STATUS_GOOD);
        std::vector<SANE_Byte> page(static_cast<std::size_t>(parameters.bytes_per_line) * parameters.lines + 1);
        std::size_t done = 0;
        SANE_Status status = SANE_STATUS_GOOD;
        while (status == SANE_STATUS_GOOD && done < page.size()) {
            status = sane_read(handle, page.data() + done, static_cast<SANE_Int>(page.size() - done), &length);
            if (status == SANE_STATUS_GOOD) done += static_cast<std::size_t>(length);
        }
        EXPECT_EQ(status, SANE_STATUS_EOF) << device;
        EXPECT_EQ(done, page.size() - 1) << device;
        sane_close(handle);
    }
}

}  // namespace
}  // namespace tarnwick::sane
