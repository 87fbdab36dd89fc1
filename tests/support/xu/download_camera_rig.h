#ifndef KIT_TESTS_XU_DOWNLOAD_CAMERA_RIG_H
#define KIT_TESTS_XU_DOWNLOAD_CAMERA_RIG_H

#include <fcntl.h>

#include <memory>

#include "Extension_Unit_Class/Extension_Unit_Factory.h"
#include "camera_bed.h"
#include "flash_behind_isp.h"

// One camera with a serial flash on the bed, and the protocol object the factory makes for
// it on an open descriptor (flash detected, identification read); the trace and pauses of
// the factory are forgotten so a test sees only its own.
struct DownloadCameraRig {
    DownloadCameraRig(const ChipProfile& profile, FlashPart part, uint16_t chunkLength = 1024)
        : chip(bed.addCamera("/dev/video0", profile, "usb-0000:00:14.0-1", cameraUsbAttributes(1, 4, "D0"))),
          isp(std::move(part), chunkLength)
    {
        isp.attach(chip);
        fd = bed.platform.Open("/dev/video0", O_RDWR | O_NONBLOCK);
        protocol.reset(Get_Extension_Unit(fd));
        chip.trace().clear();
        bed.clock.clearPauses();
    }
    ~DownloadCameraRig()
    {
        protocol.reset();
        bed.platform.Close(fd);
    }
    SerialNorFlash& flash() { return isp.flash(); }

    struct Release {
        void operator()(Extension_Unit_Base_Protocol* p) const { Delete_Extension_Unit(p); }
    };
    CameraBed bed;
    ChipModel& chip;
    FlashBehindIsp isp;
    int fd = -1;
    std::unique_ptr<Extension_Unit_Base_Protocol, Release> protocol;
};

#endif
