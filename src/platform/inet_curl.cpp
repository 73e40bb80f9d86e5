// The transfer control's real backend: libcurl on a worker thread of its own, one easy handle
// per control so that the FTP control connection stays open between requests. The worker posts
// states and results back to the program thread through its event loop.
#include <curl/curl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QLoggingCategory>
#include <QThread>
#include <QUrl>
#include <atomic>

#include "platform/inet.h"

// Only warnings and worse are shown by default; the protocol trace and the failure notes written
// here are debug messages, so they appear only when this category's debug level is enabled.
Q_LOGGING_CATEGORY(lcFtp, "corvisent.ftp", QtWarningMsg)

namespace platform {
namespace {

// One protocol line as it may be logged: the password never appears.
QByteArray maskedLine(const QByteArray& line) {
    // The first five bytes are compared case-insensitively, so "pass secret" is masked as well;
    // every other line, USER included, passes through unchanged.
    if (line.left(5).toUpper() == "PASS ") return QByteArrayLiteral("PASS ****");
    return line;
}

// Builds the directory part of the URL: each non-empty segment is percent-encoded and followed by
// '/'. Examples: "/pub/a b" gives "%2Fpub/a%20b/", "a//b" gives "a/b/", and "/" gives "%2F/", so
// the root also ends in a separator. An empty dir gives an empty part, which leaves the request in
// the login directory.
QByteArray encodedDir(const QString& dir) {
    if (dir.isEmpty()) return QByteArray();
    QByteArray out;
    const bool absolute = dir.startsWith(u'/');
    if (absolute) out += "%2F";
    for (const QString& seg : dir.split(u'/', Qt::SkipEmptyParts))
        out += QUrl::toPercentEncoding(seg) + '/';
    if (absolute && out == "%2F") out += '/';
    return out;
}

// Lives on the backend's thread and keeps the easy handle and the control socket from one run to
// the next. Each run replaces the abort flag, sink and post function and clears the per-request
// fields.
class CurlWorker : public QObject {
public:
    using Post = std::function<void(std::function<void()>)>;

    ~CurlWorker() override { closeHandle(); }

    // Runs are queued to the worker thread, so they never overlap. A new session drops the old
    // connection before anything else happens.
    void run(const InetRequest& r, std::shared_ptr<std::atomic_bool> abort, InetBackend::Sink sink, Post post) {
        m_abort = std::move(abort);
        m_post = std::move(post);
        m_sink = std::move(sink);
        m_lastReply.clear();
        m_lastCommand.clear();
        m_lost = false;
        m_loginSeen = false;
        if (r.newSession) closeHandle();
        if (r.kind == InetRequest::Quit) {
            state(icDisconnecting);
            // The debug callback is still installed from the last perform, so the server's answer
            // to QUIT may land in m_lastReply and become the result's info.
            closeHandle(); // sends QUIT on a live connection
            finish({icDisconnected, inetOk, QString::fromUtf8(m_lastReply), {}});
            return;
        }
        // The handle is created once and kept between runs; keeping it is what keeps the control
        // connection open.
        if (!m_easy) m_easy = curl_easy_init();
        if (!m_easy) {
            finish({icError, inetInternal, QStringLiteral("Internal error: no transfer handle (unrecoverable)"), {}});
            return;
        }
        // A tracked control socket means the session is already logged in. In that case the
        // resolve, connect and login states never come, so the request states are posted at once.
        m_reused = m_control != CURL_SOCKET_BAD;
        if (m_reused) {
            state(icRequesting);
            state(icRequestSent);
        } else {
            state(icResolvingHost);
        }
        if (m_reused && closedByServer()) {
            // Servers end a session left idle for some minutes; its requests would fail in the
            // middle with the server's goodbye taken for a reply.
            closeHandle();
            finish({icError, inetConnectionLost,
                    QStringLiteral("The connection with the server was terminated abnormally"), {}});
            return;
        }
        // onWrite only appends, so the previous listing is dropped here.
        m_body.clear();
        finishWith(r, perform(r));
    }

    // The short response timeout bounds the wait for QUIT's answer from a dead server; the
    // destructor of the backend blocks the program thread on this call. With the socket forgotten,
    // the next run counts as a new session.
    void closeHandle() {
        if (m_easy) {
            curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, 3L);
            curl_easy_cleanup(m_easy);
        }
        m_easy = nullptr;
        m_control = CURL_SOCKET_BAD;
    }

private:
    // Nothing is due on an idle control connection: an end of stream, or a reply the server sent
    // unasked (its "421" before it closes an idle session), means the session is over.
    bool closedByServer() const {
        // A zero timeout never blocks; any readiness at all counts as the server having ended the
        // session.
        pollfd p{m_control, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
    }

    // Only a copy of the sink goes into the posted call, so it never reads worker members that the
    // next run overwrites on the worker thread.
    void state(int s) {
        auto sink = m_sink;
        m_post([sink, s] { sink.state(s); });
    }
    void finish(const InetResult& r) {
        auto sink = m_sink;
        m_post([sink, r] { sink.finish(r); });
    }

    // The reset drops every option of the previous request (UPLOAD, NOBODY, DIRLISTONLY and the
    // callbacks) while the connection stays cached in the handle.
    CURLcode perform(const InetRequest& r) {
        CURL* e = m_easy;
        curl_easy_reset(e);
        QByteArray url = r.host.contains(u':') ? "ftp://[" + r.host.toUtf8() + "]" : "ftp://" + QUrl::toAce(r.host);
        url += ':' + QByteArray::number(r.port) + '/' + encodedDir(r.dir);
        // Only Send names a file. Every other kind ends the URL in '/', which libcurl treats as a
        // directory.
        if (r.kind == InetRequest::Send) url += QUrl::toPercentEncoding(r.name);
        const QByteArray user = r.user.toUtf8(), password = r.password.toUtf8();
        curl_easy_setopt(e, CURLOPT_URL, url.constData());
        curl_easy_setopt(e, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, password.constData());
        // Without NOSIGNAL, libcurl may use signals for its timeouts, which is not possible on a
        // thread other than the main one.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, long(r.timeoutSec));
        curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(r.timeoutSec));
        // With a limit of 1 byte per second over timeoutSec, a stalled transfer fails as timed
        // out.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(r.timeoutSec));
        // The debug callback is called only in verbose mode, and it is the only place where
        // commands and replies are seen.
        curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &CurlWorker::onDebug);
        curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &CurlWorker::onOpenSocket);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &CurlWorker::onCloseSocket);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
        // Progress calls are enabled so that the abort flag is checked while a transfer runs.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlWorker::onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlWorker::onWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, this);

        QByteArray quote;
        curl_slist* post = nullptr;
        QFile file(r.localPath);
        switch (r.kind) {
        case InetRequest::Pwd:
        case InetRequest::Noop:
        case InetRequest::Mkdir:
        case InetRequest::Delete:
            // "*": a file that is not there is no failure.
            quote = r.kind == InetRequest::Pwd      ? QByteArray("PWD")
                    : r.kind == InetRequest::Noop   ? QByteArray("NOOP")
                    : r.kind == InetRequest::Delete ? "*DELE " + r.name.toUtf8()
                                                    : "MKD " + r.name.toUtf8();
            // The command is sent after libcurl has logged in and changed directory. NOBODY means
            // no file or listing is transferred. The reply line ends up in m_lastReply, which
            // becomes the data on success.
            post = curl_slist_append(nullptr, quote.constData());
            curl_easy_setopt(e, CURLOPT_POSTQUOTE, post);
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
            break;
        case InetRequest::Cd:
            // Only login and the CWD of each segment take place. A missing directory fails with
            // CWD as the last command.
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
            break;
        case InetRequest::List:
        case InetRequest::ListLong:
            // List asks for names only; ListLong asks for the server's full listing.
            curl_easy_setopt(e, CURLOPT_DIRLISTONLY, r.kind == InetRequest::List ? 1L : 0L);
            break;
        case InetRequest::Send:
            // This fails before any contact with the server, and finishWith reports it as a
            // missing local file. The file is a local of perform, so it stays open through
            // curl_easy_perform.
            if (!file.open(QIODevice::ReadOnly)) return CURLE_READ_ERROR;
            curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
            curl_easy_setopt(e, CURLOPT_READFUNCTION, &CurlWorker::onRead);
            curl_easy_setopt(e, CURLOPT_READDATA, &file);
            break;
        case InetRequest::Quit:
            break;
        }
        const CURLcode rc = curl_easy_perform(e);
        // The option is cleared before the list is freed, so the handle never holds a pointer to
        // freed memory, including during a later cleanup.
        curl_easy_setopt(e, CURLOPT_POSTQUOTE, nullptr);
        curl_slist_free_all(post);
        return rc;
    }

    // The table of the header: libcurl results and server replies to codes and info texts.
    void finishWith(const InetRequest& r, CURLcode rc) {
        // A cancelled run posts nothing, not even finish: its sink hears no more of it.
        if (m_abort->load()) return;
        const QString reply = QString::fromUtf8(m_lastReply);
        InetResult res;
        // Every outcome except CURLE_OK keeps the error state.
        res.finalState = icError;
        // "421": the server ended the session (an idle one, most often) while this request ran.
        if (m_lost || (rc != CURLE_OK && m_lastReply.startsWith("421"))) {
            res.code = inetConnectionLost;
            res.info = QStringLiteral("The connection with the server was terminated abnormally");
            // The easy handle is kept. With no socket tracked, the next run counts as a new
            // session and reports the connect states again.
            m_control = CURL_SOCKET_BAD;
        } else {
            switch (rc) {
            case CURLE_OK:
                state(icReceivingResponse);
                state(icResponseReceived);
                res.finalState = icResponseCompleted;
                res.info = reply;
                // Listings return the collected body; every other kind returns the last reply
                // line, such as the answer to PWD.
                res.data = (r.kind == InetRequest::List || r.kind == InetRequest::ListLong) ? m_body : m_lastReply;
                break;
            case CURLE_REMOTE_ACCESS_DENIED:
                // A refusal right after a CWD means the directory cannot be entered. Example: dir
                // "/nope" gives "Directory /nope does not exist (…)" with the server's reply
                // inside. Any other denial falls through to the generic refusal.
                if (m_lastCommand.startsWith("CWD")) {
                    res.code = inetRefused;
                    res.info = QStringLiteral("Directory %1 does not exist (%2)").arg(r.dir, reply);
                    break;
                }
                [[fallthrough]];
            case CURLE_QUOTE_ERROR:
            case CURLE_UPLOAD_FAILED:
            case CURLE_REMOTE_FILE_NOT_FOUND:
            case CURLE_FTP_COULDNT_RETR_FILE:
            case CURLE_REMOTE_DISK_FULL:
            case CURLE_FTP_COULDNT_USE_REST:
            case CURLE_FTP_PORT_FAILED:
                res.code = inetRefused;
                // The server's own reply is preferred; libcurl's text is used only when no reply
                // was recorded.
                res.info = reply.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : reply;
                break;
            case CURLE_LOGIN_DENIED:
                res.code = inetLoginRefused;
                res.info = QStringLiteral("Incorrect password or user name (%1)").arg(reply);
                break;
            case CURLE_OPERATION_TIMEDOUT:
            case CURLE_FTP_ACCEPT_TIMEOUT:
                res.code = inetTimeout;
                res.info = QStringLiteral("The request has timed out");
                break;
            case CURLE_COULDNT_RESOLVE_HOST:
                res.code = inetNameNotResolved;
                res.info = QStringLiteral("The server name could not be resolved");
                break;
            case CURLE_COULDNT_CONNECT:
                // When the session was already up before this run, a failed connect is reported as
                // a lost connection, not as an unreachable server.
                res.code = m_reused ? inetConnectionLost : inetCannotConnect;
                res.info = m_reused ? QStringLiteral("The connection with the server was terminated abnormally")
                                    : QStringLiteral("Cannot connect to the server");
                break;
            case CURLE_URL_MALFORMAT:
            case CURLE_UNSUPPORTED_PROTOCOL:
                res.code = inetBadUrl;
                res.info = QStringLiteral("The URL %1 is invalid (unrecoverable)").arg(r.host);
                break;
            case CURLE_READ_ERROR:
                res.code = inetLocalFileMissing;
                res.info = QStringLiteral("Local file %1 does not exist").arg(r.localPath);
                break;
            case CURLE_FAILED_INIT:
            case CURLE_OUT_OF_MEMORY:
            case CURLE_BAD_FUNCTION_ARGUMENT:
                res.code = inetInternal;
                res.info = QStringLiteral("Internal error: %1 (unrecoverable)").arg(curl_easy_strerror(rc));
                break;
            default: // the connection broke while the request ran
                res.code = inetConnectionLost;
                res.info = QStringLiteral("The connection with the server was terminated abnormally");
                break;
            }
        }
        if (res.code != inetOk)
            qCDebug(lcFtp) << "request failed:" << rc << res.code << res.info;
        finish(res);
    }

    // Only header traffic, that is the control connection, is looked at. One call may carry
    // several lines, so the text is split on newlines. The command is stored after masking, so a
    // password is never kept. libcurl requires a return value of 0.
    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
        auto* w = static_cast<CurlWorker*>(self);
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
        const QByteArray text = QByteArray(data, qsizetype(size)).trimmed();
        for (const QByteArray& raw : text.split('\n')) {
            const QByteArray line = maskedLine(raw.trimmed());
            if (line.isEmpty()) continue;
            qCDebug(lcFtp).noquote() << (type == CURLINFO_HEADER_IN ? "< " : "> ") + QString::fromUtf8(line);
            if (type == CURLINFO_HEADER_OUT) {
                w->m_lastCommand = line;
                continue;
            }
            w->m_lastReply = line;
            // The greeting posts icConnected, and login success posts the request states, each
            // once per new connection. Order on a fresh session: ResolvingHost, HostResolved,
            // Connecting, Connected, Requesting, RequestSent, then ReceivingResponse and
            // ResponseReceived from finishWith.
            if (line.startsWith("220") && !w->m_reused && !w->m_connectedSeen) {
                w->m_connectedSeen = true;
                w->state(icConnected);
            } else if (line.startsWith("230") && !w->m_reused && !w->m_loginSeen) {
                w->m_loginSeen = true;
                w->state(icRequesting);
                w->state(icRequestSent);
            }
        }
        return 0;
    }

    // The first socket opened while none is tracked becomes the control connection. Later sockets,
    // such as data connections, are opened but not tracked. Returning CURL_SOCKET_BAD makes the
    // perform fail, and m_lost then decides the result.
    static curl_socket_t onOpenSocket(void* self, curlsocktype, curl_sockaddr* a) {
        auto* w = static_cast<CurlWorker*>(self);
        if (w->m_control == CURL_SOCKET_BAD && w->m_reused) {
            // The session's connection went away between two requests: report it instead of
            // quietly logging in on a new one.
            w->m_lost = true;
            return CURL_SOCKET_BAD;
        }
        const curl_socket_t s = ::socket(a->family, a->socktype, a->protocol);
        if (s != CURL_SOCKET_BAD && w->m_control == CURL_SOCKET_BAD) {
            w->m_control = s;
            w->m_connectedSeen = false;
            w->state(icHostResolved);
            w->state(icConnecting);
        }
        return s;
    }

    static int onCloseSocket(void* self, curl_socket_t s) {
        auto* w = static_cast<CurlWorker*>(self);
        // Closing a data socket leaves the session as it is; only the control socket's close ends
        // it.
        if (s == w->m_control) w->m_control = CURL_SOCKET_BAD;
        return ::close(s);
    }

    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        // A nonzero return makes libcurl stop the transfer.
        return static_cast<CurlWorker*>(self)->m_abort->load() ? 1 : 0;
    }

    static size_t onWrite(char* data, size_t size, size_t n, void* self) {
        auto* w = static_cast<CurlWorker*>(self);
        constexpr qsizetype kMaxListing = 4 * 1024 * 1024;
        // The size is checked before the append, so the body can go over 4 MiB by one chunk before
        // further data is dropped. The full count is still returned, so the transfer itself goes
        // on without error.
        if (w->m_body.size() < kMaxListing) w->m_body.append(data, qsizetype(size * n));
        return size * n;
    }

    static size_t onRead(char* buffer, size_t size, size_t n, void* file) {
        const qint64 got = static_cast<QFile*>(file)->read(buffer, qint64(size * n));
        // A read of 0 at the end of the file ends the upload; a failed read stops it.
        return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
    }

    CURL* m_easy = nullptr;
    // CURL_SOCKET_BAD whenever no control connection is open; run reads it to decide whether the
    // session is reused.
    curl_socket_t m_control = CURL_SOCKET_BAD;
    bool m_reused = false, m_lost = false, m_connectedSeen = false, m_loginSeen = false;
    QByteArray m_lastReply, m_lastCommand, m_body;
    // Shared with the backend, which sets it from the program thread; the worker reads it in
    // onProgress and finishWith.
    std::shared_ptr<std::atomic_bool> m_abort;
    InetBackend::Sink m_sink;
    Post m_post;
};

// Owns the worker thread and the worker. start queues a run there, and results come back through
// m_receiver on the thread that created the backend.
class CurlInetBackend : public InetBackend {
public:
    CurlInetBackend() {
        // The function-local static runs global initialisation once per process, however many
        // backends are made; its result is not checked.
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        Q_UNUSED(initialised);
        m_worker = new CurlWorker();
        // The worker has no parent, so it can be moved. The thread's event loop runs queued runs
        // one after another in start order.
        m_worker->moveToThread(&m_thread);
        m_thread.start();
    }
    ~CurlInetBackend() override {
        // cancel only flags the latest run. The blocking call waits until the worker reaches it,
        // after any runs queued before it, and closes the handle there. The worker is deleted only
        // once the thread has stopped.
        cancel();
        CurlWorker* w = m_worker;
        QMetaObject::invokeMethod(w, [w] { w->closeHandle(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_worker;
    }

    void start(const InetRequest& request, Sink sink) override {
        // Each request gets its own flag, so an earlier cancel cannot stop this one, and a later
        // run never clears a flag that was set for an earlier one.
        m_abort = std::make_shared<std::atomic_bool>(false);
        // The receiver outlives every run: the destructor waits for the worker first.
        QObject* receiver = &m_receiver;
        CurlWorker::Post post = [receiver](std::function<void()> f) {
            // Queued to m_receiver, so every sink call runs on the receiver's thread, in the order
            // the worker posted them.
            QMetaObject::invokeMethod(receiver, std::move(f), Qt::QueuedConnection);
        };
        CurlWorker* w = m_worker;
        auto abort = m_abort;
        QMetaObject::invokeMethod(
            w, [w, request, abort, sink, post] { w->run(request, abort, sink, post); }, Qt::QueuedConnection);
    }

    void cancel() override {
        // Does nothing before the first start.
        if (m_abort) m_abort->store(true);
    }

private:
    QObject m_receiver; // lives in the program thread: results are delivered through it
    QThread m_thread;
    CurlWorker* m_worker = nullptr;
    std::shared_ptr<std::atomic_bool> m_abort;
};

} // namespace

// The backend's thread starts as soon as it is made.
std::unique_ptr<InetBackend> createCurlInetBackend() {
    return std::make_unique<CurlInetBackend>();
}

} // namespace platform
