// An application's usual orders through a real source manager, against tarnwick.ds installed in
// the test prefix: listing and opening, the capabilities, operations out of order, every
// transfer of every mode (each page byte for byte equal to the caller layer's page of the same
// settings), a feeder batch, a cancelled page, and hostile input.
// Usage: twain_client_test --manager=TWAINDSM.dll|twain_32.dll [gtest options]
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "bitmap.h"
#include "containers.h"
#include "dialog_resource_ids.h"
#include "installed_source.h"
#include "settings_catalogue.h"
#include "twain_application.h"

namespace tarnwick::twain::test {

namespace {

// These are shared by the whole run. main sets the path and the manager's kind before the tests
// start; ManagerEnvironment then fills `installed` and `app`. The tests take turns with the one
// application, so each has to leave its source closed.
std::string managerPath;
bool wineManager = false;
std::string installed;
std::unique_ptr<TwainApplication> app;

// The tests' application with the manager open, for the whole run.
class ManagerEnvironment : public ::testing::Environment {
public:
    // The source is installed before the manager is loaded, so its files are in place when the
    // manager looks for sources. A fatal failure here leaves `app` unusable for the tests.
    void SetUp() override {
        installed = InstallSource(wineManager);
        ASSERT_FALSE(installed.empty()) << "cannot install the data source";
        app = std::make_unique<TwainApplication>(managerPath);
        ASSERT_TRUE(app->Loaded()) << "cannot load " << managerPath;
        ASSERT_EQ(app->OpenManager(), TWRC_SUCCESS);
    }
    void TearDown() override {
        // `app` is still null when the installation failed, hence the test. The manager is closed
        // before the destructor unloads its DLL.
        if (app) app->CloseManager();
        app.reset();
    }
};

// Keeps the first visible dialog window (class #32770) in the HWND that `result` points to.
BOOL CALLBACK TakeVisibleDialog(HWND window, LPARAM result) {
    // A class name longer than 15 characters is cut to fit and then does not match. Returning TRUE
    // goes on to the next window; FALSE ends the enumeration with the first match kept.
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

// A source opened for each test and brought back to state 3 afterwards, whatever state it was left in.
class OpenSource : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(app->OpenSource(kProductName), TWRC_SUCCESS) << "condition " << app->Condition();
    }
    // The calls step down through the TWAIN states: ENDXFER ends a running or waiting page, RESET
    // drops the pages still pending after it, DISABLEDS goes from 5 to 4 and the close from 4 to
    // 3. From a lower state the first three are refused, which is harmless, so their replies are
    // ignored. The close must succeed, which is why a test that closes the source itself has to
    // open it again.
    void TearDown() override {
        TW_PENDINGXFERS pending{};
        app->Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        app->Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        TW_USERINTERFACE ui{};
        app->Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        EXPECT_EQ(app->CloseSource(), TWRC_SUCCESS);
    }

    // ENABLEDS (with the source's dialog: then Scan pressed in it), then the message loop until
    // MSG_XFERREADY.
    void EnableAndWait(bool showUi = false) {
        TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUi), 1, nullptr};
        ASSERT_EQ(app->Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS)
            << "condition " << app->Condition();
        // The dialog is looked for directly after the enabling call, without pumping messages
        // between, so the source has to show it before that call returns. WaitForMessage then
        // delivers what the click set off.
        if (showUi) PressInSourceDialog(IDOK);
        ASSERT_EQ(app->WaitForMessage(), MSG_XFERREADY);
    }

    // The source's dialog: a dialog window of this thread, which the source shows on the thread
    // that enabled it.
    static HWND FindSourceDialog() {
        HWND found = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), TakeVisibleDialog, reinterpret_cast<LPARAM>(&found));
        return found;
    }
    static void PressInSourceDialog(int button) {
        HWND dialog = FindSourceDialog();
        ASSERT_NE(dialog, nullptr) << "the source shows its dialog";
        // The click is sent, not posted, so the button has been handled when this returns. That
        // does not hold for the messages the source sends in answer; those need the message loop.
        SendMessageW(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
    }
};

// The cases fill this by position and leave out the tail: {TWPT_GRAY} means 8-bit grey, native
// transfer and the flatbed. A new field belongs at the end, or the existing tables shift their
// meaning.
struct Settings {
    TW_UINT16 pixelType = TWPT_RGB;
    bool deep = false;
    TW_UINT16 mechanism = TWSX_NATIVE;
    TW_UINT16 fileFormat = TWFF_TIFF;
    bool feeder = false;
};

// This is the lowest resolution the source takes, as the case ResolutionBelowLowest shows, and it
// keeps the pages small.
constexpr double kTestDpi = 50;

// The order matters. RESETALL first removes what an earlier negotiation left. The mechanism comes
// before the depth, because 48 bits are refused while the transfer is native, and the pixel type
// comes before the depth, because choosing a type sets its usual depth, such as 8 bits for grey.
// The vertical resolution is not set, since it follows the horizontal one.
void Negotiate(const Settings& settings) {
    TW_CAPABILITY all{0, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(app->Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &all), TWRC_SUCCESS);
    ASSERT_EQ(SetNumber(*app, ICAP_XFERMECH, TWTY_UINT16, settings.mechanism).code, TWRC_SUCCESS);
    ASSERT_EQ(SetNumber(*app, ICAP_IMAGEFILEFORMAT, TWTY_UINT16, settings.fileFormat).code, TWRC_SUCCESS);
    ASSERT_EQ(SetNumber(*app, ICAP_PIXELTYPE, TWTY_UINT16, settings.pixelType).code, TWRC_SUCCESS);
    if (settings.deep) {
        ASSERT_EQ(SetNumber(*app, ICAP_BITDEPTH, TWTY_UINT16, settings.pixelType == TWPT_RGB ? 48 : 16).code,
                  TWRC_SUCCESS);
    }
    ASSERT_EQ(SetNumber(*app, ICAP_XRESOLUTION, TWTY_FIX32, kTestDpi).code, TWRC_SUCCESS);
    ASSERT_EQ(SetNumber(*app, CAP_FEEDERENABLED, TWTY_BOOL, settings.feeder).code, TWRC_SUCCESS);
}

// The page the caller layer gives for the same settings.
Page Reference(const Settings& settings) {
    source::ScanSettings scan;
    scan.resolution = static_cast<std::uint16_t>(kTestDpi);
    // Translates the TWAIN terms into the driver's modes: a deep RGB page is Color48 and a deep
    // grey one Gray16. For black and white, `deep` has no effect.
    scan.mode = settings.pixelType == TWPT_BW ? source::ScanMode::Lineart
                : settings.pixelType == TWPT_GRAY
                    ? (settings.deep ? source::ScanMode::Gray16 : source::ScanMode::Gray)
                    : (settings.deep ? source::ScanMode::Color48 : source::ScanMode::Color);
    scan.source = settings.feeder ? source::ScanSource::Adf : source::ScanSource::Flatbed;
    std::string error;
    Page page = ReferencePage(installed, scan, error);
    // An empty page is reported here with the driver's own error text; the later comparison could
    // say only that the sizes differ.
    EXPECT_FALSE(page.rows.empty()) << error;
    return page;
}

// Needs a page that is ready or in transfer (states 6 and 7). After a failure the fields stay zero
// and the test carries on with them.
TW_IMAGEINFO ImageInfo() {
    TW_IMAGEINFO info{};
    EXPECT_EQ(app->Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    return info;
}

// A packed DIB (header, palette, bottom-up rows) back into the reference's row form, checking the
// header against the image info and the padding.
Page FromDib(const std::uint8_t* dib, std::size_t size, const TW_IMAGEINFO& info) {
    Page page;
    BITMAPINFOHEADER header;
    EXPECT_GE(size, sizeof header);
    if (size < sizeof header) return page;
    // The header is copied out, since in a BMP file it follows the file header and need not be
    // aligned for direct access.
    std::memcpy(&header, dib, sizeof header);
    EXPECT_EQ(header.biWidth, info.ImageWidth);
    EXPECT_EQ(header.biHeight, info.ImageLength);
    EXPECT_EQ(header.biBitCount, info.BitsPerPixel);
    // DIB rows are padded to a multiple of 4 bytes. A colour row of 425 pixels has 1275 bytes of
    // samples: (10200 + 31) / 32 = 319 whole units, times 4 is a stride of 1276.
    const std::size_t stride = (std::size_t(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    // The colour table has 2 entries for 1 bit and 256 for 8 bits, while 24-bit pixels need none.
    // At 4 bytes an entry it decides where the rows begin.
    const std::size_t palette = header.biBitCount == 24 ? 0 : std::size_t{1} << header.biBitCount;
    EXPECT_EQ(header.biClrUsed, palette);
    EXPECT_EQ(header.biSizeImage, stride * header.biHeight);
    const std::size_t offset = sizeof header + palette * 4;
    EXPECT_GE(size, offset + stride * header.biHeight);
    // EXPECT reports a short block but lets the function go on, so this return keeps the row loop
    // inside the memory it was given.
    if (size < offset + stride * header.biHeight) return page;
    if (palette != 0) {
        // Black first, white last.
        EXPECT_EQ(dib[sizeof header], 0);
        EXPECT_EQ(dib[sizeof header + (palette - 1) * 4], 255);
    }
    page.width = static_cast<std::uint32_t>(header.biWidth);
    page.height = static_cast<std::uint32_t>(header.biHeight);
    page.rowBytes = (page.width * header.biBitCount + 7) / 8;
    for (std::uint32_t y = 0; y < page.height; ++y) {
        // The rows are stored bottom-up. Row 0 of the page, its top, is the last one in the block,
        // at index height - 1.
        const std::uint8_t* row = dib + offset + (page.height - 1 - y) * stride;
        for (std::size_t x = page.rowBytes; x < stride; ++x) EXPECT_EQ(row[x], 0) << "padding of row " << y;
        const std::size_t at = page.rows.size();
        page.rows.insert(page.rows.end(), row, row + page.rowBytes);
        // DIB pixels are stored blue, green, red, and the reference is red, green, blue, so the
        // outer bytes of each pixel change places. `at` marks where this row begins in the
        // collected page.
        if (header.biBitCount == 24) {
            for (std::size_t x = at; x < page.rows.size(); x += 3) std::swap(page.rows[x], page.rows[x + 2]);
        }
    }
    return page;
}

// Takes the page in one block that the source allocates and the application frees. FromDib copies
// the pixels, so the returned page outlives the handle. The caller still has to end the transfer
// with EndTransfer.
Page NativeTransfer(const TW_IMAGEINFO& info) {
    TW_HANDLE image = nullptr;
    EXPECT_EQ(app->Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &image), TWRC_XFERDONE) << app->Condition();
    if (image == nullptr) return {};
    const auto* dib = static_cast<const std::uint8_t*>(app->Lock(image));
    Page page = FromDib(dib, GlobalSize(image), info);
    app->Unlock(image);
    app->Free(image);
    return page;
}

// Strips into the application's buffer of `bufferBytes` (0: the preferred size); `flags`:
// TWMF_APPOWNS with TWMF_POINTER or TWMF_HANDLE, or TWMF_DSOWNS. `maxStrips` stops early.
Page MemoryTransfer(const TW_IMAGEINFO& info, TW_UINT32 flags, std::size_t bufferBytes = 0, int maxStrips = 1 << 30) {
    TW_SETUPMEMXFER setup{};
    EXPECT_EQ(app->Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    // Rows in a memory transfer have no padding beyond the last byte: 425 pixels of 1 bit need
    // (425 + 7) / 8 = 54 bytes.
    const TW_UINT32 rowBytes = (std::uint32_t(info.ImageWidth) * info.BitsPerPixel + 7) / 8;
    EXPECT_EQ(setup.MinBufSize, rowBytes);
    EXPECT_GE(setup.Preferred, setup.MinBufSize);
    if (bufferBytes == 0) bufferBytes = setup.Preferred;
    const HGLOBAL handle = (flags & TWMF_HANDLE) ? GlobalAlloc(GHND, bufferBytes) : nullptr;
    std::vector<std::uint8_t> buffer(bufferBytes);
    Page page{static_cast<std::uint32_t>(info.ImageWidth), static_cast<std::uint32_t>(info.ImageLength), rowBytes, {}};
    TW_UINT16 rc = TWRC_SUCCESS;
    // TWRC_SUCCESS promises more strips and TWRC_XFERDONE marks the last one. The reply is tested
    // at the top of the next round, so the data of the last strip is still collected. With
    // `maxStrips` reached, the transfer is left unfinished for the caller to end.
    for (int strip = 0; rc == TWRC_SUCCESS && strip < maxStrips; ++strip) {
        TW_IMAGEMEMXFER transfer{};
        // The structure is filled with 0xFF so that a field the source leaves untouched holds a
        // wrong value and fails the checks below, where a zero could pass for an answer.
        std::memset(&transfer, 0xFF, sizeof transfer);
        transfer.Memory.Flags = flags;
        transfer.Memory.Length = static_cast<TW_UINT32>(bufferBytes);
        // The three ways to pass the buffer: nothing, when the source provides its own memory and
        // puts the pointer here itself; a global handle, which needs a lock before reading; or a
        // plain pointer to the vector.
        transfer.Memory.TheMem = (flags & TWMF_DSOWNS) ? nullptr : handle != nullptr ? handle : buffer.data();
        rc = app->Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &transfer);
        EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << "reply " << rc << ", condition " << app->Condition();
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
        EXPECT_EQ(transfer.BytesPerRow, rowBytes);
        EXPECT_EQ(transfer.Columns, std::uint32_t(info.ImageWidth));
        // The offset must equal the rows already received. After one strip of 2 rows of 425 bytes
        // the page holds 850 bytes, so the next strip has to report offset 2. A gap or an overlap
        // breaks the equation.
        EXPECT_EQ(transfer.YOffset * rowBytes, page.rows.size()) << "strips follow each other";
        EXPECT_EQ(transfer.BytesWritten, transfer.Rows * rowBytes);
        EXPECT_GT(transfer.Rows, 0u);
        const std::uint8_t* data = handle != nullptr ? static_cast<const std::uint8_t*>(GlobalLock(handle))
                                                     : static_cast<const std::uint8_t*>(transfer.Memory.TheMem);
        // The strip is copied out at once, because the next round hands the same application
        // buffer to the source again.
        page.rows.insert(page.rows.end(), data, data + transfer.BytesWritten);
        if (handle != nullptr) GlobalUnlock(handle);
    }
    if (handle != nullptr) GlobalFree(handle);
    return page;
}

// A file that cannot be opened gives an empty vector, which the size checks of the callers then
// report.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::uint8_t chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(file);
    }
    return bytes;
}

// Builds a little-endian number from its highest byte down: the bytes 34 12 give 0x12, then
// 0x1234. Access through at() turns an offset outside the file into an exception, and so into a
// failed test. At most 4 bytes fit the result.
std::uint32_t Little(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b.at(at + i);
    return value;
}

// The one strip of a baseline TIFF, with its size and depth checked against the image info.
Page FromTiff(const std::vector<std::uint8_t>& file, const TW_IMAGEINFO& info) {
    Page page;
    EXPECT_GE(file.size(), 8u);
    // The header takes 8 bytes, and just the little-endian form, marked II, is understood, because
    // Little reads the numbers that way.
    if (file.size() < 8 || file[0] != 'I' || file[1] != 'I') return page;
    const std::uint32_t directory = Little(file, 4, 4);
    const std::uint32_t entries = Little(file, directory, 2);
    // One sample per pixel is what TIFF assumes when the tag is absent, so `samples` starts at 1.
    // The other values stay 0 if their tag is missing, and the checks below then fail.
    std::uint32_t offset = 0, count = 0, samples = 1, bitsAt = 0, bitsValue = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // The directory is a 2-byte count followed by entries of 12 bytes: tag, type, number of
        // values, and the value or its offset. Entry 1 thus starts 14 bytes after the directory.
        const std::size_t at = directory + 2 + i * 12;
        const std::uint32_t tag = Little(file, at, 2);
        const std::uint32_t type = Little(file, at + 2, 2);
        // A value of type 3 (SHORT) takes the first two bytes of the 4-byte field, so just those
        // are read.
        const std::uint32_t value = Little(file, at + 8, type == 3 ? 2 : 4);
        if (tag == 256) page.width = value;
        if (tag == 257) page.height = value;
        // Three depths of 2 bytes do not fit the 4-byte field, so an RGB file holds an offset to
        // them there, while a grey file holds the depth itself. Entries come in rising tag order,
        // so the number of samples (277) is not known yet; both readings are kept and the choice
        // is made after the loop.
        if (tag == 258) bitsAt = Little(file, at + 8, 4), bitsValue = value;
        if (tag == 273) offset = value;
        if (tag == 277) samples = value;
        if (tag == 279) count = value;
    }
    const std::uint32_t bits = samples == 1 ? bitsValue : Little(file, bitsAt, 2);
    EXPECT_EQ(page.width, std::uint32_t(info.ImageWidth));
    EXPECT_EQ(page.height, std::uint32_t(info.ImageLength));
    EXPECT_EQ(samples * bits, std::uint32_t(info.BitsPerPixel));
    page.rowBytes = (page.width * samples * bits + 7) / 8;
    EXPECT_EQ(count, page.rowBytes * page.height);
    EXPECT_LE(std::size_t{offset} + count, file.size());
    // The strip is copied if it lies within the file. The sum is formed in size_t; otherwise the
    // rows stay empty and the page comparison fails too.
    if (std::size_t{offset} + count <= file.size())
        page.rows.assign(file.begin() + offset, file.begin() + offset + count);
    return page;
}

Page FileTransfer(const TW_IMAGEINFO& info, TW_UINT16 format, const std::string& name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    TW_SETUPFILEXFER setup{};
    // One byte less than the field is copied, so the last byte keeps the zero from the
    // initialisation and ends the string even for a long path.
    std::strncpy(setup.FileName, path.c_str(), sizeof setup.FileName - 1);
    setup.Format = format;
    EXPECT_EQ(app->Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(app->Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE) << app->Condition();
    const std::vector<std::uint8_t> file = ReadFileBytes(path);
    // The file is deleted as soon as its bytes are in memory, before the checks, so a failed
    // comparison leaves nothing in the temporary folder.
    DeleteFileA(path.c_str());
    if (format == TWFF_TIFF) return FromTiff(file, info);
    EXPECT_GE(file.size(), kBmpFileHeaderBytes);
    if (file.size() < kBmpFileHeaderBytes || file[0] != 'B' || file[1] != 'M') return {};
    // A BMP file stores its own length at offset 2. What follows the file header is a packed DIB,
    // the same form as a native transfer, so FromDib reads both.
    EXPECT_EQ(Little(file, 2, 4), file.size());
    return FromDib(file.data() + kBmpFileHeaderBytes, file.size() - kBmpFileHeaderBytes, info);
}

void ExpectSamePage(const Page& got, const Page& expected) {
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
    EXPECT_EQ(got.rowBytes, expected.rowBytes);
    ASSERT_EQ(got.rows.size(), expected.rows.size());
    // The rows are compared as one condition, so a difference prints a short message and not the
    // bytes of two whole pages. The sizes are compared before this, which tells a short page from
    // a wrong one.
    EXPECT_TRUE(got.rows == expected.rows) << "the pages differ";
}

// Returns how many pages are still to come. At 0 the source goes back to state 5 and can be
// disabled; with more to come, the next page is ready in state 6.
TW_UINT16 EndTransfer() {
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(app->Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    return pending.Count;
}

// Takes the source from state 5 to 4, so the last page must be ended first. Closing the source and
// setting capabilities both need this step.
void Disable() {
    TW_USERINTERFACE ui{};
    EXPECT_EQ(app->Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

// ---- the source is listed ----

TEST(Listing, TheManagerListsTheSourceAsATwain2ImageSource) {
    bool found = false;
    // This test opens no source: the identities come from the manager's list alone. Other sources
    // may be installed beside this one and are passed over.
    for (const TW_IDENTITY& identity : app->Sources()) {
        if (std::string(identity.ProductName) != kProductName) continue;
        found = true;
        EXPECT_EQ(identity.ProtocolMajor, 2);
        EXPECT_NE(identity.SupportedGroups & DG_IMAGE, 0u);
        EXPECT_NE(identity.SupportedGroups & DF_DS2, 0u);
        EXPECT_STREQ(identity.Manufacturer, "Tarnwick");
    }
    EXPECT_TRUE(found) << "no source named " << kProductName;
}

// ---- capabilities ----

using Capabilities = OpenSource;

TEST_F(Capabilities, EveryListedCapabilityAnswersGetCurrentDefaultAndItsSupport) {
    const CapReply list = GetCapability(*app, CAP_SUPPORTEDCAPS, MSG_GET);
    ASSERT_EQ(list.code, TWRC_SUCCESS);
    ASSERT_EQ(list.conType, TWON_ARRAY);
    TW_UINT32 count;
    // An array container starts with a 2-byte item type and a 4-byte count; its items follow at
    // kArrayHeader. Capability numbers take 2 bytes, which gives the minimum size checked next.
    std::memcpy(&count, list.container.data() + 2, 4);
    ASSERT_GE(list.container.size(), kArrayHeader + count * 2);
    EXPECT_GE(count, 25u);
    for (TW_UINT32 i = 0; i < count; ++i) {
        TW_UINT16 cap;
        std::memcpy(&cap, list.container.data() + kArrayHeader + i * 2, 2);
        for (const TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_QUERYSUPPORT}) {
            const CapReply reply = GetCapability(*app, cap, msg);
            EXPECT_EQ(reply.code, TWRC_SUCCESS) << "cap 0x" << std::hex << cap << " msg " << msg;
            // The smallest container possible here is a ONEVALUE, with 2 bytes of type and 4 of
            // item.
            EXPECT_GE(reply.container.size(), 6u);
        }
        // A capability that says it can be set takes its own current value back.
        const CapReply support = GetCapability(*app, cap, MSG_QUERYSUPPORT);
        TW_INT32 operations = 0;
        if (support.container.size() >= 6) std::memcpy(&operations, support.container.data() + 2, 4);
        const CapReply current = GetCapability(*app, cap, MSG_GETCURRENT);
        // SetCapability can build just a ONEVALUE, so a capability whose current value is an array
        // is not written back. Using its own value keeps the test independent of what each
        // capability accepts.
        if ((operations & TWQC_SET) != 0 && current.conType == TWON_ONEVALUE) {
            TW_UINT16 type;
            std::memcpy(&type, current.container.data(), 2);
            const CapReply set = SetCapability(*app, cap, type, current.container.data() + 2, ItemSize(type));
            EXPECT_EQ(set.code, TWRC_SUCCESS) << "cap 0x" << std::hex << cap;
        }
    }
}

// `readCap` may differ from `cap`, so that a case can check the effect of one capability on
// another. After a refused SET, `expected` is the value from before.
struct CapCase {
    const char* name;
    TW_UINT16 cap;
    TW_UINT16 type;
    double value;
    TW_UINT16 reply;
    TW_UINT16 condition;
    TW_UINT16 readCap;  // read back after the SET
    double expected;    // its current value
};

class CapabilitySet : public OpenSource, public ::testing::WithParamInterface<CapCase> {};

TEST_P(CapabilitySet, AnswersAndLeavesTheValueAsExpected) {
    const CapCase& c = GetParam();
    const CapReply reply = SetNumber(*app, c.cap, c.type, c.value);
    EXPECT_EQ(reply.code, c.reply);
    EXPECT_EQ(reply.condition, c.condition);
    // The tolerance is one step of the FIX32 fraction. 300 / 2.54 = 118.1102... has no exact FIX32
    // form, so it can be off by a part of that step. A capability without a number gives NaN,
    // which fails here.
    EXPECT_NEAR(CurrentNumber(*app, c.readCap), c.expected, 1.0 / 65536);
}

// The cases separate three answers. A value that can be adjusted is taken with TWRC_CHECKSTATUS: 1
// dpi becomes 50, 30000 becomes 1200, brightness 3 goes to 0. A senseless value fails with
// TWCC_BADVALUE and changes nothing, and a read-only capability fails with TWCC_CAPBADOPERATION.
// Changing the units converts what is stored: a width of 8.5 inches reads as 612 points.
INSTANTIATE_TEST_SUITE_P(
    Table, CapabilitySet,
    ::testing::Values(
        CapCase{"PixelTypeGray", ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY, TWRC_SUCCESS, 0, ICAP_PIXELTYPE, TWPT_GRAY},
        CapCase{"PixelTypeGrayGivesEightBits", ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY, TWRC_SUCCESS, 0, ICAP_BITDEPTH,
                8},
        CapCase{"PixelTypeBwGivesOneBit", ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW, TWRC_SUCCESS, 0, ICAP_BITDEPTH, 1},
        CapCase{"PixelTypeUnknown", ICAP_PIXELTYPE, TWTY_UINT16, 9, TWRC_FAILURE, TWCC_BADVALUE, ICAP_PIXELTYPE,
                TWPT_RGB},
        CapCase{"DeepColourNotNative", ICAP_BITDEPTH, TWTY_UINT16, 48, TWRC_FAILURE, TWCC_BADVALUE, ICAP_BITDEPTH, 24},
        CapCase{"ResolutionInRange", ICAP_XRESOLUTION, TWTY_FIX32, 150, TWRC_SUCCESS, 0, ICAP_XRESOLUTION, 150},
        CapCase{"ResolutionYFollowsX", ICAP_XRESOLUTION, TWTY_FIX32, 150, TWRC_SUCCESS, 0, ICAP_YRESOLUTION, 150},
        CapCase{"ResolutionBelowLowest", ICAP_XRESOLUTION, TWTY_FIX32, 1, TWRC_CHECKSTATUS, 0, ICAP_XRESOLUTION, 50},
        CapCase{"ResolutionHuge", ICAP_XRESOLUTION, TWTY_FIX32, 30000, TWRC_CHECKSTATUS, 0, ICAP_XRESOLUTION, 1200},
        CapCase{"ResolutionNegative", ICAP_XRESOLUTION, TWTY_FIX32, -300, TWRC_FAILURE, TWCC_BADVALUE, ICAP_XRESOLUTION,
                300},
        CapCase{"UnitsCentimetresRescaleResolution", ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS, TWRC_SUCCESS, 0,
                ICAP_XRESOLUTION, 300 / 2.54},
        CapCase{"UnitsPointsRescaleWidth", ICAP_UNITS, TWTY_UINT16, TWUN_POINTS, TWRC_SUCCESS, 0, ICAP_PHYSICALWIDTH,
                8.5 * 72},
        CapCase{"UnitsUnknown", ICAP_UNITS, TWTY_UINT16, 2, TWRC_FAILURE, TWCC_BADVALUE, ICAP_UNITS, TWUN_INCHES},
        CapCase{"TransferCountTwo", CAP_XFERCOUNT, TWTY_INT16, 2, TWRC_SUCCESS, 0, CAP_XFERCOUNT, 2},
        CapCase{"TransferCountZero", CAP_XFERCOUNT, TWTY_INT16, 0, TWRC_FAILURE, TWCC_BADVALUE, CAP_XFERCOUNT, -1},
        CapCase{"ReadOnlyUiControllable", CAP_UICONTROLLABLE, TWTY_BOOL, 0, TWRC_FAILURE, TWCC_CAPBADOPERATION,
                CAP_UICONTROLLABLE, 1},
        CapCase{"ReadOnlySettingsDialog", CAP_ENABLEDSUIONLY, TWTY_BOOL, 0, TWRC_FAILURE, TWCC_CAPBADOPERATION,
                CAP_ENABLEDSUIONLY, 1},
        CapCase{"FeederEnabledChangesTheArea", CAP_FEEDERENABLED, TWTY_BOOL, 1, TWRC_SUCCESS, 0, ICAP_PHYSICALHEIGHT,
                14},
        CapCase{"BrightnessRoundedToTheStep", ICAP_BRIGHTNESS, TWTY_FIX32, 3, TWRC_CHECKSTATUS, 0, ICAP_BRIGHTNESS, 0},
        CapCase{"BrightnessOutside", ICAP_BRIGHTNESS, TWTY_FIX32, 1001, TWRC_FAILURE, TWCC_BADVALUE, ICAP_BRIGHTNESS,
                0},
        CapCase{"ThresholdInRange", ICAP_THRESHOLD, TWTY_FIX32, 90, TWRC_SUCCESS, 0, ICAP_THRESHOLD, 90},
        CapCase{"ThresholdOutside", ICAP_THRESHOLD, TWTY_FIX32, 256, TWRC_FAILURE, TWCC_BADVALUE, ICAP_THRESHOLD, 128},
        CapCase{"SizeA4SetsTheFrame", ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_A4, TWRC_SUCCESS, 0, ICAP_SUPPORTEDSIZES,
                TWSS_A4},
        CapCase{"CompressionOnlyNone", ICAP_COMPRESSION, TWTY_UINT16, 5, TWRC_FAILURE, TWCC_BADVALUE, ICAP_COMPRESSION,
                TWCP_NONE},
        CapCase{"FileFormatBmp", ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_BMP, TWRC_SUCCESS, 0, ICAP_IMAGEFILEFORMAT,
                TWFF_BMP},
        CapCase{"UnknownCapability", 0x7777, TWTY_UINT16, 1, TWRC_FAILURE, TWCC_CAPUNSUPPORTED, ICAP_PIXELTYPE,
                TWPT_RGB}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Capabilities, ResetPutsBackTheDefaultAndGetDefaultTellsIt) {
    ASSERT_EQ(SetNumber(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW).code, TWRC_SUCCESS);
    EXPECT_EQ(CurrentNumber(*app, ICAP_PIXELTYPE), TWPT_BW);
    const CapReply fallback = GetCapability(*app, ICAP_PIXELTYPE, MSG_GETDEFAULT);
    ASSERT_EQ(fallback.conType, TWON_ONEVALUE);
    // Byte 2 is the low byte of the item, after the 2-byte type. The default is asked for while
    // black and white is set, so an answer that gave the current value would be noticed.
    EXPECT_EQ(fallback.container[2], TWPT_RGB);
    EXPECT_EQ(GetCapability(*app, ICAP_PIXELTYPE, MSG_RESET).code, TWRC_SUCCESS);
    EXPECT_EQ(CurrentNumber(*app, ICAP_PIXELTYPE), TWPT_RGB);
}

TEST_F(Capabilities, DeepSamplesGoThroughMemoryAndLeaveWithNative) {
    ASSERT_EQ(SetNumber(*app, ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY).code, TWRC_SUCCESS);
    EXPECT_EQ(SetNumber(*app, ICAP_BITDEPTH, TWTY_UINT16, 48).code, TWRC_SUCCESS);
    EXPECT_EQ(CurrentNumber(*app, ICAP_BITDEPTH), 48);
    // Going back to native transfer has to bring the depth down with it, because 48 bits are
    // refused there. Otherwise the source would be left with a pair of settings that it does not
    // accept from a SET.
    ASSERT_EQ(SetNumber(*app, ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE).code, TWRC_SUCCESS);
    EXPECT_EQ(CurrentNumber(*app, ICAP_BITDEPTH), 24);
}

TEST_F(Capabilities, HostileContainersAreRefused) {
    // The cases go from a missing container to a string where a number belongs, a null data
    // pointer and an unknown data type. The last line then checks that the pixel type has kept its
    // default throughout.
    EXPECT_EQ(SetCapability(*app, ICAP_PIXELTYPE, TWTY_UINT16, nullptr, 0).condition, TWCC_BADVALUE);
    const std::uint8_t text[34] = "not a number";
    EXPECT_EQ(SetCapability(*app, ICAP_PIXELTYPE, 9 /* TWTY_STR32 */, text, sizeof text).condition, TWCC_BADVALUE);
    EXPECT_EQ(app->Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app->Condition(), TWCC_BADVALUE);
    // The condition is told once, then cleared.
    EXPECT_EQ(app->Condition(), TWCC_SUCCESS);
    EXPECT_EQ(app->Call(DG_CONTROL, 0x0777, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app->Condition(), TWCC_BADPROTOCOL);
    EXPECT_EQ(CurrentNumber(*app, ICAP_PIXELTYPE), TWPT_RGB);
}

// ---- operations out of order ----

struct OrderCase {
    const char* name;
    int state;  // 4: open; 6: a page ready
    TW_UINT32 group;
    TW_UINT16 dat;
    TW_UINT16 msg;
};

class OutOfOrder : public OpenSource, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(OutOfOrder, FailsWithSequenceErrorAndKeepsTheState) {
    const OrderCase& c = GetParam();
    Negotiate({TWPT_GRAY});
    if (c.state == 6) EnableAndWait();
    // Zeroed bytes, more than the structures of these operations need, are passed as data. The
    // refusal must therefore come from the state, as a null pointer could be turned down for
    // another reason.
    std::vector<std::uint8_t> data(512);
    EXPECT_EQ(app->Call(c.group, c.dat, c.msg, data.data()), TWRC_FAILURE);
    EXPECT_EQ(app->Condition(), TWCC_SEQERROR);
    if (c.state == 4) {
        // Only state 4 takes a SET.
        EXPECT_EQ(SetNumber(*app, CAP_XFERCOUNT, TWTY_INT16, 1).code, TWRC_SUCCESS);
    } else {
        // State 6: not 4 (no SET), not 7 (a native transfer starts).
        EXPECT_EQ(SetNumber(*app, CAP_XFERCOUNT, TWTY_INT16, 1).condition, TWCC_SEQERROR);
        // A page that can still be transferred shows that the refused operation did not use up or
        // drop the waiting one. The transfer is not ended here; the fixture's TearDown does that.
        const Page page = NativeTransfer(ImageInfo());
        EXPECT_FALSE(page.rows.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutOfOrder,
    ::testing::Values(OrderCase{"ImageInfoWhileOpen", 4, DG_IMAGE, DAT_IMAGEINFO, MSG_GET},
                      OrderCase{"NativeWhileOpen", 4, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET},
                      OrderCase{"MemoryWhileOpen", 4, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET},
                      OrderCase{"EndTransferWhileOpen", 4, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER},
                      OrderCase{"ResetTransfersWhileOpen", 4, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET},
                      OrderCase{"StopFeederWhileOpen", 4, DG_CONTROL, DAT_PENDINGXFERS, MSG_STOPFEEDER},
                      OrderCase{"DisableWhileOpen", 4, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS},
                      OrderCase{"SetWhilePageReady", 6, DG_CONTROL, DAT_CAPABILITY, MSG_SET},
                      OrderCase{"ResetAllWhilePageReady", 6, DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL},
                      OrderCase{"EnableWhilePageReady", 6, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS},
                      OrderCase{"DisableWhilePageReady", 6, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS},
                      OrderCase{"LayoutSetWhilePageReady", 6, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- transfers ----

struct TransferCase {
    const char* name;
    Settings settings;
    TW_UINT32 memoryFlags = 0;  // memory transfers: who owns the buffer and how it is passed
    bool showUi = false;
};

class Transfer : public OpenSource, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(Transfer, GivesTheCallerLayersPage) {
    const TransferCase& c = GetParam();
    Negotiate(c.settings);
    EnableAndWait(c.showUi);
    // The image info is asked for in state 6 and again in state 7, after the data. An application
    // sizes its buffers by the first answer, so the second must not differ. Both structures start
    // zeroed, which makes the bytewise comparison possible.
    const TW_IMAGEINFO before = ImageInfo();
    Page page;
    switch (c.settings.mechanism) {
        case TWSX_NATIVE: page = NativeTransfer(before); break;
        case TWSX_MEMORY: page = MemoryTransfer(before, c.memoryFlags); break;
        default: page = FileTransfer(before, c.settings.fileFormat, std::string("page-") + c.name); break;
    }
    const TW_IMAGEINFO after = ImageInfo();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the image info changed with the transfer";
    EXPECT_EQ(before.XResolution.Whole, kTestDpi);
    EXPECT_EQ(EndTransfer(), 0) << "the flatbed gives one page";
    Disable();
    // The source is closed before the reference is read, because ReferencePage loads the driver
    // itself and one driver is to be loaded at a time. It is opened again at the end, as TearDown
    // expects an open source.
    ASSERT_EQ(app->CloseSource(), TWRC_SUCCESS);
    ExpectSamePage(page, Reference(c.settings));
    ASSERT_EQ(app->OpenSource(kProductName), TWRC_SUCCESS);
}

constexpr TW_UINT32 kAppPointer = TWMF_APPOWNS | TWMF_POINTER;

// Deep pages appear with memory and TIFF transfers and not with native ones, which refuse 48 bits.
// The case with the dialog presses Scan without touching the settings, so the dialog has to start
// from the negotiated values to give the same page.
INSTANTIATE_TEST_SUITE_P(
    Table, Transfer,
    ::testing::Values(TransferCase{"NativeLineart", {TWPT_BW, false, TWSX_NATIVE}},
                      TransferCase{"NativeGray", {TWPT_GRAY, false, TWSX_NATIVE}},
                      TransferCase{"NativeColor", {TWPT_RGB, false, TWSX_NATIVE}},
                      TransferCase{"NativeColorAskedWithDialog", {TWPT_RGB, false, TWSX_NATIVE}, 0, true},
                      TransferCase{"MemoryLineart", {TWPT_BW, false, TWSX_MEMORY}, kAppPointer},
                      TransferCase{"MemoryGray", {TWPT_GRAY, false, TWSX_MEMORY}, kAppPointer},
                      TransferCase{"MemoryColor", {TWPT_RGB, false, TWSX_MEMORY}, kAppPointer},
                      TransferCase{"MemoryGray16", {TWPT_GRAY, true, TWSX_MEMORY}, kAppPointer},
                      TransferCase{"MemoryColor48", {TWPT_RGB, true, TWSX_MEMORY}, kAppPointer},
                      TransferCase{"MemoryColorHandle", {TWPT_RGB, false, TWSX_MEMORY}, TWMF_APPOWNS | TWMF_HANDLE},
                      TransferCase{"MemoryGraySourceOwned", {TWPT_GRAY, false, TWSX_MEMORY}, TWMF_DSOWNS},
                      TransferCase{"FileBmpLineart", {TWPT_BW, false, TWSX_FILE, TWFF_BMP}},
                      TransferCase{"FileBmpColor", {TWPT_RGB, false, TWSX_FILE, TWFF_BMP}},
                      TransferCase{"FileTiffGray", {TWPT_GRAY, false, TWSX_FILE, TWFF_TIFF}},
                      TransferCase{"FileTiffColor48", {TWPT_RGB, true, TWSX_FILE, TWFF_TIFF}}),
    [](const auto& info) { return std::string(info.param.name); });

using SourceDialog = OpenSource;

TEST_F(SourceDialog, CancelOrClosingAsksTheApplicationToCloseTheSource) {
    // Both ways of leaving the dialog run on one open source. The second round thus also shows
    // that the source can be enabled again after a cancelled one.
    for (const bool byCloseButton : {false, true}) {
        TW_USERINTERFACE ui{TRUE, 1, nullptr};
        ASSERT_EQ(app->Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        HWND dialog = FindSourceDialog();
        ASSERT_NE(dialog, nullptr);
        if (byCloseButton) {
            SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else {
            PressInSourceDialog(IDCANCEL);
        }
        EXPECT_EQ(app->WaitForMessage(), MSG_CLOSEDSREQ) << byCloseButton;
        Disable();
        EXPECT_EQ(FindSourceDialog(), nullptr) << "MSG_DISABLEDS closes the dialog";
    }
}

TEST_F(SourceDialog, EnterInTheDialogReachesItThroughTheApplicationsLoop) {
    TW_USERINTERFACE ui{TRUE, 1, nullptr};
    ASSERT_EQ(app->Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    HWND dialog = FindSourceDialog();
    ASSERT_NE(dialog, nullptr);
    // The key goes to the application's queue; its loop hands it to the source (MSG_PROCESSEVENT).
    HWND focus = GetDlgItem(dialog, IDC_RESOLUTION);
    SetFocus(focus);
    // The key is posted because a sent message would go straight to the window and bypass the
    // queue that WaitForMessage reads. MSG_XFERREADY as the answer shows that Enter acted like the
    // Scan button.
    PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(app->WaitForMessage(), MSG_XFERREADY);
    // No data was fetched, so this drops the waiting page and brings the source back to state 5.
    EXPECT_EQ(EndTransfer(), 0) << "one page from the flatbed";
    Disable();
}

TEST_F(SourceDialog, SettingsChosenThereAreThePagesAndOkStoresThem) {
    Negotiate({TWPT_RGB, false, TWSX_NATIVE});
    // Only settings (OK): the source says they are saved, and its capabilities hold them.
    TW_USERINTERFACE ui{TRUE, 1, nullptr};
    ASSERT_EQ(app->Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui), TWRC_SUCCESS);
    HWND dialog = FindSourceDialog();
    ASSERT_NE(dialog, nullptr);
    wchar_t ok[16] = {};
    // The same button starts the scan when the source is enabled for scanning, so its text tells
    // which of the two kinds of dialog is open.
    GetDlgItemTextW(dialog, IDOK, ok, 16);
    EXPECT_STREQ(ok, L"OK");
    // CB_SETCURSEL changes the selection without notifying the dialog, so the source has to read
    // the mode from the control itself when OK is pressed.
    SendDlgItemMessageW(dialog, IDC_MODE, CB_SETCURSEL, 1, 0);  // Gray
    SetDlgItemTextW(dialog, IDC_RESOLUTION, L"100");
    PressInSourceDialog(IDOK);
    EXPECT_EQ(app->WaitForMessage(), MSG_CLOSEDSOK);
    Disable();
    // The capabilities are read after the source is disabled. They must hold what was chosen in
    // the dialog, in place of the colour and 50 dpi negotiated at the start.
    EXPECT_EQ(CurrentNumber(*app, ICAP_PIXELTYPE), TWPT_GRAY);
    EXPECT_EQ(CurrentNumber(*app, ICAP_XRESOLUTION), 100);

    // A scan with them, Scan pressed: the caller layer's 100 dpi grey page of the flatbed.
    EnableAndWait(true);
    const Page page = NativeTransfer(ImageInfo());
    EXPECT_EQ(EndTransfer(), 0);
    Disable();
    ASSERT_EQ(app->CloseSource(), TWRC_SUCCESS);
    source::ScanSettings expected;
    expected.mode = source::ScanMode::Gray;
    expected.resolution = 100;
    std::string error;
    const Page reference = ReferencePage(installed, expected, error);
    ASSERT_FALSE(reference.rows.empty()) << error;
    ExpectSamePage(page, reference);
    ASSERT_EQ(app->OpenSource(kProductName), TWRC_SUCCESS);
}

using Batch = OpenSource;

TEST_F(Batch, TheFeederGivesEverySheetThenTheSourceAsksToClose) {
    const Settings settings{TWPT_GRAY, false, TWSX_NATIVE, TWFF_TIFF, true};
    Negotiate(settings);
    EnableAndWait();
    std::vector<Page> pages;
    // `left` starts at 1 just to enter the loop; afterwards it is the count reported by
    // EndTransfer. The limit of 10 pages ends the test if that count does not reach 0.
    for (TW_UINT16 left = 1; left != 0 && pages.size() < 10;) {
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(app->Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, 0xFFFF) << "the feeder's count is unknown while sheets come";
        pages.push_back(NativeTransfer(ImageInfo()));
        left = EndTransfer();
    }
    EXPECT_EQ(pages.size(), 3u);
    // Only once the pages went out.
    EXPECT_EQ(app->WaitForMessage(), MSG_CLOSEDSREQ);
    Disable();
    ASSERT_EQ(app->CloseSource(), TWRC_SUCCESS);
    const Page expected = Reference(settings);
    // The reference reads one sheet, and the three pages are each compared with it, as the
    // simulated feeder's sheets look alike. A page that began late or carried rows of its
    // neighbour would differ.
    for (const Page& page : pages) ExpectSamePage(page, expected);
    ASSERT_EQ(app->OpenSource(kProductName), TWRC_SUCCESS);
}

TEST_F(Batch, APageCancelledMidwayLeavesTheScannerReady) {
    const Settings settings{TWPT_GRAY, false, TWSX_MEMORY};
    Negotiate(settings);
    EnableAndWait();
    const TW_IMAGEINFO info = ImageInfo();
    // Grey has one byte a pixel, so a buffer of twice the width holds two rows, and the limit of
    // one strip stops there. At 425 pixels that is 850 bytes of the page.
    const Page part = MemoryTransfer(info, kAppPointer, 2 * std::size_t(info.ImageWidth), 1);
    EXPECT_EQ(part.rows.size(), 2u * info.ImageWidth);
    // Ending the transfer in the middle of the page is how an application cancels it. The count
    // must be 0, as for a finished page.
    EXPECT_EQ(EndTransfer(), 0);
    Disable();
    // The second scan uses the settings still stored in the source. Its page is compared whole, so
    // rows left over from the cancelled page would shift the data and show up.
    EnableAndWait();
    const Page whole = MemoryTransfer(ImageInfo(), kAppPointer);
    EXPECT_EQ(EndTransfer(), 0);
    Disable();
    ASSERT_EQ(app->CloseSource(), TWRC_SUCCESS);
    ExpectSamePage(whole, Reference(settings));
    ASSERT_EQ(app->OpenSource(kProductName), TWRC_SUCCESS);
}

TEST_F(Batch, PendingTransfersResetEndsTheBatchAndTheTransferCountAsksForMorePages) {
    Negotiate({TWPT_GRAY});
    // A count of 2 asks the flatbed for two pages. The pending count goes from 2 to 1 when the
    // first is ended, and RESET drops the second, giving 0.
    ASSERT_EQ(SetNumber(*app, CAP_XFERCOUNT, TWTY_INT16, 2).code, TWRC_SUCCESS);
    EnableAndWait();
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(app->Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 2);
    EXPECT_FALSE(NativeTransfer(ImageInfo()).rows.empty());
    EXPECT_EQ(EndTransfer(), 1);
    ASSERT_EQ(app->Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    // State 5: no image any more.
    TW_IMAGEINFO info{};
    EXPECT_EQ(app->Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(app->Condition(), TWCC_SEQERROR);
}

// ---- a scanner that fails ----

struct FailureCase {
    const char* name;
    const char* profile;
    bool feeder;
    TW_UINT16 enableCondition;    // TWCC_SUCCESS: the page starts
    TW_UINT16 transferCondition;  // of the native transfer, where the page started
    bool onlineAfter;
};

// The cases open scanners of their own, so the OpenSource fixture, which opens the working one, is
// not used. Each test has to bring the source back to state 3 itself before it ends.
class Failing : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failing, GivesTheConditionOfTheVerdict) {
    const FailureCase& c = GetParam();
    // A source's name is built from its profile in the same way as kProductName, so the profile is
    // enough to find the failing scanner in the manager's list.
    ASSERT_EQ(app->OpenSource(std::string("Tarnwick ") + c.profile), TWRC_SUCCESS) << "condition " << app->Condition();
    if (c.feeder) {
        ASSERT_EQ(SetNumber(*app, CAP_FEEDERENABLED, TWTY_BOOL, 1).code, TWRC_SUCCESS);
    }
    ASSERT_EQ(SetNumber(*app, ICAP_XRESOLUTION, TWTY_FIX32, 100).code, TWRC_SUCCESS);
    TW_USERINTERFACE ui{0, 1, nullptr};
    const TW_UINT16 enabled = app->Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    // An empty feeder is known before a page starts, so enabling itself fails and no message is
    // waited for. A link that drops in the page shows only once the data is fetched.
    if (c.enableCondition != TWCC_SUCCESS) {
        EXPECT_EQ(enabled, TWRC_FAILURE);
        EXPECT_EQ(app->Condition(), c.enableCondition);
        // Still state 4: a SET is taken.
        EXPECT_EQ(SetNumber(*app, CAP_XFERCOUNT, TWTY_INT16, 1).code, TWRC_SUCCESS);
    } else {
        ASSERT_EQ(enabled, TWRC_SUCCESS);
        ASSERT_EQ(app->WaitForMessage(), MSG_XFERREADY);
        TW_HANDLE image = nullptr;
        EXPECT_EQ(app->Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &image), TWRC_FAILURE);
        EXPECT_EQ(app->Condition(), c.transferCondition);
        // No handle may come with a failed transfer, so there is nothing for the application to
        // free. The page still has to be ended before the source can be disabled.
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(EndTransfer(), 0);
        Disable();
    }
    // The empty feeder leaves the scanner reachable, the dropped link does not. The capability is
    // read after the failure, so it must reflect what happened and not the state at opening.
    EXPECT_EQ(CurrentNumber(*app, CAP_DEVICEONLINE), c.onlineAfter ? 1 : 0);
    EXPECT_EQ(app->CloseSource(), TWRC_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Table, Failing,
                         ::testing::Values(FailureCase{"EmptyFeeder", kEmptyFeederProfile, true, TWCC_NOMEDIA,
                                                       TWCC_SUCCESS, true},
                                           FailureCase{"LinkDropsInThePage", kDroppingProfile, false, TWCC_SUCCESS,
                                                       TWCC_CHECKDEVICEONLINE, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Batch, TheLayoutTellsTheFrameInTheUnitsInUse) {
    ASSERT_EQ(SetNumber(*app, ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS).code, TWRC_SUCCESS);
    TW_IMAGELAYOUT layout{};
    // The frame is given in the units in use, here centimetres, as left, top, right and bottom.
    // Read in inches, 5.08 becomes 2 and 7.62 becomes 3, within the rounding of FIX32.
    layout.Frame = ToFrame(1, 2, 5.08, 7.62);
    EXPECT_EQ(app->Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
    ASSERT_EQ(SetNumber(*app, ICAP_UNITS, TWTY_UINT16, TWUN_INCHES).code, TWRC_SUCCESS);
    layout = {};
    ASSERT_EQ(app->Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    EXPECT_NEAR(FromFix32(layout.Frame.Right), 2, 1e-4);
    EXPECT_NEAR(FromFix32(layout.Frame.Bottom), 3, 1e-4);
    // The units are inches again by now, so 100 means dots per inch. Set under centimetres, it
    // would be 254 dpi.
    ASSERT_EQ(SetNumber(*app, ICAP_XRESOLUTION, TWTY_FIX32, 100).code, TWRC_SUCCESS);
    EnableAndWait();
    const TW_IMAGEINFO info = ImageInfo();
    // Each edge is rounded to whole pixels before subtracting: 1 cm is 39.37 pixels, so 39, and 2
    // cm is 78.74, so 79. The page is 161 pixels wide and 221 high.
    EXPECT_EQ(info.ImageWidth, 200 - 39);  // 2 in less 1 cm at 100 dpi
    EXPECT_EQ(info.ImageLength, 300 - 79);
}

}  // namespace

}  // namespace tarnwick::twain::test

// GoogleTest takes its own options out of the arguments first, so the loop sees what remains. It
// also takes ownership of the environment object and deletes it after the run.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The argument must begin with the option's name, which is 10 characters long; the rest is
        // the path. Other arguments are passed over.
        if (arg.rfind("--manager=", 0) == 0) tarnwick::twain::test::managerPath = arg.substr(10);
    }
    using tarnwick::twain::test::managerPath;
    // The manager's kind is taken from its file name and decides which layout InstallSource uses,
    // so it has to be known before the tests run. The search is case-sensitive.
    tarnwick::twain::test::wineManager = managerPath.find("twain_32") != std::string::npos;
    ::testing::AddGlobalTestEnvironment(new tarnwick::twain::test::ManagerEnvironment);
    return RUN_ALL_TESTS();
}
