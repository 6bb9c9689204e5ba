// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/picture_io/Isolated.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Error.h"
#include "platform/Limits.h"

// Runs a helper program as a child process and takes its answer through a pipe on the child's
// standard output. The sending functions frame an answer as a status byte (0 for a result, 1 for
// an error text), an 8-byte length and the data. RunHelper collects bytes until end of file or the
// deadline, reaps the child, and only then checks exit code and frame.
extern char** environ;

namespace platform::picture_io::detail {

namespace {

// No answer is larger than the pixels of the largest picture: a helper that
// sends more is stopped, and that is a failure.
constexpr std::uint64_t kMaxAnswerBytes = static_cast<std::uint64_t>(kMaxPixels) * 4 + 64;

// A pipe may take only part of the data at once, so this loops until all is written; an
// interrupted call is repeated.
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

bool SendAnswer(int fd, char status, std::initializer_list<std::string_view> pieces) {
    std::uint64_t length = 0;
    for (std::string_view p : pieces) length += p.size();
    char head[9];
    head[0] = status;
    // Native byte order is enough, as both ends run on the same machine.
    std::memcpy(head + 1, &length, sizeof length);
    if (!WriteAll(fd, head, sizeof head)) return false;
    for (std::string_view p : pieces)
        if (!WriteAll(fd, p.data(), p.size())) return false;
    return true;
}

}  // namespace

std::string RunHelper(const QString& program, const QStringList& arguments, int timeoutMs,
                      const QString& failureMessage) {
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : arguments) words.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    // argv only points into words, which must stay unchanged until the spawn is done.
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // Close-on-exec, so that a helper another thread starts meanwhile does not
    // hold this pipe open.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw Error(failureMessage);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicate does not inherit close-on-exec, so the child keeps its standard output while
    // both original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept its write end open, read would not report end of file and each run would
    // last until the timeout.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        throw Error(failureMessage);
    }

    std::string answer;
    bool stop = false;  // the helper is killed: it ran too long or said too much
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    while (true) {
        // Recomputed every round, so a helper that trickles out bytes cannot extend its time.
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
    // Waiting also after a kill keeps the child from staying behind as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    std::uint64_t length = 0;
    if (stop || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.size() < 9) throw Error(failureMessage);
    std::memcpy(&length, answer.data() + 1, sizeof length);
    // Catches a truncated or overlong answer: a declared length of 5 needs 14 bytes in total, so
    // 12 received bytes fail as 3 != 5.
    if (answer.size() - 9 != length) throw Error(failureMessage);
    const char kind = answer[0];
    answer.erase(0, 9);
    if (kind == 1) throw Error(QString::fromStdString(answer));
    if (kind != 0) throw Error(failureMessage);
    return answer;
}

bool SendResult(int fd, std::initializer_list<std::string_view> pieces) { return SendAnswer(fd, 0, pieces); }

bool SendError(int fd, const QString& message) {
    const std::string text = message.toStdString();
    return SendAnswer(fd, 1, {text});
}

}  // namespace platform::picture_io::detail
