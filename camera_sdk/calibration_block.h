#ifndef CAMERA_SDK_CALIBRATION_BLOCK_H
#define CAMERA_SDK_CALIBRATION_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The calibration block in the camera's flash: customer piece 0, the text of a calibration
// file followed by zero bytes up to its full size. No header, length or checksum.
constexpr int kCalibrationPiece = 0;
constexpr size_t kCalibrationBlockSize = 4096;

// Whether bytes (a calibration file, or a block: its text followed by zero bytes) hold a
// calibration the camera loads: text its reader takes, with every value present and usable
// by the loader's rules. When they hold none, why names the problem as the loader finds it:
// the text's (with its line and column), or the value that is missing or cannot be used.
bool holdsCalibration(const std::vector<uint8_t>& bytes, std::string& why);

// Whether a block read from the flash is erased (every byte 0xFF) or empty (every byte 0):
// anything else may be the camera's calibration, even one its loader would not take.
bool blankBlock(const std::vector<uint8_t>& block);

#endif
