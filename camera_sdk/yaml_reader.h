#ifndef CAMERA_SDK_YAML_READER_H
#define CAMERA_SDK_YAML_READER_H

#include <cstddef>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "yaml_refusal.h"

// Reading the camera's YAML files (configuration and calibration).
//
// The files are OpenCV's cv::FileStorage YAML, and people edit them by hand. libyaml, the
// reference C parser, reads the text once, in memory, in time linear in its length, and the
// values are built from its events: the text never reaches OpenCV's own reader, which loops
// for ever on some texts and reads others (lone CR line ends) as a different text. What the
// kit takes from the text is what cv::FileStorage gives for it:
//
//   %YAML:1.0                      the header (any 1.x, ':' or ' '); a UTF-8 byte-order mark
//   ---                            may stand before it; "---" may be left out
//   DeviceNode: !!opencv-matrix    a key of the root mapping: the first place it stands at,
//      rows: 1                     in any document (a file OpenCV extended with APPEND holds
//      cols: 1                     "...", "---" and a second one), gives its value, read as
//      dt: d                       `fs[key] >> cv::Mat` reads it (yaml_matrix.h) with the
//      data: [ 3. ]                numbers typed as OpenCV types them (yaml_scalar.h)
//   Board Size: [ 9, 6 ]           keys that were not asked for are passed over, whatever
//   Note: "für den linken Arm"     they hold
//
// Everything else is YAML as libyaml reads it: comments, line ends (LF, CR LF, a lone CR, NEL,
// LS, PS), quoting, flow and block style. A text that is not YAML, or a key asked for whose
// value gives no matrix, is refused with the place and the reason (yaml_refusal.h).

// Larger than any configuration or calibration file (a calibration fits into a 4 KB flash
// piece) by a wide margin.
constexpr size_t maxYamlFileBytes = 64 * 1024;

// The value of one key asked for.
struct YamlValue {
    bool present = false;  // the key stands in the text
    YamlPlace place;       // where its value begins
    cv::Mat matrix;        // as OpenCV reads it: any element type and shape, empty for an empty matrix
};

enum class YamlRead {
    Read,     // every value is filled in; an empty text holds no key
    Missing,  // no file there, or not one this process may open: every key absent, and the
              // refusal's reason says why ("cannot be opened: No such file or directory")
    Refused,  // the refusal says why
};

// Reads the values of `keys` (distinct names; values[k] for keys[k]) from a text in memory.
// Zero bytes after the text are padding (a calibration block read from the camera's flash); a
// zero byte followed by anything else refuses it.
YamlRead readYamlText(std::string text, const std::vector<std::string>& keys, std::vector<YamlValue>& values,
                      YamlRefusal& refusal);

// The same for a file: a regular file of at most maxYamlFileBytes (a FIFO or device is
// refused without waiting on it).
YamlRead readYamlFile(const std::string& path, const std::vector<std::string>& keys, std::vector<YamlValue>& values,
                      YamlRefusal& refusal);

#endif
