#ifndef KIT_TESTS_XU_V4L2_IDENTITY_H
#define KIT_TESTS_XU_V4L2_IDENTITY_H

#include <string>

#include <linux/videodev2.h>

// The capability record uvcvideo reports for a camera node: a video capture device that
// streams, with the given card, driver and bus texts.
v4l2_capability uvcCapability(const std::string& card, const std::string& driver, const std::string& busInfo);

#endif
