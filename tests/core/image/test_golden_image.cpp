// Builds the hand-written configuration in tests/fixtures/image_full and compares the image
// with bytes laid out here, field by field, from the layout tables of the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/image_builder.h"
#include "test_files.h"

namespace {

class Expected {
public:
    Expected() : bytes_(43264, 0) {}
    void u8(std::size_t at, std::uint32_t v) { bytes_.at(at) = static_cast<std::uint8_t>(v); }
    void u16(std::size_t at, std::uint32_t v) {
        u8(at, v & 0xFF);
        u8(at + 1, (v >> 8) & 0xFF);
    }
    void u32(std::size_t at, std::uint32_t v) {
        u16(at, v & 0xFFFF);
        u16(at + 2, v >> 16);
    }
    void dotted(std::size_t at, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        u8(at, a);
        u8(at + 1, b);
        u8(at + 2, c);
        u8(at + 3, d);
    }
    std::uint32_t sum(std::size_t from, std::size_t count) const {
        std::uint32_t s = 0;
        for (std::size_t i = from; i < from + count; ++i) s += bytes_[i];
        return s;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Modbus request record i at 32 * i.
void request(Expected& e, std::size_t i, std::uint16_t position, std::uint16_t bit, std::uint32_t poll,
             std::uint8_t slave, std::uint8_t function, std::uint16_t address, std::uint16_t npoint,
             std::uint32_t max_error, std::uint8_t byte_count, std::uint8_t flags) {
    std::size_t at = 32 * i;
    e.u16(at + 0, position);
    e.u16(at + 2, bit);
    e.u32(at + 4, poll);
    e.u8(at + 8, slave);
    e.u8(at + 9, function);
    e.u16(at + 10, address);
    e.u16(at + 12, npoint);
    e.u32(at + 24, max_error);
    e.u8(at + 30, byte_count);
    e.u8(at + 31, flags);
}

// DALI-2 rule record i at 34816 + 20 * i.
void rule(Expected& e, std::size_t i, std::uint32_t key, std::uint32_t time_send, std::uint32_t time_out,
          std::uint16_t position, std::uint8_t command, std::uint32_t function_no) {
    std::size_t at = 34816 + 20 * i;
    e.u32(at + 0, key);
    e.u32(at + 4, time_send);
    e.u32(at + 8, time_out);
    e.u16(at + 12, position);
    e.u8(at + 14, command);
    e.u32(at + 16, function_no);
}

// DALI-2 function record k at 39936 + 12 * k; `value_bits` is the float's IEEE 754 pattern.
void function(Expected& e, std::size_t k, std::uint8_t next, std::uint8_t code, std::uint8_t condition,
              std::uint32_t value_bits, std::uint8_t channel, std::uint8_t val) {
    std::size_t at = 39936 + 12 * k;
    e.u8(at + 0, next);
    e.u8(at + 1, code);
    e.u8(at + 2, condition);
    e.u32(at + 4, value_bits);
    e.u8(at + 8, channel);
    e.u8(at + 9, val);
}

Expected expected_full_image() {
    Expected e;
    // Modbus request table: the three taken reads, then the two writes.
    request(e, 0, 0, 0, 1000, 1, 3, 100, 10, 3, 20, 0x04);
    request(e, 1, 20, 3, 500, 2, 1, 0, 10, 0, 2, 0x00);
    request(e, 2, 40, 0, 200, 3, 4, 300, 2, 5, 4, 0x00);
    request(e, 3, 0, 0, 0, 1, 6, 200, 1, 2, 2, 0x01);
    request(e, 4, 100, 0, 100, 4, 15, 10, 8, 1, 1, 0x15);

    // Parameter block at 32768.
    const std::size_t b = 32768;
    e.u32(b + 0, 125000);
    e.u32(b + 4, 125000);
    e.u32(b + 12, 9600);
    e.u16(b + 16, 8);
    e.u32(b + 32, 2500);  // Modbus_Timeout
    e.u32(b + 36, 250);   // Modbus_Cyclic_Delay
    e.dotted(b + 40, 10, 1, 2, 30);
    e.dotted(b + 44, 255, 255, 0, 0);
    e.dotted(b + 48, 10, 1, 0, 1);
    e.u16(b + 52, 10000);
    e.u16(b + 54, 10001);
    e.u16(b + 56, 20000);  // Console_Port
    e.u32(b + 72, 5);      // Request_Count
    e.u8(b + 97, 0);       // RS485
    e.u8(b + 98, 1);       // Map_Flags
    e.u32(b + 120, 11);    // Rule_Position_End
    e.u32(b + 196, 0x60000);
    e.u32(b + 400, 19200);
    e.u32(b + 404, 38400);
    e.u8(b + 424, 2);  // even parity
    e.u8(b + 430, 0);
    e.u8(b + 431, 1);
    for (std::size_t i = 436; i <= 443; ++i) e.u8(b + i, 8);
    e.u16(b + 460, 3671);
    e.u16(b + 468, 50000);
    e.u16(b + 470, 50001);
    e.u16(b + 472, 50002);
    e.u16(b + 478, 512);
    e.u32(b + 1532, 0x6A800);
    e.u32(b + 1576, 3);  // Rule_Count
    e.u32(b + 1580, 0x68800);
    e.u32(b + 1600, 0x69C00);
    e.u32(b + 1888, 5000);        // DALI_Timeout
    e.u32(b + 1892, 0x00020000);  // DALI-2
    e.u32(b + 1896, 6000);
    e.u32(b + 1900, 100);
    e.u32(b + 2044, e.sum(b, 2044));

    // DALI-2 rules: rows 1, 3 and 4 of the file (row 2 is not enabled).
    rule(e, 0, 0x20044503, 100, 2000, 4, 0, 1);    // push button, instance 3, channel 5, two bytes
    rule(e, 1, 0x00018C00, 500, 0, 10, 160, 0);    // led lamp on channel 12
    rule(e, 2, 0x0014C701, 1000, 60000, 0, 5, 2);  // occupancy sensor, event Short Press

    // DALI-2 functions 1 to 4.
    function(e, 1, 2, 17, 1, 0x40000000, 66, 254);  // Set Out, Short Press = 2.0, group 3
    function(e, 2, 0, 18, 4, 0x40000000, 12, 10);   // Dim Up, Occupied = 2.0, channel 12
    function(e, 3, 4, 20, 0, 0x40200000, 0, 0);     // Toggle, 2.5
    function(e, 4, 0, 1, 3, 0x3F800000, 80, 0);     // Multiplication, "abc" = 1.0, broadcast

    // DALI device section at 43008: flag words at 43012 + 2n.
    const std::size_t d = 43008 + 4;
    e.u16(d + 2 * 0, 0x8000);
    e.u16(d + 2 * 5, 0x8014);
    e.u16(d + 2 * 12, 0x000C);
    e.u16(d + 2 * 63, 0x8009);
    return e;
}

}  // namespace

TEST(GoldenImage, FullFixtureGivesTheImageLaidOutByHand) {
    using namespace varnisto::image;
    BuildResult r = Build_Image(ImageFiles::in_folder(varnisto::test::fixtures_dir() / "image_full"));
    const Expected expected = expected_full_image();
    const std::vector<std::uint8_t>& want = expected.bytes();
    ASSERT_EQ(r.image.size(), want.size());
    std::size_t differences = 0;
    for (std::size_t i = 0; i < want.size() && differences < 20; ++i) {
        if (r.image[i] != want[i]) {
            ++differences;
            ADD_FAILURE() << "byte " << i << " (0x" << std::hex << i << "): built 0x" << int{r.image[i]}
                          << ", expected 0x" << int{want[i]};
        }
    }
    EXPECT_EQ(r.requests, 5u);
    EXPECT_EQ(r.rules, 3u);
    EXPECT_EQ(r.functions, 4u);
    EXPECT_EQ(r.enabled_devices, 3u);
    EXPECT_TRUE(r.warnings.empty());
}
