// The ROM-code switch and the firmware download of the chip protocol classes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "Chip_Profile.h"
#include "Flash_Selectors.h"
#include "Extension_Unit/Little_Endian.h"
#include "Extension_Unit_Class/Chip_Protocol.h"
#include "Extension_Unit/XU_Platform.h"
#include "Extension_Unit/Library_Log.h"
#include "Extension_Unit/XU_Types.h"

namespace {

constexpr uint8_t SEL_ROM_CODE = 22;
constexpr uint32_t kRomCodePauseUs = 10000;

// The ROM-code block: two zero bytes, then 0xFF.
struct Rom_Code_Block {
    uint8_t bytes[64];
    constexpr Rom_Code_Block() : bytes()
    {
        for (size_t i = 2; i < sizeof bytes; ++i)
            bytes[i] = 0xFF;
    }
};
constexpr Rom_Code_Block kRomCodeBlock;

bool Has_Signature(const Download_Facts& facts, const uint8_t* FW, uint32_t size)
{
    if (FW == nullptr || uint64_t{facts.sig_offset} + 2 > size)
        return false;
    const uint8_t first = FW[facts.sig_offset];
    const uint8_t second = FW[facts.sig_offset + 1];
    return (first == facts.sig0[0] || first == facts.sig0[1]) && (second == facts.sig1[0] || second == facts.sig1[1]);
}

}  // namespace

int32_t ChipProtocol::Set_Rom_Code(uint8_t* FW, uint32_t size)
{
    XU_LOG_TRACE("Set_Rom_Code");
    const Download_Facts& facts = Profile().download;
    if (!Has_Signature(facts, FW, size)) {
        reset();
        return XU_BAD_SIGNATURE;
    }
    // An image the flash area cannot hold would only be refused by the download, after the
    // camera has been switched away from its firmware.
    if (size > facts.area_size)
        return XU_WRONG_IMAGE;
    if (facts.rom_code == Rom_Code_Form::Reset_Only) {
        reset();
        return XU_OK;
    }
    if (const int32_t refused = Set_Flash_type(false); refused != 0)
        return refused;
    if (facts.rom_code == Rom_Code_Form::Block_Then_Reset) {
        uint16_t length = 0;
        if (const int32_t failed = Get_Flash_Length_Mes(length); failed != 0)
            return failed;
    }
    uint8_t address[4];
    Put_Little_Endian(address, 0);
    if (Selector_Write(SEL_MEM_INDEX, address, 4) != 0 ||
        Selector_Write(SEL_ROM_CODE, kRomCodeBlock.bytes, sizeof kRomCodeBlock.bytes) != 0)
        return XU_TRANSFER_FAILED;
    XU_Current_Platform().Usleep(kRomCodePauseUs);
    if (facts.rom_code == Rom_Code_Form::Block_Then_Reset)
        reset();
    XU_LOG_TRACE("Set_Rom_Code");
    return XU_OK;
}

namespace {

// One download's progress: steps counted in the object, reported in percent of the chip's
// fixed divisor on standard error and to the caller's float.
class Progress {
public:
    Progress(uint32_t& steps, float& schedule, double divisor, float* caller)
        : steps(steps), schedule(schedule), divisor(divisor), caller(caller)
    {
        steps = 0;
    }
    void Step()
    {
        ++steps;
        schedule = static_cast<float>(static_cast<double>(static_cast<float>(steps)) / divisor);
        std::fprintf(stderr, "DownLoad Schedule %f %%\r\n", schedule);
        if (caller != nullptr)
            *caller = schedule;
    }

private:
    uint32_t& steps;
    float& schedule;
    double divisor;
    float* caller;
};

}  // namespace

int32_t ChipProtocol::Download_Firmware(uint8_t* FW, uint32_t size, float* pf_Schedule)
{
    XU_LOG_TRACE("Download_Firmware");
    const Download_Facts& facts = Profile().download;
    if (!Has_Signature(facts, FW, size)) {
        if (facts.resets_on_refusal)
            reset();
        return XU_BAD_SIGNATURE;
    }
    // The image buffer is the flash area: refuse what it cannot hold before anything is sent.
    if (size > facts.area_size)
        return XU_WRONG_IMAGE;

    Progress progress(u_StepNum, f_Schedule, facts.progress_divisor, pf_Schedule);
    progress.Step();
    if (facts.runs_flash_reg)
        DownLoad_Flash_Reg();
    if (facts.early_step)
        progress.Step();
    std::vector<uint8_t> sent(facts.buffer_size, 0);
    std::vector<uint8_t> read_back(facts.buffer_size, 0);
    if (const int32_t refused = Set_Flash_type(false); refused != 0)
        return refused;

    uint16_t length = facts.chunk_length;
    switch (facts.length) {
    case Download_Length::Asked:
        if (Get_Flash_Length_Mes(length) != 0)
            return XU_TRANSFER_FAILED;
        break;
    case Download_Length::Asked_Then_Fixed: {
        uint16_t asked = 0;
        Get_Flash_Length_Mes(asked);
        break;
    }
    case Download_Length::Rom_Code_Fixed:
        Set_Rom_Code(FW, size);
        break;
    }
    // A length the buffers cannot serve, or that leaves part of the area unwritten, is
    // refused while the flash still holds the old firmware.
    if (!Chunk_Length_Usable(length) || length > facts.buffer_size)
        return XU_TRANSFER_FAILED;
    progress.Step();

    // Once a sector erase has been accepted, a failure leaves a half-written image: erase
    // piece 0 so the chip boots its loader instead of a broken firmware, restart it, then
    // report. Before that the flash still holds the old firmware, which is left alone.
    bool erase_begun = false;
    auto abandon = [&](int32_t status) {
        if (erase_begun) {
            std::vector<uint8_t> blank(kPieceSize, 0xFF);
            Write_ISP_Mem_Piece(0, blank.data());
            reset();
        }
        XU_LOG_TRACE("Download_Firmware");
        return status;
    };

    ExtUnit* unit = Isp_Unit();
    if (unit == nullptr)
        return XU_FAILED;
    for (uint32_t sector = facts.area_size; sector > 0;) {
        sector -= kPieceSize;
        uint8_t address[4];
        Put_Little_Endian(address, sector);
        _Windows_UVC_XU_control_ get_len = XU_Get_Len(SEL_PIECE_TAR_INDEX, Profile().isp_unit, 4);
        const int32_t asked = unit->EXT_UNIT_IO(&get_len);
        if (facts.log == Download_Log::Sector_Get_Len)
            Log_Keyed("return_", "%d\r\n", asked);
        if (asked != 0)
            return abandon(XU_TRANSFER_FAILED);
        _Windows_UVC_XU_control_ target = XU_Set_Cur(SEL_PIECE_TAR_INDEX, Profile().isp_unit, 4);
        target.p_data = address;
        if (unit->EXT_UNIT_IO(&target) != 0)
            return abandon(XU_TRANSFER_FAILED);
        erase_begun = true;
        if (facts.erase_pause_us != 0)
            XU_Current_Platform().Usleep(facts.erase_pause_us);
        progress.Step();
    }

    std::vector<uint8_t> image(facts.area_size, 0);
    if (size != 0)
        std::memcpy(image.data(), FW, size);
    const uint32_t chunks = facts.area_size / length;
    // Chunk 0 goes last: until every other chunk is in and verified, the flash holds no
    // header the chip would boot.
    for (uint32_t n = 1; n <= chunks; ++n) {
        const uint32_t chunk = n % chunks;
        const uint32_t offset = chunk * length;
        std::memcpy(sent.data(), image.data() + offset, length);
        uint8_t address[4];
        Put_Little_Endian(address, offset);
        const int32_t addressed = Selector_Write(SEL_MEM_INDEX, address, 4);
        if (facts.log == Download_Log::Program_Address && chunk != 0)
            Log_Keyed("i_control", "%d\r\n", addressed);
        if (addressed != 0 || Selector_Write(SEL_MEM_DATA, sent.data(), length) != 0)
            return abandon(XU_TRANSFER_FAILED);
        XU_Current_Platform().Usleep(kChunkPauseUs);
        progress.Step();

        if (Selector_Write(SEL_MEM_INDEX, address, 4) != 0 || Selector_Read(SEL_MEM_DATA, read_back.data(), length) != 0)
            return abandon(XU_TRANSFER_FAILED);
        XU_Current_Platform().Usleep(kChunkPauseUs);
        progress.Step();
        if (facts.log == Download_Log::Chunk_Index)
            Log_Keyed("index", "%d\r\n", static_cast<int>(chunk));
        // Every byte written is compared: a chunk bad anywhere must not pass.
        if (std::memcmp(sent.data(), read_back.data(), length) != 0)
            return abandon(XU_FAILED);
    }
    progress.Step();
    reset();
    XU_LOG_TRACE("Download_Firmware");
    return XU_OK;
}
