#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "exposed_camera.h"
#include "frame_patterns.h"
#include "output_capture.h"

// While the camera computes depth, OpenCV's pool stays free: a parallel OpenCV call that the
// program makes on its own thread runs on more than one thread. OpenCV runs a call on the
// caller's thread alone while its pool serves another call, so one attempt may land on a
// moment where the camera's own short parallel steps (remaps) use the pool; a camera that
// kept the pool busy for as long as it computes never lets any attempt spread.
TEST(OpenCvPoolTest, ParallelCallOnAnotherThreadUsesMoreThanOneThreadWhileComputing)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer build keeps OpenCV on the calling thread";
#endif
    const int threadsBefore = cv::getNumThreads();
    cv::setNumThreads(2);
    {
        ExposedCamera camera(0);
        prepareRigCamera(camera, cv::Size(928, 400), 30);
        OutputCapture quiet;
        ASSERT_TRUE(camera.startCapture(false, false));
        ASSERT_TRUE(camera.startStereoCompute());
        cv::Mat first, disparity;
        std::chrono::microseconds timestamp(0);
        ASSERT_TRUE(camera.nextComputeFrame(first, disparity, timestamp)) << "computing runs";

        size_t mostThreads = 0;
        for (int attempt = 0; attempt < 40 && mostThreads < 2; ++attempt) {
            std::mutex lock;
            std::set<std::thread::id> threads;
            std::future<void> call = std::async(std::launch::async, [&] {
                cv::parallel_for_(
                    cv::Range(0, 8),
                    [&](const cv::Range& range) {
                        for (int k = range.start; k < range.end; ++k) {
                            {
                                std::lock_guard<std::mutex> guard(lock);
                                threads.insert(std::this_thread::get_id());
                            }
                            std::this_thread::sleep_for(std::chrono::milliseconds(3));
                        }
                    },
                    8);
            });
            ASSERT_EQ(call.wait_for(std::chrono::seconds(20)), std::future_status::ready)
                << "the program's parallel call waits for the camera";
            mostThreads = std::max(mostThreads, threads.size());
        }
        EXPECT_GE(mostThreads, 2u);
        EXPECT_TRUE(camera.nextComputeFrame(first, disparity, timestamp)) << "computing still runs";
        camera.stopStereoCompute();
        camera.stopCapture();
    }
    cv::setNumThreads(threadsBefore);
}
