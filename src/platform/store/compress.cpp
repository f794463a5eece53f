#include "platform/store/compress.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace rf::compress {

std::string deflate(std::string_view bytes) {
    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) return {};
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = ::deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string{};
}

std::optional<std::string> inflate(std::string_view stream, std::size_t maxBytes, std::string& problem) {
    if (stream.size() > UINT_MAX) {
        problem = "the packed part is too big";
        return std::nullopt;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        problem = "cannot start unpacking";
        return std::nullopt;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    std::string out;
    char chunk[64 * 1024];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = ::inflate(&z, Z_NO_FLUSH);
        const std::size_t got = sizeof chunk - z.avail_out;
        if (out.size() + got > maxBytes) {
            inflateEnd(&z);
            problem = "it unpacks to more than " + std::to_string(maxBytes) + " bytes";
            return std::nullopt;
        }
        out.append(chunk, got);
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // no more input: cut short
    }
    inflateEnd(&z);
    if (rc == Z_STREAM_END) return out;
    problem = rc == Z_DATA_ERROR || rc == Z_NEED_DICT ? "not a zlib stream" : "it ends early";
    return std::nullopt;
}

}  // namespace rf::compress
