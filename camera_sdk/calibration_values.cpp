#include "calibration_values.h"

#include <sstream>

#include "yaml_values.h"

const CalibShape kCalibXi = {"xi", 1, 1};
const CalibShape kCalibIntrinsic = {"K", 3, 3};
const CalibShape kCalibDistortion = {"D", 1, 4};
const CalibShape kCalibRotation = {"R", 3, 3};
const CalibShape kCalibTranslation = {"T", 3, 1};

const CalibMatrixKey kCalibMatrixKeys[kCalibMatrixCount] = {
    {"LeftXi", &kCalibXi},
    {"LeftIntrinsicMatrix", &kCalibIntrinsic},
    {"LeftDistortionCoefficients", &kCalibDistortion},
    {"LeftRotation", &kCalibRotation},
    {"RightXi", &kCalibXi},
    {"RightIntrinsicMatrix", &kCalibIntrinsic},
    {"RightDistortionCoefficients", &kCalibDistortion},
    {"RightRotation", &kCalibRotation},
    {"Translation", &kCalibTranslation},
};

std::string calibExpectation(const CalibShape& shape)
{
    std::ostringstream text;
    text << "a " << shape.rows << "x" << shape.cols << " matrix of finite numbers";
    return text.str();
}

bool CalibValues::complete() const
{
    bool all = !serialNumber.empty() && !posNumber.empty();
    for (const cv::Mat& matrix : matrices) all = all && !matrix.empty();
    return all;
}

bool CalibValues::has(const std::string& key) const
{
    if (key == "SerialNumber") return !serialNumber.empty();
    if (key == "PositonNumber") return !posNumber.empty();
    for (size_t k = 0; k < kCalibMatrixCount; ++k)
        if (key == kCalibMatrixKeys[k].key) return !matrices[k].empty();
    return false;
}

CalibValues readCalibValues(const cv::FileStorage& storage)
{
    CalibValues values;
    values.serialNumber = readYamlValue(storage, "SerialNumber");
    values.posNumber = readYamlValue(storage, "PositonNumber");
    for (size_t k = 0; k < kCalibMatrixCount; ++k) values.matrices[k] = readYamlValue(storage, kCalibMatrixKeys[k].key);
    return values;
}

bool usableCalib(const CalibValues& values, UsableCalib& usable, const char*& badKey, std::string& expected)
{
    const std::string number = "a finite number within the range of int";
    if (!yamlInt(values.serialNumber, usable.serialNumber)) {
        badKey = "SerialNumber";
        expected = number;
        return false;
    }
    if (!yamlInt(values.posNumber, usable.posNumber)) {
        badKey = "PositonNumber";
        expected = number;
        return false;
    }
    for (size_t k = 0; k < kCalibMatrixCount; ++k) {
        const CalibShape& shape = *kCalibMatrixKeys[k].shape;
        if (!yamlMatrix(values.matrices[k], shape.rows, shape.cols, usable.matrices[k])) {
            badKey = kCalibMatrixKeys[k].key;
            expected = calibExpectation(shape);
            return false;
        }
    }
    return true;
}
