// The listing of the computer's USB devices that the mcHF open writes to
// the debug log. Every handle it opens is closed and libusb released after.
#include "radio/drivers/mchf.h"

#include <QDebug>
#include <cstdio>
#include <libusb.h>
#include <memory>

namespace {

struct HandleCloser {
    void operator()(libusb_device_handle *handle) const { libusb_close(handle); }
};
using UsbHandle = std::unique_ptr<libusb_device_handle, HandleCloser>;

// The 1 makes libusb drop its reference on each listed device as it frees the array, so a pointer
// from the list must not be used after that.
struct ListFreer {
    void operator()(libusb_device **list) const { libusb_free_device_list(list, 1); }
};

// Holds the default context from a successful libusb_init to the end of the listing.
struct UsbSession {
    ~UsbSession() { libusb_exit(nullptr); }
};

void list_ports(libusb_device *device)
{
    uint8_t ports[8];
    const int count = libusb_get_port_numbers(device, ports, int(sizeof ports));
    // A root hub has no port numbers and gives 0, and a failed query gives a negative status; both
    // print no path.
    if (count <= 0)
        return;
    qDebug(" path: %d", ports[0]);
    for (int i = 1; i < count; ++i)
        std::printf(".%d", ports[i]);
    std::fflush(stdout);
}

// Logs one string descriptor; returns a failed read's status, else 0.
int list_string(libusb_device_handle *handle, uint8_t index, const char *label)
{
    // USB uses index 0 for a string the device does not have, so it is skipped and does not count
    // as a failure.
    if (index == 0)
        return 0;
    unsigned char text[256];
    // One byte is held back for the terminator: a read of the full 255 bytes puts it at text[255],
    // the last element.
    const int length = libusb_get_string_descriptor_ascii(handle, index, text, int(sizeof text) - 1);
    if (length < 0)
        return length;
    if (length > 0) {
        text[length] = '\0';
        qDebug("%s: %s", label, reinterpret_cast<const char *>(text));
    }
    return 0;
}

// Returns this device's own status: a failed descriptor read, else the last string read that
// failed, else 0. The status passed in is replaced on both paths, so the listing's result is that
// of the last device.
int list_device(libusb_device *device, int status)
{
    libusb_device_descriptor descriptor;
    const int read = libusb_get_device_descriptor(device, &descriptor);
    if (read < 0)
        return read;
    status = read;
    qDebug("%04x:%04x (bus %d, device %d) SN: %d class: %d BCD: %04X Cfgs: %d", descriptor.idVendor,
           descriptor.idProduct, libusb_get_bus_number(device), libusb_get_device_address(device),
           descriptor.iSerialNumber, descriptor.bDeviceClass, descriptor.bcdDevice,
           descriptor.bNumConfigurations);
    list_ports(device);

    qDebug("Opening device %04x:%04x", descriptor.idVendor, descriptor.idProduct);
    const UsbHandle handle(libusb_open_device_with_vid_pid(nullptr, descriptor.idVendor, descriptor.idProduct));
    // A device that does not open, for instance for want of permission, is listed without its
    // strings and still answers 0.
    if (!handle)
        return status;
    libusb_device *opened = libusb_get_device(handle.get());
    qDebug("USB bus: %d speed: %d", libusb_get_bus_number(opened), libusb_get_device_speed(opened));
    const std::pair<uint8_t, const char *> strings[] = {{descriptor.iManufacturer, "Manufacturer"},
                                                        {descriptor.iProduct, "Product"},
                                                        {descriptor.iSerialNumber, "Serial Number"}};
    for (const auto &[index, label] : strings)
        if (const int failed = list_string(handle.get(), index, label); failed < 0)
            status = failed;
    return status;
}

} // namespace

int mchf_list_usb_devices()
{
    const int init = libusb_init(nullptr);
    if (init < 0) {
        qDebug("Could not initialize libusb library");
        return init;
    }
    // Built only after libusb_init succeeded, so a failed init is never paired with libusb_exit.
    const UsbSession session;
    libusb_device **devices = nullptr;
    const ssize_t count = libusb_get_device_list(nullptr, &devices);
    if (count < 0) {
        qDebug("Could not find any libusb devices");
        return 0;
    }
    // Declared after the session and so destroyed before it: the list must be freed while the
    // context still exists.
    const std::unique_ptr<libusb_device *, ListFreer> list(devices);
    int status = 0;
    for (ssize_t i = 0; i < count; ++i)
        status = list_device(devices[i], status);
    return status;
}
