#ifndef CAMERA_SDK_CALIBRATION_VALUES_H
#define CAMERA_SDK_CALIBRATION_VALUES_H

#include <cstddef>
#include <string>

#include <opencv2/core.hpp>

#include "yaml_reader.h"

// The values of a calibration file and the rules that decide whether a camera can use them.
// The camera's loader and the flash tools (which decide whether a flash block or a file
// holds a calibration) go by the same rules.

// The shape a calibration matrix is used in.
struct CalibShape {
    const char* name;
    int rows;
    int cols;
};

extern const CalibShape kCalibXi, kCalibIntrinsic, kCalibDistortion, kCalibRotation, kCalibTranslation;

// "a RxC matrix of finite numbers"
std::string calibExpectation(const CalibShape& shape);

// The nine matrix keys of the file, in the order the file stores them.
struct CalibMatrixKey {
    const char* key;
    const CalibShape* shape;
};
constexpr size_t kCalibMatrixCount = 9;
extern const CalibMatrixKey kCalibMatrixKeys[kCalibMatrixCount];

// The eleven values as read (each empty when its key is absent), with where each stands.
struct CalibValues {
    cv::Mat serialNumber, posNumber;
    cv::Mat matrices[kCalibMatrixCount];
    YamlPlace serialPlace, posPlace;
    YamlPlace matrixPlaces[kCalibMatrixCount];
    bool complete() const;
    // Whether the file has a value for one of the eleven keys.
    bool has(const std::string& key) const;
};

// Reads the values of a calibration file, or of the text of a calibration block. Refused for
// a text that is not YAML or a value that is no matrix (`refusal` says why); Missing when
// there is no file.
YamlRead readCalibValues(const std::string& path, CalibValues& values, YamlRefusal& refusal);
YamlRead readCalibText(const std::string& text, CalibValues& values, YamlRefusal& refusal);

// A complete set as the camera uses it: the two numbers truncated to int, every matrix in
// its shape, as doubles.
struct UsableCalib {
    int serialNumber = 0, posNumber = 0;
    cv::Mat matrices[kCalibMatrixCount];
};

// Checks and converts a complete set. False for the first value that cannot be used: the
// refusal names its key, its place and what it must be.
bool usableCalib(const CalibValues& values, UsableCalib& usable, YamlRefusal& refusal);

#endif
