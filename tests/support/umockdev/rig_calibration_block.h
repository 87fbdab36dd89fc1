#ifndef KIT_TESTS_UMOCKDEV_RIG_CALIBRATION_BLOCK_H
#define KIT_TESTS_UMOCKDEV_RIG_CALIBRATION_BLOCK_H

#include <cstdint>
#include <vector>

// The synthetic rig's calibration as the camera class writes a calibration file, followed by
// zero bytes up to the 4096 bytes of the camera's calibration block.
std::vector<uint8_t> rigCalibrationBlock();

// Where an SPCA2650 keeps customer piece 0 (the calibration block) in its serial flash.
constexpr uint32_t kSpca2650CalibrationAddress = 46 * 4096;

#endif
