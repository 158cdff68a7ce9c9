// A stand-in for the sponsor window's program, for the program-side tests.
//   fakesponsor <record file> <step>...
// It appends every line it reads to the record file and runs its steps in
// order:
//   say:<text>   writes <text> as a line ("say:vantoro-sponsor 1" greets)
//   raw:<n>      writes n bytes without a line end
//   wait-open    reads until it has read an "open" line
//   serve        reads on; "close" makes it report "closed" and end, as
//                does the end of its input
//   deaf         reads on and ignores everything, even the end of its input
//   crash        aborts
//   hang         does nothing, for ever

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {
std::ofstream record;

bool readLine(std::string &line)
{
    if (!std::getline(std::cin, line))
        return false;
    record << line << '\n';
    record.flush();
    return true;
}

void say(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void sleepForEver()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    record.open(argv[1], std::ios::app);
    for (int i = 2; i < argc; ++i) {
        const std::string step = argv[i];
        std::string line;
        if (step.rfind("say:", 0) == 0) {
            say(step.substr(4) + "\n");
        } else if (step.rfind("raw:", 0) == 0) {
            say(std::string(std::stoul(step.substr(4)), 'x'));
        } else if (step == "wait-open") {
            while (readLine(line) && line.rfind("open ", 0) != 0) {
            }
        } else if (step == "serve") {
            while (readLine(line)) {
                if (line == "close")
                    break;
            }
            say("closed\n");
            return 0;
        } else if (step == "deaf") {
            while (readLine(line)) {
            }
            sleepForEver();
        } else if (step == "crash") {
            std::abort();
        } else if (step == "hang") {
            sleepForEver();
        } else {
            return 2;
        }
    }
    return 0;
}
