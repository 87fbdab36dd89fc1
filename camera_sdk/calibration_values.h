#ifndef CAMERA_SDK_CALIBRATION_VALUES_H
#define CAMERA_SDK_CALIBRATION_VALUES_H

#include <cstddef>
#include <string>

#include <opencv2/core.hpp>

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

// The eleven values as read (each empty when its key is absent).
struct CalibValues {
    cv::Mat serialNumber, posNumber;
    cv::Mat matrices[kCalibMatrixCount];
    bool complete() const;
    // Whether the file has a value for one of the eleven keys.
    bool has(const std::string& key) const;
};

// Reads the values of an opened file; throws what OpenCV's reader throws on a node that is
// not a matrix.
CalibValues readCalibValues(const cv::FileStorage& storage);

// A complete set as the camera uses it: the two numbers truncated to int, every matrix in
// its shape, as doubles.
struct UsableCalib {
    int serialNumber = 0, posNumber = 0;
    cv::Mat matrices[kCalibMatrixCount];
};

// Checks and converts a complete set. False for the first value that cannot be used, with
// its key and what it must be.
bool usableCalib(const CalibValues& values, UsableCalib& usable, const char*& badKey, std::string& expected);

#endif
