/*
 * Gives each entry of a 2092 image's address list its number, counting from 0 in declaration
 * order, so readers can reach a block by name instead of a bare index. Inserting, removing or
 * reordering a name shifts every later number, and the code then reads the wrong block.
 */
#ifndef XU_CAMERA_FIRMWARE_SPCA2092_ADDRLIST_H
#define XU_CAMERA_FIRMWARE_SPCA2092_ADDRLIST_H

// The entries of a 2092 image's address list, in the image's order: entry e is the
// big-endian offset at list offset + 2 e.
enum SPCA2092_ADDRLIST {
    // Worked positions: UsbStr0_2092 is entry 16 at list byte 32, and UsbStr238_2092 is entry 27
    // at list byte 54.
    BitVarInit_2092 = 0, XdataVarInit_2092, VidctrlVarInit_2092, JpegQbasis_2092, JpegHeader_2092,
    UsbInit_2092, UsbPhyInit_2092, UsbReset_2092, UsbResetHs_2092, UsbResetFs_2092, UsbConfigured_2092,
    UsbDev_2092, UsbDevQual_2092, UsbBos_2092, UsbCfgHs_2092, UsbCfgFs_2092, UsbStr0_2092, UsbStr1_2092,
    UsbStr2_2092, UsbStr3_2092, UsbStr4_2092, UsbStr5_2092, UsbStr6_2092, UsbStr7_2092, UsbStr8_2092,
    UsbStr9_2092, UsbStr10_2092, UsbStr238_2092, AeExp60_2092, AeGain60_2092, AeExp50_2092, AeGain50_2092,
    AaaInit_2092, VideoProbeCommitInitHs_2092, StillProbeCommitInitHs_2092, VideoProbeCommitInitFs_2092,
    StillProbeCommitInitFs_2092, VideoParamInitHs_2092, StillParamInitHs_2092, VideoParamInitFs_2092,
    StillParamInitFs_2092, SensorFrameSizePrvHs_2092, SensorFrameSizeCptHs_2092, SensorFrameSizePrvFs_2092,
    SensorFrameSizeCptFs_2092, SensorFrameRate_2092, SensorFrameRateMap_2092, LensCompR_2092, LensCompG_2092,
    LensCompB_2092, PostGammaR_2092, PostGammaG_2092, PostGammaB_2092, CdspInit_2092, CdspInitRaw_2092,
    CdspInitSm_2092, FrontInit_2092, FrontInitSm_2092, SensorInit_2092, SensorInitSm_2092, SensorInitFr_2092,
    VideoParamSaveHs_2092, StillParamSaveHs_2092, VideoParamSaveFs_2092, StillParamSaveFs_2092,
};

#endif
