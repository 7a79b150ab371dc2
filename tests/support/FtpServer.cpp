/*
 * Runs a throwaway FTP server as a child process. The constructor makes a scratch folder, picks
 * one of two servers by options_.tls and waits until it listens; a failed start leaves port_ at 0
 * and the reason in error_. Both servers start through Spawn, which makes them lead their own
 * process group with standard input on a pipe held here. Freeze, Thaw and StopGroup signal that
 * group through pid_, and the destructor stops it before removing the scratch folder.
 */
#include "tests/support/FtpServer.h"

#include "tests/support/ChildProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <vector>

extern char** environ;

namespace test {

namespace {

// Takes its settings as JSON in the first argument, binds to port 0 so that the system picks a
// free port, and prints that port as its one line of output. The watching thread blocks on
// standard input and ends the process when the pipe closes. A non-zero sizeDelta changes only the
// SIZE reply, not the data sent: a 100-byte file is reported as 105 with a delta of 5, and as 0
// with -150.
const char* const kServerScript = R"PY(
import json, logging, os, sys, threading
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

cfg = json.loads(sys.argv[1])
logging.basicConfig(level=logging.CRITICAL)

def watch_parent():
    try:
        while sys.stdin.buffer.read(1):
            pass
    finally:
        os._exit(0)
threading.Thread(target=watch_parent, daemon=True).start()

base = FTPHandler

class Handler(base):
    def ftp_SIZE(self, path):
        delta = cfg["sizeDelta"]
        if delta == 0:
            return base.ftp_SIZE(self, path)
        try:
            size = self.run_as_current_user(self.fs.getsize, path)
        except OSError as err:
            return self.respond("550 %s." % err.strerror)
        self.respond("213 %s" % max(0, size + delta))

if cfg["throttle"] > 0:
    class Throttled(ThrottledDTPHandler):
        read_limit = cfg["throttle"]
        write_limit = cfg["throttle"]
    Handler.dtp_handler = Throttled

auth = DummyAuthorizer()
auth.add_user(cfg["user"], cfg["password"], cfg["root"], perm="elr")
Handler.authorizer = auth
Handler.banner = "test server ready"
Handler.auth_failed_timeout = 0.05
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever(timeout=0.2)
)PY";

// Escapes only quotes and backslashes, so a"b becomes "a\"b". The text must hold no control
// characters, which JSON does not allow bare inside a string.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

namespace {

// Starts `argv` with its standard input and output on pipes; the child's end of each
// is closed here. The child leads a process group of its own, so that whatever it forks
// (vsftpd's session processes) ends with it: a session left behind keeps the test's
// output open and the test runner waits for it until its time-out. Returns the pid, or -1.
pid_t Spawn(std::vector<std::string> args, int& stdinWrite, int& stdoutRead)
{
    int in[2], out[2];
    if (pipe(in) != 0)
        return -1;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the write end of its own input pipe, or it would never see end of
    // file when this side closes.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's pid, which is what lets kill(-pid_)
    // reach it.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay unchanged until posix_spawn
    // returns.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    // Both ends are handed over even when the spawn failed, so closing them is up to the caller.
    stdinWrite = in[1];
    stdoutRead = out[0];
    return rc == 0 ? pid : -1;
}

// Runs a program to its end and returns the raw wait status: 0 for a normal exit with code 0, and
// -1 if it could not be started.
int RunQuietly(std::vector<std::string> args)
{
    int in = -1, out = -1;
    const pid_t pid = Spawn(std::move(args), in, out);
    if (in >= 0)
        close(in);
    if (out >= 0)
        close(out);
    int status = -1;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return status;
}

} // namespace

FtpServer::FtpServer(std::filesystem::path root, FtpServerOptions options) : options_(std::move(options))
{
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy. On failure
    // scratch_ stays empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "vk-ftpd-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!mkdtemp(buffer.data())) {
        error_ = "cannot make a scratch folder";
        return;
    }
    scratch_ = buffer.data();
    root = std::filesystem::absolute(root);
    if (options_.tls)
        StartVsftpd(root);
    else
        StartPyftpdlib(root);
}

void FtpServer::StartPyftpdlib(const std::filesystem::path& root)
{
    const std::string config = "{\"root\":" + JsonString(root.string()) +
                               ",\"user\":" + JsonString(options_.user) +
                               ",\"password\":" + JsonString(options_.password) +
                               ",\"sizeDelta\":" + std::to_string(options_.sizeDelta) +
                               ",\"throttle\":" + std::to_string(options_.throttleBytesPerSecond) + "}";
    int out = -1;
    pid_ = Spawn({"/usr/bin/python3", "-c", kServerScript, config}, stdinPipe_, out);
    if (pid_ <= 0) {
        error_ = "cannot start /usr/bin/python3";
        return;
    }
    // The first line is the port, once the server listens. Starting python with its
    // modules takes a moment; a server that says nothing within ten seconds is broken.
    std::string line;
    pollfd watch{out, POLLIN, 0};
    // A read may bring only part of the line, so chunks are gathered until the newline. If the
    // server exits early, read returns 0 and the text, if still empty, becomes port 0 below.
    while (line.find('\n') == std::string::npos && poll(&watch, 1, 10000) > 0) {
        char chunk[64];
        const ssize_t n = read(out, chunk, sizeof chunk);
        if (n <= 0)
            break;
        line.append(chunk, static_cast<size_t>(n));
    }
    close(out);
    const int port = std::atoi(line.c_str());
    if (port <= 0 || port > 65535) {
        error_ = "the FTP server did not start (is python3-pyftpdlib installed?)";
        return;
    }
    port_ = static_cast<uint16_t>(port);
}

// pyftpdlib's TLS data connections fail against curl here, so TLS runs on vsftpd: an
// anonymous, read-only, chrooted server on the served folder.
void FtpServer::StartVsftpd(const std::filesystem::path& root)
{
    // Written back so that Options() gives the caller the login name that works here.
    options_.user = "anonymous";
    caFile_ = (scratch_ / "server.pem").string();
    // Key and certificate go into one file because the configuration names only rsa_cert_file,
    // where vsftpd then also looks for the key. The alternative name carries the IP address since
    // clients connect by address.
    if (RunQuietly({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1", "-days", "2", "-keyout", caFile_, "-out", caFile_}) != 0) {
        error_ = "cannot make a certificate with /usr/bin/openssl";
        return;
    }
    // vsftpd drops to its unprivileged user, which must be able to read the tree.
    std::error_code ignored;
    // This changes the modes of the caller's own files and does not put them back.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), it->is_directory() ? std::filesystem::perms(0755)
                                                                    : std::filesystem::perms(0644), ignored);
    std::filesystem::permissions(root, std::filesystem::perms(0755), ignored);
    std::filesystem::permissions(scratch_, std::filesystem::perms(0755), ignored);

    const char* required = options_.requireTls ? "YES" : "NO";
    // Another process can take the port between the query and vsftpd's bind, so each attempt asks
    // for a new one.
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
        const uint16_t port = UnusedLoopbackPort();
        const std::string conf = (scratch_ / "vsftpd.conf").string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before vsftpd reads it. background=NO keeps the server in the process that pid_ names.
        std::ofstream(conf) << "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" << port
                            << "\nbackground=NO\nanonymous_enable=YES\nanon_root=" << root.string()
                            << "\nno_anon_password=YES\nlocal_enable=NO\nwrite_enable=NO\n"
                               "pasv_enable=YES\npasv_address=127.0.0.1\nssl_enable=YES\nallow_anon_ssl=YES\n"
                               "force_anon_logins_ssl=" << required << "\nforce_anon_data_ssl=" << required
                            << "\nrequire_ssl_reuse=YES\nrsa_cert_file=" << caFile_
                            << "\nseccomp_sandbox=NO\nsecure_chroot_dir=/var/run/vsftpd/empty\n"
                               "xferlog_enable=NO\n";
        // vsftpd refuses to run when its secure_chroot_dir does not exist.
        std::filesystem::create_directories("/var/run/vsftpd/empty", ignored);
        int out = -1;
        pid_ = Spawn({"/usr/sbin/vsftpd", conf}, stdinPipe_, out);
        if (out >= 0)
            close(out);
        if (pid_ <= 0) {
            error_ = "cannot start /usr/sbin/vsftpd (is vsftpd installed?)";
            return;
        }
        // Up to 100 checks 20 ms apart, so about two seconds for each attempt.
        for (int wait = 0; wait < 100 && port_ == 0; ++wait) {
            int status = 0;
            // The server has exited and is now reaped; pid_ is cleared so that no later signal
            // goes to a number the system may reuse.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            if (AcceptsOnLoopback(port))
                port_ = port;
            else
                usleep(20000);
        }
        // Also needed when the server exited by itself: StopGroup closes stdinPipe_ before the
        // next Spawn overwrites it.
        if (port_ == 0)
            StopGroup();   // slow to listen: this one must not outlive the test beside the next
    }
    if (port_ == 0)
        error_ = "vsftpd did not start";
}

void FtpServer::Freeze()
{
    // Without this check a pid_ of -1 would turn into kill(1, ...), aimed at a process that is not
    // ours.
    if (pid_ > 0)
        kill(-pid_, SIGSTOP);
}

void FtpServer::Thaw()
{
    if (pid_ > 0)
        kill(-pid_, SIGCONT);
}

// Ends the server and every session it forked.
void FtpServer::StopGroup()
{
    // End of file on this pipe is by itself enough to end the pyftpdlib script.
    if (stdinPipe_ >= 0)
        close(stdinPipe_);
    stdinPipe_ = -1;
    if (pid_ > 0) {
        kill(-pid_, SIGTERM);
        kill(-pid_, SIGCONT);   // a frozen server takes its signal only once it runs
        int status = 0;
        waitpid(pid_, &status, 0);
        // The group number stays valid while a member lives, so this reaches leftover sessions
        // even though the leader has been reaped.
        kill(-pid_, SIGKILL);   // a session that outlived its server's signal
    }
    pid_ = -1;
}

FtpServer::~FtpServer()
{
    StopGroup();
    // Errors are dropped here so that a failed removal does not throw out of the destructor.
    std::error_code ignored;
    if (!scratch_.empty())
        std::filesystem::remove_all(scratch_, ignored);
}

} // namespace test
