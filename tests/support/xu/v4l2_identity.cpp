/*
 * Builds the v4l2_capability record that a uvcvideo camera node reports, copying the given texts
 * into the fixed-size fields.
 */
#include "v4l2_identity.h"

#include <algorithm>
#include <cstring>

namespace {
template <size_t N>
void copyText(__u8 (&field)[N], const std::string& text)
{
    // Zero-filled and limited to N - 1 bytes, so the field always ends in NUL. A 40-character card
    // in a 32-byte field keeps 31 characters.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}
}  // namespace

v4l2_capability uvcCapability(const std::string& card, const std::string& driver, const std::string& busInfo)
{
    v4l2_capability capability{};
    copyText(capability.driver, driver);
    copyText(capability.card, card);
    copyText(capability.bus_info, busInfo);
    capability.version = 0x060100;
    capability.device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
    // V4L2_CAP_DEVICE_CAPS tells readers that device_caps is filled in.
    capability.capabilities = capability.device_caps | V4L2_CAP_DEVICE_CAPS;
    return capability;
}
