/*
 * Maps HTTP requests to the scanner services and their replies back to HTTP. AddRoutes registers
 * the server-wide parts and, through AddScannerRoutes, one set of paths under each scanner's root.
 * Most answers are complete strings, but a scanned page is streamed from its pipe while it is
 * still being written. The handlers hold references to the scanners, their list and the icon, so
 * these must outlive the server's use of the routes.
 */
#include "http_routes.h"

#include <httplib.h>

#include <regex>

namespace tarnwick::escl {

namespace {

constexpr const char* kXml = "text/xml";
constexpr std::size_t kSendBytes = 64 * 1024;

// Works in a single pass, so an ampersand it produces is not escaped again: "A&B <1>" becomes
// "A&amp;B &lt;1&gt;".
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string StatusPage(const std::vector<std::unique_ptr<ScannerService>>& scanners) {
    std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tarnwick network scanner</title></head><body>\n"
        "<h1>Tarnwick network scanner</h1>\n";
    for (const auto& scanner : scanners) {
        const ScannerIdentity& identity = scanner->Identity();
        // The status is an XML document; escaping it makes the browser show its source inside the
        // pre element instead of parsing the tags.
        page += "<h2>" + Escaped(identity.name) + "</h2>\n<p><img src=\"" + identity.root +
                "/ScannerIcon\" alt=\"\" width=\"64\" height=\"64\"> at <code>" + identity.root + "</code>, UUID " +
                identity.uuid + "</p>\n<pre>" + Escaped(scanner->Status()) + "</pre>\n";
    }
    return page + "</body></html>\n";
}

// Sends the document as the scan thread writes it, in chunks; a client that goes away closes the
// pipe, which cancels the page.
void StreamDocument(httplib::Response& response, std::shared_ptr<DocumentTransfer> transfer) {
    response.status = 200;
    // httplib calls the provider repeatedly after the route handler has returned. The captured
    // shared pointers keep the buffer and the transfer alive until then, and one buffer serves all
    // chunks.
    auto buffer = std::make_shared<std::vector<std::uint8_t>>(kSendBytes);
    response.set_chunked_content_provider(
        MimeType(transfer->Format()),
        [transfer, buffer](std::size_t, httplib::DataSink& sink) {
            const std::size_t count = transfer->Pipe().Read(buffer->data(), buffer->size());
            // Zero bytes can mean a finished page or a broken one, and only WriterComplete tells
            // them apart. Calling done for a broken page would send the closing chunk and make a
            // truncated document look whole.
            if (count == 0) {
                if (!transfer->Pipe().WriterComplete()) return false;  // cut short: the client sees no end
                sink.done();
                return true;
            }
            return sink.write(reinterpret_cast<const char*>(buffer->data()), count);
        },
        [transfer](bool complete) {
            // Closing the reader wakes a scan thread waiting for room in the pipe; its Write then
            // returns false. Without this it could wait forever for a client that has gone.
            if (!complete) transfer->Pipe().CloseReader();
        });
}

void AddScannerRoutes(httplib::Server& server, ScannerService& scanner, const std::string& icon,
                      const std::vector<std::unique_ptr<ScannerService>>& scanners) {
    // Roots are "/eSCL" or "/eSCL-N": nothing a regular expression would read as a pattern.
    const std::string root = scanner.Identity().root;
    server.Get(root + "/ScannerCapabilities", [&scanner](const httplib::Request&, httplib::Response& response) {
        response.set_content(scanner.Capabilities(), kXml);
    });
    server.Get(root + "/ScannerStatus", [&scanner](const httplib::Request&, httplib::Response& response) {
        response.set_content(scanner.Status(), kXml);
    });
    server.Get(root + "/ScannerIcon", [&icon](const httplib::Request&, httplib::Response& response) {
        response.set_content(icon, "image/png");
    });
    // The optional slash lets both "/eSCL" and "/eSCL/" reach the page, which lists all scanners,
    // not just this one.
    server.Get(root + "/?", [&scanners](const httplib::Request&, httplib::Response& response) {
        response.set_content(StatusPage(scanners), "text/html; charset=utf-8");
    });
    server.Post(root + "/ScanJobs", [&scanner](const httplib::Request& request, httplib::Response& response) {
        const Reply reply = scanner.CreateJob(request.body);
        response.status = reply.status;
        // A created job is answered by its address alone; other outcomes carry an explanation in
        // the body.
        if (reply.status == 201) {
            response.set_header("Location", reply.location);
        } else {
            response.set_content(reply.body, "text/plain");
        }
    });
    // Job names are the server's own: hexadecimal digits and dashes.
    const std::string job = root + "/ScanJobs/([0-9a-f-]{1,64})";
    server.Get(job + "/NextDocument", [&scanner](const httplib::Request& request, httplib::Response& response) {
        DocumentReply reply = scanner.NextDocument(request.matches[1]);
        // StreamDocument sets the status and takes over the transfer, so the lines below serve
        // only the refusals.
        if (reply.status == 200) return StreamDocument(response, std::move(reply.transfer));
        response.status = reply.status;
        response.set_content(reply.message, "text/plain");
    });
    server.Delete(job, [&scanner](const httplib::Request& request, httplib::Response& response) {
        response.status = scanner.DeleteJob(request.matches[1]);
    });
}

}  // namespace

void AddRoutes(httplib::Server& server, const std::vector<std::unique_ptr<ScannerService>>& scanners,
               const std::string& icon) {
    // The limit holds for the whole server: httplib refuses a larger body itself, so CreateJob
    // does not see it.
    server.set_payload_max_length(kMaxTicketBytes);
    for (const auto& scanner : scanners) AddScannerRoutes(server, *scanner, icon, scanners);
    server.Get("/", [&scanners](const httplib::Request&, httplib::Response& response) {
        response.set_content(StatusPage(scanners), "text/html; charset=utf-8");
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // Bodies already set by a route are kept. An error without one, such as an unknown path,
        // gets its number as text: "404".
        if (response.body.empty()) response.set_content(std::to_string(response.status) + "\n", "text/plain");
    });
}

}  // namespace tarnwick::escl
