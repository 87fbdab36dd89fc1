// Rotation and homogeneous transformation matrices about one axis, in single precision.
#include <cmath>

#include "korvell_camera.h"

namespace {

bool knownAxis(int axis) { return axis == 'x' || axis == 'y' || axis == 'z'; }

// Element k of a 1x3 or 3x1 translation of floats or doubles; 0 for anything else.
float translationElement(const cv::Mat& t, int k)
{
    // Only a 1x3 or 3x1 single-channel vector of floats or doubles is read; any other t gives 0
    // for every element, and the transform is then a pure rotation.
    if (t.empty() || t.dims != 2 || t.channels() != 1 || t.total() != 3 || (t.rows != 1 && t.cols != 1))
        return 0.0f;
    // A row vector is read across its columns and a column vector down its rows.
    const int row = t.rows == 1 ? 0 : k, col = t.rows == 1 ? k : 0;
    if (t.depth() == CV_32F)
        return t.at<float>(row, col);
    if (t.depth() == CV_64F)
        return static_cast<float>(t.at<double>(row, col));
    return 0.0f;
}

}  // namespace

cv::Mat getRotationMatrix(int axis, float angle)
{
    if (!knownAxis(axis))
        return cv::Mat();
    // The angle is in radians, as std::cos and std::sin take it.
    const float c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
    case 'x':
        return (cv::Mat_<float>(3, 3) << 1, 0, 0, 0, c, -s, 0, s, c);
    case 'y':
        return (cv::Mat_<float>(3, 3) << c, 0, s, 0, 1, 0, -s, 0, c);
    // Only 'z' reaches here, since knownAxis has refused every other axis.
    default:
        return (cv::Mat_<float>(3, 3) << c, -s, 0, s, c, 0, 0, 0, 1);
    }
}

cv::Mat getTranslationMatrix(int axis, float angle, cv::Mat t)
{
    if (!knownAxis(axis))
        return cv::Mat();
    cv::Mat transform = cv::Mat::eye(4, 4, CV_32F);
    // The rotation fills the upper-left 3x3 of the identity, and the bottom row 0 0 0 1 stays as
    // it was.
    getRotationMatrix(axis, angle).copyTo(transform(cv::Rect(0, 0, 3, 3)));
    for (int k = 0; k < 3; ++k)
        transform.at<float>(k, 3) = translationElement(t, k);
    return transform;
}
