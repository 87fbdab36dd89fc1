// The calibration of the two fisheye cameras: the YAML calibration file and the vectors of
// matrices that programs hand over or take out. Calibration arrives from files and from the
// camera's flash, so every matrix is checked before it replaces the one in use: any numeric
// matrix with the right number of finite elements is taken, as doubles in the shape the
// rectification uses.
#include "stereo_camera.h"

#include <iostream>

#include "calibration_values.h"
#include "file_save.h"
#include "yaml_values.h"

namespace {

void complain(const std::string& file, const YamlRefusal& refusal)
{
    std::cerr << yamlRefusalLine("Calibration", file, refusal) << std::endl;
}

void refuse() { std::cerr << "Read A NULL File, Camera CalibParams not loaded!" << std::endl; }

}  // namespace

// The members the file's matrix keys fill, in the order of kCalibMatrixKeys.
struct StereoCamera::CalibKey {
    cv::Mat StereoCamera::*member;
};

const StereoCamera::CalibKey* StereoCamera::calibKeys(size_t& count)
{
    static const CalibKey keys[kCalibMatrixCount] = {
        {&StereoCamera::m_leftXi},        {&StereoCamera::m_leftIntrinsic},  {&StereoCamera::m_leftDistortion},
        {&StereoCamera::m_leftRotation},  {&StereoCamera::m_rightXi},        {&StereoCamera::m_rightIntrinsic},
        {&StereoCamera::m_rightDistortion}, {&StereoCamera::m_rightRotation}, {&StereoCamera::m_translation},
    };
    count = kCalibMatrixCount;
    return keys;
}

bool StereoCamera::loadCalibParams(std::string file)
{
    size_t keyCount = 0;
    const CalibKey* keys = calibKeys(keyCount);
    try {
        // A missing file reads as one without values, silently.
        CalibValues values;
        YamlRefusal refusal;
        if (readCalibValues(file, values, refusal) == YamlRead::Refused) {
            complain(file, refusal);
            refuse();
            return false;
        }

        if (!values.complete()) {
            // The calibration becomes what the file holds, so a camera told to load an
            // incomplete (or missing) file builds no tables from an older one: an absent value
            // empties its member, and so does one that cannot be used (yamlMatrix leaves the
            // output empty then). The two numbers stay.
            std::lock_guard<std::mutex> lock(m_calibMutex);
            for (size_t k = 0; k < keyCount; ++k) {
                const CalibShape& shape = *kCalibMatrixKeys[k].shape;
                cv::Mat usable;
                yamlMatrix(values.matrices[k], shape.rows, shape.cols, usable);
                this->*keys[k].member = usable;
            }
            return false;
        }
        // A complete file is checked whole before anything is replaced: a value that cannot
        // be used keeps the calibration the camera already works with.
        UsableCalib usable;
        if (!usableCalib(values, usable, refusal)) {
            complain(file, refusal);
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(m_calibMutex);
            for (size_t k = 0; k < keyCount; ++k) this->*keys[k].member = usable.matrices[k];
        }
        m_serialNumber = usable.serialNumber;
        m_posNumber = usable.posNumber;
        return true;
    } catch (...) {
        // Only an allocation can fail here.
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
        for (size_t k = 0; k < keyCount; ++k) fs << kCalibMatrixKeys[k].key << this->*keys[k].member;
        fs << "Reserved" << cv::Mat::eye(3, 3, CV_64F);
        return saveTextFileReported(file, fs.releaseAndGetString(), "calibration file");
    } catch (...) {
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
    const CalibShape* shapes[] = {&kCalibIntrinsic, &kCalibDistortion, &kCalibXi, &kCalibRotation, &kCalibTranslation};
    cv::Mat taken[5];
    for (int index = 0; index < 5; ++index) {
        if (!yamlMatrix(params[index], shapes[index]->rows, shapes[index]->cols, taken[index])) {
            m_log->runTimeError("Invalid params format: entry %d (%s) must be %s!\n", index, shapes[index]->name,
                                calibExpectation(*shapes[index]).c_str());
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(m_calibMutex);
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
