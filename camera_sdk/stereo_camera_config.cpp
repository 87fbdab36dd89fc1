// The YAML configuration file. Every value is stored as a matrix of doubles
// (scalars 1x1, sizes 1x2 width then height); integers are taken by truncation.
#include "stereo_camera.h"

#include <unistd.h>

#include <iostream>

namespace {

cv::Mat readMatrix(const cv::FileStorage& fs, const char* key)
{
    cv::Mat value;
    fs[key] >> value;
    if (!value.empty() && value.type() != CV_64FC1) value.convertTo(value, CV_64F);
    return value;
}

// A value with too few elements throws like any other malformed node, so the
// file is refused instead of read out of bounds.
double scalarOf(const cv::Mat& value)
{
    CV_Assert(value.total() >= 1 && value.channels() == 1);
    return value.at<double>(0, 0);
}

int intOf(const cv::Mat& value) { return static_cast<int>(scalarOf(value)); }

cv::Size sizeOf(const cv::Mat& value)
{
    CV_Assert(value.rows >= 1 && value.cols >= 2 && value.channels() == 1);
    return cv::Size(static_cast<int>(value.at<double>(0, 0)), static_cast<int>(value.at<double>(0, 1)));
}

cv::Mat scalarMatrix(double value) { return (cv::Mat_<double>(1, 1) << value); }

cv::Mat sizeMatrix(cv::Size size)
{
    return (cv::Mat_<double>(1, 2) << size.width, size.height);
}

}  // namespace

bool StereoCamera::loadConfig(std::string file) { return readConfig(file); }

bool StereoCamera::readConfig(const std::string& file)
{
    try {
        cv::FileStorage fs(file, cv::FileStorage::READ, std::string());
        const cv::Mat logLevel = readMatrix(fs, "LogLevel");
        const cv::Mat deviceNode = readMatrix(fs, "DeviceNode");
        const cv::Mat frameSize = readMatrix(fs, "FrameSize");
        const cv::Mat rectifySize = readMatrix(fs, "RectifyFrameSize");
        const cv::Mat frameRate = readMatrix(fs, "FrameRate");
        const cv::Mat threshold = readMatrix(fs, "Threshold");
        const cv::Mat algorithm = readMatrix(fs, "Algorithm");
        const cv::Mat ipLastSegment = readMatrix(fs, "IpLastSegment");
        const cv::Mat hFov = readMatrix(fs, "hFov");
        const cv::Mat transrate = readMatrix(fs, "Transrate");
        const cv::Mat transmode = readMatrix(fs, "Transmode");
        const cv::Mat depthmode = readMatrix(fs, "Depthmode");

        m_logLevel = logLevel.empty() ? 1 : intOf(logLevel);
        if (!threshold.empty()) m_threshold = intOf(threshold);
        if (!algorithm.empty()) m_algorithm = intOf(algorithm);

        if (deviceNode.empty()) {
            std::cerr << "Invalid deviceNode!" << std::endl;
            fs.release();
            return false;
        }

        m_deviceNode = intOf(deviceNode);
        const cv::Size rawSize = frameSize.empty() ? cv::Size(1856, 800) : sizeOf(frameSize);
        storeRawFrameSize(rawSize);
        m_rectFrameSize = rectifySize.empty() ? cv::Size(rawSize.width >> 2, rawSize.height >> 1)
                                              : sizeOf(rectifySize);
        m_frameRate = frameRate.empty() ? 30.0f : static_cast<float>(intOf(frameRate));
        if (!ipLastSegment.empty()) m_ipLastSegment = intOf(ipLastSegment);

        if (!transrate.empty()) {
            m_transrate = scalarOf(transrate);
            if (m_transrate > m_frameRate) {
                std::cerr << "m_transrate must be set to lower than m_frameRate (default m_frameRate) "
                          << std::endl;
                m_transrate = m_frameRate;
            }
        }
        if (!transmode.empty()) {
            m_transmode = intOf(transmode);
            if (m_transmode < -1 || m_transmode > 4) {
                std::cerr << "m_transmode must be set to -1~4 (default -1) " << std::endl;
                m_transmode = -1;
            }
        }
        m_hFov = hFov.empty() ? m_defaultHFov : scalarOf(hFov);
        if (m_hFov > 140 || m_hFov < 60) {
            std::cerr << "fov=" << m_hFov << " must be set to 60 ~ 140（Angle） (default 90)" << std::endl;
            m_hFov = m_defaultHFov;
        }
        if (!depthmode.empty()) {
            m_depthmode = intOf(depthmode);
            if (m_depthmode != 1 && m_depthmode != 2) {
                std::cerr << "m_depthmode must be set to 1 or 2 (default 1) " << std::endl;
                m_depthmode = 1;
            }
        }
        fs.release();
        return true;
    } catch (const std::exception&) {  // cv::Exception, and std::bad_alloc from a parse that ran out of memory
        std::cerr << "Read A NULL File," << file << " not loaded!" << std::endl;
        return false;
    }
}

bool StereoCamera::saveConfig(std::string file)
{
    try {
        cv::FileStorage fs(file, cv::FileStorage::WRITE, std::string());
        if (!fs.isOpened()) {
            std::cerr << "Cannot write configuration file " << file << std::endl;
            return false;
        }
        fs << "LogLevel" << scalarMatrix(m_logLevel);
        fs << "DeviceNode" << scalarMatrix(m_deviceNode);
        fs << "FrameSize" << sizeMatrix(m_rawFrameSize.load());
        fs << "RectifyFrameSize" << sizeMatrix(m_rectFrameSize);
        fs << "FrameRate" << scalarMatrix(m_frameRate);
        fs << "Threshold" << scalarMatrix(m_threshold);
        fs << "Algorithm" << scalarMatrix(m_algorithm);
        fs << "IpLastSegment" << scalarMatrix(m_ipLastSegment);
        fs << "Reserved" << cv::Mat::eye(3, 3, CV_64F);
        // Flush to the medium before and after closing: robots are often powered off hard.
        ::sync();
        fs.release();
        ::sync();
        return true;
    } catch (const cv::Exception& e) {
        std::cerr << "Cannot write configuration file " << file << ": " << e.what() << std::endl;
        return false;
    }
}
