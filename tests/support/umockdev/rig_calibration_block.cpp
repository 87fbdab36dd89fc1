/*
 * Produces the calibration block by having the camera class save the rig's calibration to a file
 * in a temporary folder, then reading those bytes back. Any failure throws rather than returning a
 * partial block.
 */
#include "rig_calibration_block.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "rig_truth.h"
#include "stereo_camera.h"
#include "stereo_rig.h"
#include "temp_dir.h"

namespace {
// A camera object on no device, used only to write the calibration file.
class CalibrationWriter : public StereoCamera {
public:
    // Built with a default-constructed capture, which opens no device.
    CalibrationWriter() : StereoCamera(0, std::make_unique<cv::VideoCapture>()) {}
};
}  // namespace

std::vector<uint8_t> rigCalibrationBlock()
{
    const StereoRig& rig = StereoRig::instance();
    CalibrationWriter writer;
    TempDir folder;
    const std::string file = folder.file("rig_calibration.yaml");
    // Any step that reports failure stops the build with an exception.
    if (!writer.setRectFrameSize(kRigRectifiedSize) || !writer.setCalibParams(rig.calibration(false), false) ||
        !writer.setCalibParams(rig.calibration(true), true) || !writer.saveCalibParams(file))
        throw std::runtime_error("cannot write the rig's calibration file");
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file as raw bytes.
    std::vector<uint8_t> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (block.size() > 4096)
        throw std::runtime_error("the rig's calibration file does not fit the calibration block");
    // Zero bytes pad the block to 4096; a file of exactly 4096 bytes stays as it is.
    block.resize(4096, 0);
    return block;
}
