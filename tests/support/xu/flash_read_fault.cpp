/*
 * Remembers the last address written to selector 14 of one unit, and flips bit 0 of one byte in
 * each selector 15 read-back at the chosen address.
 */
#include "flash_read_fault.h"

#include <linux/usb/video.h>

void FlashReadFault::operator()(const std::string&, uvc_xu_control_query& query)
{
    if (query.unit != unit || query.data == nullptr)
        return;
    if (query.selector == 14 && query.query == UVC_SET_CUR && query.size == 4) {
        // Little-endian: bytes 01 00 02 00 give 0x00020001.
        address = static_cast<uint32_t>(query.data[0] | query.data[1] << 8 | query.data[2] << 16 |
                                        static_cast<uint32_t>(query.data[3]) << 24);
        return;
    }
    if (query.selector == 15 && query.query == UVC_GET_CUR && address == chunkAddress && byteInChunk < query.size) {
        query.data[byteInChunk] ^= 0x01;
        ++hits;
    }
}
