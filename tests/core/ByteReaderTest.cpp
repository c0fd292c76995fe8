// The bounded byte reader: reads in both byte orders that never step past the window.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/ByteReader.h"

TEST(ByteReader, LittleEndianReadsStayInsideTheWindow) {
    const uint8_t bytes[] = {0x34, 0x12, 0xFF, 0x7F, 0x99};
    ByteReader r(bytes, 4);  // the fifth byte lies outside the window
    uint16_t w = 0;
    uint8_t b = 0;
    ASSERT_TRUE(r.readLe16(w));
    EXPECT_EQ(w, 0x1234);
    ASSERT_TRUE(r.readByte(b));
    EXPECT_EQ(b, 0xFF);
    EXPECT_FALSE(r.readLe16(w));  // one byte left: nothing read, nothing moved
    EXPECT_EQ(r.position(), 3u);
    ASSERT_TRUE(r.readByte(b));
    EXPECT_EQ(b, 0x7F);
    EXPECT_FALSE(r.readByte(b));
    EXPECT_TRUE(r.atEnd());

    // Reads at an offset leave the position alone and refuse anything reaching past the end,
    // offsets near the top of size_t included.
    ByteReader h(bytes, 4);
    ASSERT_TRUE(h.le16At(2, w));
    EXPECT_EQ(w, 0x7FFF);
    EXPECT_FALSE(h.le16At(3, w));
    EXPECT_FALSE(h.le16At(SIZE_MAX, w));
    EXPECT_FALSE(h.byteAt(4, b));
    EXPECT_EQ(h.position(), 0u);
}

TEST(ByteReader, BigEndianWordsAndFloats) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x3F, 0x80, 0x00, 0x00};
    ByteReader r(bytes, sizeof bytes);
    uint32_t word = 0;
    float f = 0;
    ASSERT_TRUE(r.readWord32(word));
    EXPECT_EQ(word, 0x12345678u);
    ASSERT_TRUE(r.readFloat(f));
    EXPECT_EQ(f, 1.0f);
    EXPECT_FALSE(r.readWord32(word));
}
