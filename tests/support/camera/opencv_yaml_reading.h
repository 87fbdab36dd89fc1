#ifndef KIT_TESTS_OPENCV_YAML_READING_H
#define KIT_TESTS_OPENCV_YAML_READING_H

#include <string>
#include <vector>

// Checks the kit's YAML reader against plain OpenCV, the independent truth for the values of
// the camera's files: every key of `openCVText` (in all its documents) and every key of `keys`
// must read from `kitText` as `cv::FileStorage` on `openCVText` gives it to `fs[key] >> cv::Mat`:
// absent where OpenCV finds no key, the same matrix (element type, shape, every byte, so .Nan
// and -0 too) where OpenCV gives one, and refused, naming the key, where OpenCV throws.
// The two texts differ only where OpenCV's reader cannot read the kit's (a byte-order mark,
// lone CR line ends): the caller gives OpenCV the same file in a form it reads.
void expectReadAsOpenCVReads(const std::string& kitText, const std::string& openCVText,
                             const std::vector<std::string>& keys);

// The keys of the configuration and of the calibration file.
const std::vector<std::string>& kitYamlKeys();

#endif
