// Opening the camera's stream and writing frames to it.
#include "stereo_camera.h"

#include <iostream>

#include "frame_stream.h"

bool StereoCamera::setStreamNetworkPrefix(const std::string& prefix)
{
    // A rejected prefix leaves the previous m_ipPrefix in place.
    if (!isNetworkPrefix(prefix)) {
        m_log->runTimeError("Invalid network prefix %s!\n", prefix.c_str());
        return false;
    }
    m_ipPrefix = prefix;
    return true;
}

void StereoCamera::openStream()
{
    // The host comes from the prefix plus IpLastSegment, and the port from getPosNumber().
    const std::string hostPart = streamHostPart(m_ipPrefix, m_ipLastSegment);
    const std::string portPart = streamPortPart(getPosNumber());
    const std::string pipeline = streamPipeline(h264EncoderElement(), hostPart, portPart);
    std::cout << "hostIp+portString:" << hostPart << portPart << std::endl;
    std::cout << pipeline << std::endl;

    // The writer refuses a rate of 0, which is what a configuration without Transrate gives.
    const double rate = m_transrate > 0 ? m_transrate : static_cast<double>(m_frameRate.load());
    // The frame size depends on Transmode and on both the raw and the rectified sizes.
    const cv::Size size = streamFrameSize(m_transmode, m_rawFrameSize.load(), m_rectFrameSize);
    // Holding the stream lock across open means writeStream cannot write to a writer that is still
    // being opened.
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_videoWriter.open(pipeline, cv::CAP_GSTREAMER, 0, rate, size, true);
}

void StereoCamera::writeStream(const cv::Mat& frame)
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    // A frame written before open, or after an open that failed, is dropped without a message.
    if (m_videoWriter.isOpened()) m_videoWriter.write(frame);
}
