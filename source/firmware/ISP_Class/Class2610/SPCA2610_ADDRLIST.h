/*
 * Numbers the 84 entries of a 2610 image's address list from 0 in declaration order. The 2610
 * descriptor layout takes its device, SuperSpeed device and CDSP-init entries from these names.
 * The static_assert beside that layout pins six of the values, so a reordered name stops the build
 * there instead of reading the wrong block.
 */
#ifndef XU_CAMERA_FIRMWARE_SPCA2610_ADDRLIST_H
#define XU_CAMERA_FIRMWARE_SPCA2610_ADDRLIST_H

// The entries of a 2610 image's address list, in the image's order: entry e is the
// big-endian offset at list offset + 2 e.
enum SPCA2610_ADDRLIST {
    BitVarInit_2610 = 0, XdataVarInit_2610, AudCtrlVarInit_2610, VidctrlVarInit_2610, JpegQbasis_2610,
    JpegHeader_2610, UsbInit_2610, UsbReset_2610, UsbResetSs_2610, UsbResetHs_2610, UsbResetFs_2610,
    // UsbDevSs_2610 (12) sits just before UsbDev_2610 (13), and the layout copies the vendor and
    // product ids from the second record into the first.
    UsbConfigured_2610, UsbDevSs_2610, UsbDev_2610, UsbDevQual_2610, UsbBosSs_2610, UsbBos_2610, UsbCfgSs_2610,
    // The twelve string entries, 20 to 31, sit at list bytes 40 to 62, which are the values of the
    // 2610 stringAddr table.
    UsbCfgHs_2610, UsbCfgFs_2610, UsbStr0_2610, UsbStr1_2610, UsbStr2_2610, UsbStr3_2610, UsbStr4_2610,
    UsbStr5_2610, UsbStr6_2610, UsbStr7_2610, UsbStr8_2610, UsbStr9_2610, UsbStr10_2610, UsbStr238_2610,
    UsbIso1AltSetSs_2610, UsbIso1AltSetHs_2610, UsbIso1AltSetFs_2610, UsbMaxAltSet_2610, AeExp60_2610,
    AeGain60_2610, AeExp50_2610, AeGain50_2610, AaaInit_2610, VideoProbeCommitInitSs_2610,
    StillProbeCommitInitSs_2610, VideoProbeCommitInitHs_2610, StillProbeCommitInitHs_2610,
    VideoProbeCommitInitFs_2610, StillProbeCommitInitFs_2610, VideoParamInitSs_2610, StillParamInitSs_2610,
    VideoParamInitHs_2610, StillParamInitHs_2610, VideoParamInitFs_2610, StillParamInitFs_2610,
    SensorFrameSizePrvSs_2610, SensorFrameSizeCptSs_2610, SensorFrameSizePrvHs_2610, SensorFrameSizeCptHs_2610,
    SensorFrameSizePrvFs_2610, SensorFrameSizeCptFs_2610, SensorFrameRate_2610, SensorFrameRateMap_2610,
    LensCompR_2610, LensCompGr_2610, LensCompB_2610, LensCompGb_2610, PostGammaR_2610, PostGammaG_2610,
    PostGammaB_2610, FavColor_2610, CdspInit_2610, CdspInitRaw_2610, CdspInitSm_2610, FrontInit_2610,
    FrontInit2_2610, FrontInitSm_2610, SensorInit_2610, SensorInitSm_2610, SensorInitFr_2610,
    VideoParamSaveSs_2610, StillParamSaveSs_2610, VideoParamSaveHs_2610, StillParamSaveHs_2610,
    VideoParamSaveFs_2610, StillParamSaveFs_2610,
};

#endif
