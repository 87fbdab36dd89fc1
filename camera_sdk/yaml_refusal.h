#ifndef CAMERA_SDK_YAML_REFUSAL_H
#define CAMERA_SDK_YAML_REFUSAL_H

#include <cstddef>
#include <string>

// Where something stands in a YAML text, as an editor shows it: lines and columns counted
// from 1, columns in characters (a UTF-8 letter is one column), lines ended by LF, CR, CR LF,
// NEL, LS or PS as libyaml ends them. Line 0: no place.
struct YamlPlace {
    size_t line = 0;
    size_t column = 0;
};

// Why a file is not read: the key whose value cannot be used (empty when the fault is not
// one key's), where the fault stands, and what it is.
struct YamlRefusal {
    std::string key;
    YamlPlace place;
    std::string reason;
};

// The place, the key and the reason of a refusal that has a place, without the file:
//   "line 3, column 13: DeviceNode is not an opencv-matrix"
std::string yamlRefusalWhy(const YamlRefusal& refusal);

// The one line that says so, without a line end:
//   "Configuration file F is not a regular file!"
//   "Configuration file F, line 3, column 13: DeviceNode is not an opencv-matrix!"
//   "Calibration file F, line 2, column 1: is not YAML: did not find expected key!"
// `kind` names the file ("Configuration", "Calibration").
std::string yamlRefusalLine(const char* kind, const std::string& path, const YamlRefusal& refusal);

#endif
