// Reading which scanner to drive: TESSPORT_USB's selector, usb.conf lines and timeouts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "usb_config.h"

namespace tessport_usb {
namespace {

// Each case runs a parser into a fresh UsbConfig and compares what it filled in. The selector
// table goes through ParseDeviceSelector, which reports a refusal by its result. The file tables
// go through ParseConfigText, which carries on past a bad line and leaves a note in problems,
// while models keeps the order of the lines. ParseTimeout is checked directly at its limits.
struct SelectorCase {
    const char* text;
    bool valid;
    UsbId id;
    int bus;  // 0 = any
    int address;
};

void PrintTo(const SelectorCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SelectorTest : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(SelectorTest, ParsesOrRefuses) {
    const SelectorCase& c = GetParam();
    UsbConfig config;
    // The result is asserted first, because the checks below depend on whether the text was
    // accepted.
    ASSERT_EQ(ParseDeviceSelector(c.text, config), c.valid);
    if (!c.valid) {
        // A refused selector must add no model, not even when the fault comes after a good id, as
        // in "1a2b:3c4d@3".
        EXPECT_TRUE(config.models.empty());
        return;
    }
    ASSERT_EQ(config.models.size(), 1u);
    EXPECT_EQ(config.models[0].id, c.id);
    // An absent bus or address is compared as 0, so one table row type serves selectors with and
    // without a place. This check alone cannot tell an absent value from a stored 0.
    EXPECT_EQ(config.bus.value_or(0), c.bus);
    EXPECT_EQ(config.address.value_or(0), c.address);
}

// Ids are hexadecimal in either case, with or without 0x, and a fifth digit is refused. Bus and
// address are decimal and come together or not at all: "@3:17" gives bus 3 and address 17, while
// "@3" alone fails. Address 127 passes and 128 does not, as USB device addresses have seven bits.
// The last row keeps a minus sign from being read as a number, which the strtoul family would
// accept.
INSTANTIATE_TEST_SUITE_P(Selectors, SelectorTest,
                         ::testing::Values(SelectorCase{"1a2b:3c4d", true, {0x1a2b, 0x3c4d}, 0, 0},
                                           SelectorCase{"1A2B:3C4D", true, {0x1a2b, 0x3c4d}, 0, 0},
                                           SelectorCase{"0x1a2b:0x0001", true, {0x1a2b, 0x0001}, 0, 0},
                                           SelectorCase{"1a2b:3c4d@3:17", true, {0x1a2b, 0x3c4d}, 3, 17},
                                           SelectorCase{"1a2b:3c4d@255:127", true, {0x1a2b, 0x3c4d}, 255, 127},
                                           SelectorCase{"", false, {}, 0, 0},
                                           SelectorCase{"1a2b", false, {}, 0, 0},
                                           SelectorCase{"1a2b:", false, {}, 0, 0},
                                           SelectorCase{"1a2b:3c4d5", false, {}, 0, 0},
                                           SelectorCase{"xyz:3c4d", false, {}, 0, 0},
                                           SelectorCase{"1a2b:3c4d@", false, {}, 0, 0},
                                           SelectorCase{"1a2b:3c4d@3", false, {}, 0, 0},
                                           SelectorCase{"1a2b:3c4d@0:1", false, {}, 0, 0},
                                           SelectorCase{"1a2b:3c4d@1:128", false, {}, 0, 0},
                                           SelectorCase{"1a2b:3c4d@1:2x", false, {}, 0, 0},
                                           SelectorCase{"-1:3c4d", false, {}, 0, 0}));

TEST(ConfigFileTest, ModelsInOrderCommentsAndTimeout) {
    UsbConfig config;
    // Blank and comment lines count towards the line number, so the first bad line is number 6.
    // The last line has no newline and must still be read.
    ParseConfigText("# scanners of this office\n"
                    "usb 0x1a2b 0x3c4d\n"
                    "\n"
                    "  usb\t0x1A2B 0x0100   # the older model\n"
                    "timeout 45\n"
                    "usb 0x1a2b\n"
                    "scanner 0x1 0x2\n"
                    "timeout 0\n"
                    "usb 0x10000 0x1",
                    "usb.conf", config);
    EXPECT_EQ(config.models, (std::vector<UsbModel>{{{0x1a2b, 0x3c4d}, std::nullopt}, {{0x1a2b, 0x0100}, std::nullopt}}));
    // The refused "timeout 0" further down must not overwrite the 45 already read.
    EXPECT_EQ(config.timeoutSeconds, 45u);
    EXPECT_FALSE(config.bus.has_value());
    // Every line not understood is named with its place, so a user can find it.
    ASSERT_EQ(config.problems.size(), 4u);
    EXPECT_EQ(config.problems[0], "usb.conf:6: ignored: usb 0x1a2b");
    EXPECT_EQ(config.problems[1], "usb.conf:7: ignored: scanner 0x1 0x2");
    EXPECT_EQ(config.problems[2], "usb.conf:8: ignored: timeout 0");
    // 0x10000 is one more than a 16-bit id can hold; it must be refused, not cut down to 0.
    EXPECT_EQ(config.problems[3], "usb.conf:9: ignored: usb 0x10000 0x1");
}

// Lines that name models: how they are listed, and which are refused with their place.
struct ModelLinesCase {
    const char* name;
    const char* text;
    std::vector<UsbModel> models;
    std::vector<std::string> problems;
};

void PrintTo(const ModelLinesCase& c, std::ostream* os) { *os << c.name; }

class ModelLinesTest : public ::testing::TestWithParam<ModelLinesCase> {};

TEST_P(ModelLinesTest, ListsEachModelOnce) {
    UsbConfig config;
    ParseConfigText(GetParam().text, "usb.conf", config);
    // Whole lists are compared, so an extra model, a changed order or an unexpected problem fails
    // the case too.
    EXPECT_EQ(config.models, GetParam().models);
    EXPECT_EQ(config.problems, GetParam().problems);
}

constexpr UsbId kScanner{0x1a2b, 0x3c4d};
// Shares its first number with kScanner, so a check for repeats that compared only that half would
// lose this model.
constexpr UsbId kOther{0x1a2b, 0x0100};

// Repeats are judged by value: 0x1A2B 0x3C4D equals 0x1a2b 0x3c4d and is dropped without a
// problem. If the same id comes again with a different interface, or with none, the first line
// stands and the later one is reported. Interface 256 is one past what a byte holds. In the
// byte-order-mark strings, the character after \xBF must not be a hex digit, or the compiler would
// take it into the escape.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelLinesTest,
    ::testing::Values(
        // Editors on Windows start a UTF-8 file with a byte-order mark.
        ModelLinesCase{"byte_order_mark", "\xEF\xBB\xBFusb 0x1a2b 0x3c4d\n", {{kScanner, std::nullopt}}, {}},
        ModelLinesCase{"byte_order_mark_before_a_comment", "\xEF\xBB\xBF# office\nusb 0x1a2b 0x3c4d\n",
                       {{kScanner, std::nullopt}}, {}},
        ModelLinesCase{"repeated_line", "usb 0x1a2b 0x3c4d\nusb 0x1a2b 0x0100\nusb 0x1A2B 0x3C4D\n",
                       {{kScanner, std::nullopt}, {kOther, std::nullopt}}, {}},
        ModelLinesCase{"interface_named", "usb 0x1a2b 0x3c4d interface 1\n", {{kScanner, 1}}, {}},
        ModelLinesCase{"interface_named_twice_alike", "usb 0x1a2b 0x3c4d interface 2\nusb 0x1a2b 0x3c4d interface 2\n",
                       {{kScanner, 2}}, {}},
        ModelLinesCase{"second_line_names_another_interface",
                       "usb 0x1a2b 0x3c4d interface 2\nusb 0x1a2b 0x3c4d\n",
                       {{kScanner, 2}},
                       {"usb.conf:2: ignored: usb 0x1a2b 0x3c4d"}},
        ModelLinesCase{"interface_out_of_range", "usb 0x1a2b 0x3c4d interface 256\n", {},
                       {"usb.conf:1: ignored: usb 0x1a2b 0x3c4d interface 256"}},
        ModelLinesCase{"interface_without_number", "usb 0x1a2b 0x3c4d interface\n", {},
                       {"usb.conf:1: ignored: usb 0x1a2b 0x3c4d interface"}},
        ModelLinesCase{"other_word_than_interface", "usb 0x1a2b 0x3c4d alternate 1\n", {},
                       {"usb.conf:1: ignored: usb 0x1a2b 0x3c4d alternate 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The range is 1 to 3600 seconds with both ends included. A unit after the number makes the whole
// text invalid.
TEST(ConfigFileTest, TimeoutBounds) {
    EXPECT_EQ(ParseTimeout("1"), 1u);
    EXPECT_EQ(ParseTimeout("3600"), 3600u);
    EXPECT_FALSE(ParseTimeout("0"));
    EXPECT_FALSE(ParseTimeout("3601"));
    EXPECT_FALSE(ParseTimeout("20s"));
    EXPECT_FALSE(ParseTimeout(""));
    EXPECT_GE(kDefaultTimeoutSeconds, 60u);  // a lamp warm-up and a 20 s focus run fit
}

}  // namespace
}  // namespace tessport_usb
