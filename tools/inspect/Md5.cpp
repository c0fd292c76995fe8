/*
 * Streams bytes through libmd's MD5 state, which stays hidden behind a pointer.
 */
#include "Md5.h"

#include <md5.h>

struct Md5::Context {
    MD5_CTX state;
};

Md5::Md5() : context_(new Context) { MD5Init(&context_->state); }

// Defaulted here, where Context is complete, because unique_ptr must delete it.
Md5::~Md5() = default;

void Md5::add(const uint8_t* data, size_t size) { MD5Update(&context_->state, data, size); }

std::string Md5::hex() {
    char digits[MD5_DIGEST_STRING_LENGTH];
    MD5End(&context_->state, digits);  // lower-case hex, as md5sum prints it
    return digits;
}
