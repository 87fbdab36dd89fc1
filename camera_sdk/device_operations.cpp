// The device operations of the camera class, each run by the device frame on one camera.
// They report on standard output, the way the maintenance tools show them.
#include "device_operations.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <algorithm>

#include "Extension_Unit_Class/Access_Settings.h"
#include "calibration_block.h"
#include "calibration_copy.h"
#include "file_bytes.h"
#include "flash_write_hold.h"

namespace {

enum class AccessCode { Read, Closing };

// The codes are copied out of the library's settings only for the one call that sends them,
// and the copy is wiped afterwards.
void sendAccessCode(pDevice_Point point, AccessCode which)
{
    const Access_Settings& settings = Current_Access_Settings();
    std::array<uint8_t, 16> code = which == AccessCode::Read ? settings.read_code : settings.closing_code;
    Camera_Customer_Api(point, 0, code.data(), static_cast<BYTE>(code.size()));
    volatile uint8_t* wipe = code.data();
    for (size_t i = 0; i < code.size(); ++i)
        wipe[i] = 0;
}

// Searches for a camera that restarts after a download, one a second.
constexpr int kSearchAttempts = 30;

// The largest image a chip takes: the SPCA2650's image area of 256 KB. A larger file is no
// image for any camera and is refused before it is read.
constexpr size_t kLargestFirmwareImage = 0x40000;

bool readBlock(pDevice_Point point, std::vector<uint8_t>& block)
{
    block.assign(kCalibrationBlockSize, 0);
    return Camera_Flash_R_Api(point, kCalibrationPiece, block.data()) == 0;
}

// The reads an update decides on. A read that fails says nothing about what the block holds,
// least of all that it is blank; a transfer may fail once for a passing cause (a stalled
// request), so the read is made once more before the block counts as unreadable.
bool readBlockForUpdate(pDevice_Point point, std::vector<uint8_t>& block)
{
    return readBlock(point, block) || readBlock(point, block);
}

// Writes the block and reads it back: a flash that did not take every byte is a failure.
bool writeBlock(pDevice_Point point, std::vector<uint8_t> block)
{
    if (Camera_Flash_W_Api(point, kCalibrationPiece, block.data()) != 0)
        return false;
    std::vector<uint8_t> readBack;
    return readBlockForUpdate(point, readBack) && readBack == block;
}

// After a download, on the camera found again at its USB location. The download rewrites the
// block from the image: bytes the image carries there are its own and stay; only a block the
// download left blank gets the kept one back.
class RestoreCalibration : public DeviceOperation {
public:
    enum class Outcome { CameraGone, FromImage, Restored, Failed };

    explicit RestoreCalibration(const std::vector<uint8_t>& kept) : kept(kept) {}
    bool run(pDevice_Point point, const info_camera_os&) override
    {
        std::vector<uint8_t> now;
        sendAccessCode(point, AccessCode::Read);
        if (!readBlockForUpdate(point, now))
            outcome = Outcome::Failed;
        else if (!blankBlock(now))
            outcome = Outcome::FromImage;
        else
            outcome = writeBlock(point, kept) ? Outcome::Restored : Outcome::Failed;
        return true;
    }
    Outcome outcome = Outcome::CameraGone;

private:
    const std::vector<uint8_t>& kept;
};

std::string serialNumberOf(pDevice_Point point)
{
    auto strings = std::make_unique<info_camera_String>();
    Camera_Get_Info_String_Api(point, strings.get());
    return std::string(strings->iSerialNumber, strnlen(strings->iSerialNumber, sizeof(strings->iSerialNumber)));
}

// Downloads the image and, when a block was kept, puts it back where the download left the
// block blank; prints the outcome as the maintenance tools show it.
bool downloadAndRestore(pDevice_Point point, std::vector<uint8_t>& image, const std::vector<uint8_t>* kept,
                        const std::string& location, const std::string& node)
{
    float progress = 0;
    const int32_t status = Camera_Updata(point, image.data(), static_cast<uint32_t>(image.size()), &progress);
    if (status != 0 || progress != 100.0f) {
        printf("failed!\n");
        return false;
    }
    printf("done!");
    if (kept == nullptr)
        return true;

    // The camera restarts with its new firmware and comes back as a new device at its USB
    // location: look for it there once a second, as the update itself does.
    RestoreCalibration restore(*kept);
    const auto sameCamera = [&](const info_camera_os& again) {
        return location.empty() ? node == again.device : location == again.location;
    };
    for (int attempt = 0; attempt < kSearchAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        if (runOnMatchingCamera(sameCamera, &restore) == FrameOutcome::Done)
            break;
    }
    switch (restore.outcome) {
    case RestoreCalibration::Outcome::FromImage:
        return true;
    case RestoreCalibration::Outcome::Restored:
        printf("\nCalibration parameters written back to the flash.\n");
        return true;
    default:
        printf("\nCalibration parameters could not be written back to the flash!\n");
        return false;
    }
}

}  // namespace

bool ReadCalibration::run(pDevice_Point point, const info_camera_os&)
{
    sendAccessCode(point, AccessCode::Read);
    std::vector<uint8_t> block;
    if (!readBlock(point, block))
        return true;
    return store(block);
}

bool ReadCalibrationToFile::store(const std::vector<uint8_t>& block)
{
    FILE* file = fopen(path.c_str(), "wb+");
    if (file == nullptr) {
        printf("Open %s failed\n", path.c_str());
        return false;
    }
    bool stored = fwrite(block.data(), 1, block.size(), file) == block.size();
    stored = fflush(file) == 0 && stored;
    stored = fsync(fileno(file)) == 0 && stored;
    stored = fclose(file) == 0 && stored;
    return stored;
}

bool ReadCalibrationToDescriptor::store(const std::vector<uint8_t>& block)
{
    return writeAllAndSync(fd, block.data(), block.size());
}

bool CloseCamera::run(pDevice_Point point, const info_camera_os&)
{
    sendAccessCode(point, AccessCode::Closing);
    return true;
}

bool UpdateFirmware::run(pDevice_Point point, const info_camera_os& info)
{
    std::vector<uint8_t> image;
    size_t size = 0;
    std::string why;
    const FileRead read = readRegularFile(path, kLargestFirmwareImage, image, size, &why);
    if (read == FileRead::TooLarge) {
        printf("%s has %lu bytes, more than the %lu bytes of the largest firmware image a camera takes\n",
               path.c_str(), static_cast<unsigned long>(size), static_cast<unsigned long>(kLargestFirmwareImage));
        return false;
    }
    if (read != FileRead::Done) {
        printf("Open firmware file: %s failed\n%s: %s\n", path.c_str(), path.c_str(), why.c_str());
        return false;
    }
    printf("Binary file : [%s] %lu bytes (%.1f KB) has been read\n", path.c_str(), static_cast<unsigned long>(size),
           static_cast<double>(size) / 1024.0);

    // The update's own tests of the image come first: an image it refuses leaves the camera,
    // and the folders, as they were.
    const char* refusal = "";
    if (Camera_Check_Firmware(point, image.data(), static_cast<uint32_t>(size), &refusal) != 0) {
        printf("The camera does not take the image: %s\n", refusal);
        printf("failed!\n");
        return false;
    }

    // The download rewrites the area that holds the calibration block: keep it to put it back.
    // Whatever the block held is kept, not only what the loader takes: the factory's
    // calibration may be one a later loader reads, and losing it cannot be undone. A block
    // that cannot be read may hold it all the same, so nothing is erased then.
    std::vector<uint8_t> kept;
    sendAccessCode(point, AccessCode::Read);
    if (!readBlockForUpdate(point, kept)) {
        printf("The calibration block cannot be read from the flash; the firmware is not updated.\n");
        return false;
    }
    const bool keep = !blankBlock(kept);
    if (keep) {
        const std::string copy = saveCalibrationCopy(path, serialNumberOf(point), kept, why);
        if (copy.empty()) {
            printf("The calibration parameters cannot be saved to a file (%s); the firmware is not updated.\n",
                   why.c_str());
            return false;
        }
        printf("Calibration parameters saved to %s\n", copy.c_str());
    }
    printf("Start Updating Firmware ...\n");
    fflush(stdout);
    FlashWriteHold hold;
    const bool updated = downloadAndRestore(point, image, keep ? &kept : nullptr, info.location, info.device);
    fflush(stdout);
    held = hold.release();
    return updated;
}

bool WriteCalibration::run(pDevice_Point point, const info_camera_os&)
{
    std::vector<uint8_t> file;
    size_t size = 0;
    std::string why;
    const FileRead read = readRegularFile(path, kCalibrationBlockSize, file, size, &why);
    // Refused before the flash is touched: a cut calibration, or a file that is none, would
    // leave the camera without a loadable calibration.
    if (read == FileRead::TooLarge) {
        printf("%s has %lu bytes, more than the %lu bytes of the calibration block\n", path.c_str(),
               static_cast<unsigned long>(size), static_cast<unsigned long>(kCalibrationBlockSize));
        return false;
    }
    if (read != FileRead::Done) {
        printf("Open %s failed\n%s: %s\n", path.c_str(), path.c_str(), why.c_str());
        return false;
    }
    if (!holdsCalibration(file, why)) {
        printf("%s holds no calibration parameters: %s\n", path.c_str(), why.c_str());
        return false;
    }
    printf("Binary file: [%s] %lu bytes (%.1f KB) has been loaded.\n", path.c_str(), static_cast<unsigned long>(size),
           static_cast<double>(size) / 1024.0);
    std::vector<uint8_t> block(kCalibrationBlockSize, 0);
    std::copy(file.begin(), file.end(), block.begin());
    printf("Start Updating CalibParams ...\n");
    fflush(stdout);
    FlashWriteHold hold;
    const bool written = writeBlock(point, block);
    printf(written ? "done!\n" : "failed!\n");
    fflush(stdout);
    held = hold.release();
    return written;
}

bool VersionString::run(pDevice_Point point, const info_camera_os& info)
{
    version = std::to_string(info.bcdDevice) + "-" + std::to_string(info.bcdDevice) + "-" + std::to_string(info.vid) +
              "-" + serialNumberOf(point);
    return true;
}
