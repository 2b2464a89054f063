/*
 * Turns a Plug into an emulated USB device. Its descriptors become hex text in a umockdev
 * description, from which the bed creates the sysfs entry and the node; a UsbdevfsScanner around
 * the simulated device then answers the ioctls on that node. PlugIn first removes what an earlier
 * call plugged in, and the destructor does the same before it releases the bed. A non-null
 * scanner_ marks that there is something to remove, and node_ and sysPath_ say where.
 */
#include "usb_test_bed.h"

#include <cstdio>
#include <set>
#include <vector>

#include "port_session.h"

namespace tarnwick::usb_test {

namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char pair[3];
    for (const std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

std::uint8_t Low(std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::uint8_t High(std::uint32_t v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }

// Device and configuration descriptors as the sysfs "descriptors" attribute holds them: a
// vendor-specific device with the interfaces and settings of the plug, bulk endpoints each.
std::vector<std::uint8_t> Descriptors(const Plug& plug) {
    const std::uint32_t packet = plug.framing.packetSize;
    std::vector<std::uint8_t> settings;
    // A set, because alternate settings repeat their interface's number while the configuration
    // descriptor counts that interface once.
    std::set<std::uint8_t> numbers;
    for (const TestInterface& setting : plug.interfaces) {
        numbers.insert(setting.number);
        const std::uint8_t endpoints = setting.in != 0 ? 2 : 0;
        settings.insert(settings.end(), {9, 4, setting.number, setting.alternate, endpoints, setting.interfaceClass, 0, 0, 0});
        if (endpoints == 0) continue;
        for (const std::uint8_t address : {setting.in, setting.out}) {
            settings.insert(settings.end(), {7, 5, address, 0x02, Low(packet), High(packet), 0});
        }
    }
    // The total includes the 9-byte configuration descriptor itself: one setting with two
    // endpoints gives 9 + 9 + 7 + 7 = 32.
    const auto total = static_cast<std::uint32_t>(9 + settings.size());
    std::vector<std::uint8_t> bytes = {18, 1, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 64, Low(plug.vendor), High(plug.vendor),
                                       Low(plug.product), High(plug.product), 0x00, 0x01, 0, 0, 0, 1,
                                       9, 2, Low(total), High(total), static_cast<std::uint8_t>(numbers.size()), 1, 0, 0xC0, 50};
    bytes.insert(bytes.end(), settings.begin(), settings.end());
    return bytes;
}

}  // namespace

bool InMockEnvironment() {
    // umockdev tells by whether /sys is the bed's directory, so it asks with a bed in place.
    UMockdevTestbed* bed = umockdev_testbed_new();
    const bool mocked = umockdev_in_mock_environment();
    g_object_unref(bed);
    return mocked;
}

UsbTestBed::UsbTestBed() : bed_(umockdev_testbed_new()) {}

UsbTestBed::~UsbTestBed() {
    Unplug();
    g_object_unref(bed_);
}

bool UsbTestBed::PlugIn(const Plug& plug) {
    Unplug();
    std::string error;
    std::unique_ptr<tessport_sim::Device> device = tessport_sim::MakeDevice(plug.profile, error);
    if (!device) return false;
    char node[32];
    std::snprintf(node, sizeof node, "bus/usb/%03u/%03u", plug.bus, plug.address);
    node_ = std::string("/dev/") + node;
    sysPath_ = "/sys/devices/pci0000:00/0000:00:14.0/usb" + std::to_string(plug.bus) + "/" +
               std::to_string(plug.bus) + "-" + std::to_string(plug.address);
    char ids[64];
    std::snprintf(ids, sizeof ids, "A: idVendor=%04x\nA: idProduct=%04x\n", plug.vendor, plug.product);
    const std::string speed = plug.framing.packetSize >= 512 ? "480" : "12";
    // The offsets rely on the three-digit padding of the node name: in /dev/bus/usb/001/002 the
    // bus starts at 13 and the address at 17. The P line takes the path without its leading /sys.
    // For bus 1, address 2 the minor number is (1 - 1) * 128 + 2 - 1 = 1.
    const std::string description =
        "P: " + sysPath_.substr(4) + "\nN: " + node + "\nE: DEVNAME=" + node_ +
        "\nE: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\nE: BUSNUM=" + node_.substr(13, 3) +
        "\nE: DEVNUM=" + node_.substr(17, 3) + "\nA: busnum=" + std::to_string(plug.bus) +
        "\nA: devnum=" + std::to_string(plug.address) + "\nA: speed=" + speed + "\nA: bConfigurationValue=" + (plug.configured ? "1" : "") + "\n" + ids +
        "A: dev=189:" + std::to_string((plug.bus - 1) * 128 + plug.address - 1) +
        "\nH: descriptors=" + Hex(Descriptors(plug)) + "\n";
    if (!umockdev_testbed_add_from_string(bed_, description.c_str(), nullptr)) return false;
    // Stored before the attach, which needs its handler; should the attach fail, the next Unplug
    // still removes the device added above.
    scanner_ = std::make_unique<UsbdevfsScanner>(std::move(device), plug.framing, plug.faults, plug.interfaces,
                                                 plug.unreadOutput);
    return umockdev_testbed_attach_ioctl(bed_, node_.c_str(), scanner_->Handler(), nullptr);
}

void UsbTestBed::Unplug() {
    if (!scanner_) return;
    // Detached while the scanner that supplied the handler still exists, so the scanner is
    // destroyed last.
    umockdev_testbed_detach_ioctl(bed_, node_.c_str(), nullptr);
    umockdev_testbed_remove_device(bed_, sysPath_.c_str());
    scanner_.reset();
}

// Still names the last node after Unplug, which leaves node_ as it was; before the first PlugIn it
// is the bed's root alone.
std::string UsbTestBed::NodeFile() const {
    gchar* root = umockdev_testbed_get_root_dir(bed_);
    std::string path = std::string(root) + node_;
    g_free(root);
    return path;
}

}  // namespace tarnwick::usb_test
