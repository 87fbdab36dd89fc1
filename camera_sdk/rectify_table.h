#ifndef CAMERA_SDK_RECTIFY_TABLE_H
#define CAMERA_SDK_RECTIFY_TABLE_H

#include <opencv2/core.hpp>

// A rectification table held in the form cv::remap samples from directly for bilinear
// interpolation: whole-pixel source positions (CV_16SC2) and interpolation cells (CV_16UC1).
// cv::remap turns float tables into this form on every call; converting once gives the same
// samples without that work on each frame.
class RectifyTable {
public:
    // Converts the float tables (CV_32FC1 x and y source positions of each output pixel).
    void set(const cv::Mat& mapX, const cv::Mat& mapY);
    bool empty() const { return positions.empty(); }
    // The rectified image (black where the table points outside the source) in `out`: in
    // out's buffer when it alone holds one of the right size and type, else in a new one.
    // Runs on the calling thread. An empty table gives an empty image.
    void apply(const cv::Mat& image, cv::Mat& out) const;

private:
    cv::Mat positions, cells;
};

// The tables of both cameras (left, right) in both geometries, with the half-image size they
// were made for: the calibration follows the frame size, so tables of one size place every ray
// of another wrongly. Tables made outside the camera are taken for any size.
struct RectifyTableSet {
    RectifyTable persp[2], longlat[2];
    cv::Size source;
    bool anySize = false;

    bool complete() const
    {
        return !persp[0].empty() && !persp[1].empty() && !longlat[0].empty() && !longlat[1].empty();
    }
    bool fits(cv::Size half) const { return anySize || source == half; }
};

#endif
