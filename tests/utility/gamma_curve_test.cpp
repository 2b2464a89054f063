/*
 * Checks the brightness curve, a table of 256 output levels, that BuildGammaCurve makes from the
 * gamma value GammaForIndex gives for a calibration index. Index 0 must leave the levels
 * unchanged, chosen points must match fixed numbers, and the curves of the whole index range must
 * not fall.
 */
#include "core/gamma_curve.h"

#include <gtest/gtest.h>

#include "core/calibration_index.h"

namespace {

using ostrel::BuildGammaCurve;
using ostrel::GammaForIndex;

TEST(GammaCurve, IndexZeroIsTheIdentity) {
    const ostrel::GammaCurve curve = BuildGammaCurve(GammaForIndex(0));
    for (int level = 0; level < 256; ++level) {
        EXPECT_EQ(curve[level], level) << "input " << level;
    }
}

struct CurvePoint {
    int index;
    int input;
    int output;
};

class GammaCurvePoints : public testing::TestWithParam<CurvePoint> {};

// The expected outputs agree with 255 * (input / 255)^(1 / gamma) rounded to nearest. At index 12,
// gamma 2.2, input 1 gives 20.54 and so 21; cutting off the fraction would give 20.
TEST_P(GammaCurvePoints, MatchTheReaderTable) {
    const CurvePoint point = GetParam();
    EXPECT_EQ(BuildGammaCurve(GammaForIndex(point.index))[point.input], point.output);
}

INSTANTIATE_TEST_SUITE_P(Examples, GammaCurvePoints,
                         testing::Values(CurvePoint{12, 0, 0}, CurvePoint{12, 1, 21}, CurvePoint{12, 2, 28},
                                         CurvePoint{12, 128, 186}, CurvePoint{12, 254, 255}, CurvePoint{12, 255, 255},
                                         CurvePoint{20, 32, 128}, CurvePoint{20, 128, 203}, CurvePoint{20, 0, 0},
                                         CurvePoint{20, 255, 255}));

TEST(GammaCurve, RisesMonotonicallyForEveryIndex) {
    for (int index = ostrel::kMinCalibrationIndex; index <= ostrel::kMaxCalibrationIndex; ++index) {
        const ostrel::GammaCurve curve = BuildGammaCurve(GammaForIndex(index));
        for (int level = 1; level < 256; ++level) {
            // Equal neighbours are allowed: at index 12 both 254 and 255 map to 255.
            ASSERT_LE(curve[level - 1], curve[level]) << "index " << index << " input " << level;
        }
    }
}

}  // namespace
