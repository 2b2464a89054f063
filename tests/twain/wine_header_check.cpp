// Our TWAIN definitions against a second, independent copy of the same interface: Wine's header
// (Debian's libwine-dev), values, structure sizes and field offsets. Compiled only; a difference
// fails the build. The header's macros would rewrite our names, so our values are taken first.
#include <windows.h>

#include <cstddef>

#include "twain_defs.h"

namespace ours = tarnwick::twain;

// One list drives two expansions, one before Wine's header is included and one after it, so a name
// added here is both copied and compared. It has to exist in both interfaces, since a name missing
// from either stops the build, and a name left out is simply not compared. X must use its argument
// directly: beside ## or # the spelling is kept, while a plain use expands to Wine's value once
// that header is in. A helper macro that passed the name on would expand it first and lose the
// spelling. Entries need no separator, but each line except the last needs its backslash.
#define TARNWICK_NAMES(X)      \
    X(CAP_AUTOFEED)            \
    X(CAP_DEVICEONLINE)        \
    X(CAP_ENABLEDSUIONLY)      \
    X(CAP_FEEDERENABLED)       \
    X(CAP_FEEDERLOADED)        \
    X(CAP_INDICATORS)          \
    X(CAP_PAPERDETECTABLE)     \
    X(CAP_SUPPORTEDCAPS)       \
    X(CAP_UICONTROLLABLE)      \
    X(CAP_XFERCOUNT)           \
    X(DAT_CAPABILITY)          \
    X(DAT_ENTRYPOINT)          \
    X(DAT_EVENT)               \
    X(DAT_IDENTITY)            \
    X(DAT_IMAGEFILEXFER)       \
    X(DAT_IMAGEINFO)           \
    X(DAT_IMAGELAYOUT)         \
    X(DAT_IMAGEMEMXFER)        \
    X(DAT_IMAGENATIVEXFER)     \
    X(DAT_NULL)                \
    X(DAT_PARENT)              \
    X(DAT_PENDINGXFERS)        \
    X(DAT_SETUPFILEXFER)       \
    X(DAT_SETUPMEMXFER)        \
    X(DAT_STATUS)              \
    X(DAT_USERINTERFACE)       \
    X(DAT_XFERGROUP)           \
    X(DF_DS2)                  \
    X(DG_CONTROL)              \
    X(DG_IMAGE)                \
    X(ICAP_BITDEPTH)           \
    X(ICAP_BITORDER)           \
    X(ICAP_BRIGHTNESS)         \
    X(ICAP_COMPRESSION)        \
    X(ICAP_FRAMES)             \
    X(ICAP_IMAGEFILEFORMAT)    \
    X(ICAP_MAXFRAMES)          \
    X(ICAP_MINIMUMHEIGHT)      \
    X(ICAP_MINIMUMWIDTH)       \
    X(ICAP_PHYSICALHEIGHT)     \
    X(ICAP_PHYSICALWIDTH)      \
    X(ICAP_PIXELFLAVOR)        \
    X(ICAP_PIXELTYPE)          \
    X(ICAP_PLANARCHUNKY)       \
    X(ICAP_SUPPORTEDSIZES)     \
    X(ICAP_THRESHOLD)          \
    X(ICAP_UNDEFINEDIMAGESIZE) \
    X(ICAP_UNITS)              \
    X(ICAP_XFERMECH)           \
    X(ICAP_XNATIVERESOLUTION)  \
    X(ICAP_XRESOLUTION)        \
    X(ICAP_YNATIVERESOLUTION)  \
    X(ICAP_YRESOLUTION)        \
    X(MSG_CHECKSTATUS)         \
    X(MSG_CLOSEDS)             \
    X(MSG_CLOSEDSM)            \
    X(MSG_CLOSEDSOK)           \
    X(MSG_CLOSEDSREQ)          \
    X(MSG_DISABLEDS)           \
    X(MSG_ENABLEDS)            \
    X(MSG_ENABLEDSUIONLY)      \
    X(MSG_ENDXFER)             \
    X(MSG_GET)                 \
    X(MSG_GETCURRENT)          \
    X(MSG_GETDEFAULT)          \
    X(MSG_GETFIRST)            \
    X(MSG_GETNEXT)             \
    X(MSG_NULL)                \
    X(MSG_OPENDS)              \
    X(MSG_OPENDSM)             \
    X(MSG_PROCESSEVENT)        \
    X(MSG_QUERYSUPPORT)        \
    X(MSG_RESET)               \
    X(MSG_SET)                 \
    X(MSG_XFERREADY)           \
    X(TWBO_LSBFIRST)           \
    X(TWBO_MSBFIRST)           \
    X(TWCC_BADCAP)             \
    X(TWCC_BADDEST)            \
    X(TWCC_BADPROTOCOL)        \
    X(TWCC_BADVALUE)           \
    X(TWCC_BUMMER)             \
    X(TWCC_CAPBADOPERATION)    \
    X(TWCC_CAPSEQERROR)        \
    X(TWCC_CAPUNSUPPORTED)     \
    X(TWCC_CHECKDEVICEONLINE)  \
    X(TWCC_DENIED)             \
    X(TWCC_FILEWRITEERROR)     \
    X(TWCC_LOWMEMORY)          \
    X(TWCC_NODS)               \
    X(TWCC_OPERATIONERROR)     \
    X(TWCC_PAPERDOUBLEFEED)    \
    X(TWCC_PAPERJAM)           \
    X(TWCC_SEQERROR)           \
    X(TWCC_SUCCESS)            \
    X(TWCP_NONE)               \
    X(TWFF_BMP)                \
    X(TWFF_TIFF)               \
    X(TWMF_APPOWNS)            \
    X(TWMF_DSMOWNS)            \
    X(TWMF_DSOWNS)             \
    X(TWMF_HANDLE)             \
    X(TWMF_POINTER)            \
    X(TWON_ARRAY)              \
    X(TWON_DONTCARE16)         \
    X(TWON_ENUMERATION)        \
    X(TWON_ONEVALUE)           \
    X(TWON_RANGE)              \
    X(TWPC_CHUNKY)             \
    X(TWPF_CHOCOLATE)          \
    X(TWPT_BW)                 \
    X(TWPT_GRAY)               \
    X(TWPT_RGB)                \
    X(TWQC_GET)                \
    X(TWQC_GETCURRENT)         \
    X(TWQC_GETDEFAULT)         \
    X(TWQC_RESET)              \
    X(TWQC_SET)                \
    X(TWRC_CANCEL)             \
    X(TWRC_CHECKSTATUS)        \
    X(TWRC_DSEVENT)            \
    X(TWRC_ENDOFLIST)          \
    X(TWRC_FAILURE)            \
    X(TWRC_NOTDSEVENT)         \
    X(TWRC_SUCCESS)            \
    X(TWRC_XFERDONE)           \
    X(TWSS_A4)                 \
    X(TWSS_A5)                 \
    X(TWSS_NONE)               \
    X(TWSS_USLEGAL)            \
    X(TWSS_USLETTER)           \
    X(TWSX_FILE)               \
    X(TWSX_MEMORY)             \
    X(TWSX_NATIVE)             \
    X(TWTY_BOOL)               \
    X(TWTY_FIX32)              \
    X(TWTY_FRAME)              \
    X(TWTY_INT16)              \
    X(TWTY_INT32)              \
    X(TWTY_INT8)               \
    X(TWTY_UINT16)             \
    X(TWTY_UINT32)             \
    X(TWTY_UINT8)              \
    X(TWUN_CENTIMETERS)        \
    X(TWUN_INCHES)             \
    X(TWUN_PIXELS)             \
    X(TWUN_POINTS)

// Pasting gives each copy a spelling of its own, so the header's macros leave it alone. If the
// header defines TWSX_FILE as 1, a later ours::TWSX_FILE would turn into ours::1 and not compile,
// while kOur_TWSX_FILE stays one token and is compared with 1. Both sides are held as long long,
// wide enough for 16-bit and 32-bit constants without wrapping: an unsigned 0xFFFF stays 65535 and
// would not match a signed -1. Being constexpr, the copy can be used in static_assert, and it
// requires our own definition to be a compile-time constant too.
#define TARNWICK_KEEP(name) constexpr long long kOur_##name = ours::name;
// This expansion has to stay above the include of Wine's header, and TARNWICK_COMPARE below it,
// because the same list must see our names first and Wine's macros second. There is no semicolon
// here since each expanded declaration brings its own. All the declarations land on this single
// line, as the later comparisons do on theirs, so a line number does not tell which entry failed;
// the comparisons therefore carry the name as their message. The structures need no such copy:
// ours:: and :: tell the two apart after the include. Their offsets are checked besides sizes
// because two swapped fields of equal width leave the size unchanged.
TARNWICK_NAMES(TARNWICK_KEEP)

// The header declares its entry points with Wine's export attribute.
#define DECLSPEC_EXPORT
#include TARNWICK_WINE_TWAIN_H

#define TARNWICK_COMPARE(name) static_assert(kOur_##name == static_cast<long long>(name), #name);
TARNWICK_NAMES(TARNWICK_COMPARE)

#define TARNWICK_SAME_SIZE(type) static_assert(sizeof(ours::type) == sizeof(::type), #type);
TARNWICK_SAME_SIZE(TW_FIX32)
TARNWICK_SAME_SIZE(TW_FRAME)
TARNWICK_SAME_SIZE(TW_VERSION)
TARNWICK_SAME_SIZE(TW_IDENTITY)
TARNWICK_SAME_SIZE(TW_CAPABILITY)
TARNWICK_SAME_SIZE(TW_ONEVALUE)
TARNWICK_SAME_SIZE(TW_RANGE)
TARNWICK_SAME_SIZE(TW_USERINTERFACE)
TARNWICK_SAME_SIZE(TW_PENDINGXFERS)
TARNWICK_SAME_SIZE(TW_IMAGEINFO)
TARNWICK_SAME_SIZE(TW_IMAGELAYOUT)
TARNWICK_SAME_SIZE(TW_SETUPMEMXFER)
TARNWICK_SAME_SIZE(TW_MEMORY)
TARNWICK_SAME_SIZE(TW_IMAGEMEMXFER)
TARNWICK_SAME_SIZE(TW_SETUPFILEXFER)
TARNWICK_SAME_SIZE(TW_STATUS)
TARNWICK_SAME_SIZE(TW_EVENT)
TARNWICK_SAME_SIZE(TW_ENTRYPOINT)

#define TARNWICK_SAME_OFFSET(type, field) \
    static_assert(offsetof(ours::type, field) == offsetof(::type, field), #type "." #field);
TARNWICK_SAME_OFFSET(TW_IDENTITY, Version)
TARNWICK_SAME_OFFSET(TW_IDENTITY, ProtocolMajor)
TARNWICK_SAME_OFFSET(TW_IDENTITY, SupportedGroups)
TARNWICK_SAME_OFFSET(TW_IDENTITY, Manufacturer)
TARNWICK_SAME_OFFSET(TW_IDENTITY, ProductFamily)
TARNWICK_SAME_OFFSET(TW_IDENTITY, ProductName)
TARNWICK_SAME_OFFSET(TW_ENUMERATION, CurrentIndex)
TARNWICK_SAME_OFFSET(TW_ENUMERATION, DefaultIndex)
TARNWICK_SAME_OFFSET(TW_ENUMERATION, ItemList)
TARNWICK_SAME_OFFSET(TW_ARRAY, ItemList)
TARNWICK_SAME_OFFSET(TW_RANGE, CurrentValue)
TARNWICK_SAME_OFFSET(TW_IMAGEINFO, BitsPerSample)
TARNWICK_SAME_OFFSET(TW_IMAGEINFO, BitsPerPixel)
TARNWICK_SAME_OFFSET(TW_IMAGEINFO, PixelType)
TARNWICK_SAME_OFFSET(TW_IMAGEINFO, Compression)
TARNWICK_SAME_OFFSET(TW_IMAGELAYOUT, PageNumber)
TARNWICK_SAME_OFFSET(TW_IMAGEMEMXFER, BytesWritten)
TARNWICK_SAME_OFFSET(TW_IMAGEMEMXFER, Memory)
TARNWICK_SAME_OFFSET(TW_SETUPFILEXFER, Format)
TARNWICK_SAME_OFFSET(TW_ENTRYPOINT, DSM_MemUnlock)
