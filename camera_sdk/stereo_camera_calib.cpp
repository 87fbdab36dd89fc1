// The calibration of the two fisheye cameras: the YAML calibration file and the vectors of
// matrices that programs hand over or take out. Calibration arrives from files and from the
// camera's flash, so every matrix is checked before it replaces the one in use: any numeric
// matrix with the right number of finite elements is taken, as doubles in the shape the
// rectification uses.
#include "stereo_camera.h"

#include <iostream>
#include <sstream>

#include "yaml_file.h"
#include "yaml_values.h"

namespace {

// The shape a calibration value is used in.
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

std::string expectation(const CalibShape& shape)
{
    std::ostringstream text;
    text << "a " << shape.rows << "x" << shape.cols << " matrix of finite numbers";
    return text.str();
}

void complain(const std::string& file, const char* key, const std::string& expected)
{
    std::cerr << "Calibration value " << key << " in " << file << " must be " << expected << "!" << std::endl;
}

void refuse() { std::cerr << "Read A NULL File, Camera CalibParams not loaded!" << std::endl; }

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
        cv::FileStorage fs;
        std::string why;
        if (openYamlFile(file, fs, why) == YamlFileRead::Refused) {
            std::cerr << "Calibration file " << file << " " << why << "!" << std::endl;
            refuse();
            return false;
        }
        const cv::Mat serialNumber = readYamlValue(fs, "SerialNumber");
        const cv::Mat posNumber = readYamlValue(fs, "PositonNumber");
        std::vector<cv::Mat> values;
        bool complete = !serialNumber.empty() && !posNumber.empty();
        for (size_t k = 0; k < keyCount; ++k) {
            values.push_back(readYamlValue(fs, keys[k].key));
            complete = complete && !values.back().empty();
        }
        fs.release();

        if (!complete) {
            // The calibration becomes what the file holds, so a camera told to load an
            // incomplete (or missing) file builds no tables from an older one: an absent value
            // empties its member, and so does one that cannot be used. The two numbers stay.
            for (size_t k = 0; k < keyCount; ++k) {
                cv::Mat usable;
                if (values[k].empty() ||
                    !yamlMatrix(values[k], keys[k].shape->rows, keys[k].shape->cols, usable)) {
                    usable.release();
                }
                this->*keys[k].member = usable;
            }
            return false;
        }
        // A complete file is checked whole before anything is replaced: a value that cannot
        // be used keeps the calibration the camera already works with.
        int serial = 0, position = 0;
        if (!yamlInt(serialNumber, serial)) {
            complain(file, "SerialNumber", "a finite number within the range of int");
            return false;
        }
        if (!yamlInt(posNumber, position)) {
            complain(file, "PositonNumber", "a finite number within the range of int");
            return false;
        }
        for (size_t k = 0; k < keyCount; ++k) {
            if (!yamlMatrix(values[k], keys[k].shape->rows, keys[k].shape->cols, values[k])) {
                complain(file, keys[k].key, expectation(*keys[k].shape));
                return false;
            }
        }

        for (size_t k = 0; k < keyCount; ++k) this->*keys[k].member = values[k];
        m_serialNumber = serial;
        m_posNumber = position;
        return true;
    } catch (...) {
        // OpenCV's reader throws more than cv::Exception on malformed input.
        refuse();
        return false;
    }
}

bool StereoCamera::saveCalibParams(std::string file)
{
    size_t keyCount = 0;
    const CalibKey* keys = calibKeys(keyCount);
    try {
        cv::FileStorage fs(".yaml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_YAML);
        fs << "SerialNumber" << yamlScalar(m_serialNumber);
        fs << "PositonNumber" << yamlScalar(m_posNumber);
        fs << "RectifyFrameSize" << yamlSizeValue(m_rectFrameSize);
        for (size_t k = 0; k < keyCount; ++k) fs << keys[k].key << this->*keys[k].member;
        fs << "Reserved" << cv::Mat::eye(3, 3, CV_64F);
        if (writeYamlFile(file, fs.releaseAndGetString())) return true;
    } catch (...) {
    }
    std::cerr << "Cannot write calibration file " << file << std::endl;
    return false;
}

bool StereoCamera::setCalibParams(std::vector<cv::Mat> params, bool right)
{
    if (params.size() <= 4) {
        m_log->runTimeError("Invalid params format!\n");
        return false;
    }
    const CalibShape* shapes[] = {&kIntrinsic, &kDistortion, &kXi, &kRotation, &kTranslation};
    cv::Mat taken[5];
    for (int index = 0; index < 5; ++index) {
        if (!yamlMatrix(params[index], shapes[index]->rows, shapes[index]->cols, taken[index])) {
            m_log->runTimeError("Invalid params format: entry %d (%s) must be %s!\n", index, shapes[index]->name,
                                expectation(*shapes[index]).c_str());
            return false;
        }
    }
    (right ? m_rightIntrinsic : m_leftIntrinsic) = taken[0];
    (right ? m_rightDistortion : m_leftDistortion) = taken[1];
    (right ? m_rightXi : m_leftXi) = taken[2];
    (right ? m_rightRotation : m_leftRotation) = taken[3];
    m_translation = taken[4];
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
