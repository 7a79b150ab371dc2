/*
 * Logs in to an FTP server, changes folders and downloads files with one libcurl easy handle,
 * driven through a multi handle so that a caller can pull bytes piece by piece and cancel between
 * waits. Each operation builds a full URL from the remembered folder, starts it and drives it to
 * its end or its first bytes. Curl calls OnWrite and OnReply from inside that driving; the bytes
 * go to a local file or to a buffer that FtpFile::Read empties. One transfer runs at a time: while
 * an FtpFile lives, other operations are refused, and it must be destroyed before its connection.
 */
#include "platform/ftp/pfFtp.h"

#include "platform/os/pfUtf8.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace pf {

namespace {

// Unread bytes a transfer may hold before it is paused until the reader catches up.
constexpr size_t kPendingLimit = 512 * 1024;

// How long one wait for the server lasts before the cancel flag is looked at again.
constexpr int kWaitSliceMilliseconds = 100;

// Connections may be opened from several threads, and curl's global set-up must run once before
// any handle exists.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Empty parts are dropped, so "/maps//mp/" gives "maps" and "mp". Whether the path began with a
// slash is lost here; callers test that themselves.
std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

// Curl keeps this object's address for its callbacks and error text, so it must stay in place
// while the handle lives. Moving the unique_ptr that owns it does not move it.
struct FtpConnection::Impl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::string root;                  // "ftp://host:port/"
    std::string entryPath;             // the folder the server put us in
    std::vector<std::string> folder;   // current folder, below the root or the entry folder
    // Whether `folder` counts from the server's root instead of the entry folder.
    bool absolute = false;
    bool tls = false;
    char errorText[CURL_ERROR_SIZE] = {};
    std::string lastReply;             // of the transfer in flight or the last one
    // Owned by the caller and read during every transfer, so it must outlive the connection; null
    // means no cancelling.
    const std::atomic<bool>* cancel = nullptr;

    // The transfer in flight.
    bool active = false;
    // Set once `result` is final; Drive then takes the handle off the multi handle.
    bool done = false;
    // Set by OnWrite when the buffer is full, cleared by Drive when the reader has emptied it.
    bool paused = false;
    CURLcode result = CURLE_OK;
    std::vector<char> pending;
    // Bytes before this position have been read; OnWrite erases them when more arrive.
    size_t pendingPos = 0;
    // While set, bytes go to this file and not to `pending`. GetFile opens and closes it.
    std::FILE* sink = nullptr;
    bool sinkFailed = false;
    bool fileOpen = false;

    // The easy handle has to leave the multi handle before either is cleaned up.
    ~Impl()
    {
        Abort();
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
    }

    size_t Unread() const { return pending.size() - pendingPos; }

    static size_t OnWrite(char* data, size_t size, size_t count, void* user)
    {
        Impl& self = *static_cast<Impl*>(user);
        const size_t length = size * count;
        if (self.sink) {
            // Returning less than was offered makes curl end the transfer. The flag lets GetFile
            // blame the local file and not the server.
            if (std::fwrite(data, 1, length, self.sink) != length) {
                self.sinkFailed = true;
                return 0;
            }
            return length;
        }
        // With 500 KiB unread, a block of 16 KiB would pass the 512 KiB limit and pauses the
        // transfer; curl offers the same bytes again later, so none are stored now. An empty
        // buffer takes a block of any size, or a block above the limit could never be delivered.
        if (self.Unread() > 0 && self.Unread() + length > kPendingLimit) {
            self.paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (self.pendingPos > 0) {
            self.pending.erase(self.pending.begin(), self.pending.begin() + static_cast<std::ptrdiff_t>(self.pendingPos));
            self.pendingPos = 0;
        }
        self.pending.insert(self.pending.end(), data, data + length);
        return length;
    }

    // FTP hands the server's replies to the header callback, never our own commands,
    // so the password cannot reach the reply we keep for error reports.
    static size_t OnReply(char* data, size_t size, size_t count, void* user)
    {
        Impl& self = *static_cast<Impl*>(user);
        const size_t length = size * count;
        std::string line(data, length);
        // The line end goes, so that the reply fits inside a one-line error message.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.rfind("234", 0) == 0)
            self.tls = true;   // AUTH TLS accepted
        if (!line.empty())
            self.lastReply = line;
        return length;
    }

    std::string Escape(const std::string& part) const
    {
        // Encoding each part on its own keeps a '#', '?' or space in a name from being read as URL
        // syntax, while the slashes between parts stay separators.
        char* escaped = curl_easy_escape(easy, part.c_str(), static_cast<int>(part.size()));
        std::string text = escaped ? escaped : "";
        curl_free(escaped);
        return text;
    }

    // A URL for a server path: a leading '/' starts at the server's root, anything else
    // at the current folder. Curl walks to the file with one CWD per folder.
    std::string UrlFor(const std::string& path, bool isFolder) const
    {
        std::vector<std::string> parts;
        bool fromRoot = absolute;
        if (!path.empty() && path[0] == '/') {
            fromRoot = true;
        } else {
            parts = folder;
        }
        for (std::string& part : SplitPath(path))
            parts.push_back(std::move(part));
        std::string url = root + (fromRoot ? "%2F" : "");
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0)
                url += '/';
            url += Escape(parts[i]);
        }
        // The closing slash makes curl take the last part as a folder to enter and not as a file
        // to fetch.
        if (isFolder && url.back() != '/')
            url += "/";
        return url;
    }

    // Only queues the transfer; nothing goes over the network until Drive runs. The earlier
    // transfer is removed first, since a handle still in the multi handle cannot be added again.
    bool Start(const std::string& url, bool noBody)
    {
        Abort();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOBODY, noBody ? 1L : 0L);
        errorText[0] = 0;
        // A failure names what this transfer saw, never the reply to an earlier one.
        lastReply.clear();
        pending.clear();
        pendingPos = 0;
        done = false;
        paused = false;
        result = CURLE_OK;
        sinkFailed = false;
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            return false;
        }
        active = true;
        return true;
    }

    // Leaves `pending` and `result` alone, so bytes received before the end can still be read.
    // Calling it again does nothing.
    void Abort()
    {
        if (active) {
            curl_multi_remove_handle(multi, easy);
            active = false;
        }
    }

    // Runs the transfer until bytes wait to be read (when asked) or it has ended.
    void Drive(bool untilData)
    {
        while (active && !done && !(untilData && Unread() > 0)) {
            // Looked at on every turn, and a turn waits at most 100 ms, so a cancel takes effect
            // soon even when the server is silent.
            if (cancel && cancel->load()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                std::snprintf(errorText, sizeof errorText, "%s", kCancelledError);
                done = true;
                break;
            }
            if (paused && Unread() == 0) {
                paused = false;
                // Curl may call OnWrite from inside this call with the bytes it held back, so the
                // loop's condition is tested again before anything else.
                curl_easy_pause(easy, CURLPAUSE_CONT);
                continue;
            }
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                done = true;
                break;
            }
            int queued = 0;
            // The result is copied out at once, because the message does not survive the handle's
            // removal.
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    result = message->data.result;
                    done = true;
                }
            }
            // Waiting is skipped when there is already something to act on: an end, bytes for the
            // reader or a pause.
            if (done || (untilData && Unread() > 0) || paused)
                continue;
            curl_multi_poll(multi, nullptr, 0, kWaitSliceMilliseconds, nullptr);
        }
        // Taken off the multi handle, the easy handle can be set up for the next transfer, while
        // curl's information about this one stays available.
        if (done)
            Abort();
    }

    bool Perform(const std::string& url, bool noBody)
    {
        if (!Start(url, noBody))
            return false;
        Drive(false);
        return result == CURLE_OK;
    }

    // Prefers curl's detailed text, falls back on the general one for the code, and adds the
    // server's last reply, as in "... (server: 550 No such file)".
    std::string DescribeFailure() const
    {
        std::string text = errorText[0] ? errorText : curl_easy_strerror(result);
        if (!lastReply.empty())
            text += " (server: " + lastReply + ")";
        return text;
    }
};

FtpConnection::FtpConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because destroying the unique_ptr needs the complete Impl.
FtpConnection::~FtpConnection() = default;

bool FtpConnection::UsesTls() const { return impl_->tls; }

// Answers from memory without asking the server: the entry path "/home/u/" and the folder "maps"
// give "/home/u/maps". An entry path of "/" is stripped to nothing, so the result is "/maps", or
// "/" when no folder is left.
bool FtpConnection::GetCurrentDirectory(std::u16string& folder) const
{
    std::string path = impl_->absolute ? std::string() : impl_->entryPath;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    for (const std::string& part : impl_->folder)
        path += "/" + part;
    folder = Utf8ToUtf16(path.empty() ? "/" : path);
    return true;
}

bool FtpConnection::SetCurrentDirectory(const std::u16string& folder)
{
    if (impl_->fileOpen) {
        lastError_ = "a transfer is in progress";
        return false;
    }
    const std::string path = Utf16ToUtf8(folder);
    std::vector<std::string> parts = impl_->folder;
    bool absolute = impl_->absolute;
    if (!path.empty() && path[0] == '/') {
        parts.clear();
        absolute = true;
    }
    for (std::string& part : SplitPath(path))
        parts.push_back(std::move(part));
    // UrlFor reads the members, so the new folder is put in place before it is tried. The old
    // values wait in the locals and are swapped back if the server refuses.
    std::swap(parts, impl_->folder);
    std::swap(absolute, impl_->absolute);
    if (!impl_->Perform(impl_->UrlFor("", true), true)) {
        std::swap(parts, impl_->folder);
        std::swap(absolute, impl_->absolute);
        lastError_ = impl_->DescribeFailure();
        return false;
    }
    return true;
}

std::unique_ptr<FtpFile> FtpConnection::OpenFile(const std::u16string& remotePath)
{
    if (impl_->fileOpen) {
        lastError_ = "a transfer is in progress";
        return nullptr;
    }
    if (!impl_->Start(impl_->UrlFor(Utf16ToUtf8(remotePath), false), false)) {
        lastError_ = impl_->DescribeFailure();
        return nullptr;
    }
    // Running until the first bytes come reports a missing file here and not at the first Read. An
    // empty file ends with success and no bytes, and still opens.
    impl_->Drive(true);
    if (impl_->done && impl_->result != CURLE_OK) {
        lastError_ = impl_->DescribeFailure();
        return nullptr;
    }
    impl_->fileOpen = true;
    return std::unique_ptr<FtpFile>(new FtpFile(*this));
}

bool FtpConnection::GetFile(const std::u16string& remotePath, const std::u16string& localPath)
{
    if (impl_->fileOpen) {
        lastError_ = "a transfer is in progress";
        return false;
    }
    // The local file is created or emptied before the server is asked, and stays there when the
    // transfer fails.
    std::FILE* file = std::fopen(Utf16ToUtf8(localPath).c_str(), "wb");
    if (!file) {
        lastError_ = "cannot create " + Utf16ToUtf8(localPath) + ": " + std::strerror(errno);
        return false;
    }
    impl_->sink = file;
    bool ok = impl_->Perform(impl_->UrlFor(Utf16ToUtf8(remotePath), false), false);
    // Cleared before the file is closed, or a later transfer would write to a closed file.
    impl_->sink = nullptr;
    // Closing writes out what is still buffered, so a full disk may show only here. This is tested
    // before the transfer's result, because curl would name a local write failure only in general
    // terms.
    if (std::fclose(file) != 0 || impl_->sinkFailed) {
        lastError_ = "cannot write " + Utf16ToUtf8(localPath);
        return false;
    }
    if (!ok)
        lastError_ = impl_->DescribeFailure();
    return ok;
}

// Also ends a download given up halfway, drops its unread bytes and frees the connection for the
// next operation.
FtpFile::~FtpFile()
{
    connection_.impl_->Abort();
    connection_.impl_->pending.clear();
    connection_.impl_->pendingPos = 0;
    connection_.impl_->fileOpen = false;
}

bool FtpFile::GetSize(uint64_t& size) const
{
    curl_off_t length = -1;
    // Curl gives -1 when the server did not tell the size; that counts as unknown, not as zero.
    if (curl_easy_getinfo(connection_.impl_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0)
        return false;
    size = static_cast<uint64_t>(length);
    return true;
}

// May deliver less than the capacity before the end. With a capacity above zero, true with nothing
// received marks the end of the file.
bool FtpFile::Read(void* buffer, uint32_t capacity, uint32_t& received)
{
    received = 0;
    FtpConnection::Impl& impl = *connection_.impl_;
    if (impl.Unread() == 0)
        impl.Drive(true);
    const size_t count = std::min<size_t>(capacity, impl.Unread());
    // Bytes that came before a failure are handed out first; the failure is reported once the
    // buffer is empty.
    if (count > 0) {
        std::memcpy(buffer, impl.pending.data() + impl.pendingPos, count);
        impl.pendingPos += count;
        received = static_cast<uint32_t>(count);
        return true;
    }
    if (impl.result != CURLE_OK) {
        connection_.lastError_ = impl.DescribeFailure();
        return false;
    }
    return true;
}

std::unique_ptr<FtpConnection> FtpConnect(const std::u16string& host, const std::u16string& user,
                                          const std::u16string& password, const FtpOptions& options,
                                          std::string& error)
{
    InitCurlOnce();
    const std::string hostName = Utf16ToUtf8(host);
    // The host goes into a URL: anything that could start a user, a port or a path
    // there would steer the connection elsewhere.
    if (hostName.empty() || hostName.find_first_of("/@?#%\\ \t\r\n") != std::string::npos) {
        error = "bad server name '" + hostName + "'";
        return nullptr;
    }
    auto impl = std::make_unique<FtpConnection::Impl>();
    impl->cancel = options.cancel;
    impl->multi = curl_multi_init();
    impl->easy = curl_easy_init();
    if (!impl->multi || !impl->easy) {
        error = "cannot start libcurl";
        return nullptr;
    }
    const bool literalV6 = hostName.find(':') != std::string::npos;
    impl->root = "ftp://" + (literalV6 ? "[" + hostName + "]" : hostName) + ":" + std::to_string(options.port) + "/";

    CURL* easy = impl->easy;
    const std::string userText = Utf16ToUtf8(user);
    const std::string passwordText = Utf16ToUtf8(password);
    // Curl copies these strings, so the locals may go when this function returns.
    curl_easy_setopt(easy, CURLOPT_USERNAME, userText.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, passwordText.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    // Keeps curl from using signals for its time-outs, which would not suit a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, impl->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FtpConnection::Impl::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, impl.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &FtpConnection::Impl::OnReply);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, impl.get());
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_FTP_RESPONSE_TIMEOUT, options.stallTimeoutSeconds);
    // Less than one byte a second for the whole stall time-out ends the transfer.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, options.stallTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, 1L);
    // Data connections go to the address of the control connection, not to the one in the server's
    // PASV reply, which may be a private address behind NAT.
    curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // CURLUSESSL_TRY goes on without encryption when the server declines TLS; CURLUSESSL_ALL fails
    // instead. UsesTls tells afterwards whether the server accepted it.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, options.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY);
    curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, CURLFTPAUTH_TLS);
    if (!options.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());

    // A transfer without a body logs in, so a wrong password or an unreachable server is reported
    // here and not at the first file.
    if (!impl->Perform(impl->root, true)) {
        error = impl->DescribeFailure();
        return nullptr;
    }
    char* entry = nullptr;
    // The text belongs to the curl handle, so it is copied. Without one the entry path stays
    // empty, and GetCurrentDirectory starts at "/".
    if (curl_easy_getinfo(easy, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
        impl->entryPath = entry;
    return std::unique_ptr<FtpConnection>(new FtpConnection(std::move(impl)));
}

} // namespace pf
