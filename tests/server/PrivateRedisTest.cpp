// The private redis-server of the store tests must not outlive a test program that crashes or
// is killed: a survivor keeps ctest's output pipe open and the whole run hangs.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PrivateRedis.h"

TEST(PrivateRedisTest, TheServerDiesWithTheProgramThatStartedIt) {
    // Orphans are handed to this process, so the server is ours to reap once its program is gone.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The test program: starts its server, says which it is, and waits to be killed.
        close(fds[0]);
        PrivateRedis redis;
        pid_t server = redis.ready ? redis.pid : -1;
        if (write(fds[1], &server, sizeof server) != sizeof server) _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    pid_t server = -1;
    ASSERT_EQ(read(fds[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
    close(fds[0]);
    ASSERT_GT(server, 0) << "redis-server did not start";
    int serverFd = static_cast<int>(syscall(SYS_pidfd_open, server, 0));
    ASSERT_GE(serverFd, 0);

    kill(program, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The server's end is an event on its pidfd; the bound only keeps a survivor from hanging us.
    pollfd p{serverFd, POLLIN, 0};
    bool ended = poll(&p, 1, 10000) == 1;
    if (!ended) kill(server, SIGKILL);
    EXPECT_TRUE(ended) << "redis-server " << server << " outlived the program that started it";
    EXPECT_EQ(waitpid(server, &status, 0), server);
    close(serverFd);
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("zv-redis-" + std::to_string(program)), ec);
}
