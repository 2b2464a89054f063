/*
 * Starts the tarnscan program for the tests and collects its exit code and texts. RunTarnscan goes
 * through the shell and reads the messages from a file after the program has ended.
 * RunTarnscanSignalled forks and reads the messages from a pipe while the program runs, so that
 * signals can be sent at a chosen moment; RunTarnscanWithArguments is the same path without
 * signals. PageRunning is a condition that can serve to choose that moment.
 */
#include "tarnscan_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>


namespace tarnscan::test {

const char* TarnscanPath() { return TARNSCAN_EXECUTABLE; }

TarnscanRun RunTarnscan(const TemporaryDirectory& directory, const std::string& arguments) {
    const std::string messages = directory.File("messages.txt");
    // The shell empties messages.txt at each run, so a second run in the same folder replaces the
    // messages of the first.
    CommandResult result = RunCommand(Quoted(TarnscanPath()) + " " + arguments + " 2>" + Quoted(messages));
    return {result.exitCode, result.output, ReadFile(messages)};
}

// One percentage after the label is just the bar's first drawing; a second one shows that it has
// been drawn again.
bool PageRunning(const std::string& messages, const std::string& label) {
    const std::size_t page = messages.find(label + " [");
    if (page == std::string::npos) return false;
    const std::size_t first = messages.find('%', page);
    return first != std::string::npos && messages.find('%', first + 1) != std::string::npos;
}

TarnscanRun RunTarnscanSignalled(const std::vector<std::string>& arguments,
                                 const std::function<bool(const std::string&)>& ready,
                                 const std::vector<int>& signals, bool& signalled, bool asNobody,
                                 int standardInput) {
    signalled = false;
    TarnscanRun run;
    int messages[2];
    if (pipe(messages) != 0) return run;
    std::vector<char*> argv{const_cast<char*>("tarnscan")};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        dup2(messages[1], STDERR_FILENO);
        close(messages[0]);
        close(messages[1]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        if (standardInput >= 0) dup2(standardInput, STDIN_FILENO);
        // The order matters: once setuid has given up root, the groups can no longer be changed.
        if (asNobody && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
        execv(TarnscanPath(), argv.data());
        // Reached when execv fails. _exit leaves without flushing the buffers or running the exit
        // handlers copied from the test process.
        _exit(127);
    }
    // While the parent holds a write end, read would never report the end of the messages.
    close(messages[1]);
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(messages[0], chunk, sizeof chunk)) > 0) {
        run.err.append(chunk, static_cast<std::size_t>(got));
        // Passes the whole text so far, since a single read may end in the middle of a word.
        if (!signalled && !signals.empty() && ready(run.err)) {
            // The child has not been waited for yet, so its process id cannot belong to another
            // process.
            for (int signal : signals) kill(child, signal);
            signalled = true;
        }
    }
    close(messages[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

TarnscanRun RunTarnscanWithArguments(const std::vector<std::string>& arguments, bool asNobody) {
    bool signalled = false;
    return RunTarnscanSignalled(arguments, [](const std::string&) { return false; }, {}, signalled, asNobody);
}

}  // namespace tarnscan::test
