/*
 * Builds the text of an H.264 RTP/UDP sender pipeline: the encoder is picked by asking GStreamer's
 * registry, then joined with separate host and port parts. isNetworkPrefix checks a prefix before
 * it becomes part of a host, and streamFrameSize gives the size frames must have for each stream
 * shape.
 */
#include "frame_stream.h"

#include <gst/gst.h>

#include <cctype>

std::string h264EncoderElement()
{
    // When GStreamer cannot be initialised its registry cannot be asked, so the software encoder
    // is used.
    if (gst_init_check(nullptr, nullptr, nullptr)) {
        GstElementFactory* omx = gst_element_factory_find("omxh264enc");
        if (omx) {
            // The found factory is a reference the caller must drop; only whether it exists
            // matters here.
            gst_object_unref(omx);
            return "omxh264enc";
        }
    }
    return "x264enc tune=zerolatency speed-preset=ultrafast";
}

std::string streamPipeline(const std::string& encoder, const std::string& hostPart, const std::string& portPart)
{
    return "appsrc ! videoconvert ! " + encoder +
           " ! video/x-h264, stream-format=byte-stream ! rtph264pay ! udpsink " + hostPart + portPart;
}

std::string streamHostPart(const std::string& networkPrefix, int lastSegment)
{
    return "host=" + networkPrefix + std::to_string(lastSegment) + " ";
}

std::string streamPortPart(int posNumber) { return "port=" + std::to_string(9200 + posNumber); }

bool isNetworkPrefix(const std::string& prefix)
{
    size_t at = 0;
    for (int part = 0; part < 3; ++part) {
        size_t digits = 0;
        int value = 0;
        // At most three digits are taken per part, so "1234." stops after 123 and then fails
        // because '4' is not a dot.
        while (at < prefix.size() && std::isdigit(static_cast<unsigned char>(prefix[at])) && digits < 3) {
            value = value * 10 + (prefix[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || value > 255 || at >= prefix.size() || prefix[at] != '.') return false;
        ++at;
    }
    return at == prefix.size();
}

cv::Size streamFrameSize(int transmode, cv::Size rawSize, cv::Size rectSize)
{
    switch (transmode) {
    case 0: return cv::Size(rawSize.width >> 1, rawSize.height);
    case 1: return rawSize;
    case 2: return rectSize;
    case 3:
    case 4: return cv::Size(2 * rectSize.width, rectSize.height);
    default: return cv::Size();
    }
}
