// Writes the fuzzer's seed corpus: for several simulated scanners of both command sets and
// every pixel type, the session of scan_session.h run against the simulator, saved as the
// session's parameter bytes followed by every byte the driver read from the scanner.
// Usage: fuzz_seed_transcripts DIRECTORY
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scan_session.h"
#include "sim_control.h"

namespace {

using tarnwick::fuzz::SessionParams;

struct Seed {
    const char* profile;
    SessionParams params;
};

std::vector<Seed> Seeds() {
    std::vector<Seed> seeds;
    // Every level family of both command sets, with and without an option unit.
    const char* profiles[] = {"esc-b3",        "esc-b4", "esc-b5", "esc-a5",     "esc-b6,tpu", "esc-b8",
                              "esc-b8,adf-caps", "fs-b3",  "fs-b4",  "fs-b6,tpu", "fs-b8",      "fs-b8,adf-caps"};
    for (const char* profile : profiles) {
        for (std::uint32_t type = 0; type <= 9; ++type) {
            SessionParams p;
            p.pixelType = type;
            seeds.push_back({profile, p});
        }
        // Deep types reduced, mirrored, bottom-up, one standard buffer, odd widths.
        SessionParams reduced;
        reduced.pixelType = 7;
        reduced.reduceDepth = 1;
        reduced.mirror = 1;
        reduced.layout = 2;
        reduced.width = 37;
        seeds.push_back({profile, reduced});
        SessionParams standard;
        standard.pixelType = 8;
        standard.reduceDepth = 1;
        standard.standardBuffer = 1;
        standard.which = 2;
        standard.width = 200;
        standard.linesPerCall = 3;
        seeds.push_back({profile, standard});
        SessionParams bilevel;
        bilevel.pixelType = 0;
        bilevel.invertBilevel = 1;
        bilevel.width = 13;
        bilevel.height = 7;
        bilevel.linesPerCall = 1;
        bilevel.which = 1;
        seeds.push_back({profile, bilevel});
    }
    // Scans from the option unit.
    for (const char* profile : {"esc-b8,adf-caps,sheets=2", "esc-b6,tpu", "fs-b8,adf-caps,sheets=2", "fs-b6,tpu"}) {
        SessionParams option;
        option.areaSelect = 1;
        option.pixelType = 5;
        seeds.push_back({profile, option});
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    int written = 0;
    for (const Seed& seed : Seeds()) {
        setenv("TESSPORT_SIM", seed.profile, 1);
        TessportSimRecordReceived(1);
        tarnwick::fuzz::RunSession(seed.params);
        std::uint8_t header[tarnwick::fuzz::kParamBytes];
        tarnwick::fuzz::EncodeSessionParams(seed.params, header);
        std::vector<std::uint8_t> input(header, header + sizeof header);
        std::vector<std::uint8_t> received(TessportSimReceived(nullptr, 0));
        TessportSimReceived(received.data(), static_cast<std::uint32_t>(received.size()));
        TessportSimRecordReceived(0);
        input.insert(input.end(), received.begin(), received.end());

        const std::string path = directory + "/seed-" + std::to_string(written);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(input.data(), 1, input.size(), file) != input.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            if (file != nullptr) std::fclose(file);
            return 1;
        }
        std::fclose(file);
        ++written;
    }
    std::printf("%d seeds written to %s\n", written, directory.c_str());
    return 0;
}
