// The umockdev tests need the preload library in the process from its start (umockdev-wrapper
// puts it there); without it they cannot run and say so with CTest's skip code.
#include <gtest/gtest.h>

#include <cstdio>

#include "usb_test_bed.h"

int main(int argc, char** argv) {
    if (!tarnwick::usb_test::InMockEnvironment()) {
        std::fprintf(stderr, "SKIPPED: umockdev's preload library is not loaded (run under umockdev-wrapper)\n");
        return 77;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
