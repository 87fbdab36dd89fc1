/*
 * Reads the asked-for keys through readYamlFile or readYamlText, then turns each matrix into a
 * single-channel matrix of doubles with the file's rows, and refuses values of more than two
 * dimensions. The small accessors take scalars, sizes and matrices out of those doubles, checking
 * finiteness and int range before converting. The last two build values in the same 1x1 and 1x2
 * shapes.
 */
#include "yaml_values.h"

#include <climits>
#include <cmath>

namespace {

// Doubles strictly between these two truncate to an int.
constexpr double intLowerBound = static_cast<double>(INT_MIN) - 1.0;
constexpr double intUpperBound = static_cast<double>(INT_MAX) + 1.0;

// For example, 2147483647.9 passes and truncates to INT_MAX, while 2147483648.0 fails; infinities
// and NaN fail first.
bool truncatesToInt(double number) { return std::isfinite(number) && number > intLowerBound && number < intUpperBound; }

// The numbers of what was read; a value of more than two dimensions refuses the file.
YamlRead takeNumbers(YamlRead read, const std::vector<std::string>& keys, const std::vector<YamlValue>& values,
                     YamlNumbers& numbers, YamlRefusal& refusal)
{
    // Both vectors are reset before the read's result is checked, so a missing or refused read
    // leaves every key empty and without a place.
    numbers.values.assign(keys.size(), cv::Mat());
    numbers.places.assign(keys.size(), YamlPlace{});
    if (read != YamlRead::Read) return read;
    for (size_t k = 0; k < keys.size(); ++k) {
        const cv::Mat& value = values[k].matrix;
        numbers.places[k] = values[k].place;
        if (value.dims > 2) {
            refusal = {keys[k], values[k].place,
                       "is a matrix of " + std::to_string(value.dims) + " dimensions, not of rows and columns"};
            return YamlRead::Refused;
        }
        if (value.empty()) continue;
        // Flattening to one row of one channel lets convertTo handle any channel count. Reshaping
        // back with value.rows keeps the rows, so a 2x3 matrix of 2 channels becomes 2x6.
        cv::Mat single = value.reshape(1, 1);
        single.convertTo(single, CV_64F);
        numbers.values[k] = single.reshape(1, value.rows);
    }
    return YamlRead::Read;
}

}  // namespace

YamlRead readYamlNumbers(const std::string& path, const std::vector<std::string>& keys, YamlNumbers& numbers,
                         YamlRefusal& refusal)
{
    std::vector<YamlValue> values;
    const YamlRead read = readYamlFile(path, keys, values, refusal);
    return takeNumbers(read, keys, values, numbers, refusal);
}

YamlRead readYamlNumbersFromText(const std::string& text, const std::vector<std::string>& keys, YamlNumbers& numbers,
                                 YamlRefusal& refusal)
{
    std::vector<YamlValue> values;
    const YamlRead read = readYamlText(text, keys, values, refusal);
    return takeNumbers(read, keys, values, numbers, refusal);
}

bool yamlDouble(const cv::Mat& value, double& number)
{
    if (value.empty() || value.depth() != CV_64F) return false;
    const double first = value.ptr<double>(0)[0];
    if (!std::isfinite(first)) return false;
    number = first;
    return true;
}

bool yamlInt(const cv::Mat& value, int& number)
{
    double real = 0;
    if (!yamlDouble(value, real) || !truncatesToInt(real)) return false;
    number = static_cast<int>(real);
    return true;
}

bool yamlSize(const cv::Mat& value, cv::Size& size)
{
    // Total times channels counts every number. Continuity is needed because the second number is
    // read right after the first through one pointer.
    if (value.depth() != CV_64F || value.total() * value.channels() < 2 || !value.isContinuous()) return false;
    const double* numbers = value.ptr<double>(0);
    if (!truncatesToInt(numbers[0]) || !truncatesToInt(numbers[1])) return false;
    size = cv::Size(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]));
    return true;
}

bool yamlMatrix(const cv::Mat& value, int rows, int cols, cv::Mat& matrix)
{
    if (value.empty() || value.dims > 2 || value.total() * value.channels() != static_cast<size_t>(rows * cols)) {
        return false;
    }
    cv::Mat numbers;
    // clone gives a continuous copy that reshape can regroup into rows, and the result stays apart
    // from the caller's value.
    value.clone().reshape(1, rows).convertTo(numbers, CV_64F);
    // With its default bounds, checkRange fails on any NaN or infinity.
    if (!cv::checkRange(numbers)) return false;
    matrix = numbers;
    return true;
}

cv::Mat yamlScalar(double value) { return (cv::Mat_<double>(1, 1) << value); }

cv::Mat yamlSizeValue(cv::Size size) { return (cv::Mat_<double>(1, 2) << size.width, size.height); }
