// The TWAIN interface as this data source speaks it: the identifiers and the structures an
// application and a source manager exchange with it, 32-bit Windows layout (packed to 2 bytes).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace tarnwick::twain {

using TW_UINT8 = std::uint8_t;
using TW_INT16 = std::int16_t;
using TW_UINT16 = std::uint16_t;
using TW_INT32 = std::int32_t;
using TW_UINT32 = std::uint32_t;
using TW_BOOL = std::uint16_t;
using TW_HANDLE = HANDLE;
using TW_MEMREF = void*;

// Data groups and the flags carried in SupportedGroups.
inline constexpr TW_UINT32 DG_CONTROL = 0x0001;
inline constexpr TW_UINT32 DG_IMAGE = 0x0002;
// These flags use high bits so that they share SupportedGroups with the data groups: DG_CONTROL |
// DG_IMAGE | DF_DS2 is 0x40000003.
inline constexpr TW_UINT32 DF_DSM2 = 0x10000000;
inline constexpr TW_UINT32 DF_APP2 = 0x20000000;
inline constexpr TW_UINT32 DF_DS2 = 0x40000000;

// The middle part of an operation triplet (group, data, message). It tells the receiver which
// structure the untyped TW_MEMREF points to, so a wrong pairing is not caught by the compiler.
enum : TW_UINT16 {
    DAT_NULL = 0x0000,
    DAT_CAPABILITY = 0x0001,
    DAT_EVENT = 0x0002,
    DAT_IDENTITY = 0x0003,
    DAT_PARENT = 0x0004,
    DAT_PENDINGXFERS = 0x0005,
    DAT_SETUPMEMXFER = 0x0006,
    DAT_SETUPFILEXFER = 0x0007,
    DAT_STATUS = 0x0008,
    DAT_USERINTERFACE = 0x0009,
    DAT_XFERGROUP = 0x000a,
    DAT_CALLBACK = 0x0010,
    DAT_STATUSUTF8 = 0x0011,
    DAT_IMAGEINFO = 0x0101,
    DAT_IMAGELAYOUT = 0x0102,
    DAT_IMAGEMEMXFER = 0x0103,
    DAT_IMAGENATIVEXFER = 0x0104,
    DAT_IMAGEFILEXFER = 0x0105,
    DAT_ENTRYPOINT = 0x0403,
};

// The action of a triplet. MSG_XFERREADY and MSG_CLOSEDSREQ run the other way: the source sends
// them to the application.
enum : TW_UINT16 {
    MSG_NULL = 0x0000,
    MSG_GET = 0x0001,
    MSG_GETCURRENT = 0x0002,
    MSG_GETDEFAULT = 0x0003,
    MSG_GETFIRST = 0x0004,
    MSG_GETNEXT = 0x0005,
    MSG_SET = 0x0006,
    MSG_RESET = 0x0007,
    MSG_QUERYSUPPORT = 0x0008,
    MSG_SETCONSTRAINT = 0x000c,
    MSG_XFERREADY = 0x0101,
    MSG_CLOSEDSREQ = 0x0102,
    MSG_CLOSEDSOK = 0x0103,
    MSG_CHECKSTATUS = 0x0201,
    MSG_OPENDSM = 0x0301,
    MSG_CLOSEDSM = 0x0302,
    MSG_OPENDS = 0x0401,
    MSG_CLOSEDS = 0x0402,
    MSG_DISABLEDS = 0x0501,
    MSG_ENABLEDS = 0x0502,
    MSG_ENABLEDSUIONLY = 0x0503,
    MSG_PROCESSEVENT = 0x0601,
    MSG_ENDXFER = 0x0701,
    MSG_STOPFEEDER = 0x0702,
    MSG_REGISTER_CALLBACK = 0x0902,
    MSG_RESETALL = 0x0A01,
};

// The direct result of an operation. After TWRC_FAILURE or TWRC_CHECKSTATUS the reason is asked
// for separately through DAT_STATUS. TWRC_XFERDONE, not TWRC_SUCCESS, reports a finished image
// transfer.
enum : TW_UINT16 {
    TWRC_SUCCESS = 0,
    TWRC_FAILURE = 1,
    TWRC_CHECKSTATUS = 2,
    TWRC_CANCEL = 3,
    TWRC_DSEVENT = 4,
    TWRC_NOTDSEVENT = 5,
    TWRC_XFERDONE = 6,
    TWRC_ENDOFLIST = 7,
};

// The reason behind a return code, carried in TW_STATUS::ConditionCode. The values are fixed by
// the protocol and are not listed in numeric order.
enum : TW_UINT16 {
    TWCC_SUCCESS = 0,
    TWCC_BUMMER = 1,
    TWCC_LOWMEMORY = 2,
    TWCC_NODS = 3,
    TWCC_OPERATIONERROR = 5,
    TWCC_BADCAP = 6,
    TWCC_BADPROTOCOL = 9,
    TWCC_BADVALUE = 10,
    TWCC_SEQERROR = 11,
    TWCC_BADDEST = 12,
    TWCC_CAPUNSUPPORTED = 13,
    TWCC_CAPBADOPERATION = 14,
    TWCC_CAPSEQERROR = 15,
    TWCC_DENIED = 16,
    TWCC_FILEWRITEERROR = 22,
    TWCC_CHECKDEVICEONLINE = 23,
    TWCC_INTERLOCK = 24,
    TWCC_PAPERJAM = 20,
    TWCC_PAPERDOUBLEFEED = 21,
    TWCC_NOMEDIA = 29,
};

// Which operations a capability answers (MSG_QUERYSUPPORT).
enum : TW_INT32 {
    // Bits to be combined: a capability that answers just the three get operations reports 0x0001
    // | 0x0004 | 0x0008 = 0x000d.
    TWQC_GET = 0x0001,
    TWQC_SET = 0x0002,
    TWQC_GETDEFAULT = 0x0004,
    TWQC_GETCURRENT = 0x0008,
    TWQC_RESET = 0x0010,
    TWQC_SETCONSTRAINT = 0x0020,
};

// Values of TW_CAPABILITY::ConType. They decide which container structure the memory behind
// hContainer is read as.
enum : TW_UINT16 { TWON_ARRAY = 3, TWON_ENUMERATION = 4, TWON_ONEVALUE = 5, TWON_RANGE = 6, TWON_DONTCARE16 = 0xffff };

// The item type sets how wide each item is: TWTY_BOOL and TWTY_UINT16 take 2 bytes, TWTY_FIX32
// takes 4 and TWTY_FRAME takes 16.
enum : TW_UINT16 {
    TWTY_INT8 = 0,
    TWTY_INT16 = 1,
    TWTY_INT32 = 2,
    TWTY_UINT8 = 3,
    TWTY_UINT16 = 4,
    TWTY_UINT32 = 5,
    TWTY_BOOL = 6,
    TWTY_FIX32 = 7,
    TWTY_FRAME = 8,
};

// An owner flag is combined with the kind of reference: memory the application owns and passes by
// pointer is 0x0001 | 0x0008 = 0x0009.
enum : TW_UINT32 {
    TWMF_APPOWNS = 0x0001,
    TWMF_DSMOWNS = 0x0002,
    TWMF_DSOWNS = 0x0004,
    TWMF_POINTER = 0x0008,
    TWMF_HANDLE = 0x0010
};

// Identifiers for TW_CAPABILITY::Cap. The ICAP_ ones concern the image, the CAP_ ones the source
// and its paper handling.
enum : TW_UINT16 {
    CAP_XFERCOUNT = 0x0001,
    CAP_FEEDERENABLED = 0x1002,
    CAP_FEEDERLOADED = 0x1003,
    CAP_SUPPORTEDCAPS = 0x1005,
    CAP_AUTOFEED = 0x1007,
    CAP_INDICATORS = 0x100b,
    CAP_PAPERDETECTABLE = 0x100d,
    CAP_UICONTROLLABLE = 0x100e,
    CAP_DEVICEONLINE = 0x100f,
    CAP_ENABLEDSUIONLY = 0x1014,
    ICAP_COMPRESSION = 0x0100,
    ICAP_PIXELTYPE = 0x0101,
    ICAP_UNITS = 0x0102,
    ICAP_XFERMECH = 0x0103,
    ICAP_BRIGHTNESS = 0x1101,
    ICAP_IMAGEFILEFORMAT = 0x110c,
    ICAP_PHYSICALWIDTH = 0x1111,
    ICAP_PHYSICALHEIGHT = 0x1112,
    ICAP_FRAMES = 0x1114,
    ICAP_XNATIVERESOLUTION = 0x1116,
    ICAP_YNATIVERESOLUTION = 0x1117,
    ICAP_XRESOLUTION = 0x1118,
    ICAP_YRESOLUTION = 0x1119,
    ICAP_MAXFRAMES = 0x111a,
    ICAP_BITORDER = 0x111c,
    ICAP_PIXELFLAVOR = 0x111f,
    ICAP_PLANARCHUNKY = 0x1120,
    ICAP_SUPPORTEDSIZES = 0x1122,
    ICAP_THRESHOLD = 0x1123,
    ICAP_BITDEPTH = 0x112b,
    ICAP_UNDEFINEDIMAGESIZE = 0x112d,
    ICAP_MINIMUMHEIGHT = 0x1130,
    ICAP_MINIMUMWIDTH = 0x1131,
};

enum : TW_UINT16 { TWSX_NATIVE = 0, TWSX_FILE = 1, TWSX_MEMORY = 2 };
enum : TW_UINT16 { TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2 };
enum : TW_UINT16 { TWUN_INCHES = 0, TWUN_CENTIMETERS = 1, TWUN_POINTS = 3, TWUN_PIXELS = 5 };
// With TWBO_MSBFIRST the leftmost of eight bi-level pixels is the top bit of its byte.
enum : TW_UINT16 { TWBO_LSBFIRST = 0, TWBO_MSBFIRST = 1 };
enum : TW_UINT16 { TWPC_CHUNKY = 0 };
// Chocolate means that the lowest pixel value is the darkest, so 0 is black.
enum : TW_UINT16 { TWPF_CHOCOLATE = 0 };
enum : TW_UINT16 { TWCP_NONE = 0 };
enum : TW_UINT16 { TWFF_TIFF = 0, TWFF_BMP = 2 };
enum : TW_UINT16 { TWSS_NONE = 0, TWSS_A4 = 1, TWSS_USLETTER = 3, TWSS_USLEGAL = 4, TWSS_A5 = 5 };

#pragma pack(push, 2)

// A fixed-point number worth Whole + Frac / 65536. Frac only ever adds, so 8.5 is {8, 32768} while
// -1.5 is {-2, 32768}.
struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};

// Four edges rather than a position and a size: an area 8.5 wide that starts at Left 1 has Right
// 9.5. The unit is the one negotiated with ICAP_UNITS.
struct TW_FRAME {
    TW_FIX32 Left;
    TW_FIX32 Top;
    TW_FIX32 Right;
    TW_FIX32 Bottom;
};

using TW_STR32 = char[34];
using TW_STR255 = char[256];

struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};

// Packing matters here: SupportedGroups lies at offset 50, where default alignment would move it
// to 52 and shift the names after it.
struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};

// hContainer is a memory handle, not a pointer: it has to be locked before the container is read
// and unlocked afterwards.
struct TW_CAPABILITY {
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    TW_HANDLE hContainer;
};

// Item holds the raw bits of any type up to 4 bytes. A TWTY_FRAME needs 16, so its container must
// be allocated larger than this structure.
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};

// ItemList marks where a list of variable length begins, with items as wide as ItemType says. Both
// indexes are zero-based positions in that list, not values.
struct TW_ENUMERATION {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    TW_UINT32 CurrentIndex;
    TW_UINT32 DefaultIndex;
    TW_UINT8 ItemList[1];
};
// Sizes are computed from this, not from sizeof, which also counts the placeholder byte and its
// padding (16). Three TWTY_UINT16 items need 14 + 3 * 2 = 20 bytes.
inline constexpr std::size_t kEnumerationHeader = 14;

// Describes evenly spaced values without listing them: 100 to 600 in steps of 100 stands for six
// values. Each field holds the raw bits of ItemType, so a TWTY_FIX32 is copied in, not converted.
struct TW_RANGE {
    TW_UINT16 ItemType;
    TW_UINT32 MinValue;
    TW_UINT32 MaxValue;
    TW_UINT32 StepSize;
    TW_UINT32 DefaultValue;
    TW_UINT32 CurrentValue;
};

struct TW_ARRAY {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    TW_UINT8 ItemList[1];
};
// Serves like kEnumerationHeader: five TWTY_UINT16 items need 6 + 5 * 2 = 16 bytes.
inline constexpr std::size_t kArrayHeader = 6;

struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};

// Count is unsigned, so the protocol's -1 for "more, but number unknown" appears as 65535. Zero
// means that no transfer is left.
struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    TW_UINT32 EOJ;
};

// SamplesPerPixel tells how many of the eight BitsPerSample places count: 8-bit RGB has three
// samples of 8 and BitsPerPixel 24.
struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};

struct TW_IMAGELAYOUT {
    TW_FRAME Frame;
    TW_UINT32 DocumentNumber;
    TW_UINT32 PageNumber;
    TW_UINT32 FrameNumber;
};

struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize;
    TW_UINT32 MaxBufSize;
    TW_UINT32 Preferred;
};

struct TW_MEMORY {
    TW_UINT32 Flags;
    TW_UINT32 Length;
    TW_MEMREF TheMem;
};

// One strip of an image in a memory transfer. Memory describes the application's buffer, and the
// source reports what it put there: 100 uncompressed rows of 2550 bytes make BytesWritten 255000.
struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    TW_UINT32 BytesPerRow;
    TW_UINT32 Columns;
    TW_UINT32 Rows;
    TW_UINT32 XOffset;
    TW_UINT32 YOffset;
    TW_UINT32 BytesWritten;
    TW_MEMORY Memory;
};

struct TW_SETUPFILEXFER {
    TW_STR255 FileName;
    TW_UINT16 Format;
    TW_INT16 VRefNum;
};

struct TW_STATUS {
    TW_UINT16 ConditionCode;
    TW_UINT16 Data;
};

struct TW_STATUSUTF8 {
    TW_STATUS Status;
    TW_UINT32 Size;
    TW_HANDLE UTF8string;
};

// On Windows pEvent points to the MSG from the application's loop. TWMessage carries the source's
// answer, MSG_NULL when it has nothing to tell.
struct TW_EVENT {
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
};

using DSMENTRYPROC = TW_UINT16(WINAPI*)(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF);
using DSM_MEMALLOCATE = TW_HANDLE(WINAPI*)(TW_UINT32);
using DSM_MEMFREE = void(WINAPI*)(TW_HANDLE);
using DSM_MEMLOCK = TW_MEMREF(WINAPI*)(TW_HANDLE);
using DSM_MEMUNLOCK = void(WINAPI*)(TW_HANDLE);

struct TW_ENTRYPOINT {
    TW_UINT32 Size;
    DSMENTRYPROC DSM_Entry;
    DSM_MEMALLOCATE DSM_MemAllocate;
    DSM_MEMFREE DSM_MemFree;
    DSM_MEMLOCK DSM_MemLock;
    DSM_MEMUNLOCK DSM_MemUnlock;
};

#pragma pack(pop)

static_assert(sizeof(TW_FIX32) == 4 && sizeof(TW_FRAME) == 16);
static_assert(sizeof(TW_VERSION) == 42 && sizeof(TW_IDENTITY) == 156);
// Id and Version take 4 + 42 = 46 bytes, the two protocol numbers lead to 50, and the groups with
// two 34-byte names to 122.
static_assert(offsetof(TW_IDENTITY, ProtocolMajor) == 46 && offsetof(TW_IDENTITY, SupportedGroups) == 50 &&
              offsetof(TW_IDENTITY, ProductName) == 122);
// Holds only with 4-byte handles, so a 64-bit build stops here instead of exchanging structures of
// another layout.
static_assert(sizeof(TW_CAPABILITY) == 8 && offsetof(TW_CAPABILITY, hContainer) == 4);
static_assert(sizeof(TW_ONEVALUE) == 6 && sizeof(TW_RANGE) == 22);
static_assert(offsetof(TW_ENUMERATION, ItemList) == kEnumerationHeader && offsetof(TW_ARRAY, ItemList) == kArrayHeader);
static_assert(sizeof(TW_USERINTERFACE) == 8 && sizeof(TW_PENDINGXFERS) == 6);
static_assert(sizeof(TW_IMAGEINFO) == 42 && offsetof(TW_IMAGEINFO, BitsPerPixel) == 34);
static_assert(sizeof(TW_IMAGELAYOUT) == 28 && sizeof(TW_SETUPMEMXFER) == 12 && sizeof(TW_MEMORY) == 12);
// Six 32-bit fields after the 2-byte Compression put Memory at 26, and its 12 bytes end at 38.
static_assert(sizeof(TW_IMAGEMEMXFER) == 38 && offsetof(TW_IMAGEMEMXFER, Memory) == 26);
static_assert(sizeof(TW_SETUPFILEXFER) == 260 && sizeof(TW_STATUS) == 4 && sizeof(TW_STATUSUTF8) == 12);
static_assert(sizeof(TW_EVENT) == 6 && sizeof(TW_ENTRYPOINT) == 24);

}  // namespace tarnwick::twain
