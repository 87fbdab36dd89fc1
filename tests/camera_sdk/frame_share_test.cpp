/*
 * Tests the export of the camera's left half-images to a System V shared memory segment. Each
 * segment holds a 4-byte status word followed by one image area. SegmentView attaches to a segment
 * the way an outside process would, reads the status word, copies the image out and reads the
 * permission bits. The tests offer images to FrameShareSegment directly and also run the camera
 * with export on, with a spawned reader process, with no reader, or with a segment someone else
 * created first. They check size and type refusals, the one-image-until-taken rule, removal on
 * close, and the single error line for a size mismatch.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>

#include "exposed_camera.h"
#include "frame_patterns.h"
#include "frame_share.h"
#include "output_capture.h"
#include "system_log.h"
#include "temp_dir.h"
#include "unique_position.h"

extern char** environ;

namespace {

const cv::Size kFullSize(1856, 800);
const cv::Size kHalfSize(928, 400);

// The image area of a segment that some process made, seen from this one.
class SegmentView {
public:
    // shmget with size 0 and no flags only looks up a segment another process already created
    // under the key. On failure id is negative and base stays null, and attached() reports that.
    explicit SegmentView(int key) : id(shmget(static_cast<key_t>(key), 0, 0))
    {
        if (id >= 0) base = static_cast<unsigned char*>(shmat(id, nullptr, 0));
    }
    ~SegmentView()
    {
        // shmat reports failure as (void*)-1, not null, so both cases are excluded before
        // detaching.
        if (base && base != reinterpret_cast<unsigned char*>(-1)) shmdt(base);
    }
    bool attached() const { return id >= 0 && base != reinterpret_cast<unsigned char*>(-1); }
    // The first four bytes are the status word, read as an atomic 32-bit int. The tests below see
    // 0 while the slot is free and 2 once an image was written.
    std::atomic<int32_t>& status() const { return *reinterpret_cast<std::atomic<int32_t>*>(base); }
    // The image area starts right after the 4-byte status word. clone copies it out so the result
    // stays valid after the destructor detaches.
    cv::Mat image(cv::Size half) const { return cv::Mat(half, CV_8UC3, base + 4).clone(); }
    int mode() const
    {
        struct shmid_ds info;
        // IPC_STAT fills the segment's permission record, and masking with 0777 keeps the rwx
        // bits, e.g. 0660 for owner and group read-write. The result is -1 if the call fails.
        return shmctl(id, IPC_STAT, &info) == 0 ? static_cast<int>(info.shm_perm.mode & 0777) : -1;
    }

private:
    int id;
    unsigned char* base = nullptr;
};

cv::Mat maskedLeftHalf(cv::Size raw, int index)
{
    // This is the image the export is expected to carry: the left half of numbered frame `index`,
    // masked with raw.width >> 2. For 1856 that is 464, half the 928-pixel half width.
    return maskedByDefinition(numberedFrame(raw, index).colRange(0, raw.width / 2), raw.width >> 2);
}

// Starts capture with the export on, under the position number `pos`, and lets three pairs
// through.
void shareThreePairs(ExposedCamera& camera, int pos)
{
    camera.setPosNumber(pos);
    // The second argument true turns the export on. An ASSERT inside a void helper only returns
    // from the helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(camera.startCapture(false, true));
    cv::Mat left, right;
    std::chrono::microseconds timestamp(0);
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(camera.getStereoFrame(left, right, timestamp));
}

}  // namespace

TEST(FrameShareTest, SegmentHoldsTheStatusWordAndOneLeftHalf)
{
    // Each size is 4 status bytes plus one three-byte-per-pixel left half: 928*800*3 + 4 = 2227204
    // and 464*400*3 + 4 = 556804.
    EXPECT_EQ(FrameShareSegment::segmentBytes(kFullSize), 2227204u);
    EXPECT_EQ(FrameShareSegment::segmentBytes(kHalfSize), 556804u);
}

TEST(FrameShareTest, OnlyImagesOfTheSegmentsShapeAreCopiedAndOnlyWhenFree)
{
    // The camera's segment key is 9000 plus its position number, as the later tests use. Distinct
    // position numbers keep the tests' segments apart.
    const int key = 9000 + uniquePosNumber(0);
    FrameShareSegment segment;
    ASSERT_EQ(segment.open(key, kHalfSize, 0.5f), FrameShareSegment::Result::Ok);
    SegmentView view(key);
    ASSERT_TRUE(view.attached());
    EXPECT_EQ(view.mode(), 0660) << "owner and group only";
    EXPECT_EQ(view.status().load(), 0);

    // Both refused offers leave the status word at 0, which is checked right after.
    EXPECT_FALSE(segment.offer(cv::Mat(800, 928, CV_8UC3, cv::Scalar(1, 1, 1)))) << "larger than the image area";
    EXPECT_FALSE(segment.offer(cv::Mat(400, 464, CV_8UC1, cv::Scalar(1)))) << "not three channels";
    EXPECT_EQ(view.status().load(), 0);

    const cv::Mat image(400, 464, CV_8UC3, cv::Scalar(4, 5, 6));
    EXPECT_TRUE(segment.offer(image));
    EXPECT_EQ(view.status().load(), 2);
    // Status 2 means written and not yet taken. Until a reader resets the word to 0, each further
    // offer is refused and the stored image stays.
    EXPECT_FALSE(segment.offer(cv::Mat(400, 464, CV_8UC3, cv::Scalar(7, 7, 7)))) << "the reader has not taken it";
    EXPECT_EQ(cv::norm(view.image(cv::Size(464, 400)), image, cv::NORM_INF), 0);

    SystemLog log("test");
    log.setLogLevel(-1);
    segment.close(log);
    // Once close has removed the segment, looking it up by key fails.
    EXPECT_LT(shmget(static_cast<key_t>(key), 0, 0), 0) << "removed when the capture thread ends";
}

TEST(FrameShareTest, ReaderProcessReceivesTheMaskedLeftHalfByteForByte)
{
    TempDir dir;
    const int pos = uniquePosNumber(1);
    const std::string output = dir.file("images.bin");
    const std::string key = std::to_string(9000 + pos);
    const std::string bytes = std::to_string(FrameShareSegment::segmentBytes(kFullSize));
    // The reader gets the key, the segment size it expects, an output file and a count of two
    // images, which it writes back to back. FRAME_SHARE_READER is the reader's path, defined at
    // build time.
    const char* argv[] = {FRAME_SHARE_READER, key.c_str(), bytes.c_str(), output.c_str(), "2", nullptr};
    pid_t reader;
    ASSERT_EQ(posix_spawn(&reader, FRAME_SHARE_READER, nullptr, nullptr, const_cast<char**>(argv), environ), 0);

    ExposedCamera camera(0);
    prepareNumberedCamera(camera, kFullSize, 0);
    camera.setPosNumber(pos);
    ASSERT_TRUE(camera.startCapture(false, true));
    int status = 0;
    // Capture runs until the reader has taken its two images and exited, and only then is it
    // stopped.
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    camera.stopCapture();
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the reader timed out";

    std::ifstream in(output, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One left half of the full frame is 928*800*3 = 2227200 bytes, so the file must hold exactly
    // two.
    const size_t imageBytes = 928 * 800 * 3;
    ASSERT_EQ(data.size(), 2 * imageBytes);
    const cv::Mat first(800, 928, CV_8UC3, const_cast<char*>(data.data()));
    const cv::Mat second(800, 928, CV_8UC3, const_cast<char*>(data.data()) + imageBytes);
    // The ten warm-up reads take frames 0 to 9; the first frame the loop offers is 10.
    EXPECT_EQ(cv::norm(first, maskedLeftHalf(kFullSize, 10), cv::NORM_INF), 0);
    // The reader reset the word after the first image, so the loop went on to share a later frame.
    EXPECT_GT(cv::norm(first, second, cv::NORM_INF), 0) << "a later frame after the reader took the first";
    // Pixel (0,0) lies in a masked corner, so it is black in the shared image.
    EXPECT_EQ(second.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
}

TEST(FrameShareTest, ReaderThatNeverResetsTheWordKeepsExactlyOneImage)
{
    const int pos = uniquePosNumber(2);
    ExposedCamera camera(0);
    prepareNumberedCamera(camera, kHalfSize, 0);
    ASSERT_NO_FATAL_FAILURE(shareThreePairs(camera, pos));
    SegmentView view(9000 + pos);
    ASSERT_TRUE(view.attached());
    // Nobody reset the word, so it stays 2 and the area keeps frame 10, the first one offered; the
    // later pairs were refused.
    EXPECT_EQ(view.status().load(), 2);
    EXPECT_EQ(cv::norm(view.image(cv::Size(464, 400)), maskedLeftHalf(kHalfSize, 10), cv::NORM_INF), 0);
    camera.stopCapture();
}

// A library must not end its host because some process made a segment under the key: a
// segment too small for the image costs only the export, capture goes on; a larger one of
// this user's own (left by an earlier run) serves.
TEST(FrameShareTest, SegmentUnderTheKeyIsUsedWhenLargeEnoughElseCaptureGoesOnWithoutExport)
{
    const int pos = uniquePosNumber(3);
    const key_t key = static_cast<key_t>(9000 + pos);
    const struct {
        const char* proves;
        size_t bytes;
        bool used;
    } cases[] = {
        {"too small", 100, false},
        {"larger", FrameShareSegment::segmentBytes(kHalfSize) + 4096, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proves);
        // IPC_EXCL makes creation fail if a segment already exists under the key. The IPC_RMID
        // call at the end of each case deletes it so the next case can create its own.
        const int existing = shmget(key, c.bytes, IPC_CREAT | IPC_EXCL | 0600);
        ASSERT_GE(existing, 0);
        // The camera lives in an inner scope so that everything it prints, destructor included, is
        // captured before finish.
        OutputCapture output;
        {
            ExposedCamera camera(0);
            prepareNumberedCamera(camera, kHalfSize, 0);
            ASSERT_NO_FATAL_FAILURE(shareThreePairs(camera, pos));
            SegmentView view(9000 + pos);
            ASSERT_TRUE(view.attached());
            if (c.used) {
                EXPECT_EQ(view.status().load(), 2);
                EXPECT_EQ(cv::norm(view.image(cv::Size(464, 400)), maskedLeftHalf(kHalfSize, 10), cv::NORM_INF), 0);
            } else {
                // A newly created segment is zero-filled, so a status of 0 shows nothing was
                // written.
                EXPECT_EQ(view.status().load(), 0) << "nothing written into a segment that cannot hold the image";
            }
            camera.stopCapture();
        }
        output.finish();
        const std::string refused = "\033[1m\033[31m[StereoCamera][ERROR] share memory alloc create failed!\n\033[0m";
        // The refusal line appears exactly in the case where the existing segment is too small.
        EXPECT_EQ(output.out().find(refused) != std::string::npos, !c.used);
        shmctl(existing, IPC_RMID, nullptr);
    }
}

// The segment is made for the size set before the device answers; a device that delivers
// another size gets one line saying so, and nothing is written into the segment.
TEST(FrameShareTest, FramesOfAnotherSizeThanTheSegmentsAreReportedOnceAndNotShared)
{
    const int pos = uniquePosNumber(5);
    OutputCapture output;
    {
        ExposedCamera camera(0);
        camera.setRawFrameSize(kHalfSize);
        // The raw size was set to 928x400, so the segment is made for 464x400 images, while the
        // generator delivers 1856x800 frames.
        camera.device()->setFrameGenerator([](int index) { return numberedFrame(kFullSize, index); });
        ASSERT_NO_FATAL_FAILURE(shareThreePairs(camera, pos));
        SegmentView view(9000 + pos);
        ASSERT_TRUE(view.attached());
        EXPECT_EQ(view.status().load(), 0);
        camera.stopCapture();
    }
    output.finish();
    const std::string line = "\033[1m\033[31m[StereoCamera][ERROR] share memory holds 464x400 images, the device "
                             "delivers 928x800: frames are not shared!\n\033[0m";
    const size_t first = output.out().find(line);
    EXPECT_NE(first, std::string::npos) << output.out();
    // Searching again from just past the first hit must find no second copy.
    EXPECT_EQ(output.out().find(line, first + 1), std::string::npos) << "one line, not one per frame";
}
