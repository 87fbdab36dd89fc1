#ifndef KIT_TESTS_XU_FLASH_CAMERA_RIG_H
#define KIT_TESTS_XU_FLASH_CAMERA_RIG_H

#include <functional>
#include <memory>

#include "Extension_Unit_Integrate/Extension_Unit_Base_Class.h"
#include "emulated_xu_rig.h"
#include "flash_behind_isp.h"

// An emulated camera with a serial flash behind its ISP, and a chip protocol object of class
// P on a unit pair bound to it. The protocol owns the pair, as the factory leaves it.
template <class P>
struct FlashCameraRig {
    using Maker = std::function<P*(Extension_Unit_Base_Class*)>;

    FlashCameraRig(const ChipProfile& profile, FlashPart part, uint16_t chunkLength = 1024,
                   Maker make = [](Extension_Unit_Base_Class* pair) { return new P(pair); })
        : xu(profile), isp(std::move(part), chunkLength)
    {
        isp.attach(xu.chip);
        xu.chip.setTimeSource([this] { return xu.clock.nowUs(); });
        auto* pair = new Extension_Unit_Base_Class(xu.fd);
        pair->init();
        protocol.reset(make(pair));
    }

    // Detects the flash and reads the identification, as the factory does; then forgets
    // the queries and pauses so a test sees only its own.
    void detect()
    {
        uint8_t family = 0;
        protocol->Read_Flash_type(&family);
        protocol->Get_permission();
        forget();
    }
    void forget()
    {
        xu.chip.trace().clear();
        xu.clock.clearPauses();
    }

    ChipModel& chip() { return xu.chip; }
    SerialNorFlash& flash() { return isp.flash(); }

    EmulatedXuRig xu;
    FlashBehindIsp isp;
    std::unique_ptr<P> protocol;
};

#endif
