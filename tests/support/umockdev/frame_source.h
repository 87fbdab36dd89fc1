#ifndef KIT_TESTS_UMOCKDEV_FRAME_SOURCE_H
#define KIT_TESTS_UMOCKDEV_FRAME_SOURCE_H

#include <cstdint>
#include <functional>

#include <opencv2/core.hpp>

// What the emulated camera films: the BGR side-by-side frame for a sequence number, of the
// size it is asked for. Any renderer can be plugged in (a synthetic scene, a test pattern).
using FrameSource = std::function<void(uint64_t sequence, cv::Mat& bgrFrame)>;

// Two fisheye-like discs side by side, the right one shifted by `disparity` pixels, with a
// sequence-dependent stripe so successive frames differ. Deterministic: the same sequence
// gives the same image.
FrameSource sideBySideTestPattern(int disparity = 16);

#endif
