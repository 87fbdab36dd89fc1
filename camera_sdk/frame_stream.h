#ifndef CAMERA_SDK_FRAME_STREAM_H
#define CAMERA_SDK_FRAME_STREAM_H

#include <string>

#include <opencv2/core.hpp>

// The H.264 stream over RTP/UDP: the encoder element, the pipeline text, the destination
// and the frame size of each stream shape.

// "omxh264enc" where GStreamer has it (the robot's Arm boards), otherwise the software
// encoder "x264enc tune=zerolatency speed-preset=ultrafast".
std::string h264EncoderElement();

// "appsrc ! videoconvert ! <encoder> ! video/x-h264, stream-format=byte-stream ! rtph264pay ! udpsink "
// followed by the host part and the port part.
std::string streamPipeline(const std::string& encoder, const std::string& hostPart, const std::string& portPart);

// "host=" + prefix + last segment + " " and "port=" + (9200 + position number).
std::string streamHostPart(const std::string& networkPrefix, int lastSegment);
std::string streamPortPart(int posNumber);

// True for three decimal numbers 0 to 255, each followed by a dot ("127.0.0.").
bool isNetworkPrefix(const std::string& prefix);

// Frame size written for a stream shape (0 to 4) with raw size W x H and rectified size
// w x h: W/2 x H, W x H, w x h, 2w x h, 2w x h. An empty size for other shapes.
cv::Size streamFrameSize(int transmode, cv::Size rawSize, cv::Size rectSize);

#endif
