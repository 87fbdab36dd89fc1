#ifndef XU_CAMERA_FIRMWARE_FW_STR_H
#define XU_CAMERA_FIRMWARE_FW_STR_H

#include <cstdint>
#include <string>

// The text type of the firmware image classes: plain bytes, no encoding assumed.
typedef std::string FW_STR;

// True when every byte of arg is a hexadecimal digit (either case); the empty text is.
inline bool whatherHex(const FW_STR& arg)
{
    for (unsigned char c : arg) {
        bool digit = c >= '0' && c <= '9';
        bool letter = (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!digit && !letter)
            return false;
    }
    return true;
}

// The value of a text that passed whatherHex, read as hexadecimal; the empty text is 0.
// Its callers hand it at most four digits.
inline uint32_t hex_to_str(const FW_STR& str)
{
    uint32_t value = 0;
    for (unsigned char c : str) {
        uint32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value << 4 | digit;
    }
    return value;
}

#endif
