#pragma once
// A benchmark's scratch folder under TMPDIR (or /tmp), gone when the program ends however
// it ends: the object removes it, and a small watcher process, which waits for the
// benchmark to close its end of a pipe, removes it after an exit, an abort, a fatal
// signal or a kill as well.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace bench {

class ScratchFolder {
public:
    // "<TMPDIR>/vk-bench-<name>-XXXXXX"; a benchmark without its folder cannot run, so the
    // program ends when it cannot be made.
    explicit ScratchFolder(const std::string& name)
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vk-bench-" + name + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cannot make a scratch folder like %s\n", pattern.c_str());
            std::exit(1);
        }
        path_ = pattern;
        Watch();
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        if (pipe_ >= 0)
            close(pipe_);
        if (watcher_ > 0)
            waitpid(watcher_, nullptr, 0);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string Path(const std::string& relative) const { return path_ + "/" + relative; }
    void Write(const std::string& relative, const std::string& bytes) const
    {
        std::ofstream(Path(relative), std::ios::binary) << bytes;
    }

private:
    // The watcher holds the pipe's reading end and nothing else of ours; its read ends
    // when the last writing end closes, which only this process holds (it is closed in
    // every program the benchmark starts). A Ctrl-C or a hang-up is for the benchmark:
    // the watcher stays to clean up after it.
    void Watch()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        std::string script = "trap '' INT HUP TERM; read -r _; rm -rf -- \"$0\"";
        std::string shell = "sh", dashC = "-c";
        char* argv[] = {shell.data(), dashC.data(), script.data(), path_.data(), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ) == 0)
            watcher_ = pid;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[0]);
        if (watcher_ > 0)
            pipe_ = ends[1];
        else
            close(ends[1]);
    }

    std::string path_;
    int pipe_ = -1;
    pid_t watcher_ = -1;
};

// A scratch folder that is also the program's per-user folders (data, configuration and
// the private run-time folder), so that run logs and settings go with it.
class ScratchHome : public ScratchFolder {
public:
    explicit ScratchHome(const std::string& name) : ScratchFolder(name)
    {
        for (const char* folder : {"data", "config", "run"})
            std::filesystem::create_directories(Path(folder));
        std::filesystem::permissions(Path("run"), std::filesystem::perms::owner_all);
        setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", Path("run").c_str(), 1);
    }
};

} // namespace bench
