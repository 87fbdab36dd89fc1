// The calibration of the two fisheye cameras: the YAML calibration file and the vectors of
// matrices that programs hand over or take out. Calibration arrives from files and from the
// camera's flash, so every matrix is checked before it replaces the one in use.
#include "stereo_camera.h"

#include <unistd.h>

#include <climits>
#include <iostream>
#include <sstream>

namespace {

// The shape a calibration value must have; every value is a matrix of finite doubles.
struct CalibShape {
    const char* name;
    int rows;
    int cols;
};

const CalibShape kXi = {"xi", 1, 1};
const CalibShape kIntrinsic = {"K", 3, 3};
const CalibShape kDistortion = {"D", 1, 4};
const CalibShape kRotation = {"R", 3, 3};
const CalibShape kTranslation = {"T", 3, 1};
const CalibShape kNumber = {"number", 1, 1};

bool fits(const cv::Mat& value, const CalibShape& shape)
{
    return value.type() == CV_64FC1 && value.dims == 2 && value.rows == shape.rows && value.cols == shape.cols &&
           cv::checkRange(value);
}

// Serial and position numbers are stored as doubles and taken by truncation, which is only
// defined for values that fit into an int.
bool fitsNumber(const cv::Mat& value)
{
    if (!fits(value, kNumber)) return false;
    const double number = value.at<double>(0, 0);
    return number > static_cast<double>(INT_MIN) - 1 && number < static_cast<double>(INT_MAX) + 1;
}

std::string expectation(const CalibShape& shape)
{
    std::ostringstream text;
    text << "a " << shape.rows << "x" << shape.cols << " matrix of finite doubles";
    return text.str();
}

cv::Mat readValue(const cv::FileStorage& fs, const char* key)
{
    cv::Mat value;
    fs[key] >> value;
    return value;
}

void complain(const std::string& file, const char* key, const std::string& expected)
{
    std::cerr << "Calibration value " << key << " in " << file << " must be " << expected << "!" << std::endl;
}

}  // namespace

// The file's matrix keys with the member each fills, in the order the file stores them.
struct StereoCamera::CalibKey {
    const char* key;
    const CalibShape* shape;
    cv::Mat StereoCamera::*member;
};

const StereoCamera::CalibKey* StereoCamera::calibKeys(size_t& count)
{
    static const CalibKey keys[] = {
        {"LeftXi", &kXi, &StereoCamera::m_leftXi},
        {"LeftIntrinsicMatrix", &kIntrinsic, &StereoCamera::m_leftIntrinsic},
        {"LeftDistortionCoefficients", &kDistortion, &StereoCamera::m_leftDistortion},
        {"LeftRotation", &kRotation, &StereoCamera::m_leftRotation},
        {"RightXi", &kXi, &StereoCamera::m_rightXi},
        {"RightIntrinsicMatrix", &kIntrinsic, &StereoCamera::m_rightIntrinsic},
        {"RightDistortionCoefficients", &kDistortion, &StereoCamera::m_rightDistortion},
        {"RightRotation", &kRotation, &StereoCamera::m_rightRotation},
        {"Translation", &kTranslation, &StereoCamera::m_translation},
    };
    count = sizeof(keys) / sizeof(keys[0]);
    return keys;
}

bool StereoCamera::loadCalibParams(std::string file)
{
    size_t keyCount = 0;
    const CalibKey* keys = calibKeys(keyCount);
    try {
        cv::FileStorage fs(file, cv::FileStorage::READ, std::string());
        const cv::Mat serialNumber = readValue(fs, "SerialNumber");
        const cv::Mat posNumber = readValue(fs, "PositonNumber");
        std::vector<cv::Mat> values;
        bool complete = !serialNumber.empty() && !posNumber.empty();
        for (size_t k = 0; k < keyCount; ++k) {
            values.push_back(readValue(fs, keys[k].key));
            complete = complete && !values.back().empty();
        }
        fs.release();

        // Everything is read and checked before anything is replaced: a bad file keeps the
        // calibration the camera already works with.
        if (!complete) return false;
        if (!fitsNumber(serialNumber)) {
            complain(file, "SerialNumber", expectation(kNumber) + " within the range of int");
            return false;
        }
        if (!fitsNumber(posNumber)) {
            complain(file, "PositonNumber", expectation(kNumber) + " within the range of int");
            return false;
        }
        for (size_t k = 0; k < keyCount; ++k) {
            if (!fits(values[k], *keys[k].shape)) {
                complain(file, keys[k].key, expectation(*keys[k].shape));
                return false;
            }
        }

        for (size_t k = 0; k < keyCount; ++k) this->*keys[k].member = values[k];
        m_serialNumber = static_cast<int>(serialNumber.at<double>(0, 0));
        m_posNumber = static_cast<int>(posNumber.at<double>(0, 0));
        return true;
    } catch (const std::exception&) {  // cv::Exception, and std::bad_alloc from a parse that ran out of memory
        std::cerr << "Read A NULL File, Camera CalibParams not loaded!" << std::endl;
        return false;
    }
}

bool StereoCamera::saveCalibParams(std::string file)
{
    size_t keyCount = 0;
    const CalibKey* keys = calibKeys(keyCount);
    try {
        cv::FileStorage fs(file, cv::FileStorage::WRITE, std::string());
        if (!fs.isOpened()) {
            std::cerr << "Cannot write calibration file " << file << std::endl;
            return false;
        }
        fs << "SerialNumber" << (cv::Mat_<double>(1, 1) << m_serialNumber);
        fs << "PositonNumber" << (cv::Mat_<double>(1, 1) << m_posNumber);
        fs << "RectifyFrameSize" << (cv::Mat_<double>(1, 2) << m_rectFrameSize.width, m_rectFrameSize.height);
        for (size_t k = 0; k < keyCount; ++k) fs << keys[k].key << this->*keys[k].member;
        fs << "Reserved" << cv::Mat::eye(3, 3, CV_64F);
        // Flush to the medium before and after closing: robots are often powered off hard.
        ::sync();
        fs.release();
        ::sync();
        return true;
    } catch (const cv::Exception&) {
        std::cerr << "Cannot write calibration file " << file << std::endl;
        return false;
    }
}

bool StereoCamera::setCalibParams(std::vector<cv::Mat> params, bool right)
{
    if (params.size() <= 4) {
        m_log->runTimeError("Invalid params format!\n");
        return false;
    }
    const CalibShape* shapes[] = {&kIntrinsic, &kDistortion, &kXi, &kRotation, &kTranslation};
    for (int index = 0; index < 5; ++index) {
        if (!fits(params[index], *shapes[index])) {
            m_log->runTimeError("Invalid params format: entry %d (%s) must be %s!\n", index, shapes[index]->name,
                                expectation(*shapes[index]).c_str());
            return false;
        }
    }
    (right ? m_rightIntrinsic : m_leftIntrinsic) = params[0].clone();
    (right ? m_rightDistortion : m_leftDistortion) = params[1].clone();
    (right ? m_rightXi : m_leftXi) = params[2].clone();
    (right ? m_rightRotation : m_leftRotation) = params[3].clone();
    m_translation = params[4].clone();
    return true;
}

bool StereoCamera::getCalibParams(std::vector<cv::Mat>& params, bool right)
{
    // Plain copies on purpose: callers adjust the calibration in place through them.
    params.push_back(right ? m_rightIntrinsic : m_leftIntrinsic);
    params.push_back(right ? m_rightDistortion : m_leftDistortion);
    params.push_back(right ? m_rightXi : m_leftXi);
    params.push_back(right ? m_rightRotation : m_leftRotation);
    params.push_back(m_translation);
    params.push_back(m_rectCameraMatrix);
    return true;
}
