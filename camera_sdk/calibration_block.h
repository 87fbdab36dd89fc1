#ifndef CAMERA_SDK_CALIBRATION_BLOCK_H
#define CAMERA_SDK_CALIBRATION_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The calibration block in the camera's flash: customer piece 0, the text of a calibration
// file followed by zero bytes up to its full size. No header, length or checksum.
constexpr int kCalibrationPiece = 0;
constexpr size_t kCalibrationBlockSize = 4096;

// Whether bytes (a calibration file, or a block up to its first zero byte) hold every value of
// a calibration file as a matrix of numbers.
bool holdsCalibration(const std::vector<uint8_t>& bytes);

#endif
