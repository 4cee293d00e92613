// The chooser's question to the portal, through libdbus: it comes before the
// Qt application exists (the answer decides Qt's platform), when Qt's own
// D-Bus connection cannot be made yet.
#include "PortalDesktop.h"
#include "PortalOpen.h"

#include <dbus/dbus.h>

#include <memory>

namespace huetap {

namespace {

// The limit holds for each property read, not for the whole probe: openPortalDesktop() makes three
// reads in a row, so a portal that never answers can hold it for about 15 seconds.
constexpr int kProbeMs = 5000; // the portal may be started by D-Bus activation

// libdbus wants a private connection closed before its last reference goes, so the order of the
// two calls matters. A shared connection must not be closed this way.
struct ConnectionClose {
    void operator()(DBusConnection* c) const {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};
struct MessageUnref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionClose>;
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// A uint32 property of the portal object; false with the reason when unread.
bool uintProperty(DBusConnection* bus, const char* interface, const char* name, uint32_t& value,
                  std::string& why) {
    // `value` is written only on full success; openPortalDesktop() relies on this to keep a
    // feature's initial value when its read fails.
    Message get(dbus_message_new_method_call(kPortalService, kPortalPath,
                                             "org.freedesktop.DBus.Properties", "Get"));
    // libdbus takes the address of each argument, for a string the address of the char pointer,
    // hence the & on what are pointers already.
    dbus_message_append_args(get.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                             DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    // An error reply from the bus or the portal also comes back as null with `error` filled, so a
    // reply that gets past the check is a normal return.
    Message reply(dbus_connection_send_with_reply_and_block(bus, get.get(), kProbeMs, &error));
    if (!reply) {
        why = std::string("no ") + interface + " (" + (error.message ? error.message : "") + ")";
        dbus_error_free(&error);
        return false;
    }
    DBusMessageIter iter, variant;
    // A reply without arguments leaves the iterator with an invalid type, which the variant check
    // turns away.
    dbus_message_iter_init(reply.get(), &iter);
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT) {
        why = std::string("no ") + name + " of " + interface;
        return false;
    }
    dbus_message_iter_recurse(&iter, &variant);
    // The type must be checked first: get_basic writes whatever the variant holds into `value`,
    // which has room for 32 bits only.
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_UINT32) {
        why = std::string("no ") + name + " of " + interface;
        return false;
    }
    dbus_message_iter_get_basic(&variant, &value);
    return true;
}

Connection sessionBus(std::string& why) {
    DBusError error;
    dbus_error_init(&error);
    // Private, so that closing it after the probe does not touch a connection shared with other
    // code in the process.
    Connection bus(dbus_bus_get_private(DBUS_BUS_SESSION, &error));
    if (!bus) {
        why = std::string("no session bus (") + (error.message ? error.message : "") + ")";
        dbus_error_free(&error);
        return nullptr;
    }
    // By default libdbus ends the whole process when a bus connection obtained this way drops.
    dbus_connection_set_exit_on_disconnect(bus.get(), false);
    return bus;
}

} // namespace

bool portalOffered(std::string& why) {
    Connection bus = sessionBus(why);
    if (!bus)
        return false;
    uint32_t devices = 0, sources = 0;
    if (!uintProperty(bus.get(), kRemoteDesktopInterface, "AvailableDeviceTypes", devices, why) ||
        !uintProperty(bus.get(), kScreenCastInterface, "AvailableSourceTypes", sources, why))
        return false;
    // The property is a bit mask: 3 & 2 gives 2 and passes, 5 & 2 gives 0 and is refused.
    if (!(devices & 2)) {
        why = "the desktop portal offers remote desktop without a pointer";
        return false;
    }
    if (!(sources & 1)) {
        why = "the desktop portal offers no screen casts of monitors";
        return false;
    }
    return true;
}

// The features the session uses where offered; what cannot be read counts as
// not offered.
std::unique_ptr<Desktop> openPortalDesktop(std::string& error) {
    PortalFeatures features;
    Connection bus = sessionBus(error);
    if (!bus)
        return nullptr;
    // Kept apart from `error`, which is set only where no desktop is returned.
    std::string ignored;
    uintProperty(bus.get(), kRemoteDesktopInterface, "version", features.remoteDesktopVersion,
                 ignored);
    uintProperty(bus.get(), kScreenCastInterface, "AvailableCursorModes", features.cursorModes,
                 ignored);
    uintProperty(bus.get(), kGlobalShortcutsInterface, "version", features.globalShortcutsVersion,
                 ignored);
    return std::make_unique<PortalDesktop>([] { return QDBusConnection::sessionBus(); }, features);
}

} // namespace huetap
