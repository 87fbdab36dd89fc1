/*
 * Checks the depth colour map: getclolor turns a value in [min, max] into a colour whose bytes are
 * blue, green, red in that order, going from blue at min through green at the middle to red at
 * max, and the three channel getters must give the same bytes inside the range and 0 outside it.
 */
#include <gtest/gtest.h>

#include "depth_color.h"

namespace {

// One expected colour for one value; proves is printed when the check fails.
struct ColourCase {
    const char* proves;
    float min, max, value;
    cv::Vec<unsigned char, 3> expected;
};

}  // namespace

TEST(DepthColorTest, MapRunsFromBlueThroughGreenToRed)
{
    const ColourCase cases[] = {
        {"nearest is blue", 0.05f, 1.0f, 0.05f, {255, 0, 0}},
        {"middle is green", 0.05f, 1.0f, 0.525f, {0, 255, 0}},
        {"farthest is red", 0.05f, 1.0f, 1.0f, {0, 0, 255}},
        {"a quarter of the way blends blue and green", 0.0f, 1.0f, 0.25f, {128, 128, 0}},
        {"three quarters blend green and red", 0.0f, 1.0f, 0.75f, {0, 128, 128}},
        {"an empty range is black", 0.5f, 0.5f, 0.5f, {0, 0, 0}},
    };
    // The middle is (0.05 + 1.0) / 2 = 0.525, so that value must be pure green.
    for (const ColourCase& c : cases) {
        EXPECT_EQ(getclolor(c.min, c.max, c.value), c.expected) << c.proves;
    }
}

TEST(DepthColorTest, ChannelGettersFollowTheMapInsideTheRangeOnly)
{
    for (float value : {0.05f, 0.3f, 0.525f, 0.8f, 1.0f}) {
        const cv::Vec<unsigned char, 3> colour = getclolor(0.05f, 1.0f, value);
        EXPECT_EQ(getBlueSegVal(0.05f, 1.0f, value), colour[0]) << value;
        EXPECT_EQ(getGreenSegVal(0.05f, 1.0f, value), colour[1]) << value;
        EXPECT_EQ(getRedSegVal(0.05f, 1.0f, value), colour[2]) << value;
    }
    // Values just below min and just above max must give 0 in every channel.
    for (float outside : {0.04f, 1.01f}) {
        EXPECT_EQ(getBlueSegVal(0.05f, 1.0f, outside), 0) << outside;
        EXPECT_EQ(getGreenSegVal(0.05f, 1.0f, outside), 0) << outside;
        EXPECT_EQ(getRedSegVal(0.05f, 1.0f, outside), 0) << outside;
    }
}
