#ifndef XU_CAMERA_CHIP_GPIO_H
#define XU_CAMERA_CHIP_GPIO_H

#include <cstdint>

// One bit of one ISP register.
struct Reg_Bits_Des {
    uint16_t Reg_Addr;   // 0 in a description without a register
    uint8_t Bits_index;  // 0..7
    uint8_t Vail;        // pull-down: value written into the bit (0 clears); 0xFF: no register
};

// One GPIO pin of the ISP.
struct GPIO_CONTROL {
    Reg_Bits_Des Output_Enable;
    Reg_Bits_Des Output_Value;
    Reg_Bits_Des Input_Value;
    Reg_Bits_Des Pull_down;
};

// The pins every chip class knows: ids 0 to 11, ids 128 and 129, and one description shared
// by every id above 255.
extern const GPIO_CONTROL sGPIO_ID[12];
extern const GPIO_CONTROL sCGPIO_ID[2];
extern const GPIO_CONTROL sHighdrvi;

#endif
