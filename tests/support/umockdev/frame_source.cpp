/*
 * Draws a stereo test pattern into a frame of whatever size the caller gives. Each half gets the
 * same grey disc and grid of coloured blocks, the right half's blocks shifted left by the
 * disparity. A white stripe moves down one row per sequence number.
 */
#include "frame_source.h"

#include <opencv2/imgproc.hpp>

FrameSource sideBySideTestPattern(int disparity)
{
    return [disparity](uint64_t sequence, cv::Mat& frame) {
        frame.setTo(cv::Scalar(0, 0, 0));
        const int half = frame.cols / 2;
        // For 928 x 400, half = 464 and radius = 400 / 2 - 4 = 196.
        const int radius = std::min(half, frame.rows) / 2 - 4;
        for (int side = 0; side < 2; ++side) {
            const cv::Rect area(side * half, 0, half, frame.rows);
            cv::Mat view = frame(area);
            const cv::Point centre(half / 2, frame.rows / 2);
            cv::circle(view, centre, radius, cv::Scalar(90, 110, 130), cv::FILLED);
            // Textured blocks inside the disc give the matcher something to find; the right
            // image sees them shifted to the left, as a near object.
            const int shift = side == 0 ? 0 : -disparity;
            // 20-pixel blocks on a 24-pixel grid, leaving 4-pixel gaps, fill a square of side
            // radius around the centre.
            for (int y = centre.y - radius / 2; y < centre.y + radius / 2; y += 24) {
                for (int x = centre.x - radius / 2; x < centre.x + radius / 2; x += 24) {
                    // The shade comes from the unshifted position, so a block has the same colour
                    // in both halves and only its place differs.
                    const int shade = ((x * 7 + y * 13) / 24) % 200 + 40;
                    cv::rectangle(view, cv::Rect(x + shift, y, 20, 20), cv::Scalar(shade, 255 - shade, shade / 2),
                                  cv::FILLED);
                }
            }
            // With 400 rows, sequence 405 draws the stripe on row 5.
            const int stripe = static_cast<int>(sequence % static_cast<uint64_t>(frame.rows));
            cv::line(view, cv::Point(0, stripe), cv::Point(half - 1, stripe), cv::Scalar(255, 255, 255));
        }
    };
}
