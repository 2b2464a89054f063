// The pipe between the scan thread and the HTTP side: every byte arrives in order through a pipe
// much smaller than the data, and either side giving up releases the other.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "byte_pipe.h"

namespace tarnwick::escl {
namespace {

TEST(BytePipe, CarriesMoreThanItHoldsInOrder) {
    BytePipe pipe(64);
    std::vector<std::uint8_t> sent(100000);
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    std::thread writer([&] {
        std::FILE* stream = pipe.OpenStream();
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(std::fwrite(sent.data(), 1, sent.size(), stream), sent.size());
        EXPECT_EQ(std::fclose(stream), 0);
        pipe.CloseWriter(true);
    });
    std::vector<std::uint8_t> received;
    std::uint8_t buffer[50];
    while (std::size_t count = pipe.Read(buffer, sizeof buffer))
        received.insert(received.end(), buffer, buffer + count);
    writer.join();
    EXPECT_EQ(received, sent);
    EXPECT_TRUE(pipe.WriterComplete());
}

TEST(BytePipe, AReaderGivingUpFailsTheWriter) {
    BytePipe pipe(16);
    std::thread reader([&] {
        std::uint8_t buffer[4];
        pipe.Read(buffer, sizeof buffer);
        pipe.CloseReader();
    });
    const std::vector<std::uint8_t> page(1000, 1);
    // The writer waits on the full pipe until the reader gives up, then fails.
    EXPECT_FALSE(pipe.Write(page.data(), page.size()));
    reader.join();
}

TEST(BytePipe, AWriterCutShortEndsTheReadIncomplete) {
    BytePipe pipe(16);
    const std::uint8_t bytes[3] = {1, 2, 3};
    ASSERT_TRUE(pipe.Write(bytes, 3));
    pipe.CloseWriter(false);
    std::uint8_t buffer[8];
    EXPECT_EQ(pipe.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(pipe.Read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(pipe.WriterComplete());
}

}  // namespace
}  // namespace tarnwick::escl
