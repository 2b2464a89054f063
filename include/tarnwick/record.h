/* The two records a caller shares with the driver. Both are boundary formats:
 * packed, little-endian, every field at a fixed byte offset. Bytes named
 * reservedNNN are never read or written by the driver. */
#ifndef TARNWICK_RECORD_H
#define TARNWICK_RECORD_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define TARNWICK_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TARNWICK_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#pragma pack(push, 1)

/* optionKind values */
enum { TARNWICK_OPTION_ADF = 0, TARNWICK_OPTION_TPU = 1, TARNWICK_OPTION_NONE = 2 };

/* pixelType values: what the caller asks for and what a delivered line holds. */
enum {
    TARNWICK_PIXEL_BILEVEL = 0,      /* 1 bit per pixel, 8 pixels per byte */
    TARNWICK_PIXEL_GRAY4 = 1,        /* 4-bit grey, 2 pixels per byte, not converted */
    TARNWICK_PIXEL_GRAY8 = 2,        /* 8-bit grey */
    TARNWICK_PIXEL_COLOUR_BITS = 3,  /* 1-bit colour, not converted */
    TARNWICK_PIXEL_COLOUR_CUBE = 4,  /* one byte per pixel: a colour cube index */
    TARNWICK_PIXEL_RGB24 = 5,        /* 24-bit colour */
    TARNWICK_PIXEL_RGB12 = 6,        /* 12-bit colour in two bytes */
    TARNWICK_PIXEL_RGB48 = 7,        /* 48-bit colour; 24-bit with reduceDepth */
    TARNWICK_PIXEL_GRAY16 = 8        /* 16-bit grey; 8-bit with reduceDepth */
};

/* brightness and sharpness reach the scanner in steps of these sizes (the value divided by the
 * step, truncated). */
enum { TARNWICK_BRIGHTNESS_STEP = 333, TARNWICK_SHARPNESS_STEP = 500 };

/* gammaX100 values the scanners have curves for (1.0, 2.2, 2.5, 2.8 and 3.0); any other value
 * scans with the 2.2 curve. */
enum { TARNWICK_GAMMA_COUNT = 5 };
#define TARNWICK_GAMMA_X100_VALUES {100, 220, 250, 280, 300}

/* engineKind values */
enum { TARNWICK_ENGINE_ESC = 2, TARNWICK_ENGINE_FS = 3 };

/* AcquireInfo.status values */
enum {
    TARNWICK_ACQUIRE_OK = 1,           /* accepted, or lines delivered */
    TARNWICK_ACQUIRE_FAILED = 2,       /* refused, or the call failed */
    TARNWICK_ACQUIRE_LARGE_BUFFER = 3  /* in, on the first PMAcquireImage: use the large buffer */
};

typedef struct ScannerRecord {
    /* Written by PMOpenScanner: the scanner's identity and capabilities. */
    uint32_t commandLevel;       /*    0 */
    char levelString[3];         /*    4: level letter, level digit, NUL */
    uint8_t reserved7[1];
    char modelCode[8];           /*    8: "MOSKARD" or "VARDO  " */
    uint32_t optionKind;         /*   16: 0 ADF, 1 TPU, 2 none */
    uint8_t reserved20[4];
    uint16_t areaCount;          /*   24 */
    uint32_t mainWidth;          /*   26: 1/100 inch */
    uint32_t mainHeight;         /*   30 */
    uint32_t optionWidth;        /*   34 */
    uint32_t optionHeight;       /*   38 */
    uint8_t reserved42[34];
    uint16_t levelClass;         /*   76 */
    uint16_t halftoneCount;      /*   78 */
    uint16_t lowResolution;      /*   80 */
    uint16_t highResolution;     /*   82 */
    uint16_t resolutionHalf;     /*   84 */
    uint8_t reserved86[74];
    uint16_t engineKind;         /*  160: 3 FS engine, 2 ESC engine */
    uint8_t reserved162[4];
    /* Settings, filled by the caller before each page. */
    uint16_t dropoutChannel;     /*  166 */
    uint8_t reserved168[2];
    uint32_t pixelType;          /*  170 */
    uint8_t reserved174[4];
    uint16_t zoomPercent;        /*  178 */
    uint16_t resolution;         /*  180 */
    uint8_t reserved182[8];
    uint32_t areaLeft;           /*  190: 1/100 inch */
    uint32_t areaTop;            /*  194 */
    uint8_t reserved198[2];
    uint8_t invertBilevel;       /*  200 */
    uint8_t reserved201[1];
    int32_t brightness;          /*  202 */
    uint8_t reserved206[8];
    uint32_t halftoneIndex;      /*  214 */
    int32_t sharpness;           /*  218 */
    uint8_t reserved222[2];
    uint16_t gammaX100;          /*  224 */
    uint32_t commandGByte;       /*  226: the FS engine reads only the low byte */
    uint32_t colourOneFlag;      /*  230 */
    uint8_t reserved234[4];
    uint8_t areaSelect;          /*  238 */
    uint8_t reserved239[1];
    uint32_t downloadTone;       /*  240 */
    uint8_t reserved244[4];
    uint32_t downloadMatrix;     /*  248 */
    uint32_t halftoneThreeFlag;  /*  252 */
    uint32_t commandSFlag;       /*  256 */
    uint32_t mirror;             /*  260 */
    uint8_t reserved264[8];
    uint32_t reduceDepth;        /*  272 */
    uint8_t reserved276[8];
    uint32_t dropoutMode;        /*  284 */
    uint8_t toneB[256];          /*  288 */
    uint8_t toneG[256];          /*  544 */
    uint8_t toneR[256];          /*  800 */
    uint8_t reserved1056[256];
    uint8_t colourMatrix[9];     /* 1312 */
    uint8_t reserved1321[43];
    uint8_t filmByte;            /* 1364 */
    uint8_t reserved1365[27];
    uint8_t optionCapA;          /* 1392 */
    uint8_t optionCapB;          /* 1393 */
    uint8_t reserved1394[132];
    uint16_t fixedValueA;        /* 1526 */
    uint16_t fixedValueB;        /* 1528 */
    uint16_t fixedValueC;        /* 1530 */
    uint32_t imageWidth;         /* 1532: pixels at the scan resolution */
    uint32_t imageHeight;        /* 1536: lines */
    uint32_t imageLeft;          /* 1540: pixels */
    uint32_t imageTop;           /* 1544: lines */
    uint8_t reserved1548[8];
    int16_t threshold;           /* 1556: -1 = none */
    uint16_t gammaForTables;     /* 1558 */
    uint8_t reserved1560[174];
    char modelName[17];          /* 1734: 16 characters, blank-padded, NUL */
} ScannerRecord;

/* Filled by PMInitAcquire and PMAcquireImage. Offsets 8 and 16 change meaning
 * between the two calls. */
typedef struct AcquireInfo {
    uint32_t status;             /*  0: 1 accepted / lines delivered, 2 refused / failure;
                                        in: 3 on the first PMAcquireImage asks for the large buffer */
    uint32_t reserved4;          /*  4: never touched */
    union {
        uint32_t bytesPerLine;   /*  8: PMInitAcquire */
        uint32_t pageComplete;   /*  8: PMAcquireImage, 1 after the last line */
    };
    uint32_t linesDelivered;     /* 12: PMAcquireImage */
    union {
        uint32_t pixelsPerLine;  /* 16: PMInitAcquire */
        uint32_t bytesDelivered; /* 16: PMAcquireImage */
    };
    uint32_t imageLines;         /* 20: PMInitAcquire */
} AcquireInfo;

#pragma pack(pop)

#define TARNWICK_AT(type, field, offset) \
    TARNWICK_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " must be at " #offset)

TARNWICK_AT(ScannerRecord, commandLevel, 0);
TARNWICK_AT(ScannerRecord, levelString, 4);
TARNWICK_AT(ScannerRecord, modelCode, 8);
TARNWICK_AT(ScannerRecord, optionKind, 16);
TARNWICK_AT(ScannerRecord, areaCount, 24);
TARNWICK_AT(ScannerRecord, mainWidth, 26);
TARNWICK_AT(ScannerRecord, mainHeight, 30);
TARNWICK_AT(ScannerRecord, optionWidth, 34);
TARNWICK_AT(ScannerRecord, optionHeight, 38);
TARNWICK_AT(ScannerRecord, levelClass, 76);
TARNWICK_AT(ScannerRecord, halftoneCount, 78);
TARNWICK_AT(ScannerRecord, lowResolution, 80);
TARNWICK_AT(ScannerRecord, highResolution, 82);
TARNWICK_AT(ScannerRecord, resolutionHalf, 84);
TARNWICK_AT(ScannerRecord, engineKind, 160);
TARNWICK_AT(ScannerRecord, dropoutChannel, 166);
TARNWICK_AT(ScannerRecord, pixelType, 170);
TARNWICK_AT(ScannerRecord, zoomPercent, 178);
TARNWICK_AT(ScannerRecord, resolution, 180);
TARNWICK_AT(ScannerRecord, areaLeft, 190);
TARNWICK_AT(ScannerRecord, areaTop, 194);
TARNWICK_AT(ScannerRecord, invertBilevel, 200);
TARNWICK_AT(ScannerRecord, brightness, 202);
TARNWICK_AT(ScannerRecord, halftoneIndex, 214);
TARNWICK_AT(ScannerRecord, sharpness, 218);
TARNWICK_AT(ScannerRecord, gammaX100, 224);
TARNWICK_AT(ScannerRecord, commandGByte, 226);
TARNWICK_AT(ScannerRecord, colourOneFlag, 230);
TARNWICK_AT(ScannerRecord, areaSelect, 238);
TARNWICK_AT(ScannerRecord, downloadTone, 240);
TARNWICK_AT(ScannerRecord, downloadMatrix, 248);
TARNWICK_AT(ScannerRecord, halftoneThreeFlag, 252);
TARNWICK_AT(ScannerRecord, commandSFlag, 256);
TARNWICK_AT(ScannerRecord, mirror, 260);
TARNWICK_AT(ScannerRecord, reduceDepth, 272);
TARNWICK_AT(ScannerRecord, dropoutMode, 284);
TARNWICK_AT(ScannerRecord, toneB, 288);
TARNWICK_AT(ScannerRecord, toneG, 544);
TARNWICK_AT(ScannerRecord, toneR, 800);
TARNWICK_AT(ScannerRecord, colourMatrix, 1312);
TARNWICK_AT(ScannerRecord, filmByte, 1364);
TARNWICK_AT(ScannerRecord, optionCapA, 1392);
TARNWICK_AT(ScannerRecord, optionCapB, 1393);
TARNWICK_AT(ScannerRecord, fixedValueA, 1526);
TARNWICK_AT(ScannerRecord, fixedValueB, 1528);
TARNWICK_AT(ScannerRecord, fixedValueC, 1530);
TARNWICK_AT(ScannerRecord, imageWidth, 1532);
TARNWICK_AT(ScannerRecord, imageHeight, 1536);
TARNWICK_AT(ScannerRecord, imageLeft, 1540);
TARNWICK_AT(ScannerRecord, imageTop, 1544);
TARNWICK_AT(ScannerRecord, threshold, 1556);
TARNWICK_AT(ScannerRecord, gammaForTables, 1558);
TARNWICK_AT(ScannerRecord, modelName, 1734);
TARNWICK_STATIC_ASSERT(sizeof(ScannerRecord) == 1751, "ScannerRecord is 1751 bytes");

TARNWICK_AT(AcquireInfo, status, 0);
TARNWICK_AT(AcquireInfo, bytesPerLine, 8);
TARNWICK_AT(AcquireInfo, pageComplete, 8);
TARNWICK_AT(AcquireInfo, linesDelivered, 12);
TARNWICK_AT(AcquireInfo, pixelsPerLine, 16);
TARNWICK_AT(AcquireInfo, bytesDelivered, 16);
TARNWICK_AT(AcquireInfo, imageLines, 20);
TARNWICK_STATIC_ASSERT(sizeof(AcquireInfo) == 24, "AcquireInfo is six 32-bit values");

#undef TARNWICK_AT

#endif
