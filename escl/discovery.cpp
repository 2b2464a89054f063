/*
 * Publishes one DNS-SD service per scanner through Avahi and renames it when its name is taken.
 * Discovery::Start builds the names and TXT records once; AvahiDiscovery::Start then creates the
 * poll object, the client and the event thread, in that order. From there Avahi's state callbacks
 * drive Publish. The announcements need no lock: the first callback can run inside
 * avahi_client_new, before the thread exists, later ones run on that thread, and the destructor
 * stops it before freeing anything.
 */
#include "discovery.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <unistd.h>

#include <cstdio>

#include "scan_ticket.h"

namespace tarnwick::escl {

namespace {

constexpr const char* kServiceType = "_uscan._tcp";

struct Announcement {
    std::string name;
    std::vector<std::string> txt;
    // Created by the first Publish and reused by later ones; the client owns it.
    AvahiEntryGroup* group = nullptr;
};

class AvahiDiscovery final : public Discovery {
public:
    AvahiDiscovery(std::vector<Announcement> announcements, std::uint16_t port)
        : announcements_(std::move(announcements)), port_(port) {}

    bool Start() {
        poll_ = avahi_threaded_poll_new();
        if (poll_ == nullptr) return false;
        int error = 0;
        // NO_FAIL: without a daemon the client waits for one instead of failing.
        client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AVAHI_CLIENT_NO_FAIL, OnClientState, this, &error);
        if (client_ == nullptr) {
            std::fprintf(stderr, "tarnwick-escl: no network announcement (%s); served all the same\n",
                         avahi_strerror(error));
            return false;
        }
        return avahi_threaded_poll_start(poll_) == 0;
    }

    ~AvahiDiscovery() override {
        // The thread stops first, because its callbacks use the client and the announcements. The
        // poll object goes last, because the client is still attached to it. The null checks cover
        // a Start that failed halfway.
        if (poll_ != nullptr) avahi_threaded_poll_stop(poll_);
        if (client_ != nullptr) avahi_client_free(client_);  // frees the entry groups too
        if (poll_ != nullptr) avahi_threaded_poll_free(poll_);
    }

private:
    static void OnClientState(AvahiClient* client, AvahiClientState state, void* self) {
        static_cast<AvahiDiscovery*>(self)->ClientState(client, state);
    }

    // A name already taken on the network is reported here, after the commit, and the group
    // pointer tells which scanner it concerns. A clash within the same daemon shows up in Publish
    // instead, as an error from adding the service.
    static void OnGroupState(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self) {
        if (state != AVAHI_ENTRY_GROUP_COLLISION) return;
        auto* discovery = static_cast<AvahiDiscovery*>(self);
        for (Announcement& announcement : discovery->announcements_) {
            if (announcement.group != group) continue;
            char* alternative = avahi_alternative_service_name(announcement.name.c_str());
            announcement.name = alternative;
            avahi_free(alternative);
            discovery->Publish(announcement);
        }
    }

    void ClientState(AvahiClient* client, AvahiClientState state) {
        client_ = client;  // the callback runs inside avahi_client_new already
        if (state == AVAHI_CLIENT_S_RUNNING) {
            for (Announcement& announcement : announcements_) Publish(announcement);
        } else if (state == AVAHI_CLIENT_S_COLLISION || state == AVAHI_CLIENT_S_REGISTERING) {
            // The host's own name is being registered or has clashed, so its services are
            // withdrawn. The groups stay allocated, and the next running state fills them again.
            for (Announcement& announcement : announcements_) {
                if (announcement.group != nullptr) avahi_entry_group_reset(announcement.group);
            }
        } else if (state == AVAHI_CLIENT_CONNECTING && !saidWaiting_) {
            saidWaiting_ = true;
            std::fprintf(stderr,
                         "tarnwick-escl: no Avahi daemon: the scanner is not announced until one runs "
                         "(it is served all the same)\n");
        } else if (state == AVAHI_CLIENT_FAILURE) {
            std::fprintf(stderr, "tarnwick-escl: network announcement stopped: %s\n",
                         avahi_strerror(avahi_client_errno(client)));
        }
    }

    void Publish(Announcement& announcement) {
        if (announcement.group == nullptr) {
            announcement.group = avahi_entry_group_new(client_, OnGroupState, this);
            if (announcement.group == nullptr) return;
        }
        // Empties the group first, so publishing again after a rename or a daemon state change
        // does not add the service twice.
        avahi_entry_group_reset(announcement.group);
        AvahiStringList* txt = nullptr;
        // avahi_string_list_add puts each entry in front of the list, so walking backwards keeps
        // the record's order, with txtvers first.
        for (auto it = announcement.txt.rbegin(); it != announcement.txt.rend(); ++it) {
            txt = avahi_string_list_add(txt, it->c_str());
        }
        // Unspecified interface and protocol mean all of them; the null domain and host select the
        // daemon's defaults.
        const int added = avahi_entry_group_add_service_strlst(announcement.group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                               AvahiPublishFlags(0), announcement.name.c_str(),
                                                               kServiceType, nullptr, nullptr, port_, txt);
        avahi_string_list_free(txt);
        if (added == AVAHI_ERR_COLLISION) {
            // The new name, such as "Scanner #2" after "Scanner", stays in the announcement, so
            // later publications start from it. The ty entry of the TXT record keeps the first
            // name.
            char* alternative = avahi_alternative_service_name(announcement.name.c_str());
            announcement.name = alternative;
            avahi_free(alternative);
            return Publish(announcement);
        }
        // Nothing is announced until the commit, which is skipped when adding the service failed.
        if (added < 0 || avahi_entry_group_commit(announcement.group) < 0) {
            std::fprintf(stderr, "tarnwick-escl: cannot announce %s: %s\n", announcement.name.c_str(),
                         avahi_strerror(avahi_client_errno(client_)));
        }
    }

    std::vector<Announcement> announcements_;
    std::uint16_t port_;
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    bool saidWaiting_ = false;
};

std::string Joined(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) text += (text.empty() ? "" : ",") + value;
    return text;
}

}  // namespace

// identity.root must start with a slash: rs takes it without that slash ("/eSCL" gives "eSCL"),
// while the URLs append it directly to host and port. An empty root would make substr throw.
std::vector<std::string> TxtRecord(const ScannerIdentity& identity, const source::SettingsCatalogue& catalogue,
                                   const std::string& host, std::uint16_t port) {
    std::vector<std::string> sources;
    if (catalogue.Offers(source::ScanSource::Flatbed)) sources.push_back("platen");
    if (catalogue.Offers(source::ScanSource::Adf)) sources.push_back("adf");
    const std::string base = "http://" + host + ":" + std::to_string(port);
    return {
        "txtvers=1",
        "vers=2.0",
        "rs=" + identity.root.substr(1),
        "ty=" + identity.name,
        "note=" + host,
        "uuid=" + identity.uuid,
        "pdl=" + Joined({MimeType(DocumentFormat::Pdf), MimeType(DocumentFormat::Jpeg), MimeType(DocumentFormat::Png)}),
        "cs=binary,grayscale,color",
        "is=" + Joined(sources),
        "duplex=F",
        "adminurl=" + base + identity.root,
        "representation=" + base + identity.root + "/ScannerIcon"};
}

std::unique_ptr<Discovery> Discovery::Start(const std::vector<std::unique_ptr<ScannerService>>& scanners,
                                            std::uint16_t port) {
    // The zeroed array and the size less one keep the name terminated even if gethostname cuts it
    // short.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) std::snprintf(host, sizeof host, "localhost");
    std::vector<Announcement> announcements;
    for (const auto& scanner : scanners) {
        announcements.push_back({scanner->Identity().name, TxtRecord(scanner->Identity(), scanner->Catalogue(),
                                                                     std::string(host) + ".local", port)});
    }
    auto discovery = std::make_unique<AvahiDiscovery>(std::move(announcements), port);
    // On failure the destructor cleans up what was created. On success the services stay announced
    // only as long as the caller keeps the returned object.
    if (!discovery->Start()) return nullptr;
    return discovery;
}

}  // namespace tarnwick::escl
