// Token scanning and full-token number conversion for the model reader. A token is a run
// of characters that are not white space as isspace defines it, so CRLF files read as
// LF ones. Unlike scanf, a token is never converted in part: "12abc" is refused rather
// than read as 12 with "abc" left for the next number.
#include "model/number_reader.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// getc gives EOF both at the end of the file and for a read that failed; only ferror
// tells them apart.
bool read_failed(number_reader& reader) {
    if (!std::ferror(reader.fp)) return false;
    reader.read_errno = errno != 0 ? errno : EIO;
    return true;
}

// Reads the next token into reader.token and its length into length: max_token_length + 1
// for any longer token. Returns ok, end_of_file before a token, or read_error.
number_status next_token(number_reader& reader, int& length) {
    errno = 0;  // so that a failed read's own errno is the one kept
    int c = std::getc(reader.fp);
    while (c != EOF && std::isspace(c)) {
        reader.last_line = reader.line;
        if (c == '\n') ++reader.line;
        c = std::getc(reader.fp);
    }
    if (c == EOF) return read_failed(reader) ? number_status::read_error : number_status::end_of_file;
    reader.token_line = reader.line;
    length = 0;
    // A token past the buffer is refused as too long whatever follows, so reading stops
    // there: a file of one endless token is read no further than the buffer.
    while (c != EOF && !std::isspace(c)) {
        if (length < max_token_length) reader.token[static_cast<std::size_t>(length)] = static_cast<char>(c);
        ++length;
        reader.last_line = reader.line;
        if (length > max_token_length) break;
        c = std::getc(reader.fp);
    }
    if (c == EOF && read_failed(reader)) return number_status::read_error;  // a token cut short is no number
    if (c != EOF) std::ungetc(c, reader.fp);
    int kept = length < max_token_length ? length : max_token_length;
    reader.token[static_cast<std::size_t>(kept)] = '\0';
    reader.token_length = kept;
    return number_status::ok;
}

// True if the conversion ended exactly at the end of the token, which holds no NUL byte
// of its own.
bool converted_whole(const number_reader& reader, int length, const char* end) {
    return end != reader.token.data() && end == reader.token.data() + length;
}

}  // namespace

void start_number_reader(number_reader& reader, std::FILE* fp) {
    reader.fp = fp;
    reader.line = 1;
    reader.last_line = 1;
    reader.token[0] = '\0';
    reader.token_line = 1;
    reader.token_length = 0;
    reader.read_errno = 0;
}

void printable_token(const number_reader& reader, int max_chars, char* out, std::size_t out_size) {
    std::size_t used = 0;
    int shown = reader.token_length < max_chars ? reader.token_length : max_chars;
    for (int k = 0; k < shown; ++k) {
        auto byte = static_cast<unsigned char>(reader.token[static_cast<std::size_t>(k)]);
        int written = byte >= 0x20 && byte < 0x7f ? std::snprintf(out + used, out_size - used, "%c", byte)
                                                  : std::snprintf(out + used, out_size - used, "\\x%02x", byte);
        if (written < 0 || used + static_cast<std::size_t>(written) >= out_size) break;
        used += static_cast<std::size_t>(written);
    }
    out[used] = '\0';
}

number_status read_int32(number_reader& reader, std::int32_t& value) {
    int length = 0;
    number_status status = next_token(reader, length);
    if (status != number_status::ok) return status;
    if (length > max_token_length) return number_status::too_long;
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(reader.token.data(), &end, 10);
    if (!converted_whole(reader, length, end)) return number_status::malformed;
    if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return number_status::out_of_range;
    value = static_cast<std::int32_t>(parsed);
    return number_status::ok;
}

number_status read_float(number_reader& reader, float& value) {
    int length = 0;
    number_status status = next_token(reader, length);
    if (status != number_status::ok) return status;
    if (length > max_token_length) return number_status::too_long;
    char* end = nullptr;
    float parsed = std::strtof(reader.token.data(), &end);
    if (!converted_whole(reader, length, end)) return number_status::malformed;
    // An underflow to zero or a subnormal is what "%f" gives too; only overflow, inf and
    // nan are refused, since they would reach GL as non-finite coordinates.
    if (!std::isfinite(parsed)) return number_status::out_of_range;
    value = parsed;
    return number_status::ok;
}
