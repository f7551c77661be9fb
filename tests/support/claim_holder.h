// A second process that claims a file, for tests of what one copy sees of another's
// claim. It keeps the claim until it is dropped or killed.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class ClaimHolder {
public:
    explicit ClaimHolder(const std::string& path) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            execl(KBX_CLAIM_HOLDER, KBX_CLAIM_HOLDER, path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        FILE* answer = fdopen(out[0], "r");
        char line[64] = "";
        if (answer && std::fgets(line, sizeof line, answer)) answer_ = line;
        if (answer) std::fclose(answer);
    }
    ~ClaimHolder() { End(SIGTERM); }
    ClaimHolder(const ClaimHolder&) = delete;
    ClaimHolder& operator=(const ClaimHolder&) = delete;

    bool Held() const { return answer_ == "held\n"; }
    const std::string& Answer() const { return answer_; }
    pid_t Pid() const { return pid_; }
    void Kill() { End(SIGKILL); }

private:
    void End(int signal) {
        if (pid_ <= 0) return;
        close(input_);
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    std::string answer_;
};
