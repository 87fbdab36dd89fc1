// Sparse point clouds from the published disparity.
#include "stereo_camera.h"

#include <cmath>

#include <opencv2/highgui.hpp>

#include "depth_geometry.h"
#include "recycled_images.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr int blockSide = 4;

// Up to four candidates of one 4 x 4 block.
struct BlockCandidates {
    int count = 0;
    cv::Vec<float, 3> points[4];
    double keys[4];
    cv::Vec<unsigned char, 3> colors[4];

    void add(const cv::Vec<float, 3>& point, double key, const cv::Vec<unsigned char, 3>& color)
    {
        points[count] = point;
        keys[count] = key;
        colors[count] = color;
        ++count;
    }
};

void appendPoint(std::vector<cv::Vec<float, 3>>& out, const BlockCandidates& block, int index)
{
    out.push_back(block.points[index]);
}

void appendPoint(std::vector<PCL>& out, const BlockCandidates& block, int index)
{
    PCL point;
    point.point = block.points[index];
    point.color = block.colors[index];
    out.push_back(point);
}

// Drops the nearest and the farthest candidate of a block and keeps the rest, in order.
template <typename Point>
void appendSurvivors(std::vector<Point>& out, const BlockCandidates& block)
{
    if (block.count <= 2) return;
    int nearest = 0, farthest = 0;
    double smallest = 1e9, largest = 0;
    for (int k = 0; k < block.count; ++k) {
        if (block.keys[k] < smallest) {
            smallest = block.keys[k];
            nearest = k;
        }
        if (block.keys[k] > largest) {
            largest = block.keys[k];
            farthest = k;
        }
    }
    for (int k = 0; k < block.count; ++k) {
        if (k != nearest && k != farthest) appendPoint(out, block, k);
    }
}

// Everything one cloud needs from the camera, taken once per call.
struct CloudInput {
    cv::Mat image;      // perspective first image
    cv::Mat disparity;  // pixels, rectified geometry of the depth mode
    cv::Mat depth;      // float depth map of the disparity
    double fx, fy, cx, cy;
    double threshold;
    double baselineMm;
    double span;  // angle the long-lat images span
    bool colored;
};

// Long-lat: the perspective pixel is a pinhole ray in the rectified frame; its angles say
// where the same ray lies in the long-lat disparity, and the long-lat distance is along it.
template <typename Point>
void sampleLonglat(const CloudInput& in, std::vector<Point>& out)
{
    const int rows = in.image.rows, cols = in.image.cols;
    const int rowBegin = in.colored ? static_cast<int>(0.05 * rows) : 0;
    const int colBegin = in.colored ? static_cast<int>(0.05 * cols) : 0;
    const double rowEnd = in.colored ? 0.95 * rows : rows;
    const double colEnd = in.colored ? 0.95 * cols : cols;
    const double start = (pi - in.span) / 2;
    const double rowScale = in.disparity.rows / in.span, colScale = in.disparity.cols / in.span;

    for (int bi = rowBegin; bi < rowEnd; bi += blockSide) {
        for (int bj = colBegin; bj < colEnd; bj += blockSide) {
            BlockCandidates block;
            for (int i = bi | 1; i < bi + blockSide && i < rows; i += 2) {
                for (int j = bj | 1; j < bj + blockSide && j < cols; j += 2) {
                    if (std::hypot(j - in.cx, i - in.cy) > in.threshold) continue;
                    const double x = (j - in.cx) / in.fx, y = (i - in.cy) / in.fy;
                    const double norm = std::sqrt(x * x + y * y + 1);
                    const double X = x / norm, Y = y / norm, Z = 1 / norm;
                    const double theta = std::acos(-X);
                    const double phi = std::acos(-Y / std::hypot(Y, Z));
                    const double row = std::floor((phi - start) * rowScale + 0.5);
                    const double col = std::floor((theta - start) * colScale + 0.5);
                    if (row < 0 || col < 0 || row >= in.disparity.rows || col >= in.disparity.cols) continue;
                    const float d = in.disparity.at<float>(static_cast<int>(row), static_cast<int>(col));
                    const float z = in.depth.at<float>(static_cast<int>(row), static_cast<int>(col));
                    if (!(d > 0 && z > 0)) continue;
                    const cv::Vec<float, 3> point(static_cast<float>(X * z), static_cast<float>(Y * z),
                                                  static_cast<float>(Z * z));
                    block.add(point, std::sqrt(z * (X * X + Y * Y + Z * Z)), in.image.at<cv::Vec3b>(i, j));
                }
            }
            appendSurvivors(out, block);
        }
    }
}

template <typename Point>
void samplePerspective(const CloudInput& in, std::vector<Point>& out)
{
    const int rows = in.image.rows, cols = in.image.cols;
    for (int bi = 0; bi < rows; bi += blockSide) {
        for (int bj = 0; bj < cols; bj += blockSide) {
            BlockCandidates block;
            for (int i = bi | 1; i < bi + blockSide && i < rows; i += 2) {
                for (int j = bj | 1; j < bj + blockSide && j < cols; j += 2) {
                    double z;
                    if (in.colored) {
                        if (std::hypot(j - in.cx, i - in.cy) > in.threshold) continue;
                        z = in.depth.at<float>(i, j);
                    } else {
                        // A disparity of 0 or less has no finite depth.
                        const float d = in.disparity.at<float>(i, j);
                        if (!(d > 0)) continue;
                        z = in.baselineMm / 1000 * in.fx / d;
                    }
                    if (!(z > 0)) continue;
                    const double x = (j - in.cx) / in.fx, y = (i - in.cy) / in.fy;
                    const cv::Vec<float, 3> point(static_cast<float>(x * z), static_cast<float>(y * z),
                                                  static_cast<float>(z));
                    block.add(point, std::sqrt(z * (x * x + y * y + 1)), in.image.at<cv::Vec3b>(i, j));
                }
            }
            appendSurvivors(out, block);
        }
    }
}

}  // namespace

bool StereoCamera::takeCloudFrame(cv::Mat& image, cv::Mat& disparity, cv::Mat& depth, bool colored,
                                  std::chrono::microseconds& timestamp)
{
    std::unique_lock<std::mutex> lock(m_computeMutex);
    if (!waitComputePublication(lock)) return false;
    // A published image is written again only once nobody holds it: holding the first image
    // is enough. The disparity goes to the float-map getter, which a derived class may
    // override and write into: that gets a copy of its own.
    image = m_computeFrame.first;
    copyToOwnBuffer(m_computeFrame.second, disparity);
    timestamp = m_computeFrame.timestamp;
    if (!colored) lock.unlock();
    // The samplers index the image as B, G, R pixels and the disparity as floats; in the
    // perspective form both at the same positions.
    const bool usable = image.type() == CV_8UC3 && disparity.type() == CV_32FC1 &&
                        (m_depthmode != 2 || disparity.size() == image.size()) && !m_rectCameraMatrix.empty();
    if (usable) getDepthFrame(disparity, depth);
    // The point-cloud demo's window gets its events here, while the compute loop waits.
    if (colored) cv::waitKey(5);
    return usable && depth.size() == disparity.size();
}

template <typename Point>
bool StereoCamera::pointCloud(std::vector<Point>& points, bool colored, std::chrono::microseconds& timestamp)
{
    thread_local CloudInput in;
    if (!takeCloudFrame(in.image, in.disparity, in.depth, colored, timestamp)) return !points.empty();
    const cv::Mat& P = m_rectCameraMatrix;
    in.fx = P.at<double>(0, 0);
    in.fy = P.at<double>(1, 1);
    in.cx = P.at<double>(0, 2);
    in.cy = P.at<double>(1, 2);
    in.threshold = m_threshold;
    in.baselineMm = m_translation.empty() ? 0.0 : cv::norm(m_translation);
    in.span = longlatSpan(m_longlatFov, m_lensFov);
    in.colored = colored;
    if (m_depthmode == 1) sampleLonglat(in, points);
    if (m_depthmode == 2) samplePerspective(in, points);
    // The published image goes back to the compute lane that made it.
    in.image.release();
    return !points.empty();
}

bool StereoCamera::getPointCloud(std::vector<cv::Vec<float, 3>>& points, std::chrono::microseconds& timestamp)
{
    if (!m_computing) return false;
    if (tablesMissing({})) return false;
    return pointCloud(points, false, timestamp);
}

bool StereoCamera::getPointCloud(std::vector<PCL>& points, std::chrono::microseconds& timestamp)
{
    if (!m_computing) return false;
    if (tablesMissing({})) return false;
    return pointCloud(points, true, timestamp);
}
