/*
 * Runs flrig on a virtual display and talks to it over hand-written XML-RPC on loopback. start()
 * gathers what the settings need (baud index, version, port), writes them to a temporary folder,
 * launches the program and polls until it names the expected rig. Both call() forms go through
 * request(), which opens a new connection for each call and picks the value out of the response.
 * The port chosen by start() is the one call() connects to, so start() comes first. Failures of a
 * call come back as text in brackets, not as a separate status.
 */
#include "tests/peers/cat_client/flrig_session.h"

#include "tests/peers/cat_client/child_process.h"
#include "tests/peers/cat_client/loopback_port.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

namespace {

// flrig's list of baud rates: its settings keep the index into it.
int baud_index(int baud)
{
    // The position is what counts, so the order must stay as it is: 4800 gives 4 and 115200 gives
    // 9. A rate outside the list gives -1, which start() refuses.
    static constexpr int rates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    const int *found = std::find(std::begin(rates), std::end(rates), baud);
    return found == std::end(rates) ? -1 : int(found - std::begin(rates));
}

// "1.4.7" from "Version: 1.4.7": flrig takes a rig's settings file only
// when it names the version that runs.
QString flrig_version()
{
    QProcess process;
    process.start("flrig", {"--version"});
    // An empty string stands for every failure here, whether the program is missing, hangs for 10
    // s or prints something else; start() tests for it.
    if (!process.waitForFinished(10000))
        return {};
    const QString said = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return said.startsWith("Version: ") ? said.mid(9) : QString();
}

bool write_prefs(const QString &path, const QString &application, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // Each line passed in is a "name:value" entry and lands in the top group "[.]" of the
    // preferences.
    const QString text = "; FLTK preferences file format 1.0\n; vendor: w1hkj.com\n; application: " +
                         application + "\n\n[.]\n\n" + lines.join('\n') + '\n';
    return file.write(text.toUtf8()) >= 0;
}

// The value of an XML-RPC response as text, the type tag (<i4>, <string>)
// taken off; a fault or a response without a value in brackets.
std::string response_value(const std::string &body)
{
    if (body.find("<fault>") != std::string::npos)
        return "(fault: " + body + ")";
    const size_t open = body.find("<value>");
    const size_t close = body.rfind("</value>");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return "(no value in: " + body + ")";
    // 7 is the length of "<value>". Taking the first opening and the last closing tag keeps
    // everything between them: "<value><i4>1</i4></value>" leaves "<i4>1</i4>" here and "1" after
    // the next step.
    std::string value = body.substr(open + 7, close - open - 7);
    if (value.size() > 2 && value.front() == '<') {
        const size_t tag_end = value.find('>');
        const size_t end_tag = value.rfind("</");
        // Text without a type tag, such as "USB", stays as it is. An empty typed value such as
        // "<string></string>" passes this test too and becomes an empty string.
        if (tag_end != std::string::npos && end_tag != std::string::npos && end_tag > tag_end)
            value = value.substr(tag_end + 1, end_tag - tag_end - 1);
    }
    return value;
}

// True with the body once the whole of an HTTP response is in.
bool complete_body(const std::string &response, std::string *body)
{
    const size_t header_end = response.find("\r\n\r\n");
    if (header_end == std::string::npos)
        return false;
    std::string header = response.substr(0, header_end);
    // HTTP header names may come in any case, so the search below runs on a lower-case copy; the
    // body is cut from the untouched response.
    std::transform(header.begin(), header.end(), header.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const size_t field = header.find("content-length:");
    if (field == std::string::npos)
        return false;
    // 15 is the length of "content-length:"; strtoul skips the space after it and stops at the
    // line end.
    const size_t length = std::strtoul(header.c_str() + field + 15, nullptr, 10);
    // The 4 is the blank line that ends the header: with a 60-byte header and a length of 100,
    // nothing is returned before 164 bytes are in.
    if (response.size() < header_end + 4 + length)
        return false;
    *body = response.substr(header_end + 4, length);
    return true;
}

}  // namespace

bool flrig_available()
{
    return !QStandardPaths::findExecutable("flrig").isEmpty();
}

FlrigSession::~FlrigSession()
{
    // Runs before the members are destroyed, so flrig is gone while its display and settings
    // folder still exist.
    child_process_stop(flrig_);
}

bool FlrigSession::start(const std::string &line, int baud, int timeout_ms, std::string *error)
{
    const int baud_setting = baud_index(baud);
    const QString version = flrig_version();
    // Checked before anything is launched, so a setting that cannot be written costs no display
    // start.
    if (baud_setting < 0 || version.isEmpty() || !folder_.isValid()) {
        *error = baud_setting < 0 ? "flrig has no baud rate " + std::to_string(baud)
                 : version.isEmpty() ? "flrig --version names no version"
                                     : "no folder for flrig's settings";
        return false;
    }
    if (!display_.start(timeout_ms, error))
        return false;
    // Chosen before the settings are written, because flrig learns its XML-RPC port from them.
    port_ = loopback_free_port();
    if (port_ == 0) {
        *error = "no free port on 127.0.0.1";
        return false;
    }
    // The rig last used, and its settings: the line 8N1 at the baud rate,
    // half a second for each reply (the server may be slowed by a sanitizer
    // and a loaded machine; flrig waits that long only for a reply that does
    // not come), PTT by CAT (which also has flrig poll "IF;") and the
    // XML-RPC port.
    const QString folder = folder_.path() + '/';
    // comm_baudrate takes the index and not the rate: a line at 4800 is written as
    // "comm_baudrate:4".
    if (!write_prefs(folder + "flrig.prefs", "flrig", {"xcvr_name:TS-2000"}) ||
        !write_prefs(folder + "TS-2000.prefs", "TS-2000",
                     {"version:" + version, "xcvr_serial_port:" + QString::fromStdString(line),
                      QStringLiteral("comm_baudrate:%1").arg(baud_setting), "comm_stopbits:1",
                      "comm_timeout:500", "ptt_via_cat:1", QStringLiteral("xmlport:%1").arg(port_)})) {
        *error = "cannot write flrig's settings in " + folder.toStdString();
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces any display inherited from the desktop, so the window opens on the session's own
    // one.
    environment.insert("DISPLAY", display_.name());
    flrig_.setProcessEnvironment(environment);
    // Error output joins standard output, so the readAll() in the failure text below shows both.
    flrig_.setProcessChannelMode(QProcess::MergedChannels);
    child_process_ends_with_test(flrig_);
    flrig_.start("flrig", {"--config-dir", folder});
    if (!flrig_.waitForStarted(timeout_ms)) {
        *error = "flrig did not start";
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    std::string xcvr;
    // Ends early when flrig exits, since waiting longer could not bring an answer.
    while (flrig_.state() == QProcess::Running && timer.elapsed() < timeout_ms) {
        // The cheap connection test comes first, so no call is made until something listens. The
        // last answer stays in `xcvr` for the failure text. Each call has the full timeout_ms to
        // itself, so start() as a whole can last longer than that.
        if (loopback_accepts(port_) && (xcvr = call("rig.get_xcvr", timeout_ms)) == "TS-2000")
            return true;
        // Keeps queued signals of this thread moving while flrig starts up and asks for replies on
        // the line.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(20);
    }
    *error = "flrig's XML-RPC server does not name the TS-2000 (" + xcvr + "); flrig printed: " +
             flrig_.readAll().toStdString() + "; its log: " + log();
    return false;
}

std::string FlrigSession::call(const std::string &method, int timeout_ms)
{
    return request(method, "", timeout_ms);
}

std::string FlrigSession::call(const std::string &method, int argument, int timeout_ms)
{
    return request(method, "<param><value><int>" + std::to_string(argument) + "</int></value></param>",
                   timeout_ms);
}

std::string FlrigSession::request(const std::string &method, const std::string &params, int timeout_ms)
{
    const std::string body = "<?xml version=\"1.0\"?><methodCall><methodName>" + method +
                             "</methodName><params>" + params + "</params></methodCall>";
    const std::string http = "POST /RPC2 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const int s = loopback_connect(port_);
    if (s < 0)
        return "(no connection to 127.0.0.1:" + std::to_string(port_) + ")";
    std::string response;
    // Stands unless the loop below replaces it, so running out of time needs no branch of its own.
    std::string value = "(" + method + " not answered in time)";
    // A partial write counts as not sent, because the server would wait for the rest of the
    // announced length.
    if (::write(s, http.data(), http.size()) != ssize_t(http.size())) {
        value = "(" + method + " not sent)";
    } else {
        QElapsedTimer timer;
        timer.start();
        std::string answer;
        pollfd fd{s, POLLIN, 0};
        while (timer.elapsed() < timeout_ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Waits at most 5 ms at a time, so the event loop gets its turn between looks at the
            // socket.
            if (::poll(&fd, 1, 5) != 1)
                continue;
            char chunk[4096];
            const ssize_t n = ::read(s, chunk, sizeof chunk);
            // Zero means the server closed before the announced length was in; what did arrive
            // goes into the text.
            if (n <= 0) {
                value = "(connection closed after: " + response + ")";
                break;
            }
            response.append(chunk, size_t(n));
            // Tested after every chunk, so the length decides when the answer is done and a
            // connection the server keeps open causes no wait.
            if (complete_body(response, &answer)) {
                value = response_value(answer);
                break;
            }
        }
    }
    ::close(s);
    return value;
}

std::string FlrigSession::log() const
{
    QFile file(folder_.path() + "/debug_log.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return "(no log)";
    // Without the long list of the terminals it found.
    std::string kept;
    // The log is read afresh on each call, so it holds what flrig had written up to that moment.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.contains("init_port_combos"))
            kept += line.toStdString();
    }
    return kept;
}
