#pragma once
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "assets/music/XmModule.h"

// A module the writer refuses: the message names the pattern, instrument or field at fault.
class XmFormatError : public std::runtime_error {
public:
    explicit XmFormatError(const std::string& message) : std::runtime_error(message) {}
};

// Serialises a module as an XM file, version 0x0104: 276-byte header, packed patterns,
// 263-byte instrument headers with 40-byte sample headers, delta-coded 16-bit sample data.
// Throws XmFormatError when a field does not fit the format.
std::vector<uint8_t> writeXm(const XmModule& module);
