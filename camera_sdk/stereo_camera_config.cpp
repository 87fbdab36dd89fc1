// The YAML configuration file.
#include "stereo_camera.h"

#include <iostream>

#include "file_save.h"
#include "yaml_values.h"

namespace {

// A value that cannot be taken as a number of its kind counts as out of range.
void badNumber(const char* key, const char* fallback)
{
    // Only reports the problem; the caller decides what the member then holds and passes that
    // choice as the text shown in brackets.
    std::cerr << key << " must be a finite number within the range of int (default " << fallback << ") "
              << std::endl;
}

// Applies an integer key when present; a value out of range keeps the member as it was.
void applyInt(const cv::Mat& value, const char* key, int& member)
{
    // An absent key reads as an empty value, so the member keeps whatever an earlier read or the
    // constructor gave it, and nothing is printed.
    if (value.empty()) return;
    if (!yamlInt(value, member)) badNumber(key, "unchanged");
}

// A size key, or the fallback when absent or out of range.
cv::Size sizeOr(const cv::Mat& value, const char* key, cv::Size fallback, const char* fallbackText)
{
    // The fallback is the starting value, so an absent key returns it without a message.
    cv::Size size = fallback;
    if (!value.empty() && !yamlSize(value, size)) {
        std::cerr << key << " must be two finite numbers within the range of int (default " << fallbackText << ") "
                  << std::endl;
        // Reassigned so that nothing yamlSize left in size on failure reaches the caller.
        size = fallback;
    }
    return size;
}

// The line that says why, then the line that says the file is not loaded.
void refuse(const std::string& file, const YamlRefusal& refusal)
{
    // Used both when the reader refuses the file and when a size holds too few numbers, so both
    // cases end with the same two lines.
    std::cerr << yamlRefusalLine("Configuration", file, refusal) << std::endl;
    std::cerr << "Read A NULL File," << file << " not loaded!" << std::endl;
}

// The keys the file may hold, in the order their values are kept.
enum ConfigKey {
    // Each enumerator indexes numbers.values and numbers.places, so its position must match the
    // position of its name in configKeys().
    kLogLevel,
    kDeviceNode,
    kFrameSize,
    kRectifyFrameSize,
    kFrameRate,
    kThreshold,
    kAlgorithm,
    kIpLastSegment,
    kHFov,
    kTransrate,
    kTransmode,
    kDepthmode,
};

const std::vector<std::string>& configKeys()
{
    // Built once and shared by every read; adding a key means adding it here and in ConfigKey at
    // the same position.
    static const std::vector<std::string> keys = {"LogLevel",  "DeviceNode", "FrameSize", "RectifyFrameSize",
                                                  "FrameRate", "Threshold",  "Algorithm", "IpLastSegment",
                                                  "hFov",      "Transrate",  "Transmode", "Depthmode"};
    return keys;
}

}  // namespace

bool StereoCamera::loadConfig(std::string file) { return readConfig(file); }

bool StereoCamera::readConfig(const std::string& file)
{
    try {
        YamlNumbers numbers;
        YamlRefusal refusal;
        // Values come back one per key in configKeys() order. Refused ends the read before any
        // member is touched.
        const YamlRead read = readYamlNumbers(file, configKeys(), numbers, refusal);
        if (read == YamlRead::Refused) {
            refuse(file, refusal);
            return false;
        }
        // A missing file holds no key; the line says which file and why before the
        // device node is found missing.
        if (read == YamlRead::Missing) std::cerr << yamlRefusalLine("Configuration", file, refusal) << std::endl;
        // Bound by reference into the reader's result; each is empty when its key is absent.
        const std::vector<cv::Mat>& value = numbers.values;
        const cv::Mat& logLevel = value[kLogLevel];
        const cv::Mat& deviceNode = value[kDeviceNode];
        const cv::Mat& frameSize = value[kFrameSize];
        const cv::Mat& rectifySize = value[kRectifyFrameSize];
        const cv::Mat& frameRate = value[kFrameRate];
        const cv::Mat& threshold = value[kThreshold];
        const cv::Mat& algorithm = value[kAlgorithm];
        const cv::Mat& ipLastSegment = value[kIpLastSegment];
        const cv::Mat& hFov = value[kHFov];
        const cv::Mat& transrate = value[kTransrate];
        const cv::Mat& transmode = value[kTransmode];
        const cv::Mat& depthmode = value[kDepthmode];
        // A size of fewer than two numbers gives no size: the file is refused before
        // anything of it is applied.
        for (const ConfigKey size : {kFrameSize, kRectifyFrameSize}) {
            const cv::Mat& numbersOfSize = value[size];
            // A size with two or more numbers passes here and is checked in sizeOr; only a
            // non-empty size with one number refuses the whole file.
            if (!numbersOfSize.empty() && numbersOfSize.total() < 2) {
                refuse(file, {configKeys()[size], numbers.places[size],
                              "holds one number where a size holds two (width and height)"});
                return false;
            }
        }

        // Unlike Threshold and Algorithm, LogLevel goes back to 1 on every read, so a file without
        // it resets an earlier level.
        m_logLevel = 1;
        if (!logLevel.empty() && !yamlInt(logLevel, m_logLevel)) {
            badNumber("LogLevel", "1");
            m_logLevel = 1;
        }
        applyInt(threshold, "Threshold", m_threshold);
        applyInt(algorithm, "Algorithm", m_algorithm);

        // DeviceNode is the one required key. Absent or unreadable, the read fails, yet LogLevel,
        // Threshold and Algorithm are already applied by then.
        int node = 0;
        const bool nodeValid = !deviceNode.empty() && yamlInt(deviceNode, node);
        if (!deviceNode.empty() && !nodeValid) badNumber("DeviceNode", "none");
        if (!nodeValid) {
            std::cerr << "Invalid deviceNode!" << std::endl;
            return false;
        }

        m_deviceNode = node;
        // Without FrameSize the raw size is 1856 x 800, and the rectified default follows from
        // whatever raw size was chosen: 1856 >> 2 = 464 and 800 >> 1 = 400, giving 464 x 400.
        const cv::Size rawSize = sizeOr(frameSize, "FrameSize", cv::Size(1856, 800), "1856 x 800");
        storeRawFrameSize(rawSize);
        m_rectFrameSize = sizeOr(rectifySize, "RectifyFrameSize", cv::Size(rawSize.width >> 2, rawSize.height >> 1),
                                 "a quarter of the raw width x half the raw height");
        // FrameRate is read as an int and kept as a float, so a file value of 30 becomes 30.0f.
        int rate = 30;
        if (!frameRate.empty() && !yamlInt(frameRate, rate)) {
            badNumber("FrameRate", "30");
            rate = 30;
        }
        m_frameRate = static_cast<float>(rate);
        applyInt(ipLastSegment, "IpLastSegment", m_ipLastSegment);

        if (!transrate.empty()) {
            // Compared with the frame rate just set above, so FrameRate 25 with Transrate 30
            // leaves 25. An absent Transrate keeps its earlier value.
            if (!yamlDouble(transrate, m_transrate) || m_transrate > m_frameRate) {
                std::cerr << "m_transrate must be set to lower than m_frameRate (default m_frameRate) "
                          << std::endl;
                m_transrate = m_frameRate;
            }
        }
        if (!transmode.empty()) {
            // Transmode is applied only when present; an unreadable value or one outside -1 to 4
            // becomes -1.
            if (!yamlInt(transmode, m_transmode) || m_transmode < -1 || m_transmode > 4) {
                std::cerr << "m_transmode must be set to -1~4 (default -1) " << std::endl;
                m_transmode = -1;
            }
        }
        // hFov starts from m_defaultHFov on every read, so an absent or out-of-range value (below
        // 60 or above 140) leaves that default.
        m_hFov = m_defaultHFov;
        if (!hFov.empty()) {
            double fov = 0;
            if (!yamlDouble(hFov, fov) || fov > 140 || fov < 60) {
                std::cerr << "fov=" << hFov.at<double>(0, 0) << " must be set to 60 ~ 140（Angle） (default 90)"
                          << std::endl;
            } else {
                m_hFov = fov;
            }
        }
        if (!depthmode.empty()) {
            // The point-cloud code samples the long-lat form for 1 and the perspective form for 2,
            // so any other value is replaced by 1.
            if (!yamlInt(depthmode, m_depthmode) || (m_depthmode != 1 && m_depthmode != 2)) {
                std::cerr << "m_depthmode must be set to 1 or 2 (default 1) " << std::endl;
                m_depthmode = 1;
            }
        }
        return true;
    } catch (...) {
        // Only an allocation can fail here.
        std::cerr << "Read A NULL File," << file << " not loaded!" << std::endl;
        return false;
    }
}

bool StereoCamera::saveConfig(std::string file)
{
    try {
        // The YAML text is built in memory and handed over in one piece to the file writer.
        cv::FileStorage fs(".yaml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_YAML);
        // Transrate, Transmode, hFov and Depthmode are not written, so loading this file back sets
        // hFov to m_defaultHFov and leaves the other three as they were.
        fs << "LogLevel" << yamlScalar(m_logLevel);
        fs << "DeviceNode" << yamlScalar(m_deviceNode);
        fs << "FrameSize" << yamlSizeValue(m_rawFrameSize.load());
        fs << "RectifyFrameSize" << yamlSizeValue(m_rectFrameSize);
        fs << "FrameRate" << yamlScalar(m_frameRate);
        fs << "Threshold" << yamlScalar(m_threshold);
        fs << "Algorithm" << yamlScalar(m_algorithm);
        fs << "IpLastSegment" << yamlScalar(m_ipLastSegment);
        // Reserved is not among the keys readConfig asks for.
        fs << "Reserved" << cv::Mat::eye(3, 3, CV_64F);
        return saveTextFileReported(file, fs.releaseAndGetString(), "configuration file");
    } catch (...) {
        std::cerr << "Cannot write configuration file " << file << std::endl;
        return false;
    }
}
