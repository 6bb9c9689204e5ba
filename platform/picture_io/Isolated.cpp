#include "platform/picture_io/Isolated.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/Error.h"
#include "platform/Limits.h"

namespace platform::picture_io::detail {

namespace {

// No answer is larger than the pixels of the largest picture: a child that
// sends more is stopped, and that is a failure.
constexpr std::uint64_t kMaxAnswerBytes = static_cast<std::uint64_t>(kMaxPixels) * 4 + 64;

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The child's answer: one status byte (0 result, 1 error message), eight bytes
// of length, then the bytes.
[[noreturn]] void RunChild(int fd, const std::function<std::string()>& work) {
    // The libraries' own chatter would land in the program's output (the
    // command line tool writes text to standard output): the child has none.
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        close(devNull);
    }
    char status = 0;
    std::string payload;
    try {
        payload = work();
    } catch (const Error& e) {
        status = 1;
        payload = e.Message().toStdString();
    } catch (...) {
        status = 2;
        payload.clear();
    }
    const std::uint64_t length = payload.size();
    char head[9];
    head[0] = status;
    std::memcpy(head + 1, &length, sizeof length);
    const bool ok = WriteAll(fd, head, sizeof head) && WriteAll(fd, payload.data(), payload.size());
    _exit(ok ? 0 : 1);
}

}  // namespace

std::string RunIsolated(const std::function<std::string()>& work, int timeoutMs, const QString& failureMessage) {
    int fds[2];
    if (pipe(fds) != 0) throw Error(failureMessage);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        throw Error(failureMessage);
    }
    if (pid == 0) {
        close(fds[0]);
        RunChild(fds[1], work);
    }
    close(fds[1]);

    std::string answer;
    bool stop = false;  // the child is killed: it ran too long or said too much
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            stop = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            stop = ready == 0;
            break;
        }
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (answer.size() + static_cast<std::size_t>(n) > kMaxAnswerBytes) {
            stop = true;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (stop) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    std::uint64_t length = 0;
    if (stop || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.size() < 9) throw Error(failureMessage);
    std::memcpy(&length, answer.data() + 1, sizeof length);
    if (answer.size() - 9 != length) throw Error(failureMessage);
    const char kind = answer[0];
    answer.erase(0, 9);
    if (kind == 1) throw Error(QString::fromStdString(answer));
    if (kind != 0) throw Error(failureMessage);
    return answer;
}

}  // namespace platform::picture_io::detail
