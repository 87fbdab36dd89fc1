#include "yaml_values.h"

#include <climits>
#include <cmath>

namespace {

// Doubles strictly between these two truncate to an int.
constexpr double intLowerBound = static_cast<double>(INT_MIN) - 1.0;
constexpr double intUpperBound = static_cast<double>(INT_MAX) + 1.0;

bool truncatesToInt(double number) { return std::isfinite(number) && number > intLowerBound && number < intUpperBound; }

}  // namespace

cv::Mat readYamlValue(const cv::FileStorage& storage, const char* key)
{
    cv::Mat value;
    storage[key] >> value;
    if (value.empty()) return cv::Mat();
    cv::Mat numbers = value.reshape(1, 1);
    numbers.convertTo(numbers, CV_64F);
    return numbers.reshape(1, value.rows);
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
    value.clone().reshape(1, rows).convertTo(numbers, CV_64F);
    if (!cv::checkRange(numbers)) return false;
    matrix = numbers;
    return true;
}

cv::Mat yamlScalar(double value) { return (cv::Mat_<double>(1, 1) << value); }

cv::Mat yamlSizeValue(cv::Size size) { return (cv::Mat_<double>(1, 2) << size.width, size.height); }
