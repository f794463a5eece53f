// zlib streams put together from pieces packed apart: they inflate (through zlib, checksum and
// all) to the pieces' bytes in order, and a growing piece packs as small as its bytes at once.
#include "platform/store/compress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/random.h"

namespace {

namespace compress = rf::compress;

/// Bytes that hardly compress.
std::string noise(std::size_t size, std::uint64_t seed) {
    rf::Random random(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(random.range(0, 256));
    return s;
}

std::string inflated(const std::string& stream) {
    std::string problem;
    const auto bytes = compress::inflate(stream, 16 * 1024 * 1024, problem);
    EXPECT_TRUE(bytes.has_value()) << problem;
    return bytes.value_or("");
}

TEST(CompressPieces, JoinedPiecesInflateToTheirBytesInOrder) {
    const std::string head = "{\"seed\": 7, \"mode\": \"normal\"}";
    const std::string big = noise(150'000, 3);  // more than two stored blocks
    compress::GrowingPiece growing;
    std::string grown;
    for (int i = 0; i < 40; ++i) {
        const std::string part = "frame " + std::to_string(i % 7) + noise(static_cast<std::size_t>(i * 13), i);
        growing.add(part);
        grown += part;
    }
    const compress::Piece pieces[] = {compress::packPiece(head),  compress::storedPiece(""),
                                      compress::storedPiece(big), growing.piece(),
                                      compress::packPiece(""),    compress::storedPiece("end")};
    std::vector<const compress::Piece*> order;
    for (const compress::Piece& p : pieces) order.push_back(&p);
    EXPECT_EQ(inflated(compress::joinPieces(order)), head + big + grown + "end");

    // The growing piece goes on from where its last piece was taken, and each piece holds it all.
    growing.add("and more");
    const compress::Piece later = growing.piece();
    EXPECT_EQ(later.length, grown.size() + 8);
    const compress::Piece* again[] = {&later, &pieces[0]};
    EXPECT_EQ(inflated(compress::joinPieces(again)), grown + "and more" + head);
    EXPECT_EQ(inflated(compress::joinPieces({})), "");
}

TEST(CompressPieces, AGrowingPiecePacksAboutAsSmallAsItsBytesAtOnce) {
    // A replay's frames: much alike, added a round at a time.
    compress::GrowingPiece growing;
    std::string all;
    for (int round = 0; round < 200; ++round) {
        std::string part;
        for (int f = 0; f < 40; ++f) part += "\x02\x01" + std::string(1, static_cast<char>('a' + (round * f) % 5));
        growing.add(part);
        all += part;
    }
    const compress::Piece once = compress::packPiece(all);
    const compress::Piece grown = growing.piece();
    EXPECT_LE(grown.packed.size(), once.packed.size() + once.packed.size() / 20 + 16)
        << "each add must not end its blocks";
    const compress::Piece* pieces[] = {&grown};
    EXPECT_EQ(inflated(compress::joinPieces(pieces)), all);
}

}  // namespace
