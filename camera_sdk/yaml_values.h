#ifndef CAMERA_SDK_YAML_VALUES_H
#define CAMERA_SDK_YAML_VALUES_H

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "yaml_reader.h"

// The value rules shared by the configuration and the calibration file: every value is a
// matrix of numbers (scalars 1x1, sizes 1x2 width then height), read as doubles; integers
// are taken by truncation toward zero. A value that is not finite, or whose truncation does
// not fit into an int, is never converted: the readers treat it as out of range.

// The values of keys as the rules take them: values[k] for keys[k], a single-channel matrix of
// doubles with the rows of the matrix in the file, empty when the key is absent (or its matrix
// empty); places[k] where it stands. A matrix of more than two dimensions is refused.
struct YamlNumbers {
    std::vector<cv::Mat> values;
    std::vector<YamlPlace> places;
};

YamlRead readYamlNumbers(const std::string& path, const std::vector<std::string>& keys, YamlNumbers& numbers,
                         YamlRefusal& refusal);

// The same from a text in memory (a calibration block).
YamlRead readYamlNumbersFromText(const std::string& text, const std::vector<std::string>& keys, YamlNumbers& numbers,
                                 YamlRefusal& refusal);

// Element (0,0) as a finite double. False for an empty value or a non-finite number.
bool yamlDouble(const cv::Mat& value, double& number);

// Element (0,0) truncated to int. False unless finite and within the range of int.
bool yamlInt(const cv::Mat& value, int& number);

// Elements 0 and 1 as width and height, each truncated. False unless both are yamlInt-valid.
bool yamlSize(const cv::Mat& value, cv::Size& size);

// Any numeric matrix with rows x cols elements in all, every one finite, as a rows x cols
// matrix of doubles (a fresh copy). False otherwise.
bool yamlMatrix(const cv::Mat& value, int rows, int cols, cv::Mat& matrix);

cv::Mat yamlScalar(double value);
cv::Mat yamlSizeValue(cv::Size size);

#endif
