#ifndef KIT_TESTS_STEREO_RIG_H
#define KIT_TESTS_STEREO_RIG_H

#include <list>
#include <vector>

#include <opencv2/core.hpp>

// A lens of the unified camera model: a unit sphere projected from xi behind its centre,
// then radial (k1, k2) and tangential (p1, p2) distortion and the camera matrix K.
struct UnifiedLens {
    cv::Matx33d K;
    cv::Vec4d D;
    double xi;

    // The unit ray, in the camera's frame, that the model sends to pixel (u, v); false where
    // no ray reaches the pixel. Inverts the distortion by fixed-point iteration and the
    // sphere projection in closed form.
    bool lift(double u, double v, cv::Vec3d& ray) const;
    // The same lens with rows 0 and 1 of K multiplied by s (the frame scaled by s).
    UnifiedLens scaled(double s) const;
};

// A camera of the rig: its lens, the rotation from its frame into the rig's frame (the
// rectifying rotation of the calibration) and its centre in the rig's frame (metres).
struct RigCamera {
    UnifiedLens lens;
    cv::Matx33d toRig;
    cv::Vec3d centre;
};

// Two fisheye cameras with a known calibration looking into a textured room with boxes
// (surfaces 0.2 to 1.1 m from the first camera), rendered by casting the model's rays.
// Rig frame: x towards the second camera, y down, z forward; the first camera sits at the origin.
class StereoRig {
public:
    struct Frame {
        cv::Mat sideBySide;    // both halves side by side, 8-bit B, G, R
        cv::Mat leftDistance;  // distance (m) seen by each pixel of the first half, 0 if none
    };

    static const StereoRig& instance();

    // Calibration vector of one camera for the 1856 x 800 frame: K, D, xi, R, T (T in mm).
    std::vector<cv::Mat> calibration(bool right) const;
    double baselineMetres() const;
    const RigCamera& camera(int index) const { return cameras[index]; }

    // Distance from `origin` along the unit direction `direction` (both in the rig's frame)
    // to the first surface; 0 when nothing is hit.
    double distance(const cv::Vec3d& origin, const cv::Vec3d& direction) const;
    // Colour of the first surface along a ray, black when nothing is hit.
    cv::Vec3d colour(const cv::Vec3d& origin, const cv::Vec3d& direction) const;

    // The side-by-side frame of the given raw size (1856 x 800 or 928 x 400), rendered once.
    const Frame& frame(cv::Size rawSize) const;

private:
    StereoRig();
    Frame render(cv::Size rawSize) const;

    RigCamera cameras[2];
    mutable std::list<std::pair<cv::Size, Frame>> frames;
};

#endif
