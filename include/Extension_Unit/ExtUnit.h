#ifndef XU_CAMERA_EXTUNIT_H
#define XU_CAMERA_EXTUNIT_H

#include <cstdint>

#include "Extension_Unit/Extension_Unit_Request.h"

// The ioctl request number of an extension-unit control query, as the give-up line prints it.
constexpr uint32_t XU_UVCIOC_CTRL_QUERY = 0xC0107521u;

// One UVC extension unit on an open video-node descriptor: the one place where the library
// issues extension-unit control queries. Results: 0 success, -1 failure.
class ExtUnit {
public:
    ExtUnit();
    // Never closes dev_fd: the descriptor belongs to whoever opened the node.
    virtual ~ExtUnit();

    // Single transfer of one record (1 ms pause first).
    virtual int32_t EXT_UNIT_IO(_Windows_UVC_XU_control_* pWindows_Unit);
    // Two-phase transfer: GET_LEN into get_len.u_rev, then the cur record; no pause.
    virtual int32_t EXT_UNIT_IO(_Windows_XU_control_unit* pWindows_Unit);
    // SET_CUR / GET_CUR of ulSize bytes on selector PropertyId of this unit (m_dwNodeId).
    virtual int32_t put_Property(uint32_t PropertyId, uint32_t ulSize, uint8_t* pValue);
    virtual int32_t get_Property(uint32_t PropertyId, uint32_t ulSize, uint8_t* pValue);
    virtual int32_t set_CameraControl(int32_t fd);
    virtual int32_t set_V4L2(int32_t fd, uint16_t EXIDINDEX);
    virtual int32_t V4L2_UVC_xu_control_unit_transfer(V4L2_UVC_xu_control_unit* unit);
    virtual int32_t V4L2_UNIT_IO(pV4L2_UVC_xu_control pV4L2_Unit);

    uint16_t m_dwNodeId;
    int32_t dev_fd;
};

#endif
